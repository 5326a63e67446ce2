// The editor's commands: Open, Paste, Save, the palette compaction and Exit, the
// "Transparent" switch, "Pick Color" and the picking on the canvas.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cctype>

#include "gifeditor/app/frmMain.h"
#include "gifeditor/core/mGIFSave.h"
#include "gifeditor/core/mGlobal.h"
#include "gifeditor/loader/PictureLoader.h"
#include "imaging/canvas/CanvasCursors.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/dither/mDither8bpp.h"
#include "platform/shell/MessageBoxes.h"

namespace {

// Pairs of description and pattern joined by '|'. The first pair is the one the dialog selects,
// because PrepareDialog sets the filter index to 1.
const char* const kOpenFilter =
    "All Picture Types|*.bmp;*.dib;*.rle;*.gif;*.jpg;*.jpe;*.jpeg;*.wmf;*.emf|"
    "BMP Windows Bitmap (*.BMP;*.DIB;*.RLE)|*.bmp;*.dib;*.rle|"
    "GIF Graphics Interchange Format (*.GIF)|*.gif|"
    "JPEG Joint Photographic Expert Group (*.JPG;*.JPE;*.JPEG)|*.jpg;*.jpe;*.jpeg|"
    "WMF Standard Windows Metafile (*.WMF)|*.wmf|"
    "EMF Enhanced Windows Metafile (*.EMF)|*.emf|";
const char* const kSaveFilter = "GIF - CompuServe GIF |*.gif|";
constexpr std::uint32_t kOpenFlags = 4100;  // the file must exist, no read-only box
constexpr std::uint32_t kSaveFlags = 2050;  // the folder must exist, ask before replacing
// The button value the canvas mouse signals pass for the left button.
constexpr int kLeftButton = 1;
// Counted in QString units, which is what toPlainText().size() returns.
constexpr int kCommentLimit = 255;

const char* const kCannotRead = "Can not read this file.";

}  // namespace

// Compares the last four characters with ".GIF" ignoring case. "pic.Gif" stays as it is, while
// "pic" becomes "pic.gif". A name shorter than four characters never matches, so it always gets
// ".gif".
std::string frmMain::WithGifExtension(const std::string& FileName) {
  std::string last = FileName.size() >= 4 ? FileName.substr(FileName.size() - 4) : FileName;
  for (char& ch : last) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return last == ".GIF" ? FileName : FileName + ".gif";
}

void frmMain::RunCommand(std::int16_t Command) {
  switch (Command) {
    case 0: Open(); break;
    case 1: Paste(); break;
    case 3: Save(); break;
    case 6: Compact(); break;
    case 8: close(); break;
    default: break;
  }
}

// The dialog object is shared by Open and Save, so every field is set again each time. Clearing
// the name means an empty name after the dialog closes signals a cancel, since CancelRaisesError
// is off.
shell::CommonDialog& frmMain::PrepareDialog(const char* filter, std::uint32_t flags, shell::WrittenNameRule rule) {
  shell::CommonDialog& dlg = CommonDialog1;
  dlg.Owner = this;
  dlg.DialogFilterIndex = 1;
  dlg.DialogFileName.clear();
  dlg.DialogFlags = flags;
  dlg.CancelRaisesError = false;
  dlg.DialogFilter = filter;
  dlg.WrittenName = std::move(rule);
  return dlg;
}

void frmMain::Open() {
  shell::CommonDialog& dlg = PrepareDialog(kOpenFilter, kOpenFlags, nullptr);
  dlg.ShowOpenDialog();
  if (dlg.DialogFileName.empty()) return;
  // The old picture is released before loading. If the load fails, PicLoad stays empty.
  PicLoad.reset();
  PicLoad = PictureLoader::LoadPicture(dlg.DialogFileName);
  if (!PicLoad) {
    shell::MsgBox(kCannotRead, shell::MsgIcon::Exclamation);
    return;
  }
  Canvas->Zoom(1);
  // Lets pending events run before the adoption starts.
  QCoreApplication::processEvents();
  if (!mGlobal::AdoptPicture(PicLoad.get())) {
    shell::MsgBox(kCannotRead, shell::MsgIcon::Exclamation);
    return;
  }
  // Writes the new base size into the size boxes before the palette compaction runs.
  SelectFullSize();
  RunCommand(6);
}

