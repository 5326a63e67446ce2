#include "repair/app/frmMain.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/cmd/CommandLine.h"
#include "platform/shell/MessageBoxes.h"
#include "repair/progressbar/XP_ProgressBar.h"

namespace {

// Runtime libraries that ship in the program folder and are not components.
constexpr const char* kExcluded[] = {"MSVCP71.DLL", "GDIPLUS.DLL", "LAME_ENC.DLL", "MFC71.DLL",
                                     "MSVCR70.DLL", "MSVCR71.DLL", "MSVCRT.DLL"};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string TrimmedSpaces(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The designed look of the bar: the repair green, plain hatch, the dialog font.
PropertyBag BarProperties() {
  PropertyBag bag;
  bag.WriteProperty("Font", std::make_shared<raster::FontObject>("MS Sans Serif", 8.25), raster::FontObjectPtr{});
  bag.WriteProperty("BrushStyle", std::int64_t(0), std::int64_t(4));
  bag.WriteProperty("Color", std::int64_t(49152), std::int64_t(XP_ProgressBar::kHighlight));
  return bag;
}

}  // namespace

frmMain::frmMain(const std::string& commandLine, std::string programFolder)
    : programFolder_(std::move(programFolder)) {
  setWindowTitle(kTitle);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The client area: the controls stand 16 pixels from every edge.
  setFixedSize(346, 77);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  lbl_1 = new QLabel(QStringLiteral("Please wait ..."), this);
  lbl_1->setGeometry(16, 16, 233, 25);
  lbl_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ProgressBar = new XP_ProgressBar(this);
  ProgressBar->setGeometry(16, 40, 313, 20);
  ProgressBar->ReadProperties(BarProperties());

  Timer_Start = new QTimer(this);
  Timer_Start->setInterval(100);
  connect(Timer_Start, &QTimer::timeout, this, &frmMain::Timer_Start_Timer);
  Timer_End = new QTimer(this);
  Timer_End->setInterval(200);
  connect(Timer_End, &QTimer::timeout, this, &frmMain::Timer_End_Timer);

  Load(commandLine);
}

frmMain::~frmMain() = default;

void frmMain::Load(const std::string& commandLine) {
  SilentMode = TrimmedSpaces(commandLine) == "/s";
  if (SilentMode) {
    setWindowState(windowState() | Qt::WindowMinimized);
    Timer_Start->setInterval(1);
  }
  FileList.Pattern("*.ocx;*.dll");
  FileList.Path(programFolder_);
  if (FileList.ListCount() - 1 <= 0) return Fail();
  ProgressBar->Max(FileList.ListCount() - 1);
  ProgressBar->Min(0);
  ProgressBar->Value(0);
  FileIndex = -1;
  // Work that cannot even be written down is not reported as done.
  if (!CreateBatchFile()) return Fail();
  Timer_Start->start();
}

bool frmMain::IsExcluded(const std::string& name) {
  const std::string upper = Upper(name);
  return std::any_of(std::begin(kExcluded), std::end(kExcluded), [&](const char* e) { return upper == e; });
}

// The name in double quotes, so that a name with blanks stays one argument. A name that
// holds a line break cannot stand on one batch line.
std::string frmMain::BatchLine(const std::string& name) {
  if (name.find_first_of("\r\n") != std::string::npos) return {};
  return "regsvr32 /s " + cmd::QuoteArgument(name);
}

bool frmMain::CreateBatchFile() {
  std::ofstream batch(BatchPath(), std::ios::binary | std::ios::trunc);
  batch << "@echo off\r\n";
  batch.close();
  return !batch.fail();
}

void frmMain::AppendBatchLine(const std::string& name) {
  std::ofstream batch(BatchPath(), std::ios::binary | std::ios::app);
  if (!batch) return;
  const std::string line = IsExcluded(name) ? std::string() : BatchLine(name);
  if (!line.empty()) batch << line << "\r\n";
}

void frmMain::Timer_Start_Timer() {
  FileIndex = std::int16_t(FileIndex + 1);
  ProgressBar->Value(FileIndex);
  if (FileIndex < FileList.ListCount()) AppendBatchLine(FileList.List(FileIndex));
  if (FileIndex != FileList.ListCount() - 1) return;
  Timer_Start->stop();
  // The run's bare names are the program folder's files, wherever Repair was started.
  const std::string why = batchRun_.start({programFolder_ + "/cmd", "/c", BatchPath()}, programFolder_);
  if (!why.empty()) {
    ::unlink(BatchPath().c_str());
    return Fail();
  }
  Timer_End->start();
}

// Waits on the batch run itself: the command processor ends after its last command.
void frmMain::Timer_End_Timer() {
  batchRun_.readAvailable();
  if (!batchRun_.hasExited()) return;
  Timer_End->stop();
  lbl_1->setText(QStringLiteral("Completed"));
  ::unlink(BatchPath().c_str());
  if (!SilentMode) shell::MsgBox(kCompleted, shell::MsgIcon::Information);
  EndProgram();
}

void frmMain::Fail() {
  if (!SilentMode) shell::MsgBox(kCannotRepair, shell::MsgIcon::Critical);
  EndProgram();
}

void frmMain::EndProgram() {
  ended_ = true;
  Timer_Start->stop();
  Timer_End->stop();
  emit ProgramEnded();
}

// Closing ends the program at once; a batch run already started goes on by itself.
void frmMain::closeEvent(QCloseEvent* e) {
  if (!ended_) {
    if (batchRun_.started() && !batchRun_.hasExited()) batchRun_.detach();
    EndProgram();
  }
  e->accept();
}
