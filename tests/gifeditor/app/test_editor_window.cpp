// The editor window offscreen, driven as a user would with scripted dialogs and message
// boxes: its controls after load, the start-up with and without a picture, the button
// column, Open, Paste, the transparency controls and picking, and Save.
#include <gif_lib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>

#include "common/help/HelpShow.h"
#include "gifeditor/app/ResizePanel.h"
#include "gifeditor/core/mGlobal.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/dither/mDither8bpp.h"
#include "common/sizeboxes/DigitsBox.h"
#include "tests/gifeditor/app/EditorWindowSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

// Where a control lies inside `container` (its panel or group box in the design).
QRect PlaceIn(const QWidget* w, const QWidget* container) {
  // Both top-left corners are taken in window coordinates and subtracted, so the container need
  // not be the direct parent.
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0)) - container->mapTo(container->window(), QPoint(0, 0));
  return QRect(at, w->size());
}

TEST_F(EditorWindow, EveryControlHasItsPlaceCaptionAndStateAfterLoad) {
  frmMain& m = Start();
  const frmMainControls& c = m.c;
  QGroupBox* setting = c.Frame_GifSetting;
  struct Place {
    const char* name;
    const QWidget* w;
    const QWidget* in;
    int x, y, width, height;  // width or height 0: not given by the design
    bool enabled, visible;
  };
  // Positions come from the design, relative to each container. The canvas spans 752 - 316 = 436
  // by 545, so from x 114 it ends at 550, right next to Picture1 at 551.
  const Place table[] = {
      {"Picture2", c.Picture2, &m, 0, 0, 113, 550, true, true},
      {"Cmd_Navigate(0)", c.Cmd_Navigate[0], c.Picture2, 8, 8, 97, 33, true, true},
      {"Cmd_Navigate(1)", c.Cmd_Navigate[1], c.Picture2, 8, 48, 97, 33, false, true},
      {"Cmd_Navigate(2)", c.Cmd_Navigate[2], c.Picture2, 8, 88, 97, 33, true, true},
      {"Cmd_Navigate(3)", c.Cmd_Navigate[3], c.Picture2, 8, 168, 97, 33, true, true},
      {"Cmd_Navigate(4)", c.Cmd_Navigate[4], c.Picture2, 8, 208, 97, 33, true, true},
      // 114 2/3 and 75 1/3 pixels above the bottom of the 554 pixels that the window
      // measures with the offscreen platform's frame of 2 on every side.
      {"Cmd_Navigate(5)", c.Cmd_Navigate[5], c.Picture2, 8, 439, 97, 33, true, true},
      {"Cmd_Navigate(6)", c.Cmd_Navigate[6], c.Picture2, 8, 479, 97, 33, true, true},
      {"Pic_Load", c.Pic_Load, &m, 128, 368, 0, 0, true, false},
      {"Picture1", c.Picture1, &m, 551, 0, 201, 550, true, true},
      {"Frame_GifSetting", setting, c.Picture1, 4, 0, 193, 215, false, true},
      {"lblPalette", c.lblPalette, setting, 24, 24, 0, 0, false, true},
      {"Cmb_GifColor", c.Cmb_GifColor, setting, 24, 43, 153, 0, false, true},
      {"lblDitherMethod", c.lblDitherMethod, setting, 24, 75, 0, 0, false, true},
      {"Cmb_Method", c.Cmb_Method, setting, 24, 91, 153, 0, false, true},
      {"chkTransparent", c.chkTransparent, setting, 24, 123, 0, 0, false, true},
      {"cmdPickColor", c.cmdPickColor, setting, 50, 163, 97, 33, false, true},
      {"chkInterlaced", c.chkInterlaced, setting, 16, 232, 0, 0, false, false},
      {"lblComment", c.lblComment, setting, 16, 250, 0, 0, false, false},
      {"txtComment", c.txtComment, setting, 16, 266, 163, 66, false, false},
      {"Frame_GifInfo", c.Frame_GifInfo, c.Picture1, 4, 224, 193, 97, false, true},
      {"lbl_Width", c.lbl_Width, c.Frame_GifInfo, 16, 24, 0, 0, false, true},
      {"lbl_Height", c.lbl_Height, c.Frame_GifInfo, 16, 48, 0, 0, false, true},
      {"lbl_Color", c.lbl_Color, c.Frame_GifInfo, 16, 72, 0, 0, false, true},
      {"Txt_Width", c.Txt_Width, c.Frame_GifInfo, 72, 24, 0, 0, false, true},
      {"Txt_Height", c.Txt_Height, c.Frame_GifInfo, 72, 48, 0, 0, false, true},
      {"Txt_Color", c.Txt_Color, c.Frame_GifInfo, 72, 72, 0, 0, false, true},
      {"Frame_Resize", c.Frame_Resize, c.Picture1, 4, 328, 193, 217, false, true},
      {"ucCanvas", m.Canvas, &m, 114, 3, 752 - 316, 550 - 5, true, true},
  };
  // A width or height of 0 is skipped. Enabled and shown state are checked for every control, with
  // no picture loaded.
  for (const Place& p : table) {
    SCOPED_TRACE(p.name);
    const QRect at = PlaceIn(p.w, p.in);
    EXPECT_EQ(at.topLeft(), QPoint(p.x, p.y));
    if (p.width) {
      EXPECT_EQ(at.width(), p.width);
    }
    if (p.height) {
      EXPECT_EQ(at.height(), p.height);
    }
    EXPECT_EQ(p.w->isEnabled(), p.enabled);
    EXPECT_EQ(!p.w->isHidden(), p.visible);
  }
  EXPECT_EQ(m.windowTitle(), "Sorvik");
  EXPECT_EQ(m.size(), QSize(752, 550));
  // The frame adds the offscreen border of 2 at top and bottom: 550 + 4 = 554.
  EXPECT_EQ(m.frameGeometry().height(), 554);
  EXPECT_EQ(m.font().family(), "Tahoma");
  EXPECT_DOUBLE_EQ(m.font().pointSizeF(), 8.25);
  const char* captions[7] = {"Open", "Save", "Paste", "Zoom In", "Zoom Out", "Help", "Exit"};
  // Each of the seven buttons must have its caption and an icon.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(c.Cmd_Navigate[std::size_t(i)]->text(), captions[i]);
    EXPECT_FALSE(c.Cmd_Navigate[std::size_t(i)]->icon().isNull()) << captions[i];
  }
  EXPECT_FALSE(c.cmdPickColor->icon().isNull());
  EXPECT_FALSE(c.Frame_Resize->CmdOK->icon().isNull());
  const std::pair<const QWidget*, const char*> texts[] = {
      {setting, "GIF Setting"}, {c.Frame_GifInfo, "Original Size (Pixels)"}, {c.Frame_Resize, "New Size (Pixels)"}};
  for (const auto& [w, text] : texts) EXPECT_EQ(static_cast<const QGroupBox*>(w)->title(), text);
  EXPECT_EQ(c.lblPalette->text(), "Palette:");
  EXPECT_EQ(c.lblDitherMethod->text(), "Dither method:");
  EXPECT_EQ(c.chkTransparent->text(), "Transparent");
  EXPECT_EQ(c.cmdPickColor->text(), "Pick Color");
  EXPECT_EQ(c.chkInterlaced->text(), "&Interlaced");
  EXPECT_EQ(c.lblComment->text(), "Comment:");
  EXPECT_EQ(c.lbl_Width->text(), "Width :");
  EXPECT_EQ(c.lbl_Height->text(), "Height :");
  EXPECT_EQ(c.lbl_Color->text(), "Color :");
  EXPECT_TRUE(c.lbl_Width->alignment() & Qt::AlignRight);
  ASSERT_EQ(c.Cmb_GifColor->count(), 2);
  EXPECT_EQ(c.Cmb_GifColor->itemText(0), "Browser");
  EXPECT_EQ(c.Cmb_GifColor->itemText(1), "Optimal");
  EXPECT_EQ(c.Cmb_GifColor->currentIndex(), 0);
  ASSERT_EQ(c.Cmb_Method->count(), 3);
  EXPECT_EQ(c.Cmb_Method->itemText(2), "Noise");
  EXPECT_EQ(c.Cmb_Method->currentText(), "Ordered");
  // Starting the window sets the global reduction to the browser palette with ordered dithering,
  // matching the combo boxes.
  EXPECT_EQ(mDither8bpp::PaletteMode(), mDither8bpp::PaletteHalftone);
  EXPECT_EQ(mDither8bpp::DitherMethod(), mDither8bpp::DitherOrdered);
  EXPECT_EQ(m.Canvas->UserIcon()->hotSpot(), QPoint(9, 23));
  EXPECT_FALSE(m.Canvas->FitMode());
  EXPECT_EQ(m.Canvas->Zoom(), 1);
}

