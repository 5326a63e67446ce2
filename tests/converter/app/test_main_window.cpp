// The converter's main window: its start-up, its controls after load, its menus and
// commands, its unload, and one whole GIF road driven as a user would.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "tests/support/TestSupport.h"
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/fonts/Fonts.h"
#include "converter/app/RegForm.h"
#include "converter/app/frmConverting.h"
#include "converter/app/frmFlashMsg.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/common/WebSite.h"
#include "converter/runner/AVC.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "tests/support/TempRoot.h"
#include "platform/video/VideoPane.h"
#include "tests/platform/video/MediaTestSupport.h"

namespace fs = std::filesystem;

namespace {

QApplication& app() { return TestApp(); }

struct Place {
  const char* name;
  QWidget* w;
  int x, y, width, height;
  bool enabled, visible;
};

// Builds the window without showing it and compares every listed control with the state it has
// right after construction, before any video is open.
TEST_F(MainWindow, EveryControlHasItsPlaceAndStateAfterLoad) {
  frmMain m;
  const frmMainControls& c = m.c;
  // Each row gives the pixel rectangle as QRect takes it (x, y, width, height) and the start
  // state. For example, Slider_Avi must sit at (20, 307), be 305 x 25, and start disabled because
  // no clip is loaded yet.
  const Place table[] = {
      {"Img_AVI", c.Img_AVI, 8, 8, 326, 34, true, true},
      {"lbl_AVI", c.lbl_AVI, 16, 16, 305, 25, true, true},
      {"lbl_CurrentTime", c.lbl_CurrentTime, 200, 18, 121, 17, true, true},
      {"Shape2", c.Shape2, 8, 8, 327, 385, true, true},
      {"PicMovie", c.PicMovie, 16, 48, 312, 253, true, true},
      {"Slider_Avi", c.Slider_Avi, 20, 307, 305, 25, false, true},
      {"Avi_Control(0)", c.Avi_Control[0], 20, 347, 41, 35, false, true},
      {"Avi_Control(1)", c.Avi_Control[1], 65, 347, 41, 35, false, true},
      {"Avi_Control(2)", c.Avi_Control[2], 110, 347, 41, 35, false, true},
      {"Avi_Control(3)", c.Avi_Control[3], 172, 347, 41, 35, false, true},
      {"Chk_RepeatAVI", c.Chk_RepeatAVI, 260, 360, 65, 17, false, true},
      {"Label1", c.Label1, 7, 408, 137, 17, true, true},
      {"Txt_InfoOpen", c.Txt_InfoOpen, 7, 424, 328, 128, true, true},
      {"Cmd_Panels(0)", c.Cmd_Panels[0], 344, 16, 119, 33, true, true},
      {"Cmd_Panels(1)", c.Cmd_Panels[1], 344, 56, 119, 33, false, true},
      {"Cmd_Panels(2)", c.Cmd_Panels[2], 344, 96, 119, 33, false, true},
      {"Cmd_Panels(4)", c.Cmd_Panels[4], 344, 136, 119, 33, false, true},
      {"Shape_Pickcolor", c.Shape_Pickcolor, 334, 184, 139, 97, true, true},
      {"chkTransparent", c.chkTransparent, 352, 200, 105, 17, false, true},
      {"cmdPickColor", c.cmdPickColor, 344, 232, 119, 33, false, true},
      {"Cmd_Panels(3)", c.Cmd_Panels[3], 344, 448, 119, 33, false, false},
      {"Chk_OptimizeGif", c.Chk_OptimizeGif, 352, 496, 105, 17, true, false},
      {"Combo_Skin", c.Combo_Skin, 368, 528, 57, 21, true, false},
      {"Img_GIF", c.Img_GIF, 472, 8, 326, 34, true, true},
      {"lbl_GIF", c.lbl_GIF, 480, 16, 305, 25, true, true},
      {"lbl_CurrentFrame", c.lbl_CurrentFrame, 664, 18, 121, 17, true, true},
      {"Shape1", c.Shape1, 472, 8, 327, 385, true, true},
      {"ucCanvas", c.CanvasHost, 480, 48, 312, 253, true, true},
      {"PicSWF", c.PicSWF, 480, 48, 312, 253, true, false},
      {"Slider_Gif", c.Slider_Gif, 484, 307, 305, 25, false, true},
      {"Gif_Control(0)", c.Gif_Control[0], 484, 347, 41, 35, false, true},
      {"Gif_Control(1)", c.Gif_Control[1], 529, 347, 41, 35, false, true},
      {"Gif_Control(2)", c.Gif_Control[2], 574, 347, 41, 35, false, true},
      {"Chk_Repeat", c.Chk_Repeat, 724, 360, 65, 17, false, true},
      {"Label2", c.Label2, 472, 408, 139, 17, true, true},
      {"Txt_InfoSave", c.Txt_InfoSave, 472, 424, 327, 128, true, true},
      {"iPalette", c.iPalette, 488, 601, 228, 60, true, false},
  };
  // The table is walked in full, so one misplaced control does not hide failures in the rows after
  // it.
  for (const Place& p : table) {
    // Names the failing row in the message, since the row alone shows only numbers.
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.w->geometry(), QRect(p.x, p.y, p.width, p.height));
    EXPECT_EQ(p.w->isEnabled(), p.enabled);
    // `isHidden` is used rather than `isVisible`. The window is never shown, so `isVisible` is
    // false for every child, while `isHidden` reflects only an explicit hide of the control
    // itself.
    EXPECT_EQ(!p.w->isHidden(), p.visible);
  }
  EXPECT_EQ(m.windowTitle(), "Kestrava");
  EXPECT_EQ(c.lbl_CurrentTime->text(), "Time : 00:00:00");
  EXPECT_EQ(c.lbl_CurrentFrame->text(), "Frame : 0");
  EXPECT_EQ(c.Combo_Skin->count(), 8);
  EXPECT_EQ(c.Avi_Control[3]->toolTip(), "Snapshot");
  EXPECT_EQ(c.Gif_Control[2]->toolTip(), "Stop");
  EXPECT_EQ(m.Canvas->BackColor(), 0u);
  EXPECT_EQ(m.Canvas->UserIcon()->hotSpot(), QPoint(9, 23));
  // The runner exists from construction, so other tests can point it at a program folder before
  // any conversion starts.
  EXPECT_TRUE(m.AVC1 != nullptr);
}

