// The progress bar's arithmetic, properties, stored properties and buffer.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

#include "platform/raster/lines.h"
#include "tests/platform/raster/raster_fixture.h"
#include "tests/repair/progressbar/ProgressBarTestSupport.h"

using bartest::Bar;
using bartest::kGreen;
using bartest::xrgb;
using raster::rgb;

namespace {

// ---- creation ----

TEST(Creation, DefaultsAndABufferOfTheControlsSize) {
  // TestApp() runs first so the application object exists before a control is built without the
  // Bar helper. With no host form, the asserts below are the values a freshly built control
  // reports before any setter runs.
  TestApp();
  XP_ProgressBar bar;
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Percent(), 0);
  EXPECT_EQ(bar.Orientation(), 0);
  EXPECT_EQ(bar.Scrolling(), 0);
  EXPECT_FALSE(bar.ShowText());
  EXPECT_EQ(bar.Image(), nullptr);
  EXPECT_EQ(bar.Color(), rgb(0, 0, 128)) << "the system highlight colour, translated";
  ASSERT_NE(bar.Font(), nullptr);
  EXPECT_EQ(bar.Font()->name(), "MS Sans Serif");
  // hwnd returns the control itself, and the buffer already matches the control's width and
  // height, so construction alone makes the buffer and points hdc at it.
  EXPECT_EQ(bar.hwnd(), &bar);
  EXPECT_TRUE(bar.Buffered());
  EXPECT_EQ(bar.BufferWidth(), bar.width());
  EXPECT_EQ(bar.BufferHeight(), bar.height());
  EXPECT_EQ(bar.hdc(), bar.BufferDC());
}

// ---- Value and Percent ----

struct ValueCase {
  // Each case gives Max, the Value set, the Percent expected and the Value read back. The
  // read-back is derived from the stored percent: 38 x 8 / 100 = 3.04 reads as 3, and Value 10 of
  // Max 8 reads back 8 once the draw has lowered 125 to 100.
  std::int32_t max, value, percent, readBack;
};
// PrintTo lets gtest name a failing case by its value and Max instead of dumping the struct's
// bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "Value " << c.value << " of Max " << c.max; }

class Values : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Values, PercentIsRoundedHalfToEven) {
  const ValueCase c = GetParam();
  Bar b;
  b.bar->Max(c.max);
  // ASSERT, so a refused Value stops the case before a stale Percent is compared.
  ASSERT_TRUE(b.bar->Value(c.value));
  EXPECT_EQ(b.bar->Percent(), c.percent);
  EXPECT_EQ(b.bar->Value(), c.readBack);
}

// Values below Min are not raised: -5 of 100 keeps -5 as both Percent and read-back, while Value
// 10 of Max 8 is lowered.
INSTANTIATE_TEST_SUITE_P(ProgressBar, Values,
                         ::testing::Values(ValueCase{8, 0, 0, 0}, ValueCase{8, 1, 12, 1},  // 12.5
                                           ValueCase{8, 3, 38, 3},                         // 37.5; 3.04 back
                                           ValueCase{8, 8, 100, 8}, ValueCase{100, 37, 37, 37},
                                           ValueCase{100, 100, 100, 100},
                                           ValueCase{8, 10, 100, 8},  // 125 lowered by the draw
                                           ValueCase{100, -5, -5, -5}));

// Max 0 is refused outright. With Max 100 the product is Value x 100: 30,000,000 x 100 =
// 3,000,000,000 is above the signed 32-bit limit of 2,147,483,647, while 2,100,000,000 is below
// it. Each refusal leaves the earlier Percent of 40 in place.
TEST(Values, MaxZeroOrAHundredfoldOutOfRangeIsRefused) {
  Bar b;
  ASSERT_TRUE(b.bar->Value(40));
  b.bar->Max(0);
  EXPECT_FALSE(b.bar->Value(1));
  EXPECT_EQ(b.bar->Percent(), 40);
  b.bar->Max(100);
  EXPECT_FALSE(b.bar->Value(30'000'000)) << "3e9 does not fit 32 bits";
  EXPECT_EQ(b.bar->Percent(), 40);
  EXPECT_TRUE(b.bar->Value(21'000'000)) << "2.1e9 does";
}

