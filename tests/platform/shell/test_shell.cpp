/*
 * Tests the shell layer of the platform. Covered are dialog filter strings and their Qt form,
 * CommonDialog against scripted fakes and real Qt file dialogs, the joined command line, message
 * boxes, launching programs, the program folder, per-process private temp folders with their
 * sweep, and end signals. ScopedInstall swaps a fake in as FileDialogs, MessageBoxes or Desktop
 * Current() for one scope and puts the previous one back. Tests of real dialogs queue a WhenShown
 * callback before making the blocking Show call, and the callback answers the modal widget from
 * the event loop. Temp-folder tests point TempRoot at a scratch folder and fork children to own
 * folders that are running or ended.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/shell/CommandLine.h"
#include "platform/shell/CommonDialog.h"
#include "platform/shell/EndSignals.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "tests/support/TempRoot.h"

namespace fs = std::filesystem;
using namespace shell;

namespace {

class Shell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Widgets need a QApplication before any dialog is made, so the shared one is fetched once for
    // the suite.
    app_ = &TestApp();
  }
  static inline QApplication* app_ = nullptr;
};

// Runs `act` on the next modal dialog once the event loop shows it.
template <typename W, typename F>
void WhenShown(F act) {
  // A zero-length timer fires on the next pass of the event loop. That happens after the caller's
  // blocking dialog call has shown its modal widget. If the active modal widget is not a W, act is
  // skipped.
  QTimer::singleShot(0, [act] {
    auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (w != nullptr) act(w);
  });
}

}  // namespace

TEST(DialogFilter, ParsesPairsWithOrWithoutTrailingBar) {
  const std::string open =
      "All supported media files|*.mpg;*.mpeg;*.avi|AVI file (*.avi;*.divx;*.xvid)|*.avi;*.divx;*.xvid";
  // Each description is followed by its patterns, separated by ";". The final pair may end with or
  // without a "|".
  EXPECT_EQ(ParseDialogFilter(open),
            (std::vector<FileFilter>{{"All supported media files", {"*.mpg", "*.mpeg", "*.avi"}},
                                     {"AVI file (*.avi;*.divx;*.xvid)", {"*.avi", "*.divx", "*.xvid"}}}));
  // The description is kept as given, trailing blank included.
  EXPECT_EQ(ParseDialogFilter("GIF - CompuServe GIF |*.gif|"),
            (std::vector<FileFilter>{{"GIF - CompuServe GIF ", {"*.gif"}}}));
  EXPECT_EQ(ParseDialogFilter("All Picture Types|*.bmp;*.dib;*.rle;*.gif;*.jpg|"),
            (std::vector<FileFilter>{{"All Picture Types", {"*.bmp", "*.dib", "*.rle", "*.gif", "*.jpg"}}}));
  EXPECT_TRUE(ParseDialogFilter("").empty());
  // A description with no pattern after it yields no filter.
  EXPECT_TRUE(ParseDialogFilter("Lonely description").empty());
}

TEST(DialogFilter, QtFormShowsThePatternsOnce) {
  // If the description already holds the patterns, they are not added again. Otherwise they are
  // appended in parentheses, separated by blanks. An empty filter becomes "(*)".
  EXPECT_EQ(QtNameFilter({"AVI file (*.avi;*.divx;*.xvid)", {"*.avi", "*.divx", "*.xvid"}}),
            "AVI file (*.avi *.divx *.xvid)");
  EXPECT_EQ(QtNameFilter({"GIF - CompuServe GIF ", {"*.gif"}}), "GIF - CompuServe GIF (*.gif)");
  EXPECT_EQ(QtNameFilter({"All Picture Types", {"*.bmp", "*.gif"}}), "All Picture Types (*.bmp *.gif)");
  EXPECT_EQ(QtNameFilter({"", {}}), "(*)");
}

TEST(CommonDialogLayer, PassesTheSettingsAndReadsTheAnswer) {
  ScriptedFileDialogs fake;
  ScopedInstall<FileDialogs> installed(fake);
  // The scripted answer is accepted, with a file name and filter index 2, and the dialog must copy
  // both back.
  fake.answers.push_back({true, "/videos/clip.avi", 2});
  CommonDialog dialog;
  dialog.DialogFilterIndex = 1;
  dialog.DialogFlags = DialogFlag::FileMustExist | DialogFlag::HideReadOnly;
  dialog.DialogFilter = "All|*.avi;*.mpg|AVI|*.avi";
  EXPECT_TRUE(dialog.ShowOpenDialog());
  EXPECT_FALSE(dialog.Cancelled());
  EXPECT_EQ(dialog.DialogFileName, "/videos/clip.avi");
  EXPECT_EQ(dialog.DialogFilterIndex, 2);
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_FALSE(fake.requests[0].save);
  // The fake receives the flags as the plain number of the DialogFlags set above, and the filter
  // index as it was before showing.
  EXPECT_EQ(fake.requests[0].flags, 4100u);
  EXPECT_EQ(fake.requests[0].filterIndex, 1);
  EXPECT_EQ(fake.requests[0].filters.size(), 2u);
}

TEST(CommonDialogLayer, CancelLeavesAnEmptyFileName) {
  ScriptedFileDialogs fake;  // no answers: every dialog is cancelled
  ScopedInstall<FileDialogs> installed(fake);
  CommonDialog dialog;
  dialog.DialogFileName = "left over";
  dialog.DialogFlags = DialogFlag::PathMustExist | DialogFlag::OverwritePrompt;
  EXPECT_FALSE(dialog.ShowSaveDialog());
  EXPECT_TRUE(dialog.Cancelled());
  EXPECT_EQ(dialog.DialogFileName, "");
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_TRUE(fake.requests[0].save);
  EXPECT_EQ(fake.requests[0].flags, 2050u);
  // The current DialogFileName is passed to the dialog as its starting name. The dialog then
  // clears it because the answer was a cancel.
  EXPECT_EQ(fake.requests[0].fileName, "left over");
}

TEST(CommonDialogLayer, ScopedInstallRestoresThePreviousOne) {
  ScriptedFileDialogs outer, inner;
  {
    ScopedInstall<FileDialogs> a(outer);
    {
      // Installs nest: the inner install is current until its scope ends, then the outer one is
      // current again.
      ScopedInstall<FileDialogs> b(inner);
      EXPECT_EQ(&FileDialogs::Current(), &inner);
    }
    EXPECT_EQ(&FileDialogs::Current(), &outer);
  }
  // Once both scopes have ended, the real implementation is current again.
  EXPECT_EQ(&FileDialogs::Current(), &FileDialogs::Real());
}

TEST_F(Shell, RealOpenDialogReturnsTheChosenFileAndFilter) {
  Scratch dir("open-dialog");
  std::ofstream(dir.path / "b.gif") << "x";
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->nameFilters().size(), 2);
    // Filter index 2 selects the second Qt filter; the index counts from 1.
    EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("GIF (*.gif)"));
    d->selectFile(QString::fromStdString((dir.path / "b.gif").string()));
    static_cast<QDialog*>(d)->accept();  // validates like the Open button
  });
  CommonDialog dialog;
  dialog.DialogFilter = "BMP|*.bmp|GIF|*.gif|";
  dialog.DialogFilterIndex = 2;
  dialog.DialogFlags = DialogFlag::FileMustExist;
  ASSERT_TRUE(dialog.ShowOpenDialog());
  EXPECT_EQ(fs::path(dialog.DialogFileName), dir.path / "b.gif");
  EXPECT_EQ(dialog.DialogFilterIndex, 2);
}

TEST_F(Shell, RealSaveDialogCancelIsDetected) {
  WhenShown<QFileDialog>([](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    d->reject();
  });
  CommonDialog dialog;
  dialog.DialogFilter = "Animated GIF files (*.gif)|*.gif|";
  EXPECT_FALSE(dialog.ShowSaveDialog());
  EXPECT_TRUE(dialog.Cancelled());
  EXPECT_EQ(dialog.DialogFileName, "");
}

// A save that adds an extension asks about the file it will really write: "photo" over an
// existing "photo.gif" asks first, and No keeps the dialog open.
TEST_F(Shell, RealSaveDialogAsksAboutTheFileThatWillBeWritten) {
  Scratch dir("save-dialog");
  std::ofstream(dir.path / "photo.gif") << "old";
  const QString chosen = QString::fromStdString((dir.path / "photo").string());
  // No comes first. The file dialog then stays open, and the callback rejects it so that
  // ShowSaveDialog returns. Yes then accepts.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
    QString question;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      // This is queued from inside the file dialog's callback, so it fires once accept opens the
      // question box and that box runs its own event loop.
      WhenShown<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        box->button(answer)->click();
      });
      d->selectFile(chosen);
      static_cast<QDialog*>(d)->accept();
      // Read after accept returns: an answer of No leaves the file dialog still visible.
      stillOpen = d->isVisible();
      if (stillOpen) d->reject();
    });
    CommonDialog dialog;
    dialog.DialogFilter = "GIF - CompuServe GIF |*.gif|";
    dialog.DialogFlags = DialogFlag::OverwritePrompt | DialogFlag::PathMustExist;
    // WrittenName maps the chosen name to the file that will actually be written. The overwrite
    // question is therefore about "photo.gif", which exists, not about "photo".
    dialog.WrittenName = [](const std::string& name) { return name + ".gif"; };
    const bool accepted = dialog.ShowSaveDialog();
    EXPECT_TRUE(question.contains("photo.gif")) << question.toStdString();
    EXPECT_EQ(accepted, answer == QMessageBox::Yes);
    EXPECT_EQ(stillOpen, answer == QMessageBox::No);
    if (accepted) {
      // The stored name is the one chosen, without the extension WrittenName adds.
      EXPECT_EQ(dialog.DialogFileName, chosen.toStdString());
    }
  }
  // Nothing to replace: no question.
  bool asked = false;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString((dir.path / "fresh").string()));
    static_cast<QDialog*>(d)->accept();
    // "fresh.gif" does not exist in the folder, so nothing should be asked.
    asked = QApplication::activeModalWidget() != nullptr && qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  });
  CommonDialog fresh;
  fresh.DialogFlags = DialogFlag::OverwritePrompt;
  fresh.WrittenName = [](const std::string& name) { return name + ".gif"; };
  EXPECT_TRUE(fresh.ShowSaveDialog());
  EXPECT_FALSE(asked);
}

TEST(CommandLine, IsTheArgumentsJoinedByBlanksAsTheyCame) {
  char program[] = "/opt/bin/Prenthol", a[] = "/tmp/my", b[] = "picture.bmp", c[] = "\"quoted  twice\"";
  char* argv[] = {program, a, b, c, nullptr};
  // argv[0] is left out. The arguments are joined with single blanks and no added quoting, so the
  // blank-free pieces and the quoted one come out exactly as passed. With argc 1 there is nothing
  // after the program name, giving "".
  EXPECT_EQ(CommandLineText(4, argv), "/tmp/my picture.bmp \"quoted  twice\"");
  EXPECT_EQ(CommandLineText(1, argv), "");
}

TEST_F(Shell, MessageBoxIsTitledWithTheProgramTitle) {
  SetProgramTitle("Kestrava");
  RecordingMessageBoxes fake;
  {
    ScopedInstall<MessageBoxes> installed(fake);
    // The install ends with this block, so the real message box is current again for the second
    // half of the test.
    MsgBox("Can't open this file.", MsgIcon::Information);
  }
  ASSERT_EQ(fake.shown.size(), 1u);
  EXPECT_EQ(fake.shown[0].text, "Can't open this file.");
  EXPECT_EQ(fake.shown[0].icon, MsgIcon::Information);
  EXPECT_EQ(fake.shown[0].title, "Kestrava");

  QString title, text;
  QMessageBox::Icon icon{};
  WhenShown<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->accept();
  });
  // With no fake installed, a real QMessageBox is shown and answered by the queued callback.
  // MsgIcon::Exclamation is expected to appear as Qt's Warning icon.
  MsgBox("Unexpected error!", MsgIcon::Exclamation);
  EXPECT_EQ(title, QStringLiteral("Kestrava"));
  EXPECT_EQ(text, QStringLiteral("Unexpected error!"));
  EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(Desktop, RecordingFakeKeepsEveryRequest) {
  RecordingDesktop fake;
  ScopedInstall<Desktop> installed(fake);
  Desktop::Current().OpenUrl("https://www.example.com/");
  Desktop::Current().OpenFile("/opt/x/Help.chm");
  Desktop::Current().StartProgram("/opt/x/Prenthol", {"/tmp/a b/tmp0001.bmp"});
  EXPECT_EQ(fake.urls, std::vector<std::string>{"https://www.example.com/"});
  EXPECT_EQ(fake.files, std::vector<std::string>{"/opt/x/Help.chm"});
  ASSERT_EQ(fake.programs.size(), 1u);
  EXPECT_EQ(fake.programs[0].arguments, std::vector<std::string>{"/tmp/a b/tmp0001.bmp"});
}

TEST(Desktop, RealStartProgramTakesArgumentsWithoutAShell) {
  Scratch dir("start-program");
  // The name holds a blank and a semicolon, which a shell would split into two commands. A file
  // with exactly this name shows the argument reached the program unchanged.
  fs::path marker = dir.path / "a b;echo x";
  ASSERT_TRUE(Desktop::Real().StartProgram("/usr/bin/touch", {marker.string()}));
  // StartProgram returns without waiting for the program, so the test polls up to 200 times at 10
  // ms, about 2 s, for the file to appear.
  for (int i = 0; i < 200 && !fs::exists(marker); ++i) ::usleep(10000);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(Desktop::Real().StartProgram((dir.path / "no-such-program").string(), {}));
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
  // The executable is expected in a "tests" folder beside the parent of KESTRAVA_TEST_TMP.
  // ProgramFolder gives it without a trailing "/".
  fs::path expected = fs::path(KESTRAVA_TEST_TMP).parent_path() / "tests";
  EXPECT_EQ(fs::canonical(ProgramFolder()), fs::canonical(expected));
  EXPECT_NE(ProgramFolder().back(), '/');
}

class TempFolder : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the scratch folder exists before TempRoot takes its
  // path.
  std::unique_ptr<Scratch> root_ = std::make_unique<Scratch>("tempfolder");
  TempRoot tempRoot_{root_->path};
};

TEST_F(TempFolder, IsPrivateToThisUserAndStable) {
  std::string path = PrivateTempFolder();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(path.find('\0'), std::string::npos);
  // Because of the trailing "/", the first parent_path only strips the empty last element. The
  // second call reaches the folder that contains it, which must be the scratch root.
  EXPECT_EQ(fs::path(path).parent_path().parent_path(), root_->path);
  struct stat st {};
  // lstat does not follow links, so a symbolic link in place of the folder fails the directory
  // check.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the permission bits are compared: read, write and search for the owner alone.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(PrivateTempFolder(), path);
}

TEST_F(TempFolder, CleanupRemovesItWithItsFiles) {
  std::string path = PrivateTempFolder();
  std::ofstream(path + "tmp001.avi") << "frames";
  fs::create_directory(path + "sub");
  RemovePrivateTempFolder();
  EXPECT_FALSE(fs::exists(path));
  // After removal, the next call makes a new folder under a different name.
  std::string next = PrivateTempFolder();
  EXPECT_NE(next, path);
  EXPECT_TRUE(fs::is_directory(next));
}

namespace {

// Runs `body` in a forked child that then ends through exit() (so its exit hooks run);
// returns what the body wrote, and whether the child ended with status 0.
template <typename F>
std::string InChild(F body, bool& cleanExit) {
  int fds[2];
  // If the pipe cannot be made, the function returns "" and leaves cleanExit untouched.
  if (::pipe(fds) != 0) return {};
  // Buffered stdio is flushed before fork, so the parent and the child do not both write the same
  // pending output.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string out = body();
    (void)!::write(fds[1], out.data(), out.size());
    ::close(fds[1]);
    // exit, unlike _exit, runs the exit hooks. That is what removes a folder the child made.
    std::exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  // read reaches end-of-file only after every write end is closed. The parent closed its copy
  // above, and the child closes its own before exiting.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A clean exit means the child ended normally with status 0; a signal or a non-zero code counts
  // as not clean.
  cleanExit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace

TEST_F(TempFolder, EachProcessHasItsOwn) {
  std::string mine = PrivateTempFolder();
  bool clean = false;
  std::string theirs = InChild([] { return PrivateTempFolder(); }, clean);
  EXPECT_TRUE(clean);
  EXPECT_FALSE(theirs.empty());
  EXPECT_NE(theirs, mine);
  EXPECT_FALSE(fs::exists(theirs)) << "removed at the child's exit";
  EXPECT_TRUE(fs::is_directory(mine));

  // A child that never asked for a folder leaves the parent's alone when it exits.
  InChild([] { return std::string(); }, clean);
  EXPECT_TRUE(clean);
  EXPECT_TRUE(fs::is_directory(mine));
}

namespace {

// A process of this program that makes its private folder and tells its path, then, once
// told to end, ends as a kill would: without its exit hooks.
class Instance {
 public:
  Instance() {
    // The path pipe carries the folder name from child to parent. The release pipe keeps the child
    // waiting until End writes a byte.
    int path[2], release[2];
    if (::pipe(path) != 0 || ::pipe(release) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(path[0]);
      ::close(release[1]);
      const std::string folder = PrivateTempFolder();
      (void)!::write(path[1], folder.data(), folder.size());
      ::close(path[1]);
      char byte;  // a byte, not the end of the pipe: later children hold its write end too
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(path[1]);
    ::close(release[0]);
    release_ = release[1];
    char buffer[512];
    // Reads until end-of-file, which comes after the child closes path[1] once the folder name is
    // written.
    for (ssize_t n; (n = ::read(path[0], buffer, sizeof buffer)) > 0;) folder_.append(buffer, std::size_t(n));
    ::close(path[0]);
  }
  ~Instance() { End(); }

  void End() {
    // release_ is set to -1 on the first call, so a second End or the destructor does nothing.
    // waitpid makes sure the child is gone before End returns.
    if (release_ < 0) return;
    (void)!::write(release_, "x", 1);
    ::close(release_);
    release_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }
  // Without its trailing "/".
  std::string Folder() const { return folder_.empty() ? folder_ : folder_.substr(0, folder_.size() - 1); }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::string folder_;
};

// Returns the number of a child that has already exited and been reaped.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::string MakeFolder(const fs::path& root, const std::string& name) {
  // Each folder gets one file, so a test can tell that the folder was kept with its contents.
  fs::create_directory(root / name);
  std::ofstream((root / name / "tmp001.avi").string()) << "frames";
  return (root / name).string();
}

}  // namespace

TEST_F(TempFolder, TheSweepRemovesOnlyTheFoldersOfEndedProcesses) {
  const fs::path root = root_->path;
  const std::string mine = PrivateTempFolder();
  Instance running, ended, renamed;
  // running's child still waits on its release pipe. ended and renamed have exited without
  // removing their folders.
  ended.End();
  renamed.End();
  // Named after a running process (this one) but locked by none: its own process is gone.
  const std::string reused = (root / ("kestrava-" + std::to_string(::getpid()) + "-Ab12Cd")).string();
  fs::rename(renamed.Folder(), reused);
  // Folders made before they were locked: the process number decides.
  const std::string unlockedEnded = MakeFolder(root, "kestrava-" + std::to_string(EndedProcess()) + "-XyZ123");
  const std::string unlockedRunning = MakeFolder(root, "kestrava-" + std::to_string(::getpid()) + "-Qq0000");
  // Not folders of this program.
  const std::string others[] = {MakeFolder(root, "kestrava-abc-Ab12Cd"), MakeFolder(root, "kestrava-1-short"),
                                MakeFolder(root, "other-1-Ab12Cd")};
  const std::string target = MakeFolder(root, "target");
  const fs::path link = root / ("kestrava-" + std::to_string(EndedProcess()) + "-Link00");
  fs::create_directory_symlink(target, link);

  // Three folders are removed: ended's folder, reused and unlockedEnded. Kept are running's
  // folder, mine, unlockedRunning (its number is this live process), names outside the program's
  // pattern, and the symbolic link, whose target is also kept.
  EXPECT_EQ(RemoveStaleTempFolders(), 3);
  EXPECT_FALSE(fs::exists(ended.Folder()));
  EXPECT_FALSE(fs::exists(reused));
  EXPECT_FALSE(fs::exists(unlockedEnded));
  EXPECT_TRUE(fs::is_directory(running.Folder()));
  EXPECT_TRUE(fs::is_directory(mine));
  EXPECT_TRUE(fs::exists(unlockedRunning + "/tmp001.avi"));
  for (const std::string& o : others) EXPECT_TRUE(fs::exists(o + "/tmp001.avi")) << o;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target + "/tmp001.avi"));

  running.End();
  // Once running has ended, its folder is the one stale folder left.
  EXPECT_EQ(RemoveStaleTempFolders(), 1);
  EXPECT_FALSE(fs::exists(running.Folder()));
  EXPECT_TRUE(fs::is_directory(mine));
}

TEST_F(TempFolder, TheSweepLeavesAnotherUsersFolders) {
  // Only a process running as root can hand a folder to another user.
  if (::getuid() != 0) GTEST_SKIP() << "needs to hand a folder to another user";
  Instance ended;
  ended.End();
  ASSERT_EQ(::chown(ended.Folder().c_str(), 65534, 65534), 0);
  // The folder belongs to an ended process but is owned by another user, so the sweep removes
  // nothing.
  EXPECT_EQ(RemoveStaleTempFolders(), 0);
  EXPECT_TRUE(fs::is_directory(ended.Folder()));
  fs::remove_all(ended.Folder());
}

TEST_F(Shell, EndSignalsComeThroughTheEventLoopAndLeaveNoTrace) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(signal, nullptr, &before), 0);
    int calls = 0;
    {
      // The callback is not called from inside the signal handler; it runs later from the event
      // loop.
      EndSignals ending([&calls] { ++calls; });
      EXPECT_FALSE(ending.Received());
      // raise delivers the signal before it returns. With EndSignals installed, the process
      // carries on.
      ASSERT_EQ(::raise(signal), 0);  // the process goes on
      EXPECT_EQ(calls, 0) << "not from inside the handler";
      EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
      EXPECT_TRUE(ending.Received());
      ::raise(signal);
      ::raise(signal);
      QTest::qWait(50);
      // Two more signals may be merged into one delivery, so only a total of at least 2 calls is
      // required.
      EXPECT_GE(calls, 2);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(signal, nullptr, &after), 0);
    // When ending is destroyed, the handler that was there before is back.
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the signal's handling is given back";
  }
}