TEST_F(MainWindow, MenusHaveTheirCaptionsShortcutsAndStartStates) {
  frmMain m;
  // One expected File menu entry: its position in `mnuFiles`, the exact caption with its mnemonic
  // and padding, the shortcut text, and the action's own enabled and visible flags.
  struct Item {
    int index;
    const char* caption;
    const char* key;
    bool enabled, visible;
  };
  // The positions skip 2, 6 and 8, which are checked below as separators. The Open caption's
  // trailing spaces are part of the expected text, so the comparison is exact.
  const Item files[] = {{1, "&Open Video...          ", "Ctrl+O", true, true},
                        {3, "Convert to G&IF", "Ctrl+I", false, true},
                        {4, "Convert to S&WF", "Ctrl+W", false, true},
                        {5, "Convert to F&LV", "Ctrl+L", false, false},
                        {7, "&Save As...", "Ctrl+S", false, true},
                        {9, "E&xit", "", true, true}};
  for (const Item& it : files) {
    SCOPED_TRACE(it.caption);
    EXPECT_EQ(m.mnuFiles[it.index]->text(), it.caption);
    EXPECT_EQ(m.mnuFiles[it.index]->shortcut(), QKeySequence(it.key));
    EXPECT_EQ(m.mnuFiles[it.index]->isEnabled(), it.enabled);
    // `QAction::isVisible` reports the action's own visible property, not whether a menu is on
    // screen. So the hidden FLV entry reads false even though the menu was never opened.
    EXPECT_EQ(m.mnuFiles[it.index]->isVisible(), it.visible);
  }
  // The separators take up positions in the same array, which is why the command indices are not
  // consecutive.
  for (int sep : {2, 6, 8}) EXPECT_TRUE(m.mnuFiles[sep]->isSeparator());
  EXPECT_EQ(m.mnuFileTop->title(), "&File");
  EXPECT_EQ(m.mnuHelps->title(), "&Help");
  EXPECT_EQ(m.mnuHelp[1]->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(m.mnuHelp[7]->text(), "&About...");
}

TEST_F(MainWindow, HelpItemsOpenTheirPages) {
  frmMain m;
  // Items 3, 4 and 5 each open one page. The URLs are recorded in click order, which the checks
  // below rely on.
  m.mnuHelp_Click(3);
  m.mnuHelp_Click(4);
  m.mnuHelp_Click(5);
  m.mnuHelp_Click(6);  // a separator's index does nothing
  // Only three addresses are recorded because the separator click adds none.
  ASSERT_EQ(fakes.desktop.urls.size(), 3u);
  // Item 3 opens page 4, and items 4 and 5 both open page 1.
  EXPECT_EQ(fakes.desktop.urls[0], WebSite::PageAddress(4));
  EXPECT_EQ(fakes.desktop.urls[1], WebSite::PageAddress(1));
  EXPECT_EQ(fakes.desktop.urls[2], WebSite::PageAddress(1));
}

TEST_F(MainWindow, DisabledCommandsDoNothingThroughTheirShortcuts) {
  frmMain m;
  // Calling the handler directly bypasses the action's disabled state, so only the handler's own
  // check can refuse the command.
  m.mnuFiles_Click(3);  // Convert to GIF before a video is open
  m.mnuFiles_Click(7);  // Save As before a result exists
  // No settings dialog is created, no file dialog is requested, and no output format is chosen.
  EXPECT_TRUE(m.ConvertSetting.isNull());
  EXPECT_TRUE(fakes.dialogs.requests.empty());
  EXPECT_EQ(Shared().OutputFormat, "");
}

TEST_F(MainWindow, OpenCancelledChangesNothingAndABadFileIsRefused) {
  frmMain m;
  // With no answer queued, the fake dialog reports a cancel.
  m.OpenVideo();  // no scripted answer: cancelled
  EXPECT_EQ(Shared().SourceVideoPath, "");
  ASSERT_EQ(fakes.dialogs.requests.size(), 1u);
  // The open dialog offers five filter entries.
  EXPECT_EQ(fakes.dialogs.requests[0].filters.size(), 5u);

  // The process id in the name keeps concurrent test runs from writing the same file.
  const std::string bad = std::string(KESTRAVA_TEST_TMP) + "/not-a-video-" + std::to_string(getpid()) + ".mpg";
  fs::create_directories(KESTRAVA_TEST_TMP);
  QFile f(QString::fromStdString(bad));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is text, not a video\n");
  f.close();
  // This queued answer accepts the dialog with the text file as the chosen path.
  fakes.dialogs.answers.push_back({true, bad, 1});
  m.OpenVideo();
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  EXPECT_EQ(fakes.boxes.shown[0].text, "Can't open this file.");
  EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Information);
  // The refused path is still recorded, but the Convert panel stays disabled, so nothing can act
  // on it.
  EXPECT_EQ(Shared().SourceVideoPath, bad);
  EXPECT_FALSE(m.c.Cmd_Panels[1]->isEnabled());
  fs::remove(bad);
}

