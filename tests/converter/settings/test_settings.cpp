// The size panel (both variants) and the GIF settings dialog.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "common/sizeboxes/DigitsBox.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/UpDown.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "imaging/dither/mDither8bpp.h"

namespace {

// One shared application serves all the widget tests, and each test calls this before making
// widgets.
QApplication& app() { return TestApp(); }

struct Size {
  QString w, h;
};
// Reads the width and height boxes as text, the way the user sees them.
Size sizes(const SizePanel& p) { return {p.TxtWidthGif->text(), p.TxtHeightGif->text()}; }

void retype(QLineEdit* box, const QString& text) {
  // Selecting all and pressing Backspace empties the box through key events. An empty text
  // therefore still counts as typed, and the panel's edit handlers run as they would for a user.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// Ctrl+V as the window system delivers it, with its control character as the text
// (the test library's own key click would carry a plain "v").
void ctrlV(QWidget* box) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
  // sendEvent delivers both events at once, without going through the event loop.
  QApplication::sendEvent(box, &press);
  QApplication::sendEvent(box, &release);
}

class Panel : public ::testing::TestWithParam<SizePanel::Variant> {
 protected:
  // The panel is shown so that its boxes behave as they do on screen.
  void SetUp() override {
    app();
    panel = std::make_unique<SizePanel>(GetParam());
    panel->show();
  }
  std::unique_ptr<SizePanel> panel;
};

TEST_P(Panel, StartsAtTheBaseSizeConstrainedAt100Percent) {
  panel->Start(320, 240);
  EXPECT_EQ(sizes(*panel).w, "320");
  EXPECT_EQ(sizes(*panel).h, "240");
  EXPECT_TRUE(panel->chkAspectRatio->isChecked());
  EXPECT_FALSE(panel->Image_Link->isHidden());
  EXPECT_EQ(panel->Combo_Preset->currentText(), "Custom Size");
  EXPECT_EQ(panel->cbQuick->currentText(), "100%");
}

struct Case {
  const char* what;
  int baseW, baseH;
  std::function<void(SizePanel&)> act;
  const char* w;
  const char* h;
};

TEST_P(Panel, EditsFollowTheBaseRatio) {
  // Worked numbers at base 320 x 240: a width of 400 with the lock on gives 400 × 240 / 320 = 300.
  // A typed 3% gives 9.6 and 7.2, shown as 9 and 7, and 33% gives 105.6 and 79.2, shown as 105 and
  // 79. 201% is held at 200%, giving 640 x 480, and an emptied box reads 1.
  const Case cases[] = {
      {"width typed, constrained", 320, 240, [](SizePanel& p) { retype(p.TxtWidthGif, "400"); }, "400", "300"},
      {"width typed, free", 320, 240,
       [](SizePanel& p) {
         p.chkAspectRatio->setChecked(false);
         retype(p.TxtWidthGif, "400");
       },
       "400", "240"},
      {"last digit deleted", 320, 240,
       [](SizePanel& p) {
         p.chkAspectRatio->setChecked(false);
         retype(p.TxtWidthGif, "");
       },
       "1", "240"},
      {"percent 3 typed", 320, 240, [](SizePanel& p) { retype(p.cbQuick->lineEdit(), "3"); }, "9", "7"},
      {"percent 33 typed", 320, 240, [](SizePanel& p) { retype(p.cbQuick->lineEdit(), "33"); }, "105", "79"},
      {"percent 201 typed", 320, 240, [](SizePanel& p) { retype(p.cbQuick->lineEdit(), "201"); }, "640", "480"},
      {"percent emptied", 320, 240, [](SizePanel& p) { retype(p.cbQuick->lineEdit(), ""); }, "1", "1"},
      {"50% chosen", 320, 240,
       [](SizePanel& p) {
         p.cbQuick->setCurrentIndex(2);
         emit p.cbQuick->activated(2);
       },
       "160", "120"},
      {"10% of 25 x 25", 25, 25,
       [](SizePanel& p) {
         // 10% of 25 is 2.5, shown as 3, unlike the dropped fractions of the typed percentages.
         p.cbQuick->setCurrentIndex(0);
         emit p.cbQuick->activated(0);
       },
       "3", "3"},
      {"preset 352 x 288, then an edit keeps the base ratio", 320, 240,
       [](SizePanel& p) {
         // Index 4 is the 352 x 288 preset, which turns the ratio lock off and hides the link.
         p.Combo_Preset->setCurrentIndex(4);
         emit p.Combo_Preset->activated(4);
         EXPECT_FALSE(p.chkAspectRatio->isChecked());
         EXPECT_TRUE(p.Image_Link->isHidden());
         p.Combo_Preset->setCurrentIndex(0);
         emit p.Combo_Preset->activated(0);
         // A width of 160 gives 120 from the base 320 x 240, not the 130.9 that the preset's 352 x
         // 288 would give.
         retype(p.TxtWidthGif, "160");
       },
       "160", "120"},
      {"letters and shortcuts are dropped", 320, 240,
       [](SizePanel& p) {
         p.chkAspectRatio->setChecked(false);
         // Digits that a paste would take, in both variants.
         QGuiApplication::clipboard()->setText("7");
         // An ASSERT here returns only from the lambda, but it still fails the test.
         ASSERT_EQ(QGuiApplication::clipboard()->text(), "7");
         // "a" and "-" are not digits and Ctrl+V pastes nothing, so the width stays at 320.
         QTest::keyClicks(p.TxtWidthGif, "a-");
         ctrlV(p.TxtWidthGif);
       },
       "320", "240"},
      {"a width the program computes keeps all its digits", 800, 10,
       [](SizePanel& p) { retype(p.TxtHeightGif, "1000"); }, "80000", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel = std::make_unique<SizePanel>(GetParam());
    panel->show();
    // Start takes its height as an int16_t, hence the cast.
    panel->Start(c.baseW, static_cast<std::int16_t>(c.baseH));
    c.act(*panel);
    EXPECT_EQ(sizes(*panel).w, c.w);
    EXPECT_EQ(sizes(*panel).h, c.h);
  }
}

TEST_P(Panel, APercentOver200Reads200AllSelected) {
  panel->Start(320, 240);
  QLineEdit* percent = panel->cbQuick->lineEdit();
  // With the focus in the list its completer runs as it does for a user typing.
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  percent->setFocus();
  retype(percent, "201");
  // The typed 201 is replaced by 200 with the whole text selected, so the next keystroke
  // overwrites it.
  EXPECT_EQ(percent->text(), "200");
  EXPECT_EQ(percent->selectedText(), "200");
  EXPECT_EQ(percent->selectionStart(), 0);
  EXPECT_EQ(sizes(*panel).w, "640");
  EXPECT_EQ(sizes(*panel).h, "480");
}

TEST_P(Panel, UpDownStepsTheBox) {
  panel->Start(320, 240);
  panel->chkAspectRatio->setChecked(false);
  // With the lock off, one step up changes only the width, from 320 to 321.
  panel->Spin_WidthGif->Step(+1);
  EXPECT_EQ(sizes(*panel).w, "321");
}

// Typing and pasting: digits only, and in the SWF boxes at most 4 characters.
TEST(SizeBoxes, OnlyTheSwfBoxesTakeAtMost4CharactersFromTheUser) {
  app();
  struct Input {
    const char* what;
    std::function<void(QLineEdit*)> act;
    const char* gif;
    const char* swf;
  };
  // Appends the clipboard text at the end of the box: end(false) moves the cursor without
  // selecting.
  auto paste = [](const char* text) {
    return [text](QLineEdit* box) {
      QGuiApplication::clipboard()->setText(text);
      box->end(false);
      box->paste();  // as the context menu's Paste does
    };
  };
  // In the SWF variant, a paste that would pass 4 characters is refused whole (320 + "77"), while
  // typing takes keys up to the fourth character (3207). Typing over a selection replaces it, so
  // "9207" stays at 4.
  const Input inputs[] = {
      {"a digit pasted", paste("7"), "3207", "3207"},
      {"two digits pasted", paste("77"), "32077", "320"},
      {"a letter pasted", paste("7a"), "320", "320"},
      {"two digits typed", [](QLineEdit* box) { QTest::keyClicks(box, "77"); }, "32077", "3207"},
      {"a digit typed over a selection", [](QLineEdit* box) {
         QTest::keyClick(box, Qt::Key_7);
         box->setSelection(0, 1);
         QTest::keyClick(box, Qt::Key_9);
       }, "9207", "9207"},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.what);
    // Both variants get the same input on a fresh panel with the lock off.
    for (SizePanel::Variant v : {SizePanel::Variant::Gif, SizePanel::Variant::Swf}) {
      SizePanel panel(v);
      panel.Start(320, 240);
      panel.chkAspectRatio->setChecked(false);
      in.act(panel.TxtWidthGif);
      EXPECT_EQ(panel.TxtWidthGif->text(), v == SizePanel::Variant::Gif ? in.gif : in.swf);
    }
  }
  // A program write past the limit stands; typing then adds nothing to an SWF box.
  SizePanel swf(SizePanel::Variant::Swf);
  // At base 800 x 10, a height of 1000 gives a width of 1000 × 800 / 10 = 80000.
  swf.Start(800, 10);
  retype(swf.TxtHeightGif, "1000");
  ASSERT_EQ(swf.TxtWidthGif->text(), "80000");
  swf.chkAspectRatio->setChecked(false);
  // The SWF box already holds more than 4 characters, so the typed 1 is dropped.
  QTest::keyClick(swf.TxtWidthGif, Qt::Key_1);
  EXPECT_EQ(swf.TxtWidthGif->text(), "80000");
}

INSTANTIATE_TEST_SUITE_P(Variants, Panel, ::testing::Values(SizePanel::Variant::Gif, SizePanel::Variant::Swf));

TEST(PanelStart, TheGifVariantIsHeldByItsUpDownRange) {
  app();
  SizePanel gif(SizePanel::Variant::Gif), swf(SizePanel::Variant::Swf);
  // The GIF variant's boxes are held to the up-down range, so 1280 x 720 reads 800 x 800. The SWF
  // variant and a 640 x 480 GIF keep their sizes.
  gif.Start(1280, 720);
  swf.Start(640, 480);
  EXPECT_EQ(sizes(gif).w, "800");
  EXPECT_EQ(sizes(gif).h, "800");
  EXPECT_EQ(sizes(swf).w, "640");
  SizePanel small(SizePanel::Variant::Gif);
  small.Start(640, 480);
  EXPECT_EQ(sizes(small).w, "640");
  EXPECT_EQ(sizes(small).h, "480");
}

TEST(DelayText, UsesAPointWhateverTheLocale) {
  // A German locale would write a comma. The value counts tenths of a second, so 25 reads 2.5, and
  // whole seconds drop ".0" except for 0.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::pair<int, const char*> cases[] = {{0, "0.0"}, {1, "0.1"}, {9, "0.9"},     {10, "1"},
                                               {11, "1.1"}, {25, "2.5"}, {100, "10"}, {10000, "1000"}};
  for (auto [v, text] : cases) EXPECT_EQ(frmConvertSetting::DelayText(v), text) << v;
  // The default locale is reset so later tests see the C locale again.
  QLocale::setDefault(QLocale::c());
}

