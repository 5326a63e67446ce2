/*
 * Checks translateArguments and volumeFactor. translateArguments rewrites an option list written
 * for an older ffmpeg into the options in use today and always puts "-nostdin" first. volumeFactor
 * writes n/256 as exact decimal text. The parameterised Translate suite compares each Case's
 * result with its out list after prepending "-nostdin". The error test checks that ok is false and
 * that the message matches word for word. The VolumeFactor test checks the text for sample values
 * up to the largest unsigned.
 */
#include "platform/ffmpeg_program/arguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ffmpeg_program::translateArguments;
using ffmpeg_program::volumeFactor;
using Args = std::vector<std::string>;

struct Case {
  const char* name;
  Args in;
  Args out;  // without the leading "-nostdin"
};

// gtest finds this PrintTo through argument-dependent lookup, so a failing case is shown by its
// name and not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Translate : public ::testing::TestWithParam<Case> {};

// ASSERT stops the case when translation fails, so t.error is shown instead of comparing a list
// that was never filled.
TEST_P(Translate, GivesTodaysOptions) {
  const auto t = translateArguments(GetParam().in);
  ASSERT_TRUE(t.ok) << t.error;
  Args expected{"-nostdin"};
  expected.insert(expected.end(), GetParam().out.begin(), GetParam().out.end());
  EXPECT_EQ(t.arguments, expected);
}

// Rules these cases pin down. -vol is on a 256 scale: 256 adds no filter, 100 gives 100/256 =
// 0.390625, and every other -vol adds one volume filter. -deinterlace becomes yadif ahead of any
// -vf filter. Each chain is written once, where its first filter option stood. -b, -ab and -qscale
// gain stream suffixes. Tag options become -metadata, with author as artist and year as date. A
// word taken as a value is never read as an option.
INSTANTIATE_TEST_SUITE_P(
    Roads, Translate,
    ::testing::Values(
        Case{"GifRoadPassesThrough",
             {"-i", "/v/in clip.avi", "-y", "-s", "320x240", "-vcodec", "rawvideo", "/t/tmp001.avi"},
             {"-i", "/v/in clip.avi", "-y", "-s", "320x240", "-vcodec", "rawvideo", "/t/tmp001.avi"}},
        Case{"SwfRoad",
             {"-i", "in.avi", "-y", "-b", "256000", "-r", "23.97", "-s", "320x240", "-aspect", "4:3",
              "-deinterlace", "-ab", "64000", "-ar", "44100", "-ac", "1", "-vol", "0", "out.swf"},
             {"-i", "in.avi", "-y", "-b:v", "256000", "-r", "23.97", "-s", "320x240", "-aspect", "4:3", "-vf",
              "yadif", "-b:a", "64000", "-ar", "44100", "-ac", "1", "-af", "volume=0", "out.swf"}},
        Case{"UnchangedVolumeNeedsNoFilter", {"-i", "a", "-vol", "256", "b"}, {"-i", "a", "b"}},
        Case{"VolumeKeepsItsOldScale", {"-vol", "100", "-vol", "512"}, {"-af", "volume=0.390625,volume=2"}},
        Case{"SameQualityIsDropped", {"-i", "a", "-sameq", "-acodec", "mp3", "b"},
             {"-i", "a", "-acodec", "mp3", "b"}},
        Case{"QuantiserMeansVideo", {"-qscale", "3"}, {"-q:v", "3"}},
        Case{"TagsBecomeMetadata",
             {"-title", "T", "-author", "A", "-copyright", "C", "-comment", "K", "-album", "L", "-year", "1999",
              "-track", "7"},
             {"-metadata", "title=T", "-metadata", "artist=A", "-metadata", "copyright=C", "-metadata", "comment=K",
              "-metadata", "album=L", "-metadata", "date=1999", "-metadata", "track=7"}},
        // A title with blanks reaches the program as several words; only the first is the title.
        Case{"SplitTitleLeavesWordsBehind", {"-title", "My", "Film", "out.avi"},
             {"-metadata", "title=My", "Film", "out.avi"}},
        Case{"FiltersShareOneChain", {"-deinterlace", "-s", "8x8", "-vf", "hflip", "-af", "aecho", "-vol", "128"},
             {"-vf", "yadif,hflip", "-s", "8x8", "-af", "aecho,volume=0.5"}},
        Case{"ValuesAreNeverOptions", {"-i", "-sameq", "-title", "-deinterlace", "-s", "-vol", "-sameq"},
             {"-i", "-sameq", "-metadata", "title=-deinterlace", "-s", "-vol"}},
        Case{"UnknownOptionsPassInOrder", {"-threads", "2", "-i", "a", "-pix_fmt", "rgb24", "b"},
             {"-threads", "2", "-i", "a", "-pix_fmt", "rgb24", "b"}},
        Case{"NothingGivenStillAddsNoStdin", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A -vol value must be plain digits, so a word, a sign, a decimal point or nothing is refused. An
// option that needs a value but ends the list is reported by its name without the dash.
TEST(TranslateErrors, RefusedAsTheOlderFFmpegRefusedThem) {
  struct Bad {
    Args in;
    const char* error;
  };
  for (const Bad& b : {Bad{{"-i", "a", "-vol", "Mute", "b"}, "Expected number for vol but found: Mute"},
                       Bad{{"-vol", "-5"}, "Expected number for vol but found: -5"},
                       Bad{{"-vol", "1.5"}, "Expected number for vol but found: 1.5"},
                       Bad{{"-vol", ""}, "Expected number for vol but found: "},
                       Bad{{"-i", "a", "-title"}, "Missing argument for option 'title'."},
                       Bad{{"-b"}, "Missing argument for option 'b'."}}) {
    const auto t = translateArguments(b.in);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error, b.error);
  }
}

// 256 is a power of two, so n/256 always has a finite decimal form with at most eight decimals.
// For example 150/256 = 0.5859375 and 4294967295/256 = 16777215.99609375; trailing zeros are
// dropped, so 256 gives "1".
TEST(VolumeFactor, IsExactOnThe256Scale) {
  struct V {
    unsigned n;
    const char* text;
  };
  for (const V& v : {V{0, "0"}, V{1, "0.00390625"}, V{100, "0.390625"}, V{128, "0.5"}, V{150, "0.5859375"},
                     V{256, "1"}, V{384, "1.5"}, V{512, "2"}, V{4294967295u, "16777215.99609375"}}) {
    EXPECT_EQ(volumeFactor(v.n), v.text) << v.n;
  }
}

}  // namespace