void frmMain::Paste() {
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
  if (!offered || !offered->hasImage()) {
    shell::MsgBox("No image present in Clipboard.", shell::MsgIcon::Information);
    return;
  }
  Canvas->Zoom(1);
  QCoreApplication::processEvents();
  // Made aside: a bitmap that cannot be converted leaves the previous picture whole.
  const raster::PicturePtr picture = PictureLoader::PictureFromImage(QGuiApplication::clipboard()->image());
  cDIB pasted;
  // A result of 0 means the conversion failed, and the current true-colour image has not been
  // touched yet.
  if (pasted.CreateFromStdPicture(picture.get(), true) == 0) {
    shell::MsgBox("Unexpected error loading image from Clipboard.", shell::MsgIcon::Exclamation);
    return;
  }
  // The pasted image becomes the true-colour image; the old one passes into `pasted` and is freed
  // when it goes out of scope.
  Editor().TrueColorDIB.Swap(pasted);
  mGlobal::ReduceTrueColor();
  mGlobal::ComposeDisplay();
  mGlobal::UpdateControls();
  SelectFullSize();
  RunCommand(6);
}

void frmMain::Save() {
  // The dialog asks about the file that will really be written, extension included.
  shell::CommonDialog& dlg = PrepareDialog(kSaveFilter, kSaveFlags, &frmMain::WithGifExtension);
  dlg.ShowSaveDialog();
  if (dlg.DialogFileName.empty()) return;
  // The same rule the dialog applied, so the file written is the one the user was asked about.
  const std::string path = WithGifExtension(dlg.DialogFileName);
  QCoreApplication::processEvents();
  const EditorState& e = Editor();
  BusyPointer(true);
  // -1 tells the writer that there is no transparent index.
  const bool saved = mGIFSave::SaveGIF(path, e.WorkingDIB, e.WorkingPalette,
                                       e.UseTransparency ? std::int16_t(e.TransparencyIndex) : std::int16_t(-1),
                                       e.SaveInterlaced, e.SaveComment);
  BusyPointer(false);
  if (saved)
    mGlobal::ShowImageInfo();
  else
    shell::MsgBox("Unexpected error. Can not save image!", shell::MsgIcon::Exclamation);
}

void frmMain::Compact() {
  EditorState& e = Editor();
  BusyPointer(true);
  // Changes the working image and its palette in place. The information labels are shown only
  // after this, so the colour count is already up to date.
  mDither8bpp::CompactPalette(e.WorkingDIB, e.WorkingPalette);
  BusyPointer(false);
  mGlobal::ShowImageInfo();
  mGlobal::ClearTransparency();
}

void frmMain::chkTransparent_Click() {
  EditorState& e = Editor();
  e.UseTransparency = c.chkTransparent->isChecked();
  // The pick button is usable only while transparency is on.
  c.cmdPickColor->setEnabled(e.UseTransparency);
  mGlobal::BuildMask(e.WorkingDIB, e.MaskDIB, e.WorkingPalette, e.UseTransparency, e.TransparencyIndex);
  mGlobal::ComposeDisplay();
}

void frmMain::cmdPickColor_Click() {
  EditorState& e = Editor();
  if (!e.UseTransparency) return;
  e.PickMode = true;
  // The hand shown while scrolling replaced the dropper; it comes back for picking.
  Canvas->UserIcon(*canvas::LoadCursorResource("103"));
  Canvas->WorkMode(1);
}

void frmMain::Canvas_MouseDown(int button, int shift, int x, int y) {
  // Runs the move handling so that a single click picks a colour without any dragging.
  if (Canvas->DIB.hDIB() && Editor().PickMode) Canvas_MouseMove(button, shift, x, y);
}

void frmMain::Canvas_MouseMove(int button, int, int x, int y) {
  EditorState& e = Editor();
  if (button != kLeftButton || !Canvas->DIB.hDIB() || !e.PickMode) return;
  // Points outside the canvas image are ignored; for example, on a 100 x 50 image, x = 100 is
  // dropped.
  if (x < 0 || y < 0 || x >= Canvas->DIB.Width() || y >= Canvas->DIB.Height()) return;
  const auto index = mDither8bpp::GetPixelIndex(e.WorkingDIB, x, y);
  if (!index) return;
  // Each move re-picks the colour and rebuilds the mask, so the transparent colour follows the
  // drag until the button is released.
  e.TransparencyIndex = *index;
  mGlobal::BuildMask(e.WorkingDIB, e.MaskDIB, e.WorkingPalette, e.UseTransparency, e.TransparencyIndex);
  mGlobal::ComposeDisplay();
}

void frmMain::Canvas_MouseUp(int, int, int, int) {
  EditorState& e = Editor();
  if (!e.PickMode) return;
  // Leaves pick mode and returns the canvas to work mode 0.
  e.PickMode = false;
  Canvas->WorkMode(0);
}

void frmMain::txtComment_Change() {
  QPlainTextEdit* box = c.txtComment;
  if (box->toPlainText().size() > kCommentLimit) {
    // For example, 300 characters are cut to 255. The nested run finds them within the limit and
    // stores them, so this outer run returns without storing.
    box->setPlainText(box->toPlainText().left(kCommentLimit));  // runs this handling again
    box->moveCursor(QTextCursor::End);
    return;
  }
  Editor().SaveComment = box->toPlainText().toStdString();
}
