// The main window's life cycle: building the window, Load, the menus and Unload.
#include "converter/app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QSlider>
#include <QTimer>

#include "converter/app/frmConverting.h"
#include "common/help/HelpShow.h"
#include "converter/common/Values.h"
#include "converter/common/WebSite.h"
#include "converter/common/frmAbout.h"
#include "converter/common/mMisc.h"
#include "converter/runner/AVC.h"
#include "converter/settings/frmConvertSWFSetting.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/CanvasCursors.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
#include "imaging/tile/cTile.h"
#include "platform/shell/Folders.h"
#include "platform/skin/Skin.h"
#include "platform/swf/SwfPlayer.h"
#include "platform/video/VideoPane.h"

namespace {

// The image store's ids and files; the other windows use the same ids.
struct ButtonImage {
  int id;
  const char* file;
};
// LoadButtonImages stores each file under its id with index 0. GetImage calls that use these ids,
// such as the Stop icon's 10 in the progress dialog, depend on this table.
const ButtonImage kButtonImages[] = {
    {1, "/Skins/img_open.bmp"},     {2, "/Skins/img_save.bmp"},    {3, "/Skins/img_convert.bmp"},
    {4, "/Skins/img_play.bmp"},     {5, "/Skins/img_pause.bmp"},   {6, "/Skins/img_stop.bmp"},
    {8, "/Skins/img_dropper.bmp"},  {9, "/Skins/img_capture.bmp"}, {10, "/Skins/img_cancel.bmp"},
    {15, "/Skins/img_cancel2.bmp"},
};

// Unload removes these from Values::TempPath(). A file that does not exist only makes std::remove
// fail, and the result is ignored.
const char* const kTempFiles[] = {"tmp001.swf", "tmp001.flv", "tmp001.avi", "tmp001.tmp"};

}  // namespace

frmMain::frmMain() {
  setWindowTitle("Kestrava");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // A plain window with a menu bar: the main-window class animates its central widget's
  // geometry with child animations that it deletes while its show pass runs over them.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  client_ = new QWidget(this);
  client_->setFixedSize(800, 556);
  layout->addWidget(client_);
  // Fills c first, because the canvas, the video pane and the SWF player below are parented to its
  // host widgets.
  BuildMainControls(client_, c);

  Canvas = new ucCanvas(c.CanvasHost);
  Canvas->setGeometry(0, 0, 312, 253);
  Canvas->BackColor(0);  // the main window keeps its canvas black
  ProPack1 = new VideoPane(c.PicMovie);
  ProPack1->setGeometry(0, 0, 309, 249);
  ShockwaveFlash = new SwfPlayer(c.PicSWF);
  ShockwaveFlash->setGeometry(0, 0, 308, 249);

  BuildMenus();
  BuildTimers();
  // With SetFixedSize, the window takes the layout's size hint: the menu bar's height plus the
  // fixed 800x556 client. It cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Load runs last because it hands Timer_AVC to the runner and sets icons and tips on the
  // controls, so the timers and controls must already exist.
  Load();
}

frmMain::~frmMain() = default;