// Started with no command line: an empty editor in which only the file commands, the
// zoom, Help and Exit work.
TEST_F(EditorWindow, WithoutACommandLineTheEditorStartsEmpty) {
  frmMain& m = Start();
  const frmMainControls& c = m.c;
  EXPECT_TRUE(m.isVisible());
  EXPECT_TRUE(fakes.boxes.shown.empty());
  // With no picture, Save (1) is the only button switched off.
  for (int i : {0, 2, 3, 4, 5, 6}) EXPECT_TRUE(c.Cmd_Navigate[std::size_t(i)]->isEnabled()) << i;
  EXPECT_FALSE(c.Cmd_Navigate[1]->isEnabled());
  for (const QWidget* w : std::initializer_list<const QWidget*>{
           c.chkTransparent, c.cmdPickColor, c.Cmb_GifColor, c.Cmb_Method, c.Txt_Width, c.Txt_Color,
           c.Frame_Resize->txtW, c.Frame_Resize->cbQuick, c.Frame_Resize->CmdOK})
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  EXPECT_EQ(c.Txt_Width->text(), "0");
  EXPECT_EQ(c.Txt_Height->text(), "0");
  // An empty editor shows 0 x 0 with one colour, and the resize boxes read 1 x 1 at 100%.
  EXPECT_EQ(c.Txt_Color->text(), "1");
  EXPECT_EQ(c.Frame_Resize->txtW->text(), "1");
  EXPECT_EQ(c.Frame_Resize->txtH->text(), "1");
  EXPECT_EQ(c.Frame_Resize->cbQuick->currentText(), "100%");
  EXPECT_TRUE(c.Frame_Resize->chkAspectRatio->isChecked());
  EXPECT_FALSE(c.Frame_Resize->Image_Link->isHidden());
}

