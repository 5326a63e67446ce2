// The editor window's life cycle: building the window, Load, the first activation, the
// layout, the button column, the two lists, Unload, and its side of the pipeline.
#include "gifeditor/app/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "common/help/HelpShow.h"
#include "gifeditor/app/ResizePanel.h"
#include "gifeditor/core/mGlobal.h"
#include "imaging/canvas/CanvasCursors.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/common/Rounding.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/mGIFLZWEnc.h"
#include "platform/shell/Folders.h"
#include "platform/shell/MessageBoxes.h"

namespace {

constexpr int kClientWidth = 752;
constexpr int kClientHeight = 550;
constexpr int kLargestZoom = 10;
constexpr int kFullSize = 4;  // "100%" in the percent list

// The button images: image id and file of the Skins folder.
struct ButtonImage {
  int id;
  const char* file;
};
const ButtonImage kButtonImages[] = {
    {1, "img_open.bmp"},    {2, "img_save.bmp"}, {3, "img_paste.bmp"},   {4, "img_zoomin.bmp"},  {5, "img_zoomout.bmp"},
    {6, "img_help.bmp"},    {7, "img_exit.bmp"}, {8, "img_dropper.bmp"}, {9, "img_convert.bmp"},
};

}  // namespace

frmMain::frmMain() {
  setWindowTitle(Title);
  shell::SetProgramTitle(Title);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  QFont tahoma("Tahoma");
  tahoma.setPointSizeF(8.25);
  setFont(tahoma);
  setFixedSize(kClientWidth, kClientHeight);
  BuildEditorControls(this, c);
  Canvas = new ucCanvas(this, canvas::CanvasVariant::Editor());
  LayOut();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  mGlobal::SetView(this);
  ConnectHandlers();
  Load();
}

frmMain::~frmMain() {
  if (!unloaded_) Unload();
}

void frmMain::ConnectHandlers() {
  for (int i = 0; i < 7; ++i)
    connect(c.Cmd_Navigate[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Navigate_Click(i); });
  connect(c.Cmb_GifColor, &QComboBox::activated, this, [this] { Cmb_GifColor_Click(); });
  connect(c.Cmb_Method, &QComboBox::activated, this, [this] { Cmb_Method_Click(); });
  // A change of the box's value runs its handling, the program's writes included.
  connect(c.chkTransparent, &QCheckBox::toggled, this, [this] { chkTransparent_Click(); });
  connect(c.cmdPickColor, &QPushButton::clicked, this, [this] { cmdPickColor_Click(); });
  connect(c.chkInterlaced, &QCheckBox::toggled, this, [](bool on) { Editor().SaveInterlaced = on; });
  connect(c.txtComment, &QPlainTextEdit::textChanged, this, [this] { txtComment_Change(); });
  connect(Canvas, &ucCanvas::MouseDown, this, [this](short b, short s, int x, int y) { Canvas_MouseDown(b, s, x, y); });
  connect(Canvas, &ucCanvas::MouseMove, this, [this](short b, short s, int x, int y) { Canvas_MouseMove(b, s, x, y); });
  connect(Canvas, &ucCanvas::MouseUp, this, [this](short b, short s, int x, int y) { Canvas_MouseUp(b, s, x, y); });
  c.Frame_Resize->Rebuild = [this] { Cmb_GifColor_Click(); };
}

void frmMain::Load() {
  c.Frame_Resize->chkAspectRatio->setChecked(true);
  c.Frame_Resize->FillPercents();
  mGIFLZWEnc::InitCodeMasks();
  mDither8bpp::InitDitherTables();
  mDither8bpp::SetPaletteMode(mDither8bpp::PaletteHalftone);
  mDither8bpp::SetDitherMethod(mDither8bpp::DitherOrdered);
  mGlobal::UpdateControls();
  Editor().BackTile.SetPatternFromStdPicture(mGlobal::BackPicture().get());
  Canvas->UserIcon(*canvas::LoadCursorResource("103"));
  for (const char* item : {"Browser", "Optimal"}) c.Cmb_GifColor->addItem(item);
  c.Cmb_GifColor->setCurrentIndex(0);
  Cmb_GifColor_Click();
  for (const char* item : {"Solid", "Ordered", "Noise"}) c.Cmb_Method->addItem(item);
  c.Cmb_Method->setCurrentIndex(1);
  Cmb_Method_Click();
  LoadingSettings = true;
  const EditorState& e = Editor();
  c.chkTransparent->setChecked(e.UseTransparency);
  c.chkInterlaced->setChecked(e.SaveInterlaced);
  c.txtComment->setPlainText(QString::fromStdString(e.SaveComment));
  c.txtComment->moveCursor(QTextCursor::End);
  LoadingSettings = false;
  mGlobal::UpdateControls();
  SkinFramework1.LoadSkinFile(shell::ProgramFolder() + "/Styles", "NormalBlue.ini");
  SkinFramework1.ApplySkinToWindow(this);
  SkinFramework1.SkinOptions(SkinFramework1.SkinOptions() | 1);
  LoadButtonImages();
}