// The percent is measured from Min, (15 - 10) x 100 / (20 - 10) = 50, and Value reads back as 15
// rather than as the offset 5.
TEST(Values, ANonzeroMinMapsMinToZeroAndMaxToFull) {
  Bar b;
  b.bar->Min(10);
  b.bar->Max(20);
  b.bar->Value(15);
  EXPECT_EQ(b.bar->Percent(), 50);
  EXPECT_EQ(b.bar->Value(), 15);
}

// ---- colours ----

struct LightenCase {
  raster::Color c;
  std::int32_t a;
  raster::Color want;
};

// LightenColor gives each channel a + (255 - a) x c / 255, truncated. For rgb(10, 20, 30) at 100
// that is 106.08, 112.16 and 118.24, so 106, 112 and 118. An amount of 0 leaves the colour as it
// is, and 255 gives white.
TEST(Colours, LightenMovesEachChannelTowardsWhite) {
  const LightenCase cases[] = {
      {kGreen, 0, kGreen},
      {kGreen, 255, 0xFFFFFF},
      {kGreen, 150, rgb(150, 229, 150)},  // 150 + 105 x 192 / 255 = 229.06
      {kGreen, 80, rgb(80, 211, 80)},     // 80 + 175 x 192 / 255 = 211.76, truncated
      {rgb(10, 20, 30), 100, rgb(106, 112, 118)},
      {0x8000000D, 0, 0x0D} /* not translated: the low bits only */,
  };
  // The streamed colour and amount name the failing entry inside the loop.
  for (const LightenCase& c : cases) EXPECT_EQ(XP_ProgressBar::LightenColor(c.c, c.a), c.want) << c.c << " " << c.a;
}

// Each channel is first x a / 255 + second x (255 - a) / 255, rounded to the nearest whole number,
// unlike LightenColor's truncation.
TEST(Colours, BlendWeighsTheFirstColourByA) {
  const raster::Color red = rgb(255, 0, 0), blue = rgb(0, 0, 255);
  EXPECT_EQ(XP_ProgressBar::BlendColor(red, blue, 255), red);
  EXPECT_EQ(XP_ProgressBar::BlendColor(red, blue, 0), blue);
  EXPECT_EQ(XP_ProgressBar::BlendColor(kGreen, 0, 200), rgb(0, 151, 0));  // 150.59
  EXPECT_EQ(XP_ProgressBar::BlendColor(kGreen, 0, 100), rgb(0, 75, 0));   // 75.29
  EXPECT_EQ(XP_ProgressBar::BlendColor(rgb(2, 0, 0), 0, 191), rgb(1, 0, 0)) << "1.498 rounds down";
  EXPECT_EQ(XP_ProgressBar::BlendColor(0x80000005, 0, 255), 0xFFFFFFu) << "both colours are translated";
}

// A colour with the 0x80000000 bit set is looked up as a system colour; kGreen, without it, passes
// through unchanged.
TEST(Colours, TranslateResolvesSystemColoursOnly) {
  EXPECT_EQ(XP_ProgressBar::TranslateColor(0x8000000D), rgb(0, 0, 128));
  EXPECT_EQ(XP_ProgressBar::TranslateColor(0x80000005), rgb(255, 255, 255));
  EXPECT_EQ(XP_ProgressBar::TranslateColor(kGreen), kGreen);
}

// Color stores the translated value, so it reads back as white rather than the system code, and it
// redraws at once. Column 20 on row 10 lies inside a chunk at 50 %. It raises no PropertyChanged,
// unlike the setters listed in the Properties test.
TEST(Colours, ColorIsStoredTranslatedAndRedrawn) {
  Bar b;
  b.percent(50);
  QSignalSpy told(b.bar, &XP_ProgressBar::PropertyChanged);
  b.bar->Color(0x80000005);
  EXPECT_EQ(b.bar->Color(), 0xFFFFFFu);
  EXPECT_EQ(b.at(20, 10), 0xFFFFFFu) << "redrawn in the new colour";
  EXPECT_EQ(told.count(), 0) << "the host is not told";
}

// ---- gradients ----