TEST_F(EditorWindow, APathWithBlanksIsOnePictureReducedButNotCompacted) {
  // The name with blanks is passed unquoted and is still taken as one path.
  const std::string path = Path("my holiday picture.bmp");
  // x % 6 and y % 6 give 36 cube colours in 30 x 20. A count of 216 shows the browser palette was
  // kept whole, not compacted to the 36 colours used.
  ASSERT_TRUE(WriteTrueColorBmp(path, 30, 20, [](int x, int y) { return Cube(x % 6, y % 6, 2); }));
  frmMain& m = Start(path);
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(m.Canvas->Zoom(), 1);
  EXPECT_EQ(m.c.Txt_Width->text(), "30");
  EXPECT_EQ(m.c.Txt_Height->text(), "20");
  EXPECT_EQ(Colors(), 216);  // the browser palette, whole
  EXPECT_EQ(m.Canvas->DIB.Width(), 30);
  EXPECT_EQ(m.c.Frame_Resize->txtW->text(), "30");
  EXPECT_EQ(m.c.Frame_Resize->cbQuick->currentText(), "100%");
  EXPECT_TRUE(m.c.Frame_GifSetting->isEnabled());
  EXPECT_TRUE(m.c.Cmd_Navigate[1]->isEnabled());
  // At (7, 3), 7 % 6 = 1 and 3 % 6 = 3, so the pixel is Cube(1, 3, 2).
  EXPECT_EQ(PixelOf(m.Canvas->DIB, 7, 3), Cube(1, 3, 2));
}

// Back to the folder the test started in when it ends.
struct InFolder {
  // Changes into the folder and restores the previous current folder on destruction, even when an
  // assertion ends the test early.
  explicit InFolder(const fs::path& folder) : before(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before); }
  fs::path before;
};

TEST_F(EditorWindow, AnUnreadableCommandLineIsReportedAndTheEditorStartsEmpty) {
  const std::string path = Path("my picture.bmp");
  ASSERT_TRUE(WriteTrueColorBmp(path, 4, 4, [](int, int) { return Cube(1, 1, 1); }));
  // A picture whose name holds the quotes as well, in the current folder: only the rule
  // that quotes are no part of a name keeps the quoted line from reading it.
  const InFolder here(dir.path);
  const std::string quoted = "\"my picture.bmp\"";
  ASSERT_TRUE(WriteTrueColorBmp(quoted, 4, 4, [](int, int) { return Cube(1, 1, 1); }));
  // A quoted full path, a quoted name and a missing file must each give one warning and an empty
  // editor.
  for (const std::string& line : {"\"" + path + "\"", quoted, Path("no such picture.bmp")}) {
    SCOPED_TRACE(line);
    // The editor state and the shown boxes are reset for each line, and the window is closed at
    // the end, since each Start builds a new window.
    ResetEditor();
    fakes.boxes.shown.clear();
    frmMain& m = Start(line);
    ASSERT_EQ(fakes.boxes.shown.size(), 1u);
    EXPECT_EQ(fakes.boxes.shown[0].text, "Can not read this file.");
    EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
    EXPECT_EQ(fakes.boxes.shown[0].title, "Sorvik");
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.c.Cmd_Navigate[1]->isEnabled());
    EXPECT_EQ(m.c.Txt_Width->text(), "0");
    window->close();
  }
}