void frmMain::BuildMenus() {
  mnuFileTop = menuBar()->addMenu("&File");
  struct Item {
    int index;
    const char* caption;
    QKeySequence key;
  };
  const Item files[] = {{1, "&Open Video...          ", QKeySequence("Ctrl+O")},
                        {3, "Convert to G&IF", QKeySequence("Ctrl+I")},
                        {4, "Convert to S&WF", QKeySequence("Ctrl+W")},
                        {5, "Convert to F&LV", QKeySequence("Ctrl+L")},
                        {7, "&Save As...", QKeySequence("Ctrl+S")},
                        {9, "E&xit", QKeySequence()}};
  for (const Item& it : files) {
    // A separator goes before items 3, 7 and 9 and fills the slot just below each one. For
    // example, item 3 puts its separator in mnuFiles[2], so slots 2, 6 and 8 hold separator
    // actions.
    if (it.index == 3 || it.index == 7 || it.index == 9) mnuFiles[it.index - 1] = mnuFileTop->addSeparator();
    QAction* a = mnuFileTop->addAction(QString::fromLatin1(it.caption));
    a->setShortcut(it.key);
    // Only Open and Exit start enabled.
    a->setEnabled(it.index == 1 || it.index == 9);
    // Each action captures its own index, so mnuFiles_Click serves the whole menu.
    connect(a, &QAction::triggered, this, [this, i = it.index] { mnuFiles_Click(i); });
    mnuFiles[it.index] = a;
  }
  // Convert to FLV stays hidden, like its panel button Cmd_Panels[3].
  mnuFiles[5]->setVisible(false);

  mnuHelps = menuBar()->addMenu("&Help");
  const Item helps[] = {{1, "Help", QKeySequence(Qt::Key_F1)},
                        {3, "&Check for Updates", QKeySequence()},
                        {4, "&Visit Homepage", QKeySequence()},
                        {5, "&Other Products", QKeySequence()},
                        {7, "&About...", QKeySequence()}};
  for (const Item& it : helps) {
    // The same scheme as the file menu: the separators land in mnuHelp[2] and mnuHelp[6].
    if (it.index == 3 || it.index == 7) mnuHelp[it.index - 1] = mnuHelps->addSeparator();
    QAction* a = mnuHelps->addAction(QString::fromLatin1(it.caption));
    a->setShortcut(it.key);
    connect(a, &QAction::triggered, this, [this, i = it.index] { mnuHelp_Click(i); });
    mnuHelp[it.index] = a;
  }

  // The five panel buttons pass their position 0..4, which Cmd_Panels_Click maps onto file-menu
  // items.
  for (int i = 0; i < 5; ++i)
    connect(c.Cmd_Panels[i], &QPushButton::clicked, this, [this, i] { Cmd_Panels_Click(i); });
}

void frmMain::BuildTimers() {
  // Every timer is owned by the window and deleted with it. The timers are created stopped.
  auto make = [this](int interval) {
    auto* t = new QTimer(this);
    t->setInterval(interval);
    t->setTimerType(Qt::PreciseTimer);
    return t;
  };
  // The position follow timer asks for 1 ms; the platform delivers about what the
  // original's 1 ms timer did, without spinning a core.
  Timer_Possition = make(15);
  Timer_SWF = make(20);
  // An interval of 0 fires each time the event loop has no pending events, for as long as the
  // timer runs.
  tmrDelay = make(0);
  TimerProgress = make(500);
  // Not connected in ConnectHandlers: Load passes this timer to the AVC runner instead.
  Timer_AVC = make(300);
}

void frmMain::LoadButtonImages() {
  // Each file is a path relative to the program folder, joined by plain concatenation.
  const std::string folder = shell::ProgramFolder();
  for (const ButtonImage& b : kButtonImages) skin::SharedImageStore().LoadImageFile(folder + b.file, b.id, 0);
  auto icon = [](int id) { return skin::SharedImageStore().GetImage(id, 0); };
  // Store ids by button: Open uses 1, the three convert buttons use 3, and Save As uses 2.
  const int panels[5] = {1, 3, 3, 3, 2};
  for (int i = 0; i < 5; ++i) c.Cmd_Panels[i]->setIcon(icon(panels[i]));
  c.cmdPickColor->setIcon(icon(8));
  // The four source buttons take play, pause, stop and capture, in the table's order.
  const int avi[4] = {4, 5, 6, 9};
  for (int i = 0; i < 4; ++i) c.Avi_Control[i]->setIcon(icon(avi[i]));
  // The result buttons take ids 4, 5 and 6: play, pause and stop.
  for (int i = 0; i < 3; ++i) c.Gif_Control[i]->setIcon(icon(4 + i));
}