// The colours of the columns [0, n) of row 0 after a gradient of vertical lines.
std::vector<std::uint32_t> gradientColumns(int n, raster::Color from, raster::Color to) {
  // The surface is first filled with 0x010101, so columns the gradient leaves alone stay apart
  // from lines drawn in black. Lines start at column 1, so column 0 keeps the background, and only
  // row 0 is sampled.
  Bar b;
  rastertest::Surface s(8, 3, 32);
  s.fill(0x010101);
  bool vertical = true;
  b.bar->DrawGradient(from, to, 1, 0, n, 2, s.dc, vertical);
  std::vector<std::uint32_t> cols;
  for (int x = 0; x < 8; ++x) cols.push_back(s.get(x, 0));
  return cols;
}

TEST(Gradients, NLinesPlusOneFromTheEndColourToTheStartColour) {
  const raster::Color a = rgb(0, 0, 0), z = rgb(200, 100, 40);
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(gradientColumns(-1, a, z), V(8, 0x010101)) << "nothing when n < 0";
  EXPECT_EQ(gradientColumns(0, z, a), (V{0x010101, 0xC86428, 0x010101, 0x010101, 0x010101, 0x010101, 0x010101,
                                         0x010101}))
      << "one line in lEndColor when n = 0";
  // Steps 50, 25, 10: five lines from column 1.
  EXPECT_EQ(gradientColumns(4, a, z), (V{0x010101, 0x000000, 0x32190A, 0x643214, 0x964B1E, 0xC86428, 0x010101,
                                         0x010101}));
}

TEST(Gradients, StepsInSinglePrecisionRoundHalfToEven) {
  // Red 0 to 5 over n = 2: step 2.5, so 0, 2.5 -> 2, 5.
  const std::vector<std::uint32_t> cols = gradientColumns(2, rgb(0, 0, 0), rgb(5, 0, 0));
  // Column 1 holds the first line in the start colour, column 2 the rounded middle step and column
  // 3 the full end value 5.
  EXPECT_EQ(cols[1], 0x000000u);
  EXPECT_EQ(cols[2], 0x020000u);
  EXPECT_EQ(cols[3], 0x050000u);
  // Red 0 to 7 over n = 2: step 3.5, so 3.5 -> 4.
  EXPECT_EQ(gradientColumns(2, rgb(0, 0, 0), rgb(7, 0, 0))[2], 0x040000u);
  // Red 0 to 1 over n = 6: the step 1/6 in single precision lies a little above it, so
  // the middle line's 3 steps come to 0.5000000149 and round up (exactly 0.5 would not).
  EXPECT_EQ(gradientColumns(6, rgb(0, 0, 0), rgb(1, 0, 0))[4], 0x010000u);
}

TEST(Gradients, HorizontalLinesRunFromXToTheEndColumn) {
  // With vertical false the lines are rows, each running from column X up to the end column. The
  // first row is in the start colour and the last in the end colour.
  Bar b;
  rastertest::Surface s(6, 6, 32);
  raster::Color from = 0x8000000D, to = 0x80000005;  // system colours
  bool vertical = false;
  b.bar->DrawGradient(from, to, 1, 1, 4, 2, s.dc, vertical);
  EXPECT_EQ(from, rgb(0, 0, 128)) << "the caller's colours are translated in place";
  EXPECT_EQ(to, rgb(255, 255, 255));
  EXPECT_EQ(s.get(1, 1), 0x000080u);
  EXPECT_EQ(s.get(3, 3), 0xFFFFFFu);
  EXPECT_EQ(s.get(4, 1), 0u) << "the end column is left out";
  EXPECT_EQ(s.get(1, 4), 0u) << "rows Y to Y + n";
}

// From (0, 0) to (4, 0) colours columns 0 to 3 and leaves column 4 at the surface's initial 0. The
// system colour 0x80000005 is translated to white before drawing.
TEST(Lines, DrawLineLeavesOutTheEndPoint) {
  Bar b;
  rastertest::Surface s(5, 1, 32);
  b.bar->DrawLine(0, 0, 4, 0, s.dc, 0x80000005);
  EXPECT_EQ(s.get(3, 0), 0xFFFFFFu);
  EXPECT_EQ(s.get(4, 0), 0u);
}

// ---- what each property does ----