TEST_F(EditorWindow, ZoomRunsFromOneToTen) {
  frmMain& m = Start();
  QPushButton* in = m.c.Cmd_Navigate[3];
  QPushButton* out = m.c.Cmd_Navigate[4];
  // Zooming out at 1 stays at 1, and twelve clicks in stop at 10.
  out->click();
  EXPECT_EQ(m.Canvas->Zoom(), 1);
  for (int i = 0; i < 12; ++i) in->click();
  EXPECT_EQ(m.Canvas->Zoom(), 10);
  out->click();
  EXPECT_EQ(m.Canvas->Zoom(), 9);
}

TEST_F(EditorWindow, HelpOpensTheHelpFileAndExitClosesTheWindow) {
  frmMain& m = Start();
  m.c.Cmd_Navigate[5]->click();
  ASSERT_EQ(fakes.desktop.files.size(), 1u);
  EXPECT_EQ(fakes.desktop.files[0], HelpShow::HelpFilePath());
  // Exit hides the window and releases the background tile's brush.
  m.c.Cmd_Navigate[6]->click();
  EXPECT_FALSE(m.isVisible());
  EXPECT_EQ(Editor().BackTile.hBrush(), nullptr);  // released
}

// ---- Open ----

struct OpenCase {
  const char* file;
  bool trueColour;
  // -1 means the count is not fixed, as for the JPEG; it is only checked to lie between 1 and 216.
  int colours;  // after the compaction
};

TEST_F(EditorWindow, OpenTakesEveryKindOfPictureByItsRoad) {
  const std::vector<Rgb> four = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  std::vector<Rgb> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back({i * 16, 100, 255 - i * 16});
  ASSERT_TRUE(WritePalettedBmp(Path("one.bmp"), 1, {{0, 0, 0}, {255, 255, 255}}, {{0, 1, 0, 1}, {1, 1, 0, 0}}));
  ASSERT_TRUE(WritePalettedBmp(Path("four.bmp"), 4, sixteen, {{1, 5, 9}, {9, 5, 1}}));
  ASSERT_TRUE(WritePalettedBmp(Path("eight.bmp"), 8, four, {{3, 2, 3}, {2, 3, 2}}));
  ASSERT_TRUE(WriteRle8Bmp(Path("runs.rle"), four, {{1, 1, 1, 2}, {0, 0, 0, 2}}));
  ASSERT_TRUE(WriteTrueColorBmp(Path("deep.bmp"), 12, 8, [](int x, int) { return Cube(x % 4, 0, 5); }));
  ASSERT_TRUE(WriteGif(Path("anim.gif"), four, {{{{0, 1, 2}, {2, 1, 0}}, {}, -1}, {{{3, 3, 3}, {3, 3, 3}}, {}, -1}}));
  ASSERT_TRUE(WriteJpeg(Path("photo.jpg"), 16, 16, [](int x, int y) { return Rgb{x * 16, y * 16, 128}; }));
  // Compacted counts follow the indices used: four.bmp uses 1, 5 and 9; eight.bmp uses 2 and 3;
  // runs.rle uses 0, 1 and 2; deep.bmp has four cube colours from x % 4. anim.gif gives 3, as many
  // as its first frame uses, and its second frame's index 3 adds none.
  const OpenCase cases[] = {{"one.bmp", false, 2},  {"four.bmp", false, 3}, {"eight.bmp", false, 2},
                            {"runs.rle", false, 3}, {"deep.bmp", true, 4},  {"anim.gif", false, 3},
                            {"photo.jpg", true, -1}};
  frmMain& m = Start();
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.file);
    // Setting zoom 3 before each open shows that opening resets it to 1.
    m.Canvas->Zoom(3);
    Open(Path(c.file));
    EXPECT_TRUE(fakes.boxes.shown.empty());
    EXPECT_EQ(m.Canvas->Zoom(), 1);
    EXPECT_EQ(m.c.Frame_Resize->cbQuick->currentText(), "100%");
    // Only true-colour pictures keep a true-colour copy, and only they enable the GIF settings and
    // resize frames. Transparency and Save work for every kind.
    EXPECT_EQ(Editor().TrueColorDIB.hDIB() != nullptr, c.trueColour);
    EXPECT_EQ(m.c.Frame_GifSetting->isEnabled(), c.trueColour);
    EXPECT_EQ(m.c.Frame_Resize->isEnabled(), c.trueColour);
    EXPECT_TRUE(m.c.chkTransparent->isEnabled());
    EXPECT_TRUE(m.c.Cmd_Navigate[1]->isEnabled());
    if (c.colours > 0) {
      EXPECT_EQ(Colors(), c.colours);
    } else {
      EXPECT_GT(Colors(), 1);
      EXPECT_LT(Colors(), 216);
    }
    EXPECT_EQ(m.c.Txt_Width->text().toInt(), Editor().WorkingDIB.Width());
  }
  // The first dialog request, made by the first Open, fixes the dialog's options and its six
  // filters.
  const shell::FileDialogRequest& r = fakes.dialogs.requests[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.flags, 4100u);
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.fileName, "");
  ASSERT_EQ(r.filters.size(), 6u);
  EXPECT_EQ(r.filters[0].description, "All Picture Types");
  EXPECT_EQ(r.filters[0].patterns, (std::vector<std::string>{"*.bmp", "*.dib", "*.rle", "*.gif", "*.jpg", "*.jpe",
                                                              "*.jpeg", "*.wmf", "*.emf"}));
  EXPECT_EQ(r.filters[3].description, "JPEG Joint Photographic Expert Group (*.JPG;*.JPE;*.JPEG)");
  EXPECT_EQ(r.filters[5].patterns, std::vector<std::string>{"*.emf"});
}