void frmMain::Load() {
  // The runner is created before its signals are connected. Unload resets it first, which also
  // drops these connections.
  AVC1 = std::make_unique<AVC>(Timer_AVC);
  connect(AVC1.get(), &AVC::Complete, this, [this] { AVC1_Complete(); });
  connect(AVC1.get(), &AVC::ErrorEvent, this, [this](const QString& m) { AVC1_Error(m); });
  c.Slider_Gif->setEnabled(false);
  c.Slider_Avi->setEnabled(false);
  const char* aviTips[4] = {"Play", "Pause", "Stop", "Snapshot"};
  for (int i = 0; i < 4; ++i) c.Avi_Control[i]->setToolTip(aviTips[i]);
  // The three result-pane buttons reuse the first three tips: Play, Pause and Stop.
  for (int i = 0; i < 3; ++i) c.Gif_Control[i]->setToolTip(aviTips[i]);
  mDither8bpp::InitDitherTables();
  mDither8bpp::SetPaletteMode(mDither8bpp::PaletteHalftone);
  mDither8bpp::SetDitherMethod(mDither8bpp::DitherNone);
  mMisc::CreateCheckerBrush();
  Canvas->UserIcon(canvas::PickColorCursor());
  ShockwaveFlash->BackgroundColor(0);
  // The shared paths and the format start empty, so no command finds a source or a result left
  // from before.
  Shared().TempAviPath.clear();
  Shared().SourceVideoPath.clear();
  Shared().OutputFormat.clear();
  SkinFramework1.LoadSkinFile(shell::ProgramFolder() + "/Skins/Office2007.cjstyles", "");
  SkinFramework1.ApplySkinToWindow(this);
  // ORs 1 into the current options and keeps the other bits.
  SkinFramework1.SkinOptions(SkinFramework1.SkinOptions() | 1);
  LoadButtonImages();
  // The items "1" to "8" match the names that the skin-list handler looks up in kSkins.
  for (int i = 1; i <= 8; ++i) c.Combo_Skin->addItem(QString::number(i));
  // Connected last, because the handlers reach the canvas, the timers and the runner built above.
  ConnectHandlers();
}

void frmMain::closeEvent(QCloseEvent* e) {
  // A run or an import works on the animation and the runner: closing now would free
  // them under it.
  if (busy_) {
    e->ignore();
    return;
  }
  // Unload lets pending events run once; a second close arriving then finds it done.
  if (!unloaded_) {
    unloaded_ = true;
    Unload();
  }
  e->accept();
}

void frmMain::EndProgram() {
  if (unloaded_) return;
  // EndRun clears busy_ through SetBusy(false), so the close() that follows is not refused by
  // closeEvent.
  if (busy_) EndRun();
  close();
}

void frmMain::Unload() {
  // The runner goes first, before the scratch files are removed; one of them is its destination.
  AVC1.reset();
  const std::string temp = Values::TempPath();
  for (const char* f : kTempFiles) std::remove((temp + f).c_str());
  // Queued events run here, while the preview and the checker brush still exist.
  QCoreApplication::processEvents();
  ReleasePreview();
  mMisc::DeleteCheckerBrush();
  // data() is null when the dialog was never made or was already deleted, and deleting null does
  // nothing.
  delete About.data();
  delete ConvertSetting.data();
  Values::RemoveTempPath();
}

// The convert and Save As items check the matching panel button's enabled state, so a shortcut
// cannot start a command the panel does not offer.
void frmMain::mnuFiles_Click(int index) {
  switch (index) {
    case 1: OpenVideo(); break;
    case 3: if (c.Cmd_Panels[1]->isEnabled()) ConvertGifCommand(); break;
    case 4: if (c.Cmd_Panels[2]->isEnabled()) ConvertFlashCommand("SWF"); break;
    case 5: if (c.Cmd_Panels[2]->isEnabled()) ConvertFlashCommand("FLV"); break;
    case 7: if (c.Cmd_Panels[4]->isEnabled()) SaveAs(); break;
    // Goes through closeEvent, which refuses while a run or an import is busy.
    case 9: close(); break;
    default: break;
  }
}

void frmMain::mnuHelp_Click(int index) {
  switch (index) {
    case 1: HelpShow::ShowHelp(); break;
    case 3: WebSite::OpenWebPage(4); break;
    case 4:
    // Both menu items open the same page.
    case 5: WebSite::OpenWebPage(1); break;
    // The About pointer is a QPointer, so it becomes null once the dialog is deleted after exec()
    // returns.
    case 7: {
      auto* about = new frmAbout(this);
      About = about;
      about->exec();
      delete about;
      break;
    }
    default: break;
  }
}