TEST(Properties, WhichTellTheHostAndWhichRedraw) {
  // Style 7 at 50 % is drawn first so a hatch change at column 48 can show. The spy is attached
  // only after this setup, so that first Scrolling call is not recorded.
  Bar b;
  b.bar->Scrolling(7);
  b.percent(50);
  QSignalSpy told(b.bar, &XP_ProgressBar::PropertyChanged);
  const std::uint32_t before = b.at(48, 9);
  b.bar->BrushStyle(1);  // vertical hatch lines: column 48 becomes one
  // Min and Max are set to the values they already hold, yet both appear in the recorded names, so
  // these setters report without comparing old and new. Orientation and Scrolling below do the
  // same.
  b.bar->Min(0);
  b.bar->Max(100);
  EXPECT_EQ(b.at(48, 9), before) << "BrushStyle, Min and Max show only at the next draw";
  b.bar->DrawProgressBar();
  EXPECT_NE(b.at(48, 9), before);
  b.bar->Orientation(0);
  b.bar->Scrolling(7);
  b.bar->ShowText(false);
  b.bar->Image(nullptr);
  // Value, Font and hwnd are set but absent from the expected list, so these three change state
  // without telling the host.
  b.bar->Value(50);
  b.bar->Font(std::make_shared<raster::FontObject>("Arial", 10));
  b.bar->hwnd(b.bar);
  QStringList names;
  // Each recorded emission is a list of arguments, and its first argument is the property name.
  for (const QList<QVariant>& call : told) names << call.at(0).toString();
  EXPECT_EQ(names, (QStringList{"BrushStyle", "Min", "Max", "Orientation", "Scrolling", "ShowText", "Image"}));
}

// ---- stored properties ----

TEST(StoredProperties, OnlyWhatDiffersFromItsDefaultIsWrittenAndColorAlways) {
  // BrushStyle is set to its default 4, so only the font the bar starts with and Color are
  // written, and Color holds kGreen's number.
  Bar b;
  PropertyBag bag;
  b.bar->BrushStyle(4);
  b.bar->WriteProperties(bag);
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"Font", "Color"}));
  EXPECT_EQ(std::get<std::int64_t>(bag.ReadProperty("Color", std::int64_t(0))), std::int64_t(kGreen));
}