// The four files go first, each by name: when the unload lets pending events run, they
// are gone while any other file still stands. Then the whole private folder goes.
TEST_F(MainWindow, UnloadDeletesTheTemporaryFilesAndThenTheFolder) {
  // File names are appended to this path with no separator, so the path must already end with one.
  const std::string temp = Values::TempPath();
  ASSERT_FALSE(temp.empty());
  // The first four are the files the unload removes by name. `tmp002.tmp` is the extra file that
  // should only go with the folder.
  const char* names[] = {"tmp001.swf", "tmp001.flv", "tmp001.avi", "tmp001.tmp", "tmp002.tmp"};
  std::vector<std::string> present;
  bool looked = false;
  {
    frmMain m;
    for (const char* n : names) ASSERT_TRUE(QFile(QString::fromStdString(temp + n)).open(QIODevice::WriteOnly));
    // A queued call runs only when the event loop next processes events. The only such point
    // before the block ends is inside the unload, so the lambda records which files exist at that
    // moment.
    QMetaObject::invokeMethod(
        &m,
        [&] {
          looked = true;
          for (const char* n : names)
            if (fs::exists(temp + n)) present.push_back(n);
        },
        Qt::QueuedConnection);
    // Closing starts the unload. Leaving the block then destroys the window.
    m.close();
  }
  // If `looked` is false, the unload never processed events, and the list below would say nothing.
  ASSERT_TRUE(looked) << "the unload lets pending events run";
  // At that moment all four named files are gone and only the extra file remains.
  EXPECT_EQ(present, std::vector<std::string>{"tmp002.tmp"});
  // After destruction the whole folder, extra file included, is gone.
  EXPECT_FALSE(fs::exists(temp));
}

// Only the seconds are rounded, and halves go to the even neighbour. For example, 2.5 becomes 2,
// 3.5 becomes 4, and 59.5 becomes 60, which carries to 00:01:00. Hours have no upper bound, so
// 360000 s shows as 100:00:00.
TEST(TimeText, RoundsOnlyTheSeconds) {
  const std::pair<double, const char*> cases[] = {
      {0, "00:00:00"},       {59.4, "00:00:59"},     {59.5, "00:01:00"},      {2.5, "00:00:02"},
      {3.5, "00:00:04"},     {3599.5, "01:00:00"},   {3661, "01:01:01"},      {36000, "10:00:00"},
      {360000, "100:00:00"},
  };
  for (auto [s, text] : cases) EXPECT_EQ(frmMain::TimeText(s), text) << s;
}

TEST(PreviewInterval, FollowsTheFrameDelay) {
  // A delay of 5 or more reads as 10 ms per unit, so 7 gives 70 and 150 gives 1500. Delays from 3
  // to 5 give 50 ms. Zero gives 100 ms and -1 gives 60000 ms.
  const std::pair<int, int> cases[] = {{-1, 60000}, {0, 100}, {3, 50}, {4, 50}, {5, 50}, {7, 70}, {150, 1500}};
  for (auto [d, ms] : cases) EXPECT_EQ(frmMain::PreviewInterval(d), ms) << d;
}

TEST_F(MainWindow, StartUpArgumentsEndTheProgramWithExitCode5) {
  // Every argument ends the start-up with code 5. Only the lowercase "uninstall" also opens page
  // 3.
  EXPECT_EQ(RegForm::Run(app(), "uninstall"), 5);
  ASSERT_EQ(fakes.desktop.urls.size(), 1u);
  EXPECT_EQ(fakes.desktop.urls[0], WebSite::PageAddress(3));
  EXPECT_EQ(RegForm::Run(app(), "Uninstall"), 5);
  EXPECT_EQ(RegForm::Run(app(), "/home/user/clip.avi"), 5);
  // The count stays at one, so neither "Uninstall" nor a file path opened a page.
  EXPECT_EQ(fakes.desktop.urls.size(), 1u);
}

// Runs the start-up without arguments while `visit` sees each visible top-level window
// every 20 ms and may stop the visits; a hang ends after 20 s, not at ctest's timeout.
int runStartUp(const std::function<void(QWidget*, QTimer& visits)>& visit) {
  // Polls every 20 ms while `RegForm::Run` blocks in its event loop, since windows shown there can
  // only be reached from timer callbacks.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Checking `poll.isActive()` inside the loop means a visit that stopped the timer also stops
    // the remaining windows of the same tick.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && poll.isActive()) visit(w, poll);
  });
  poll.start(20);
  QTimer giveUp;
  giveUp.setSingleShot(true);
  // Exiting with 1 makes a hang fail as a wrong exit code instead of running until the outer
  // timeout.
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(20000);
  // An empty argument is the start-up with no arguments.
  return RegForm::Run(app(), "");
}

TEST_F(MainWindow, WithoutThePlayerTheNoticeComesBeforeTheMainWindow) {
  // The probe reports the player as missing, so the notice must appear before the main window.
  Values::SetFlashProbe([] { return false; });
  std::vector<std::string> seen;
  const int code = runStartUp([&](QWidget* w, QTimer& visits) {
    if (auto* notice = qobject_cast<frmFlashMsg*>(w)) {
      seen.push_back("notice");
      // Download opens page 5 and lets the start-up go on to the main window.
      notice->Cmd_Download->click();
    } else if (auto* main = qobject_cast<frmMain*>(w)) {
      seen.push_back("main");
      // Stopping before closing keeps later ticks from visiting the window while it unloads.
      visits.stop();
      main->close();
    }
  });
  EXPECT_EQ(code, 5);
  // The probe is reset before the asserts, so an early return cannot leave it set for later tests.
  Values::SetFlashProbe({});
  // A window can be visited on several ticks, so only the first and last entries are checked.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "notice");
  EXPECT_EQ(seen.back(), "main");
  ASSERT_EQ(fakes.desktop.urls.size(), 1u);
  EXPECT_EQ(fakes.desktop.urls[0], WebSite::PageAddress(5));
}

