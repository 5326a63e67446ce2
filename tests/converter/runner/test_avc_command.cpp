/*
 * Checks BuildAVCCommand, which turns an AVCOptions and an overwrite flag into two forms of one
 * command: a text line for display and the list of program arguments. Both forms come from the
 * same parts in the same order: program path, -i and the source, the set options in a fixed table
 * order, then the destination. The parameterised cases compare each form with hand-written
 * expectations, and two plain tests cover paths holding blanks, quotes and shell characters.
 */
#include "converter/runner/AVCCommand.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Fixed paths for the parameterised cases; the source holds a blank so its quoting in the text is
// exercised.
const QString kProgram = QStringLiteral("/opt/kestrava/avformat.dll");
const QString kSource = QStringLiteral("/home/u/My Clips/clip.avi");
const QString kTempAvi = QStringLiteral("/tmp/tmp001.avi");

// One case: set fills in options on top of the fixed paths, overWrite is passed to the builder,
// and optionArguments lists the options as separate arguments in the same order as the text.
struct Case {
  const char* name;
  std::function<void(AVCOptions&)> set;
  bool overWrite;
  const char* options;  // the text between the quoted source and the quoted destination
  QStringList optionArguments;
};

// Lets googletest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, TextAndArgumentsFromTheSameParts) {
  AVCOptions o;
  o.SourceFile = kSource;
  o.DestFile = kTempAvi;
  GetParam().set(o);
  const AVCCommand cmd = BuildAVCCommand(kProgram, o, GetParam().overWrite);
  // Source and destination are always quoted, and every option token is followed by one blank, so
  // an empty option set leaves exactly one blank between the two quoted paths.
  EXPECT_EQ(cmd.text, kProgram + " -i \"" + kSource + "\" " + QString::fromUtf8(GetParam().options) + "\"" +
                          kTempAvi + "\"");
  // Arguments carry no quotes; a title with blanks is split on runs of blanks, so My  Summer Film
  // becomes three entries while the text keeps both blanks.
  EXPECT_EQ(cmd.arguments, QStringList({kProgram, "-i", kSource}) + GetParam().optionArguments + QStringList{kTempAvi});
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        Case{"OnlyThePathsOneBlankBetween", [](AVCOptions&) {}, false, "", {}},
        Case{"GifRoad",
             [](AVCOptions& o) {
               o.VideoSize = "320x240";
               // With overWrite true, -y comes before every other option.
               o.VideoCodec = "rawvideo";
             },
             true, "-y -s 320x240 -vcodec rawvideo ", {"-y", "-s", "320x240", "-vcodec", "rawvideo"}},
        Case{"SwfRoad",
             [](AVCOptions& o) {
               // Size is set first here, yet bitrate and frame rate precede it in the output,
               // since the table alone fixes the order.
               o.VideoSize = "320x240";
               o.VideoAspectRatio = "4:3";
               o.VideoBitrate = "256000";
               o.VideoFrameRate = "23.97";
               o.DeInterlace = true;
               o.AudioBitrate = "64000";
               o.AudioSamples = "44100";
               o.AudioChannels = "1";
               o.AudioVolume = "0";
             },
             true, "-y -b 256000 -r 23.97 -s 320x240 -aspect 4:3 -deinterlace -ab 64000 -ar 44100 -ac 1 -vol 0 ",
             {"-y", "-b", "256000", "-r", "23.97", "-s", "320x240", "-aspect", "4:3", "-deinterlace", "-ab", "64000",
              "-ar", "44100", "-ac", "1", "-vol", "0"}},
        Case{"DeInterlaceAfterMaxRateBeforeSameQualityAndAudio",
             [](AVCOptions& o) {
               // The deinterlace flag sits after -maxrate and before -sameq, and both flags
               // precede the audio options.
               o.AudioCodec = "mp3";
               o.SameQuality = true;
               o.DeInterlace = true;
               o.MaxVideoBitrate = "1000k";
             },
             false, "-maxrate 1000k -deinterlace -sameq -acodec mp3 ",
             {"-maxrate", "1000k", "-deinterlace", "-sameq", "-acodec", "mp3"}},
        Case{"TitleWithBlanksSplitsLikeTheText", [](AVCOptions& o) { o.Str_Title = "My  Summer Film"; }, false,
             "-title My  Summer Film ", {"-title", "My", "Summer", "Film"}},
        Case{"FlagsFalseAddNothing",
             [](AVCOptions& o) {
               // False flags add neither a token nor a blank.
               o.DeInterlace = false;
               o.SameQuality = false;
             },
             false, "", {}},
        Case{"EveryOptionInItsPlace",
             [](AVCOptions& o) {
               // Set in reverse so that the order comes from the table alone.
               o.Str_Track = "31";
               o.Str_Year = "30";
               o.Str_Album = "29";
               o.Str_Comment = "28";
               o.Str_Copyright = "27";
               o.Str_Author = "26";
               o.Str_Title = "25";
               o.TotalDuration = "24";
               o.StartTime = "23";
               o.AudioVolume = "22";
               o.AudioChannels = "21";
               o.AudioSamples = "20";
               o.AudioBitrate = "19";
               o.AudioFourCCTag = "18";
               o.AudioCodec = "17";
               o.SameQuality = true;
               o.DeInterlace = true;
               o.MaxVideoBitrate = "14";
               o.VideoQuantiserScale = "13";
               o.GroupOfPictureSize = "12";
               o.RateControlBuffer = "11";
               o.TargetFormat = "10";
               o.ForceFormat = "9";
               o.VideoBitrateTolerance = "8";
               o.VideoAspectRatio = "7";
               o.VideoFourCCTag = "6";
               o.VideoCodec = "5";
               o.VideoSize = "4";
               o.VideoFrameRate = "3";
               o.VideoBitrate = "2";
             },
             true,
             "-y -b 2 -r 3 -s 4 -vcodec 5 -vtag 6 -aspect 7 -bt 8 -f 9 -target 10 -bufsize 11 -g 12 -qscale 13 "
             "-maxrate 14 -deinterlace -sameq -acodec 17 -atag 18 -ab 19 -ar 20 -ac 21 -vol 22 -ss 23 -t 24 "
             "-title 25 -author 26 -copyright 27 -comment 28 -album 29 -year 30 -track 31 ",
             {"-y",       "-b",      "2",      "-r",         "3",      "-s",     "4",      "-vcodec",
              "5",        "-vtag",   "6",      "-aspect",    "7",      "-bt",    "8",      "-f",
              "9",        "-target", "10",     "-bufsize",   "11",     "-g",     "12",     "-qscale",
              "13",       "-maxrate", "14",    "-deinterlace", "-sameq", "-acodec", "17",  "-atag",
              "18",       "-ab",     "19",     "-ar",        "20",     "-ac",    "21",     "-vol",
              "22",       "-ss",     "23",     "-t",         "24",     "-title", "25",     "-author",
              "26",       "-copyright", "27",  "-comment",   "28",     "-album", "29",     "-year",
              "30",       "-track",  "31"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Quotes, semicolons, blanks and $( ) stay inside one argument each; the text wraps each path in
// quotes without changing what is inside.
TEST(CommandLinePaths, EachPathIsOneArgumentWhateverItHolds) {
  AVCOptions o;
  o.SourceFile = QStringLiteral("/v/a \"b\"; rm -rf ~ $(x).avi");
  o.DestFile = QStringLiteral("/t/out put.avi");
  const AVCCommand cmd = BuildAVCCommand(QStringLiteral("/p/avformat.dll"), o, false);
  EXPECT_EQ(cmd.arguments, QStringList({"/p/avformat.dll", "-i", o.SourceFile, o.DestFile}));
  EXPECT_EQ(cmd.text, "/p/avformat.dll -i \"" + o.SourceFile + "\" \"" + o.DestFile + "\"");
}

TEST(CommandLinePaths, AProgramPathWithBlanksIsQuotedInTheText) {
  AVCOptions o;
  o.SourceFile = QStringLiteral("a");
  o.DestFile = QStringLiteral("b");
  const AVCCommand cmd = BuildAVCCommand(QStringLiteral("/my apps/avformat.dll"), o, false);
  // Only a program path with blanks is quoted in the text; kProgram has none and appears bare.
  EXPECT_EQ(cmd.text, "\"/my apps/avformat.dll\" -i \"a\" \"b\"");
  EXPECT_EQ(cmd.arguments.front(), "/my apps/avformat.dll");
}

}  // namespace