TEST_F(EditorWindow, AFileThatIsNoPictureLeavesThePreviousOne) {
  ASSERT_TRUE(WriteTrueColorBmp(Path("good.bmp"), 9, 7, [](int x, int) { return Cube(x % 3, 1, 1); }));
  // WMF and EMF files, and a five-letter text file named .bmp, must all be refused.
  ASSERT_TRUE(WriteWmf(Path("drawing.wmf")));
  ASSERT_TRUE(WriteEmf(Path("drawing.emf")));
  ASSERT_TRUE(WriteBytes(Path("notes.bmp"), {'n', 'o', 't', 'e', 's'}));
  frmMain& m = Start();
  Open(Path("good.bmp"));
  // The pixel pointer stands for the working picture; if it is unchanged, no failed open replaced
  // it.
  const std::uint8_t* pixels = Editor().WorkingDIB.lpBits();
  for (const char* file : {"drawing.wmf", "drawing.emf", "notes.bmp"}) {
    SCOPED_TRACE(file);
    fakes.boxes.shown.clear();
    Open(Path(file));
    ASSERT_EQ(fakes.boxes.shown.size(), 1u);
    EXPECT_EQ(LastMessage(), "Can not read this file.");
    EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
    EXPECT_EQ(Editor().WorkingDIB.lpBits(), pixels);
    EXPECT_EQ(m.c.Txt_Width->text(), "9");
  }
  fakes.boxes.shown.clear();
  m.c.Cmd_Navigate[0]->click();  // cancelled
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(Editor().WorkingDIB.lpBits(), pixels);
}

// ---- Paste ----

QImage Stripes(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x % 3 == 0 ? qRgb(255, 0, 0) : x % 3 == 1 ? qRgb(0, 51, 102) : qRgb(255, 255, 255));
  return image;
}

TEST_F(EditorWindow, PasteTakesTheClipboardsBitmapByTheTrueColourRoad) {
  frmMain& m = Start();
  // An indexed clipboard image still goes through the true-colour road, ending as a 32-bit
  // picture.
  QImage indexed = Stripes(6, 4).convertToFormat(QImage::Format_Indexed8);
  QGuiApplication::clipboard()->setImage(indexed);
  m.Canvas->Zoom(4);
  m.c.Cmd_Navigate[2]->click();
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_NE(Editor().TrueColorDIB.hDIB(), nullptr);
  EXPECT_EQ(Editor().TrueColorDIB.BPP(), 32);
  EXPECT_EQ(m.Canvas->Zoom(), 1);
  EXPECT_EQ(Colors(), 3);  // compacted
  EXPECT_EQ(m.c.Txt_Width->text(), "6");
  EXPECT_EQ(m.c.Frame_Resize->cbQuick->currentText(), "100%");
  EXPECT_TRUE(m.c.Frame_GifSetting->isEnabled());
  // Column 4 has 4 % 3 = 1, so it holds the cube colour.
  EXPECT_EQ(PixelOf(m.Canvas->DIB, 4, 2), (Rgb{0, 51, 102}));
}

TEST_F(EditorWindow, PasteWithoutABitmapSaysSoAndKeepsThePicture) {
  frmMain& m = Start();
  QGuiApplication::clipboard()->setImage(Stripes(6, 4));
  m.c.Cmd_Navigate[2]->click();
  // The first paste gives a picture, whose pixels the refused text paste must keep.
  const std::uint8_t* pixels = Editor().WorkingDIB.lpBits();
  QGuiApplication::clipboard()->setText("just some words");
  m.c.Cmd_Navigate[2]->click();
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  EXPECT_EQ(LastMessage(), "No image present in Clipboard.");
  EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Information);
  EXPECT_EQ(Editor().WorkingDIB.lpBits(), pixels);
}

