// The editor's resize panel: the size boxes with constrained proportions, the percent
// list, and Apply, which stretches the true-colour picture and reduces it again.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "common/sizeboxes/DigitsBox.h"
#include "gifeditor/app/ResizePanel.h"
#include "tests/gifeditor/app/EditorWindowSupport.h"

namespace {

using namespace editortest;

// The first two arguments of Cube follow x and y modulo 6, so pixels that are next to each other
// in a row or a column never get the same arguments. The third argument changes with each 6 x 6
// block.
Rgb Detail(int x, int y) { return Cube(x % 6, y % 6, (x / 6 + y / 6) % 6); }

class ResizeApply : public EditorWindow {
 protected:
  // The editor with a 320 x 240 picture whose every pixel differs from its neighbours.
  ResizePanel& StartWithPicture(int w = 320, int h = 240) {
    // The picture is written before the editor starts and is opened after it, so the resize panel
    // that is returned already shows this picture's size.
    const std::string path = Path("detail.bmp");
    EXPECT_TRUE(WriteTrueColorBmp(path, w, h, Detail));
    Start();
    Open(path);
    return *window->c.Frame_Resize;
  }
  // Selecting everything first makes the typed text replace the box's content. keyClicks sends one
  // key at a time, so the other box reacts to each digit as it would for a user.
  static void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
  }
  // toInt gives 0 for text that is not a number, so an empty box reads as 0 here.
  std::pair<int, int> Boxes() const {
    const ResizePanel& p = *window->c.Frame_Resize;
    return {p.txtW->text().toInt(), p.txtH->text().toInt()};
  }
  // This is the true-colour picture that Apply stretches, not the reduced working picture.
  std::pair<int, int> Picture() const { return {Editor().TrueColorDIB.Width(), Editor().TrueColorDIB.Height()}; }
};

TEST_F(ResizeApply, AWidthKeepsTheProportionsAndApplyResizesToIt) {
  ResizePanel& p = StartWithPicture();
  window->c.chkTransparent->click();
  EXPECT_EQ(Boxes(), (std::pair{320, 240}));  // each composition shows the base size again
  // With proportions constrained, the height follows as 160 / 320 x 240 = 120.
  Type(p.txtW, "160");
  EXPECT_EQ(Boxes(), (std::pair{160, 120}));
  p.CmdOK->click();
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(Picture(), (std::pair{160, 120}));
  EXPECT_EQ(Editor().WorkingDIB.Width(), 160);
  EXPECT_EQ(Boxes(), (std::pair{160, 120}));
  EXPECT_EQ(Editor().CurrentWidth, 160);
  EXPECT_EQ(Editor().CurrentHeight, 120);
  EXPECT_EQ(window->c.Txt_Width->text(), "160");
  EXPECT_EQ(window->c.Txt_Height->text(), "120");
  EXPECT_FALSE(Editor().UseTransparency);  // reduced and compacted again
  EXPECT_FALSE(window->c.chkTransparent->isChecked());
  EXPECT_EQ(Colors(), Editor().WorkingPalette.Entries());
  EXPECT_LT(Colors(), 216);  // compacted: picking every other pixel leaves out some colours
}

// The 32 x 24 picture keeps the final 2048 x 2048 Apply small enough to be quick.
TEST_F(ResizeApply, SizesOutsideOneTo2048AreRefused) {
  ResizePanel& p = StartWithPicture(32, 24);
  p.chkAspectRatio->click();  // unconstrained
  for (const char* size : {"2049", "0"}) {
    SCOPED_TRACE(size);
    // Cleared on each pass, so the count below only sees the message from this Apply.
    fakes.boxes.shown.clear();
    p.txtW->setText(size);
    p.CmdOK->click();
    // A zero is turned into 1 as it is set, so Apply meets a valid width and shows no message.
    // Only 2049 reaches the refusal checks.
    if (std::string(size) == "0") {
      EXPECT_EQ(p.txtW->text(), "1");  // a zero never stays in a box
      EXPECT_TRUE(fakes.boxes.shown.empty());
      continue;
    }
    ASSERT_EQ(fakes.boxes.shown.size(), 1u);
    EXPECT_EQ(LastMessage(), "Please enter an integer between 1 and 2048.");
    EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
    EXPECT_EQ(fakes.boxes.shown[0].title, "Sorvik");
    // The refused size leaves the picture as it was.
    EXPECT_EQ(Picture(), (std::pair{32, 24}));
  }
  fakes.boxes.shown.clear();
  p.txtW->setText("2048");
  p.txtH->setText("2048");
  p.CmdOK->click();
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(Picture(), (std::pair{2048, 2048}));
  EXPECT_EQ(Boxes(), (std::pair{2048, 2048}));
}

TEST_F(ResizeApply, AnUnchangedSizeDoesNothing) {
  ResizePanel& p = StartWithPicture(30, 20);
  window->c.chkTransparent->click();
  // The pointer is taken after the transparency click, so the comparison below measures only
  // Apply. An Apply that rebuilt the working picture would almost surely leave it at another
  // address.
  const std::uint8_t* pixels = Editor().WorkingDIB.lpBits();
  p.CmdOK->click();
  EXPECT_TRUE(Editor().UseTransparency);
  EXPECT_TRUE(window->c.chkTransparent->isChecked());
  EXPECT_EQ(Editor().WorkingDIB.lpBits(), pixels);
  EXPECT_TRUE(fakes.boxes.shown.empty());
}