int runProgram(const std::vector<std::string>& args) {
  // The program runs in a child process because it ends with its own exit code.
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The variable is set only in the child, so the test process's platform setting is untouched.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execv(argv[0], argv.data());
    // If `execv` fails, `_exit(127)` ends the child at once without running the parent's test code
    // or flushing its buffers a second time.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status, so it is reported as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, AnyArgumentEndsItWithExitCode5) {
  const std::string program = std::string(KESTRAVA_PROGRAM_DIR) + "/Tamberlo";
  EXPECT_EQ(runProgram({program, "some file.avi"}), 5);
  EXPECT_EQ(runProgram({program, "Uninstall"}), 5);
}

// A signal to end leaves the event loop, and the window unloads as a close does: nothing
// stays of the temporary files or their folder, and the exit code is that of a close.
TEST_F(MainWindow, EndSignalsUnloadTheWindowAsACloseDoes) {
  Scratch root("signals");
  TempRoot tempRoot(root.path);
  // With the probe reporting the player present, no notice appears, and the first visible
  // `frmMain` is the main window.
  Values::SetFlashProbe([] { return true; });
  // All three signals run in turn through a fresh start-up, each with its own temporary folder.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::string temp;
    const int code = runStartUp([&](QWidget* w, QTimer& visits) {
      if (!qobject_cast<frmMain*>(w)) return;
      // Stopping first means the signal is raised once per start-up, not once per tick.
      visits.stop();
      // The path is captured while the window is alive, because afterwards only the folder's
      // absence can be checked.
      temp = Values::TempPath();
      // A file inside the folder means the folder can only vanish if its contents go first.
      QFile avi(QString::fromStdString(temp + "tmp001.avi"));
      ASSERT_TRUE(avi.open(QIODevice::WriteOnly));
      ::raise(signal);
    });
    // Code 5 is the exit code a close gives, as the start-up tests show.
    EXPECT_EQ(code, 5);
    ASSERT_FALSE(temp.empty());
    EXPECT_FALSE(fs::exists(temp));
    // Either no top-level widgets remain or none of them is a main window, so the signal destroyed
    // the window rather than merely hiding it.
    EXPECT_TRUE(QApplication::topLevelWidgets().empty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return qobject_cast<frmMain*>(w) != nullptr; }));
  }
  Values::SetFlashProbe({});
}

// Whether the process has handlers of its own for all of `signals`.
bool catches(pid_t pid, std::initializer_list<int> wanted) {
  // Linux lists the caught signals as a hexadecimal `SigCgt:` mask in this file. Bit s-1 stands
  // for signal s, so SIGTERM (15) is bit 14.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // `rfind` with a start position of 0 matches only at the beginning of the line, so this tests
    // whether the line starts with the prefix.
    if (line.rfind("SigCgt:", 0) != 0) continue;
    // The mask begins right after the seven-character prefix. `stoull` skips the whitespace before
    // the digits.
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return std::all_of(wanted.begin(), wanted.end(), [mask](int s) { return (mask >> (s - 1)) & 1; });
  }
  // An unreadable file (for example, after the process has ended) or a missing line counts as not
  // catching the signals.
  return false;
}