TEST(StoredProperties, WrittenInOrderAndReadBackTheSame) {
  // Every stored property is set away from its default, so each is written. The expected names
  // give the write order: Font first, then the rest alphabetically.
  Bar a;
  // The read-back compares the shared pointer, so the bag hands back this same picture object
  // rather than a copy.
  auto picture = std::make_shared<raster::Picture>(raster::createCompatibleBitmap(2, 2));
  a.bar->BrushStyle(2);
  a.bar->Image(picture);
  a.bar->Max(8);
  a.bar->Orientation(1);
  a.bar->Scrolling(5);
  a.bar->ShowText(true);
  a.bar->Value(3);
  PropertyBag bag;
  a.bar->WriteProperties(bag);
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"Font", "BrushStyle", "Color", "Image", "Max", "Orientation",
                                                   "Scrolling", "ShowText", "Value"}));

  // A second bar that reads the bag must end with equal state, including Percent 38 recomputed
  // from Value 3 of Max 8, and with a buffer identical pixel for pixel.
  Bar b;
  b.bar->ReadProperties(bag);
  EXPECT_EQ(b.bar->Font(), a.bar->Font());
  EXPECT_EQ(b.bar->Color(), kGreen);
  EXPECT_EQ(b.bar->Image(), picture);
  EXPECT_EQ(b.bar->Max(), 8);
  EXPECT_EQ(b.bar->Orientation(), 1);
  EXPECT_EQ(b.bar->Scrolling(), 5);
  EXPECT_TRUE(b.bar->ShowText());
  EXPECT_EQ(b.bar->Percent(), 38);
  EXPECT_EQ(b.bar->Value(), 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 313; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

// Scrolling 3 is set first so the read visibly resets it to 0. The empty bag gives Color the
// system highlight colour and leaves no Font at all.
TEST(StoredProperties, MissingEntriesTakeTheirDefaults) {
  Bar b;
  b.bar->Scrolling(3);
  b.bar->ReadProperties(PropertyBag{});
  EXPECT_EQ(b.bar->Color(), rgb(0, 0, 128));
  EXPECT_EQ(b.bar->Scrolling(), 0);
  EXPECT_EQ(b.bar->Font(), nullptr) << "no stored font";
  b.bar->ShowText(true);  // drawing text without a font uses the context's own
  PropertyBag again;
  b.bar->WriteProperties(again);
  EXPECT_EQ(again.Names(), (std::vector<std::string>{"Color", "ShowText"}))
      << "a missing BrushStyle reads as its default 4, which is not written";
}

// The bag holds the translated rgb(0, 0, 128), not the code 0x8000000D, so a bar read back later
// keeps that colour whatever the system colour is then.
TEST(StoredProperties, ASystemColourIsStoredAsItsColourOfThatMoment) {
  Bar b;
  b.bar->Color(0x8000000D);
  PropertyBag bag;
  b.bar->WriteProperties(bag);
  EXPECT_EQ(std::get<std::int64_t>(bag.ReadProperty("Color", std::int64_t(0))), std::int64_t(rgb(0, 0, 128)));
}

// ---- the buffer ----

TEST(Buffer, NeverShrinksAndIsReplacedWhenTheControlGrowsPastIt) {
  Bar b;
  raster::DC* first = b.bar->BufferDC();
  EXPECT_EQ(b.bar->BufferWidth(), 313);
  EXPECT_EQ(b.bar->BufferHeight(), 20);
  // Calling hdc after each resize makes the control compare its buffer with its new size. 200 x 10
  // fits within 313 x 20, so the same DC is kept.
  b.bar->resize(200, 10);
  b.bar->hdc(nullptr);
  EXPECT_EQ(b.bar->BufferDC(), first) << "a smaller control keeps the bigger buffer";
  EXPECT_EQ(b.bar->BufferWidth(), 313);
  // 25 rows is taller than the buffer, so a new 313 x 25 buffer is made, its width taken from the
  // control.
  b.bar->resize(313, 25);
  b.bar->hdc(reinterpret_cast<raster::DC*>(0x1234)) /* any value: the same as a resize */;
  EXPECT_EQ(b.bar->BufferHeight(), 25);
  EXPECT_EQ(b.bar->BufferWidth(), 313);
  EXPECT_EQ(b.bar->hdc(), b.bar->BufferDC());
  // 400 is wider than 313, so the buffer is replaced at exactly 400 x 5 and its height drops back
  // with it.
  b.bar->resize(400, 5);
  b.bar->hdc(nullptr);
  EXPECT_EQ(b.bar->BufferWidth(), 400) << "growing past the width replaces it at the control's size";
  EXPECT_EQ(b.bar->BufferHeight(), 5);
}

// Once the host is shown, processing events delivers the resize to the control, which enlarges the
// buffer with no explicit hdc call.
TEST(Buffer, TheResizeOfAShownControlMakesSureOfItsBuffer) {
  Bar b;
  b.host.show();
  b.bar->resize(500, 30);
  QApplication::processEvents();
  EXPECT_EQ(b.bar->BufferWidth(), 500);
  EXPECT_EQ(b.bar->BufferHeight(), 30);
}

TEST(Buffer, PDrawWithSizesOfZeroCopiesTheWholeBuffer) {
  Bar b;
  b.bar->Scrolling(4);
  b.percent(70);
  rastertest::Surface s(313, 20, 32);
  b.bar->pDraw(s.dc, 0, 0, 0, 0, 0, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 313; ++x) ASSERT_EQ(s.get(x, y), b.at(x, y));
  rastertest::Surface part(10, 10, 32);
  // A 3 x 2 block is copied from buffer (100, 5) to (4, 4) in the target: part (6, 5) matches
  // buffer (102, 6), and column 7, past the width of 3, stays 0.
  b.bar->pDraw(part.dc, 100, 5, 3, 2, 4, 4);
  EXPECT_EQ(part.get(4, 4), b.at(100, 5));
  EXPECT_EQ(part.get(6, 5), b.at(102, 6));
  EXPECT_EQ(part.get(7, 4), 0u);
}

// A percent change also copies the buffer onto WindowDC, so the window surface matches it pixel
// for pixel without a separate paint.
TEST(Buffer, EachDrawReachesTheWindowSurfaceWhole) {
  Bar b;
  b.percent(64);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 313; ++x) ASSERT_EQ(Bar::pixel(b.bar->WindowDC(), x, y), b.at(x, y));
}

}  // namespace
