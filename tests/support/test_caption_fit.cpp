// The caption rule on controls made to measure: each fits when it leaves its text just
// the room the text takes, and is reported one pixel short of it.
#include <gtest/gtest.h>

#include <QPixmap>
#include <cctype>
#include <functional>
#include <ostream>

#include "tests/support/CaptionFit.h"
#include "tests/support/TestSupport.h"

namespace {

using captionfit::ClippedCaptions;

// The application's style, asked with no widget; the rule asks each control's own style, which is
// the same one since no case sets a style of its own.
int Metric(QStyle::PixelMetric m) { return QApplication::style()->pixelMetric(m); }
// The width of a text as drawn, its mnemonic ampersand left out, in whole pixels.
int Advance(const QFont& f, const QString& text) { return QFontMetrics(f).size(Qt::TextShowMnemonic, text).width(); }

// A control on `window` whose width leaves its text `slack` pixels more than it takes.
struct Case {
  const char* name;
  // Called once with slack 0, where the control should just fit, and once with -1, where it should
  // be one pixel short.
  std::function<QWidget*(QWidget& window, int slack)> make;
};

// Every control sits at (4, 4), 24 pixels high unless a case needs more, and is handed back so
// that a case can return it.
QWidget* Sized(QWidget* w, int width, int height = 24) {
  w->setGeometry(4, 4, width, height);
  return w;
}

const Case kCases[] = {
    {"label",
     [](QWidget& p, int slack) {
       return Sized(new QLabel("Sample Rate :", &p), Advance(p.font(), "Sample Rate :") + slack);
     }},
    {"label with a margin",
     [](QWidget& p, int slack) {
       auto* l = new QLabel("Volume :", &p);
       l->setMargin(3);
       // LabelRoom takes the margin off both sides, so 2 × 3 = 6 pixels are added back.
       return Sized(l, Advance(p.font(), "Volume :") + 6 + slack);
     }},
    {"lines of a label: the widest counts",
     [](QWidget& p, int slack) {
       // The line break makes Check hold this text to the height as well, so the 60 pixels are
       // meant to leave only the width of the widest line short.
       return Sized(new QLabel("Kb/s\nSample Rate :", &p), Advance(p.font(), "Sample Rate :") + slack, 60);
     }},
    {"check box",
     [](QWidget& p, int slack) {
       const int taken = Metric(QStyle::PM_IndicatorWidth) + Metric(QStyle::PM_CheckBoxLabelSpacing);
       // The same two metrics that ButtonRoom subtracts for a check box.
       return Sized(new QCheckBox("DeInterlace", &p), Advance(p.font(), "DeInterlace") + taken + slack);
     }},
    {"radio button",
     [](QWidget& p, int slack) {
       const int taken = Metric(QStyle::PM_ExclusiveIndicatorWidth) + Metric(QStyle::PM_RadioButtonLabelSpacing);
       return Sized(new QRadioButton("Dither + Optimal", &p), Advance(p.font(), "Dither + Optimal") + taken + slack);
     }},
    {"push button, its mnemonic not drawn",
     [](QWidget& p, int slack) {
       // Advance leaves the ampersand out, as Check does with Qt::TextShowMnemonic for buttons.
       return Sized(new QPushButton("&Convert", &p),
                    Advance(p.font(), "&Convert") + 2 * Metric(QStyle::PM_ButtonMargin) + slack);
     }},
    {"push button with an icon",
     [](QWidget& p, int slack) {
       auto* b = new QPushButton("Open", &p);
       QPixmap icon(24, 24);
       icon.fill(Qt::red);
       b->setIcon(icon);
       b->setIconSize(QSize(24, 24));
       // The 28 is the 24-pixel icon plus the 4-pixel gap that IconWidth adds.
       return Sized(b, Advance(p.font(), "Open") + 2 * Metric(QStyle::PM_ButtonMargin) + 28 + slack);
     }},
    {"word-wrapped label: no word is broken",
     [](QWidget& p, int slack) {
       auto* l = new QLabel("Constrain Proportions", &p);
       l->setWordWrap(true);
       // The room is the longest word, since a word is not broken; one pixel less and boundingRect
       // comes out wider than the room.
       return Sized(l, Advance(p.font(), "Proportions") + slack, 100);
     }},
    {"word-wrapped label: its lines, as wide as the room, fit the height",
     [](QWidget& p, int slack) {
       auto* l = new QLabel("Constrain the Proportions", &p);
       l->setWordWrap(true);
       const int lines = Advance(p.font(), "Constrain the\nProportions");
       const int height = QFontMetrics(p.font()).size(0, "Constrain the\nProportions").height();
       // The width gets 2 spare pixels, so here it is the height of the two wrapped lines that
       // runs one short.
       return Sized(l, lines + 2, height + slack);
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CaptionRule : public ::testing::TestWithParam<Case> {
 protected:
  CaptionRule() {
    // Children take the window's font, so p.font() in the cases is the font each control is
    // measured in.
    window.setFont(QFont("Liberation Sans", 12));
    window.resize(400, 200);
  }
  // Declared before `window`, so the application exists before the widget is made.
  QApplication& app = TestApp();
  QWidget window;
};

TEST_P(CaptionRule, FitsExactlyAndIsClippedOnePixelShort) {
  QWidget* fits = GetParam().make(window, 0);
  EXPECT_TRUE(ClippedCaptions(window).empty());
  // Only the short control stays, so exactly one caption can be reported.
  delete fits;
  GetParam().make(window, -1);
  const auto clipped = ClippedCaptions(window);
  ASSERT_EQ(clipped.size(), 1u);
  const QSize over = clipped[0].needed - clipped[0].room;
  // A one-line text must be over by one pixel in width; a text that takes lines may instead be
  // over by one in height.
  EXPECT_TRUE(over.width() == 1 || (clipped[0].lines && over.height() == 1)) << over.width() << " x " << over.height();
}

INSTANTIATE_TEST_SUITE_P(Controls, CaptionRule, ::testing::ValuesIn(kCases), [](const auto& info) {
  // Test names keep only letters and digits, so "check box" becomes "checkbox".
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// What the window does not show, and the windows it owns, are not its captions.
TEST(CaptionWalk, SkipsHiddenControlsEmptyTextsAndOwnedWindows) {
  TestApp();
  QWidget window;
  window.resize(400, 200);
  // Hidden, so isVisibleTo skips it.
  Sized(new QLabel("a caption far too long for four pixels", &window), 4)->hide();
  auto* panel = Sized(new QWidget(&window), 4);
  // Its panel is hidden, so it is not visible to the window either.
  Sized(new QLabel("inside a hidden panel, far too long", panel), 4);
  panel->hide();
  // Empty text: Check returns nothing.
  Sized(new QPushButton("", &window), 4);
  // Qt::Dialog makes it a window of its own; the first walk skips it, and only a walk of `owned`
  // reports it.
  auto* owned = new QWidget(&window, Qt::Dialog);
  Sized(new QLabel("in a window of its own, far too long", owned), 4);
  window.show();
  owned->show();
  EXPECT_TRUE(ClippedCaptions(window).empty());
  EXPECT_EQ(ClippedCaptions(*owned).size(), 1u);
}

}  // namespace