// The program itself, with the system's temporary folder in a scratch folder: its start
// removes the folder of an instance that is gone and keeps one of a running process, and
// SIGTERM ends it as a close does.
TEST(Program, StartsBySweepingWhatEndedInstancesLeftAndEndsCleanlyOnSIGTERM) {
  Scratch root("program-signals");
  // The child exits at once and is reaped, so its pid names a process that no longer runs.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  // This folder is named with the ended pid and should be removed by the sweep at start-up.
  const fs::path dead = root.path / ("kestrava-" + std::to_string(gone) + "-Dead00");
  // This folder is named with the test's own pid, which is running, so it should be kept.
  const fs::path alive = root.path / ("kestrava-" + std::to_string(getpid()) + "-Live00");
  for (const fs::path& f : {dead, alive}) {
    fs::create_directory(f);
    std::ofstream((f / "tmp001.avi").string()) << "frames";
  }

  const std::string program = std::string(KESTRAVA_PROGRAM_DIR) + "/Tamberlo";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // `TMPDIR` points the program's temporary folder, and so its sweep, at the scratch folder.
    setenv("TMPDIR", root.path.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  QElapsedTimer clock;
  clock.start();
  while (!catches(pid, {SIGTERM, SIGINT, SIGHUP}) && clock.elapsed() < 20000) usleep(20000);
  EXPECT_TRUE(catches(pid, {SIGTERM, SIGINT, SIGHUP}));
  EXPECT_FALSE(fs::exists(dead)) << "swept at the start";
  kill(pid, SIGTERM);
  int status = 0;
  clock.restart();
  // `WNOHANG` returns 0 while the child runs, so the loop can give up after 20 s.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (clock.elapsed() > 20000) {
      // SIGKILL ends a hung program. The assertion below then reports the signal instead of the
      // test hanging.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(20000);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 5);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root.path))
    if (e.path().filename().string().rfind("kestrava-", 0) == 0) left.push_back(e.path().filename().string());
  // Of the two instance folders, only the one named with a running pid is left.
  EXPECT_EQ(left, std::vector<std::string>{alive.filename().string()});
}

// ---- the whole GIF road ----

TEST_F(MainWindow, AClipBecomesAPickedTransparentGifOnDisk) {
  const std::string dir = std::string(KESTRAVA_TEST_TMP) + "/road-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string clip = makeClip(dir);
  ASSERT_FALSE(clip.empty());
  const std::string out = dir + "/result.gif";

  frmMain m;
  // Points the runner at the folder holding the conversion program the run starts.
  m.AVC1->SetProgramFolder(KESTRAVA_PROGRAM_DIR);
  m.show();
  fakes.dialogs.answers.push_back({true, clip, 1});
  // Panel 0 is Open, and it takes the queued dialog answer with the clip.
  m.Cmd_Panels_Click(0);
  ASSERT_TRUE(m.c.Cmd_Panels[1]->isEnabled());
  EXPECT_EQ(Shared().SourceWidth, 320);
  EXPECT_TRUE(m.c.Txt_InfoOpen->toPlainText().contains("Resolution : 320 x 240"));

  // The callback drives the settings dialog once it appears, choosing a colour option and a frame
  // size, then starting the conversion.
  whenSettingsShown(m, [](frmConvertSetting& s) {
    s.Option_Color[3]->click();  // "Dither + Optimal"
    s.Frame_Size->Combo_Preset->setCurrentIndex(1);
    // `setCurrentIndex` does not emit `activated`, which Qt sends only on a user's choice, so it
    // is emitted here to run the window's handler.
    emit s.Frame_Size->Combo_Preset->activated(1);  // "160 x 120"
    s.Cmd_Convert->click();
  });
  m.Cmd_Panels_Click(1);
  EXPECT_EQ(Shared().OutputFormat, "GIF");
  // Waits up to 60 s for the run to end and for Save (panel 4) to become enabled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.Busy() && m.c.Cmd_Panels[4]->isEnabled(); }, 60000));
  ASSERT_TRUE(m.Animation);
  EXPECT_EQ(m.Animation->FramesCount(), 20);
  EXPECT_TRUE(m.c.Txt_InfoSave->toPlainText().contains("Resolution     : 160 x 120"));
  EXPECT_TRUE(m.c.Txt_InfoSave->toPlainText().contains("Total Frames   : 20"));
  // The run's intermediate file is removed once the result is loaded.
  EXPECT_FALSE(fs::exists(Values::TempPath() + "tmp002.tmp"));

  m.c.chkTransparent->click();
  m.c.cmdPickColor->click();
  // The press is at the centre of the 160 x 120 frame. The pick that counts is the last one
  // inside, at (10, 10).
  emit m.Canvas->MouseDown(1, 0, 80, 60);
  emit m.Canvas->MouseMove(1, 0, 10, 10);
  emit m.Canvas->MouseMove(1, 0, 500, 500);  // outside: the last inside pick stays
  emit m.Canvas->MouseUp(1, 0, 500, 500);
  const cDIB* first = m.Animation->FrameDIBXOR(1);
  // Frame 1 holds one byte per pixel here, so pixel (10, 10) is at offset 10 × `BytesPerScanline`
  // + 10 in its bits.
  const std::uint8_t picked = first->lpBits()[10 * first->BytesPerScanline() + 10];
  EXPECT_EQ(m.TransparentIndex, picked);

  const GifFile gif = saveAndReadBack(m, fakes, out);
  EXPECT_TRUE(fakes.boxes.shown.empty());
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->SWidth, 160);
  EXPECT_EQ(gif->SHeight, 120);
  EXPECT_EQ(gif->ImageCount, 20);
  EXPECT_EQ(loopCount(gif.get()), 0);  // "Always": for ever
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.TransparentColor, picked) << i;
    // In the GIF standard, disposal mode 3 restores the previous image before the next frame.
    EXPECT_EQ(gcb.DisposalMode, 3) << i;
  }
  m.close();
  fs::remove_all(dir);
}

// A raw MPEG-1 stream tells no duration of its own; whatever its extension, the window
// shows the duration measured from the stream, and the preview plays and seeks.
TEST_F(MainWindow, ARawStreamOpensWithItsDurationAndTheShellsTypeName) {
  Scratch dir("raw");
  const std::string m1v = (dir.path / "clip.m1v").string();
  const std::string dat = (dir.path / "clip.dat").string();
  // Makes a 3 s MPEG-1 stream at 25 frames per second and 160 x 120 pixels, with nothing in it
  // that states the duration.
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=25 -t 3 "
                          "-c:v mpeg1video '" + m1v + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The copy has the same bytes under another extension, so the type name must come from the
  // extension and the duration from the stream.
  fs::copy_file(m1v, dat);
  for (auto [clip, type] : {std::pair{m1v, "M1V File"}, std::pair{dat, "DAT File"}}) {
    SCOPED_TRACE(clip);
    frmMain m;
    fakes.dialogs.answers.push_back({true, clip, 1});
    m.OpenVideo();
    const QString info = m.c.Txt_InfoOpen->toPlainText();
    EXPECT_TRUE(info.contains(QString("Format     : ") + type)) << info.toStdString();
    EXPECT_TRUE(info.contains("Duration   : 00:00:03")) << info.toStdString();
    // The slider counts whole seconds, so a 3 s clip gives a maximum of 3.
    EXPECT_EQ(m.c.Slider_Avi->maximum(), 3);
    // `setValue` emits `valueChanged` just as a drag does, which seeks and updates the time label.
    m.c.Slider_Avi->setValue(2);  // as a user's drag does
    EXPECT_EQ(m.c.lbl_CurrentTime->text(), "Time : 00:00:02");
    m.c.Avi_Control[2]->click();
    m.c.Avi_Control[0]->click();
    // After Stop and Play, reaching second 2 or later within 5 s shows the preview playing on from
    // the seek.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.c.Slider_Avi->value() >= 2; }, 5000)) << "plays on";
    m.close();
  }
}