TEST(ConvertSetting, ColourModesSetTheReduction) {
  app();
  // The dither tables are built and the source size is set in the shared state before the dialog
  // is constructed.
  mDither8bpp::InitDitherTables();
  Shared().SourceWidth = 320;
  Shared().SourceHeight = 240;
  frmConvertSetting dlg(nullptr);
  EXPECT_TRUE(dlg.Option_Color[0]->isChecked());
  EXPECT_EQ(mDither8bpp::PaletteMode(), mDither8bpp::PaletteHalftone);
  EXPECT_EQ(mDither8bpp::DitherMethod(), mDither8bpp::DitherNone);
  EXPECT_FALSE(dlg.Spin_GIFLoop->isEnabled());
  EXPECT_EQ(dlg.Txt_GIFDelay->text(), "0.0");
  // Each colour option i sets the palette mode and dither method of row i, and only sample picture
  // i is shown.
  const int modes[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    dlg.Option_Color[i]->click();
    EXPECT_EQ(mDither8bpp::PaletteMode(), modes[i][0]) << i;
    EXPECT_EQ(mDither8bpp::DitherMethod(), modes[i][1]) << i;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(!dlg.PicSample[k]->isHidden(), k == i);
  }
  dlg.Cmb_GIFLoop->setCurrentIndex(1);
  emit dlg.Cmb_GIFLoop->activated(1);
  EXPECT_TRUE(dlg.Spin_GIFLoop->isEnabled());
  // One step adds one tenth, so 0.0 becomes 0.1.
  dlg.Spin_GIFDelay->Step(+1);
  EXPECT_EQ(dlg.Txt_GIFDelay->text(), "0.1");
  // The reduction settings are global, so they are put back for the tests that follow.
  mDither8bpp::SetPaletteMode(0);
  mDither8bpp::SetDitherMethod(0);
}

}  // namespace