void frmMain::Cmd_Panels_Click(int index) {
  switch (index) {
    case 0: mnuFiles_Click(1); break;
    case 1:
      delete ConvertSetting.data();  // the panel button starts from the defaults
      mnuFiles_Click(3);
      break;
    case 2:
      // The SWF settings are dropped the same way. The FLV route (button 3) keeps whatever
      // settings dialog exists.
      delete ConvertSWFSetting.data();
      mnuFiles_Click(4);
      break;
    case 3: mnuFiles_Click(5); break;
    case 4: mnuFiles_Click(7); break;
    default: break;
  }
}

namespace {

// The hidden skin list's items and the skin each would load.
struct SkinChoice {
  const char* item;
  const char* path;
  const char* scheme;
};
// The skin-list handler in ConnectHandlers compares the item text with each entry. A match loads
// path, under the program folder, with scheme; here "2" and "3" load the same file with different
// schemes.
const SkinChoice kSkins[] = {
    {"1", "/Styles/Codejock.cjstyles", ""},          {"2", "/Styles/Office2007.cjstyles", "NormalBlue.ini"},
    {"3", "/Styles/Office2007.cjstyles", "NormalBlack.ini"}, {"4", "/Styles/Vista.cjstyles", ""},
    {"5", "/Styles/WinXP.Luna.cjstyles", ""},         {"6", "/Styles/WinXP.Royale.cjstyles", ""},
    {"7", "/Styles/Le5", "Normalblue.ini"},           {"8", "/Styles/iTunes", "Normalitunes.ini"},
};

}  // namespace

void frmMain::ConnectHandlers() {
  for (int i = 0; i < 4; ++i)
    connect(c.Avi_Control[i], &QPushButton::clicked, this, [this, i] { Avi_Control_Click(i); });
  for (int i = 0; i < 3; ++i)
    connect(c.Gif_Control[i], &QPushButton::clicked, this, [this, i] { Gif_Control_Click(i); });
  connect(c.Slider_Avi, &QSlider::valueChanged, this, [this](int v) { Slider_Avi_Change(v); });
  // Changes made while writingSliderGif_ is set do not reach Slider_Gif_Change.
  connect(c.Slider_Gif, &QSlider::valueChanged, this, [this] {
    if (!writingSliderGif_) Slider_Gif_Change();
  });
  c.Slider_Gif->installEventFilter(this);  // its presses: eventFilter
  connect(Timer_Possition, &QTimer::timeout, this, [this] { Timer_Possition_Timer(); });
  connect(Timer_SWF, &QTimer::timeout, this, [this] { Timer_SWF_Timer(); });
  connect(tmrDelay, &QTimer::timeout, this, [this] { tmrDelay_Timer(); });
  connect(TimerProgress, &QTimer::timeout, this, [this] { TimerProgress_Timer(); });
  connect(c.chkTransparent, &QCheckBox::clicked, this, [this] { chkTransparent_Click(); });
  connect(c.cmdPickColor, &QPushButton::clicked, this, [this] { cmdPickColor_Click(); });
  connect(c.Chk_OptimizeGif, &QCheckBox::clicked, this, [this] { Chk_OptimizeGif_Click(); });
  // The canvas sends button and shift as short; they widen to int for the handlers.
  connect(Canvas, &ucCanvas::MouseDown, this, [this](short b, short s, int x, int y) { Canvas_MouseDown(b, s, x, y); });
  connect(Canvas, &ucCanvas::MouseMove, this, [this](short b, short s, int x, int y) { Canvas_MouseMove(b, s, x, y); });
  connect(Canvas, &ucCanvas::MouseUp, this, [this](short b, short s, int x, int y) { Canvas_MouseUp(b, s, x, y); });
  // activated fires only on a user's choice, not when code sets the index.
  connect(c.Combo_Skin, &QComboBox::activated, this, [this] {
    const QString item = c.Combo_Skin->currentText().trimmed();
    // An item with no entry in kSkins loads nothing.
    for (const SkinChoice& s : kSkins)
      if (item == s.item) SkinFramework1.LoadSkinFile(shell::ProgramFolder() + s.path, s.scheme);
  });
}