// The ticks of the position timer that sent the preview back to its start, each with the
// clip's frame on screen right before the tick and right after it (-1: none of the clip's).
class Rewinds : public QObject {
 public:
  struct Rewind {
    int before, after;
    bool playingAfter;
  };

  // Takes the clip's frames as decoded bytes, so frames on screen can be matched by content rather
  // than by time.
  Rewinds(frmMain& m, std::vector<std::uint8_t> frames) : m_(m), frames_(std::move(frames)) {
    // The filter sees the timer event before `QTimer` emits `timeout`, so it records the frame and
    // position as they were before the window handled the tick.
    m.Timer_Possition->installEventFilter(this);  // sees each tick before the window does
    // Qt calls the slots of one signal in connection order. This slot is connected after the
    // window was built, so it sees the state the tick left.
    connect(m.Timer_Possition, &QTimer::timeout, this, [this] { afterTick(); });
  }
  std::vector<Rewind> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) {
      before_ = shown();
      beforeAt_ = position();
    }
    // Returning false lets the timer event through to the timer.
    return false;
  }

 private:
  double position() const {
    double at = 0;
    m_.ProPack1->GetPlayCurTime(at);
    return at;
  }
  int shown() const {
    const QImage& f = m_.ProPack1->frameOnScreen();
    return mediatest::matchingFrame(frames_, f.width(), f.height(), f.constBits(), f.bytesPerLine());
  }
  void afterTick() {
    // A position lower than before the tick means the tick sent the preview back, so the frames
    // around it are recorded.
    if (position() < beforeAt_) seen.push_back({before_, shown(), m_.ProPack1->isPlaying()});
  }

  frmMain& m_;
  const std::vector<std::uint8_t> frames_;
  int before_ = -1;
  double beforeAt_ = 0;
};

class PreviewEnd : public MainWindow, public ::testing::WithParamInterface<mediatest::EndClip> {
 protected:
  // Opens the clip in the window, its frames decoded by FFmpeg for the watch.
  std::unique_ptr<Rewinds> open(frmMain& m, const mediatest::EndClip& clip) {
    const std::string path = tmp.file("end.avi");
    // Returns null when the clip cannot be made, which the tests assert on.
    if (!mediatest::makeEndClip(clip, path)) return nullptr;
    fakes.dialogs.answers.push_back({true, path, 1});
    m.OpenVideo();
    // The decoded frames are compared with what the window draws once the clip is open.
    return std::make_unique<Rewinds>(m, mediatest::ffmpegDecode(tmp, path, "bgr0"));
  }
  mediatest::TempFolder tmp;
};

// The preview runs to the clip's last frame, however its duration falls within the last
// whole second, and only then goes back to the start.
TEST_P(PreviewEnd, StopsOnceTheLastFrameIsOnScreen) {
  const mediatest::EndClip& clip = GetParam();
  frmMain m;
  const auto rewinds = open(m, clip);
  ASSERT_TRUE(rewinds);
  ASSERT_TRUE(m.c.Avi_Control[0]->isEnabled());
  m.c.Avi_Control[0]->click();
  // The position timer stopping marks the end of playback. The wait allows up to 60 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m.Timer_Possition->isActive(); }, 60000));
  // Exactly one rewind: from the last frame (index `frames - 1`) to frame 0, with playback
  // stopped.
  ASSERT_EQ(rewinds->seen.size(), 1u);
  EXPECT_EQ(rewinds->seen[0].before, clip.frames - 1);
  EXPECT_EQ(rewinds->seen[0].after, 0);
  EXPECT_FALSE(rewinds->seen[0].playingAfter);
  EXPECT_EQ(m.c.lbl_CurrentTime->text(), "Time : 00:00:00");
  m.close();
}

INSTANTIATE_TEST_SUITE_P(Durations, PreviewEnd, ::testing::ValuesIn(mediatest::kEndClips),
                         [](const auto& info) { return std::string(info.param.name); });

// With Repeat a clip under a second plays through again and again, each time from its
// first frame after its last.
TEST_F(PreviewEnd, RepeatPlaysAClipUnderASecondThroughAgain) {
  frmMain m;
  const auto rewinds = open(m, mediatest::kEndClips[0]);
  ASSERT_TRUE(rewinds);
  m.c.Chk_RepeatAVI->click();
  m.c.Avi_Control[0]->click();
  // Two rewinds prove the clip went round at least twice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rewinds->seen.size() >= 2; }, 60000));
  // Stopping before the checks keeps new rewinds from being appended while the list is read.
  m.c.Avi_Control[2]->click();
  for (const Rewinds::Rewind& r : rewinds->seen) {
    EXPECT_EQ(r.before, mediatest::kEndClips[0].frames - 1);
    EXPECT_EQ(r.after, 0);
    // Unlike the stopping case, playback continues after each rewind.
    EXPECT_TRUE(r.playingAfter);
  }
  m.close();
}