// What the user copied in another program before the editor came up is still there.
TEST_F(EditorWindow, PasteRightAfterStartUpTakesWhatWasCopiedBefore) {
  QGuiApplication::clipboard()->setImage(Stripes(5, 5));
  frmMain& m = Start();
  m.c.Cmd_Navigate[2]->click();
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(m.c.Txt_Width->text(), "5");
  // The paste reads the clipboard but leaves the image on it.
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

// A bitmap too large to convert is refused, and the picture that later reductions start
// from stays whole.
TEST_F(EditorWindow, AFailedPasteLeavesThePreviousPictureWhole) {
  frmMain& m = Start();
  QGuiApplication::clipboard()->setImage(Stripes(6, 4));
  m.c.Cmd_Navigate[2]->click();
  QImage huge(600000000, 1, QImage::Format_Mono);  // 75 MB at 1 bit, 2.4 GB at 32: no image takes that
  huge.fill(0);
  ASSERT_FALSE(huge.isNull());
  QGuiApplication::clipboard()->setImage(huge);
  m.c.Cmd_Navigate[2]->click();
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  EXPECT_EQ(LastMessage(), "Unexpected error loading image from Clipboard.");
  EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
  // The true-colour picture is still the 6-wide one from the first paste, and the optimal
  // reduction rebuilds from it to 3 colours.
  EXPECT_EQ(Editor().TrueColorDIB.Width(), 6);
  m.c.Cmb_GifColor->setCurrentIndex(1);
  emit m.c.Cmb_GifColor->activated(1);  // a new reduction still has its picture
  EXPECT_EQ(m.c.Txt_Width->text(), "6");
  EXPECT_EQ(Colors(), 3);
}

// ---- transparency and picking ----

class Picking : public EditorWindow {
 protected:
  // Columns of three cube colours: 0 -> index 5 (red), 1 -> 30 (green), 2 -> 180 (blue).
  frmMain& StartWithColumns() {
    const std::string path = Path("columns.bmp");
    // Three columns of three pixels each: x 0 to 2 red, 3 to 5 green, 6 to 8 blue.
    EXPECT_TRUE(WriteTrueColorBmp(path, 9, 6, [](int x, int) { return x < 3 ? Cube(5, 0, 0) : x < 6 ? Cube(0, 5, 0) : Cube(0, 0, 5); }));
    frmMain& m = Start();
    Open(path);
    return m;
  }
  // Whether the canvas shows the checker in column x (and the picture elsewhere).
  bool CheckerAt(int x) const {
    const Rgb shown = PixelOf(window->Canvas->DIB, x, 1);
    // Light grey and white, the two checker colours, show where the transparent index lies.
    return shown == Rgb{192, 192, 192} || shown == Rgb{255, 255, 255};
  }
  int Index() const { return Editor().TransparencyIndex; }
};

TEST_F(Picking, TransparentMakesIndexZeroTransparentAtOnce) {
  frmMain& m = StartWithColumns();
  EXPECT_FALSE(m.c.cmdPickColor->isEnabled());
  m.c.chkTransparent->click();
  EXPECT_TRUE(Editor().UseTransparency);
  EXPECT_EQ(Index(), 0);
  EXPECT_TRUE(m.c.cmdPickColor->isEnabled());
  EXPECT_TRUE(CheckerAt(0));   // the first colour kept is index 0 after the compaction
  EXPECT_FALSE(CheckerAt(4));
  m.c.chkTransparent->click();
  EXPECT_FALSE(Editor().UseTransparency);
  EXPECT_FALSE(m.c.cmdPickColor->isEnabled());
  EXPECT_FALSE(CheckerAt(0));
}

TEST_F(Picking, TheLeftButtonPicksAndADragOutsideKeepsTheLastIndex) {
  frmMain& m = StartWithColumns();
  m.c.chkTransparent->click();
  // Pick mode sets the canvas to work mode 1 and shows the pick cursor.
  m.c.cmdPickColor->click();
  EXPECT_TRUE(Editor().PickMode);
  EXPECT_EQ(m.Canvas->WorkMode(), 1);
  EXPECT_EQ(m.Canvas->UserIcon()->hotSpot(), QPoint(9, 23));
  // Button 1 is the left one, and x 4 lies in the green column, index 1.
  emit m.Canvas->MouseDown(1, 0, 4, 2);
  EXPECT_EQ(Index(), 1);
  EXPECT_TRUE(CheckerAt(4));
  // Dragging with the button down keeps picking: x 8 is blue, index 2.
  emit m.Canvas->MouseMove(1, 0, 8, 5);
  EXPECT_EQ(Index(), 2);
  emit m.Canvas->MouseMove(1, 0, 9, 5);   // right of the picture
  emit m.Canvas->MouseMove(1, 0, 3, -1);  // above it
  EXPECT_EQ(Index(), 2);
  // A release outside the picture ends pick mode and keeps index 2, so the blue column 7 now shows
  // the checker and green column 4 does not.
  emit m.Canvas->MouseUp(1, 0, 20, 20);
  EXPECT_FALSE(Editor().PickMode);
  EXPECT_EQ(m.Canvas->WorkMode(), 0);
  EXPECT_EQ(Index(), 2);
  EXPECT_TRUE(CheckerAt(7));
  EXPECT_FALSE(CheckerAt(4));
  emit m.Canvas->MouseMove(1, 0, 0, 0);  // no longer picking
  EXPECT_EQ(Index(), 2);
}

TEST_F(Picking, TheRightButtonPicksNothingAndItsReleaseEndsPickMode) {
  frmMain& m = StartWithColumns();
  m.c.chkTransparent->click();
  m.c.cmdPickColor->click();
  // Button 2 drags over blue but picks nothing, so the index stays 0.
  emit m.Canvas->MouseDown(2, 0, 7, 1);
  emit m.Canvas->MouseMove(2, 0, 7, 2);
  EXPECT_EQ(Index(), 0);
  emit m.Canvas->MouseUp(2, 0, 7, 2);
  EXPECT_FALSE(Editor().PickMode);
  EXPECT_EQ(m.Canvas->WorkMode(), 0);
}

TEST_F(Picking, PickColorDoesNothingWhileTransparencyIsOff) {
  frmMain& m = StartWithColumns();
  // The button is disabled, so click() would do nothing. Emitting clicked reaches the handler,
  // which must ignore it on its own.
  emit m.c.cmdPickColor->clicked();
  EXPECT_FALSE(Editor().PickMode);
  EXPECT_EQ(m.Canvas->WorkMode(), 0);
}

TEST_F(Picking, AnotherPaletteReducesAgainAndTurnsTransparencyOff) {
  frmMain& m = StartWithColumns();
  m.c.chkTransparent->click();
  m.c.cmdPickColor->click();
  emit m.Canvas->MouseDown(1, 0, 4, 2);
  emit m.Canvas->MouseUp(1, 0, 4, 2);
  // Choosing Optimal reduces the picture again and clears transparency, index included.
  m.c.Cmb_GifColor->setCurrentIndex(1);
  emit m.c.Cmb_GifColor->activated(1);
  EXPECT_EQ(mDither8bpp::PaletteMode(), mDither8bpp::PaletteOptimal);
  EXPECT_FALSE(Editor().UseTransparency);
  EXPECT_EQ(Index(), 0);
  EXPECT_FALSE(m.c.chkTransparent->isChecked());
  EXPECT_FALSE(m.c.cmdPickColor->isEnabled());
  EXPECT_FALSE(CheckerAt(4));
  EXPECT_EQ(Colors(), 3);
  m.c.Cmb_Method->setCurrentIndex(2);
  // Item 2 of the method list selects Floyd-Steinberg, and pure blue at 8, 5 comes through it
  // unchanged.
  emit m.c.Cmb_Method->activated(2);
  EXPECT_EQ(mDither8bpp::DitherMethod(), mDither8bpp::DitherFloydSteinberg);
  EXPECT_EQ(PixelOf(m.Canvas->DIB, 8, 5), Cube(0, 0, 5));
}

// ---- Save ----

TEST(WithGifExtension, AddsGifUnlessTheNameEndsWithIt) {
  // The check ignores case and needs ".gif" at the very end: "photo.gif.txt" and "gif" gain one,
  // ".gif" does not, and an empty name becomes ".gif".
  const std::pair<const char*, const char*> cases[] = {
      {"photo", "photo.gif"},       {"photo.GIF", "photo.GIF"},          {"photo.Gif", "photo.Gif"},
      {"photo.gif", "photo.gif"},   {"photo.gif.txt", "photo.gif.txt.gif"}, {"x.jpeg", "x.jpeg.gif"},
      {"gif", "gif.gif"},           {".gif", ".gif"},                    {"", ".gif"},
  };
  for (const auto& [name, result] : cases) EXPECT_EQ(frmMain::WithGifExtension(name), result) << name;
}

struct ReadBack {
  int error = 0;
  GifFileType* gif = nullptr;
  explicit ReadBack(const std::string& path) {
    // The file is opened and read whole. If reading fails, it is closed and gif is left null, so
    // callers only need to test gif.
    gif = DGifOpenFileName(path.c_str(), &error);
    if (gif && DGifSlurp(gif) != GIF_OK) {
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~ReadBack() {
    if (gif) DGifCloseFile(gif, &error);
  }
};

std::string Version(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The first six bytes are the GIF signature and version.
  std::string head(6, '\0');
  f.read(head.data(), 6);
  return head;
}

TEST_F(EditorWindow, SaveWritesTheGifNameAndAsksAboutThatFile) {
  ASSERT_TRUE(WriteTrueColorBmp(Path("pic.bmp"), 5, 4, [](int x, int y) { return Cube(x % 5, y % 4, 0); }));
  frmMain& m = Start();
  Open(Path("pic.bmp"));
  // The dialog answers "photo", and the editor adds ".gif" before writing.
  fakes.dialogs.answers.push_back({true, Path("photo"), 1});
  m.c.Cmd_Navigate[1]->click();
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_TRUE(fs::exists(Path("photo.gif")));
  EXPECT_FALSE(fs::exists(Path("photo")));
  // Without transparency, the file is written as GIF87a.
  EXPECT_EQ(Version(Path("photo.gif")), "GIF87a");
  const shell::FileDialogRequest& r = fakes.dialogs.requests.back();
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.flags, 2050u);
  EXPECT_EQ(r.filterIndex, 1);
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].description, "GIF - CompuServe GIF ");
  EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.gif"});
  // The question before replacing a file is about the file that is really written.
  ASSERT_TRUE(r.writtenName);
  // The dialog's overwrite question uses the same rule, so it asks about the name that ends in
  // ".gif".
  EXPECT_EQ(r.writtenName(Path("photo")), Path("photo.gif"));
  EXPECT_EQ(r.writtenName(Path("x.jpeg")), Path("x.jpeg.gif"));
  ReadBack back(Path("photo.gif"));
  ASSERT_NE(back.gif, nullptr);
  EXPECT_EQ(back.gif->SWidth, 5);
  // The 5 x 4 pixels hold 20 distinct cube colours. GIF colour tables hold a power of two entries,
  // so the table has 32.
  EXPECT_EQ(back.gif->SColorMap->ColorCount, 32);  // 20 colours used
}