void frmMain::LoadButtonImages() {
  skin::ImageStore& store = skin::SharedImageStore();
  const std::string folder = shell::ProgramFolder() + "/Skins/";
  for (const ButtonImage& b : kButtonImages) store.LoadImageFile(folder + b.file, b.id, 0);
  for (int i = 0; i < 7; ++i) c.Cmd_Navigate[std::size_t(i)]->setIcon(store.GetImage(i + 1, 0));
  c.cmdPickColor->setIcon(store.GetImage(8, 0));
  c.Frame_Resize->CmdOK->setIcon(store.GetImage(9, 0));
}

// The window system raises the activation when the window is first shown; it comes again
// only after another window of this program, of which there is none.
void frmMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  LayOut();
  if (activated_) return;
  activated_ = true;
  Activate();
}

// What the user copied elsewhere stays on the clipboard: Paste right after start-up takes it.
void frmMain::Activate() { SelectFullSize(); }

void frmMain::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayOut();
}

// A window manager may put its frame around the window only after it was shown; the
// window then moves into the frame, and Help and Exit have to follow the frame's bottom.
void frmMain::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  LayOut();
}

void frmMain::LayOut() {
  if (isMinimized()) return;
  Canvas->setGeometry(114, 3, width() - 316, height() - 5);
  // Help and Exit keep their distance from the bottom of the window, frame included:
  // 1,720 and 1,130 twips (15 to a pixel).
  const int outer = frameGeometry().height();
  const auto top = [outer](double twips) { return int(RoundHalfEven(outer - twips / 15)); };
  c.Cmd_Navigate[5]->move(c.Cmd_Navigate[5]->x(), top(1720));
  c.Cmd_Navigate[6]->move(c.Cmd_Navigate[6]->x(), top(1130));
}

void frmMain::closeEvent(QCloseEvent* e) {
  if (!unloaded_) Unload();
  e->accept();
}

void frmMain::Unload() {
  unloaded_ = true;
  mGlobal::ReleaseAll();
}

void frmMain::Cmd_Navigate_Click(int Index) {
  switch (Index) {
    case 0: RunCommand(0); break;
    case 1: RunCommand(3); break;
    case 2: RunCommand(1); break;
    case 3: Zoom(+1); break;
    case 4: Zoom(-1); break;
    case 5: HelpShow::ShowHelp(); break;
    case 6: RunCommand(8); break;
    default: break;
  }
}

void frmMain::Zoom(int step) {
  const int zoom = Canvas->Zoom() + step;
  if (zoom < 1 || zoom > kLargestZoom) return;
  Canvas->Zoom(zoom);
  Canvas->Resize();
  Canvas->Repaint();
}

void frmMain::Cmb_GifColor_Click() {
  mDither8bpp::SetPaletteMode(c.Cmb_GifColor->currentIndex());
  ReduceAgain();
}

void frmMain::Cmb_Method_Click() {
  mDither8bpp::SetDitherMethod(c.Cmb_Method->currentIndex());
  ReduceAgain();
}

void frmMain::ReduceAgain() {
  if (LoadingSettings) return;
  mGlobal::ReduceTrueColor();
  mGlobal::ComposeDisplay();
  RunCommand(6);
}

void frmMain::SelectFullSize() { c.Frame_Resize->ChoosePercent(kFullSize); }

// ---- the window's side of the pipeline ----

cDIB& frmMain::CanvasImage() { return Canvas->DIB; }
void frmMain::CanvasResize() { Canvas->Resize(); }
void frmMain::CanvasRepaint() { Canvas->Repaint(); }

void frmMain::WriteNewSize(std::int32_t width, std::int32_t height) { c.Frame_Resize->WriteSize(width, height); }

void frmMain::ShowImageLabels(std::int32_t width, std::int32_t height, std::int32_t colors) {
  c.Txt_Width->setText(QString::number(width));
  c.Txt_Height->setText(QString::number(height));
  c.Txt_Color->setText(QString::number(colors));
}

bool frmMain::TransparentChecked() const { return c.chkTransparent->isChecked(); }
void frmMain::UncheckTransparent() { c.chkTransparent->setChecked(false); }

void frmMain::EnableControls(const ControlStates& s) {
  c.chkTransparent->setEnabled(s.Transparent);
  c.cmdPickColor->setEnabled(s.PickColor);
  for (QWidget* w : {static_cast<QWidget*>(c.chkInterlaced), static_cast<QWidget*>(c.lblComment),
                     static_cast<QWidget*>(c.txtComment)})
    w->setEnabled(s.SaveOptions);
  // The group boxes carry their lists, labels and the resize panel with them.
  for (QWidget* w : {static_cast<QWidget*>(c.Frame_GifSetting), static_cast<QWidget*>(c.Frame_GifInfo),
                     static_cast<QWidget*>(c.Frame_Resize)})
    w->setEnabled(s.TrueColor);
  c.Cmd_Navigate[1]->setEnabled(s.Save);
}

void frmMain::BusyPointer(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