TEST_F(MainWindow, StopEndsTheRunWithoutAMessage) {
  const std::string dir = std::string(KESTRAVA_TEST_TMP) + "/stop-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string clip = makeClip(dir);
  ASSERT_FALSE(clip.empty());
  // A stand-in for the FFmpeg program that would run for a minute.
  writeFfmpegStandIn(dir, "exec sleep 60\n");

  frmMain m;
  m.AVC1->SetProgramFolder(QString::fromStdString(dir));
  m.show();
  // Places an earlier two-frame result, which the cancelled run must leave in place.
  placeResult(m, "GIF");  // the last run's result, which Save As would write
  // Kept to check that the animation object is the same one afterwards and was not replaced.
  const cGIF* last = m.Animation.get();
  startGifRun(m, fakes, clip);
  ASSERT_TRUE(m.Busy());
  ASSERT_TRUE(m.Converting);
  EXPECT_TRUE(m.Converting->Cmd_Cancel->isEnabled());
  // Gives the run time to start the program before the close is tried.
  QTest::qWait(100);
  m.close();  // refused while the run lasts
  EXPECT_TRUE(m.isVisible());
  m.Converting->Cmd_Cancel->click();
  // The 1.5 s bound shows the cancel ended the one-minute program instead of waiting for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Busy(); }, 1500));
  EXPECT_TRUE(m.centralWidget()->isEnabled());
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_TRUE(m.c.Cmd_Panels[4]->isEnabled());
  EXPECT_TRUE(m.mnuFiles[7]->isEnabled());
  // The cancelled run leaves the earlier result, still with 2 frames, as what Save As writes.
  EXPECT_EQ(m.Animation.get(), last);
  EXPECT_EQ(m.Animation->FramesCount(), 2);
  m.close();
  fs::remove_all(dir);
}

TEST_F(MainWindow, AMissingFfmpegProgramIsReportedAndTheWindowComesBack) {
  const std::string dir = std::string(KESTRAVA_TEST_TMP) + "/nofmpeg-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string clip = makeClip(dir);
  ASSERT_FALSE(clip.empty());
  frmMain m;
  // This folder holds no program, so the run fails to start.
  m.AVC1->SetProgramFolder(QString::fromStdString(dir + "/empty"));
  m.show();
  startGifRun(m, fakes, clip);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Busy(); }, 3000));
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  // The message names the `avformat.dll` file that is needed.
  EXPECT_NE(fakes.boxes.shown[0].text.find("avformat.dll"), std::string::npos);
  EXPECT_TRUE(m.centralWidget()->isEnabled());
  // The progress dialog is gone and the window is usable again.
  EXPECT_TRUE(m.Converting.isNull());
  m.close();
  fs::remove_all(dir);
}

TEST_F(MainWindow, SaveAsWritesEachRoadsResult) {
  Scratch dir("saveas");
  frmMain m;
  const std::string temp = Values::TempPath();
  {
    QFile swf(QString::fromStdString(temp + "tmp001.tmp"));
    ASSERT_TRUE(swf.open(QIODevice::WriteOnly));
    // The bytes begin with "FWS", the signature of an uncompressed SWF, so the file passes as a
    // finished movie.
    swf.write("FWS\x09 a finished movie");
  }
  struct Case {
    const char* format;
    std::string target;
    bool answered;
    bool fileExpected;
    const char* message;
  };
  // Each case has a format, a target, whether the dialog answers, whether a file must appear, and
  // the expected message, if any. The FLV case is answered but writes nothing and shows nothing.
  const Case cases[] = {
      {"GIF", (dir.path / "a.gif").string(), true, true, nullptr},
      {"GIF", (dir.path / "cancelled.gif").string(), false, false, nullptr},
      {"GIF", (dir.path / "no-such-folder" / "b.gif").string(), true, false, "Unexpected error!"},
      {"SWF", (dir.path / "c.swf").string(), true, true, nullptr},
      {"SWF", (dir.path / "no-such-folder" / "d.swf").string(), true, false, "Unexpected error!"},
      {"FLV", (dir.path / "e.flv").string(), true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case starts from a fresh result of its format, with earlier messages cleared.
    placeResult(m, c.format);
    fakes.boxes.shown.clear();
    // With no answer queued, the fake dialog cancels, as in the second case.
    if (c.answered) fakes.dialogs.answers.push_back({true, c.target, 1});
    m.Cmd_Panels_Click(4);
    EXPECT_EQ(fs::exists(c.target), c.fileExpected);
    if (c.message) {
      ASSERT_EQ(fakes.boxes.shown.size(), 1u);
      EXPECT_EQ(fakes.boxes.shown[0].text, c.message);
      EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
    } else {
      EXPECT_TRUE(fakes.boxes.shown.empty());
    }
  }
  // The SWF is written as a byte-for-byte copy of the temporary movie.
  EXPECT_EQ(readAll((dir.path / "c.swf").string()), readAll(temp + "tmp001.tmp"));
  cGIF back;
  ASSERT_TRUE(back.LoadFromFile((dir.path / "a.gif").string()));
  EXPECT_EQ(back.FramesCount(), 2);
  // The first request belongs to the first case, a GIF, whose dialog offers one filter.
  const auto& gifFilter = fakes.dialogs.requests[0].filters;
  ASSERT_EQ(gifFilter.size(), 1u);
  EXPECT_EQ(gifFilter[0].patterns, std::vector<std::string>{"*.gif"});
  EXPECT_EQ(fakes.dialogs.requests[0].flags, 2050u);
  m.close();
}

TEST_F(MainWindow, TransparencyReachesEveryFrameAndLeavesWhenUnticked) {
  frmMain m;
  placeResult(m, "GIF");
  // With no pick made yet, ticking applies index 0 to every frame.
  m.c.chkTransparent->click();  // before any pick: index 0
  for (std::int16_t n = 1; n <= 2; ++n) {
    EXPECT_TRUE(m.Animation->FrameUseTransparentColor(n));
    EXPECT_EQ(m.Animation->FrameTransparentColorIndex(n), 0);
  }
  EXPECT_TRUE(m.c.cmdPickColor->isEnabled());
  m.c.cmdPickColor->click();
  // Button 2 is ignored, so this press starts no pick.
  emit m.Canvas->MouseDown(2, 0, 0, 0);  // the right button picks nothing
  emit m.Canvas->MouseMove(1, 0, 0, 0);  // frame 1's pixel (0, 0) holds index 1
  emit m.Canvas->MouseMove(1, 0, 9, 9);  // outside
  emit m.Canvas->MouseUp(1, 0, 9, 9);
  EXPECT_EQ(m.TransparentIndex, 1);
  // Releasing the button ends pick mode, and every frame takes the last index picked inside.
  EXPECT_FALSE(m.ColorPickMode);
  for (std::int16_t n = 1; n <= 2; ++n) EXPECT_EQ(m.Animation->FrameTransparentColorIndex(n), 1);
  m.c.chkTransparent->click();  // unticked
  for (std::int16_t n = 1; n <= 2; ++n) EXPECT_FALSE(m.Animation->FrameUseTransparentColor(n));
  EXPECT_FALSE(m.c.cmdPickColor->isEnabled());
  // Unticking turns transparency off in every frame but keeps the picked index.
  EXPECT_EQ(m.TransparentIndex, 1);
  m.close();
}

// The copy reaches the target by one rename of a file of its own: whatever else lies in
// the folder, a "<target>.part" of the user's included, stays as it was.
TEST_F(MainWindow, SaveAsOfASwfReplacesOnlyTheTarget) {
  Scratch dir("saveswf");
  frmMain m;
  const std::string movie = Values::TempPath() + "tmp001.tmp";
  auto write = [](const fs::path& path, const char* text) {
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write(movie, "FWS\x09 the new movie");
  const fs::path target = dir.path / "movie.swf";
  const fs::path part = dir.path / "movie.swf.part";
  write(target, "the old movie");
  // Uncommon permissions (0640) show that the replaced target keeps the old file's mode.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A file under the name a partial copy would take. It must survive untouched.
  write(part, "the user's own download");
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path)) found.insert(e.path().filename().string());
    return found;
  };

  placeResult(m, "SWF");
  fakes.dialogs.answers.push_back({true, target.string(), 1});
  m.Cmd_Panels_Click(4);
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(readAll(target.string()), readAll(movie));
  EXPECT_EQ(readAll(part.string()), "the user's own download");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the two original names remain, so no working file was left beside the target.
  EXPECT_EQ(names(), (std::set<std::string>{"movie.swf", "movie.swf.part"}));

  // A target that cannot be replaced (a folder) stays, with nothing left beside it.
  const fs::path folder = dir.path / "folder.swf";
  // A rename cannot replace a folder that has contents, so this save fails.
  fs::create_directories(folder / "inside");
  fakes.dialogs.answers.push_back({true, folder.string(), 1});
  m.Cmd_Panels_Click(4);
  ASSERT_EQ(fakes.boxes.shown.size(), 1u);
  EXPECT_EQ(fakes.boxes.shown[0].text, "Unexpected error!");
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  // The failed save adds no file and removes nothing.
  EXPECT_EQ(names(), (std::set<std::string>{"folder.swf", "movie.swf", "movie.swf.part"}));
  m.close();
}