TEST_F(EditorWindow, SaveWithTransparencyNamesTheIndexAndKeepsItsColour) {
  // Each of the 16 pixels is its own colour from x % 6 and x / 6, so x 12 is Cube(0, 2, 1).
  ASSERT_TRUE(WriteTrueColorBmp(Path("pic.bmp"), 16, 1, [](int x, int) { return Cube(x % 6, x / 6, 1); }));
  frmMain& m = Start();
  Open(Path("pic.bmp"));
  m.c.chkTransparent->click();
  m.c.cmdPickColor->click();
  emit m.Canvas->MouseDown(1, 0, 12, 0);
  emit m.Canvas->MouseUp(1, 0, 12, 0);
  // Picking x 12 must give index 12.
  ASSERT_EQ(Editor().TransparencyIndex, 12);
  fakes.dialogs.answers.push_back({true, Path("clear.GIF"), 1});
  m.c.Cmd_Navigate[1]->click();
  // A transparent index needs the graphics control extension, so the file is GIF89a. The
  // upper-case name is kept without a second .gif.
  EXPECT_EQ(Version(Path("clear.GIF")), "GIF89a");
  ReadBack back(Path("clear.GIF"));
  ASSERT_NE(back.gif, nullptr);
  GraphicsControlBlock gcb{};
  ASSERT_EQ(DGifSavedExtensionToGCB(back.gif, 0, &gcb), GIF_OK);
  EXPECT_EQ(gcb.TransparentColor, 12);
  const GifColorType c12 = back.gif->SColorMap->Colors[12];
  EXPECT_EQ((Rgb{c12.Red, c12.Green, c12.Blue}), Cube(0, 2, 1));  // the real colour, not black
  EXPECT_TRUE(Editor().UseTransparency);  // the picture and its state stay
}

TEST_F(EditorWindow, AFailedSaveSaysSoAndACancelledOneDoesNothing) {
  ASSERT_TRUE(WriteTrueColorBmp(Path("pic.bmp"), 3, 3, [](int x, int) { return Cube(x, 0, 0); }));
  frmMain& m = Start();
  Open(Path("pic.bmp"));
  // With no scripted answer queued, the dialog comes back cancelled and nothing is reported.
  m.c.Cmd_Navigate[1]->click();  // cancelled
  EXPECT_TRUE(fakes.boxes.shown.empty());
  // The folder does not exist, so writing fails.
  fakes.dialogs.answers.push_back({true, Path("no folder/out.gif"), 1});
  m.c.Cmd_Navigate[1]->click();
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  EXPECT_EQ(LastMessage(), "Unexpected error. Can not save image!");
  EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
  EXPECT_EQ(m.c.Txt_Width->text(), "3");
}

}  // namespace