// Every resize starts from the resized picture: half and then double size is the old
// size with the half-size picture's detail.
TEST_F(ResizeApply, HalfThenDoubleKeepsOnlyTheDetailOfTheHalf) {
  ResizePanel& p = StartWithPicture();
  p.cbQuick->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is emitted here by hand.
  emit p.cbQuick->activated(2);  // "50%"
  EXPECT_EQ(Boxes(), (std::pair{160, 120}));
  p.CmdOK->click();
  // Item 8 is "200%" (its text is checked in another test), applied to the 160 x 120 result.
  p.cbQuick->setCurrentIndex(8);
  emit p.cbQuick->activated(8);  // "200%"
  EXPECT_EQ(Boxes(), (std::pair{320, 240}));
  p.CmdOK->click();
  EXPECT_EQ(Picture(), (std::pair{320, 240}));
  const cDIB& picture = Editor().TrueColorDIB;
  // Each 2 x 2 block is one colour: the doubling only repeated the pixels of the half-size
  // picture.
  for (int y = 0; y < 240; y += 2)
    for (int x = 0; x < 320; x += 2) {
      const Rgb c = PixelOf(picture, x, y);
      ASSERT_EQ(PixelOf(picture, x + 1, y), c) << x << "," << y;
      ASSERT_EQ(PixelOf(picture, x, y + 1), c) << x << "," << y;
    }
  // Neighbouring blocks still differ, so the picture did not collapse to one colour.
  EXPECT_NE(PixelOf(picture, 0, 0), PixelOf(picture, 2, 0));
}

TEST_F(ResizeApply, TheBoxesFollowEachOtherOnlyWhileConstrained) {
  ResizePanel& p = StartWithPicture();
  p.txtW->selectAll();
  QTest::keyClick(p.txtW, Qt::Key_Backspace);
  // Emptying the box puts a selected 1 in it, so the next digit typed replaces it.
  EXPECT_EQ(p.txtW->text(), "1");
  EXPECT_EQ(p.txtW->selectedText(), "1");
  EXPECT_EQ(p.txtH->text(), "1");  // 1 / 320 x 240 rounds to 1
  Type(p.txtH, "300");
  // Constrained, the width follows the height as 300 x 320 / 240 = 400.
  EXPECT_EQ(Boxes(), (std::pair{400, 300}));
  EXPECT_FALSE(p.Image_Link->isHidden());
  p.chkAspectRatio->click();
  EXPECT_TRUE(p.Image_Link->isHidden());
  EXPECT_EQ(Boxes(), (std::pair{400, 300}));  // nothing recomputed
  Type(p.txtW, "50");
  EXPECT_EQ(Boxes(), (std::pair{50, 300}));
  p.chkAspectRatio->click();
  EXPECT_FALSE(p.Image_Link->isHidden());
}

// The percent list's rules are the converter's: a typed percent scales the base, the
// width then follows the height.
TEST_F(ResizeApply, ATypedPercentScalesTheBase) {
  ResizePanel& p = StartWithPicture();
  // The percent list is editable; its line edit takes typed percentages.
  QLineEdit* percent = p.cbQuick->lineEdit();
  percent->selectAll();
  QTest::keyClick(percent, Qt::Key_Backspace);
  EXPECT_EQ(Boxes(), (std::pair{1, 1}));
  QTest::keyClicks(percent, "3");
  // At 3% the height is 240 x 0.03 = 7.2, which rounds to 7. The width then follows the height as
  // 7 x 320 / 240 = 9.33, which rounds to 9.
  EXPECT_EQ(Boxes(), (std::pair{9, 7}));
  QTest::keyClicks(percent, "3");
  // At 33% the height is 79.2, which rounds to 79. The width is 79 x 4 / 3 = 105.33, which gives
  // 105 rather than the 106 that 33% of 320 would round to.
  EXPECT_EQ(Boxes(), (std::pair{105, 79}));
  ASSERT_EQ(p.cbQuick->count(), 9);
  EXPECT_EQ(p.cbQuick->itemText(0), "10%");
  EXPECT_EQ(p.cbQuick->itemText(8), "200%");
}

// A 2 x 2 picture with 8 bits per pixel: the panel is disabled but still shows its size.
TEST_F(ResizeApply, APalettedPictureCannotBeResized) {
  ASSERT_TRUE(WritePalettedBmp(Path("eight.bmp"), 8, {{1, 2, 3}, {4, 5, 6}}, {{0, 1}, {1, 0}}));
  Start();
  Open(Path("eight.bmp"));
  const ResizePanel& p = *window->c.Frame_Resize;
  EXPECT_FALSE(p.isEnabled());
  EXPECT_FALSE(p.CmdOK->isEnabled());
  EXPECT_FALSE(p.txtW->isEnabled());
  EXPECT_EQ(Boxes(), (std::pair{2, 2}));
}

}  // namespace