// Each snapshot's file waits its whole 2 s for the editor, also when another snapshot
// came within the time of the first.
TEST_F(MainWindow, ASecondSnapshotRestartsTheWaitBeforeItsFileGoes) {
  Scratch dir("snapshot");
  const std::string clip = makeClip(dir.path.string());
  ASSERT_FALSE(clip.empty());
  frmMain m;
  m.show();
  fakes.dialogs.answers.push_back({true, clip, 1});
  m.Cmd_Panels_Click(0);
  ASSERT_TRUE(m.c.Avi_Control[3]->isEnabled());
  // The snapshot's picture is written to the temporary folder under this name.
  const std::string picture = Values::TempPath() + "tmp0001.bmp";
  m.Avi_Control_Click(3);
  ASSERT_TRUE(fs::exists(picture));
  // The second snapshot comes 1 s after the first, inside the first one's 2 s.
  QTest::qWait(1000);
  m.Avi_Control_Click(3);
  // This is 2.3 s after the first snapshot and 1.3 s after the second, so the file must still
  // exist.
  QTest::qWait(1300);  // the first snapshot's time is over, the second's is not
  EXPECT_TRUE(fs::exists(picture));
  // The file goes once the second snapshot's 2 s are over.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(picture); }, 3000));
  m.close();
}

// The side panel's captions fit their buttons also where the desktop's font is larger
// than the design's.
TEST_F(MainWindow, SidePanelCaptionsFitTheirButtons) {
  installFontSubstitutes();  // as the program does at start
  const QFont desktop = QApplication::font();
  QFont large = desktop;
  // 12 points is larger than the design's font size.
  large.setPointSizeF(12);
  QApplication::setFont(large);
  {
    frmMain m;
    const frmMainControls& c = m.c;
    for (QPushButton* b : {c.Cmd_Panels[0], c.Cmd_Panels[1], c.Cmd_Panels[2], c.Cmd_Panels[3], c.Cmd_Panels[4],
                           c.cmdPickColor}) {
      SCOPED_TRACE(b->text().toStdString());
      // The size hint is the space the caption needs, so it must fit within the button's fixed
      // size.
      EXPECT_LE(b->sizeHint().width(), b->width());
      EXPECT_LE(b->sizeHint().height(), b->height());
      EXPECT_EQ(QFontInfo(b->font()).family(), "Liberation Sans");
    }
    m.close();
  }
  // The desktop font is restored for later tests. The checks above are EXPECTs, which do not
  // return early, so this line always runs.
  QApplication::setFont(desktop);
}

}  // namespace
