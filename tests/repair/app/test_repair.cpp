// Repair on scratch program folders: the file list, the batch file, the bar's steps, the
// batch run with real registrations, the end, the messages and the silent switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/ShellFakes.h"
#include "repair/app/RegForm.h"
#include "repair/app/frmMain.h"
#include "repair/progressbar/XP_ProgressBar.h"
#include "tests/support/Components.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using components::Install;
using components::Marker;

namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch program folder with the command processor and regsvr32 of the build, and the
// test run from another folder, so that only the program's own choice of working folder
// makes the bare names resolve.
class Repair : public ::testing::Test {
 protected:
  // Each test gets a program folder and a second folder named after the test, and cmd and regsvr32
  // from the build are copied into the program folder. The current folder is then moved elsewhere,
  // so bare program names resolve only if frmMain switches to the program folder itself.
  void SetUp() override {
    TestApp();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::make_unique<Scratch>("repair-" + test);
    elsewhere_ = std::make_unique<Scratch>("repair-elsewhere-" + test);
    for (const char* program : {"cmd", "regsvr32"})
      fs::copy_file(fs::path(KESTRAVA_PROGRAM_DIR) / program, dir() / program);
    previousFolder_ = fs::current_path();
    fs::current_path(elsewhere_->path);
  }
  // Restores the current folder so that later tests start where the run began.
  void TearDown() override { fs::current_path(previousFolder_); }

  const fs::path& dir() const { return folder_->path; }
  // Building frmMain does the whole load; the refusal tests check Ended() straight after it.
  std::unique_ptr<frmMain> Load(const std::string& commandLine = "") {
    return std::make_unique<frmMain>(commandLine, dir().string());
  }
  static bool WaitForEnd(frmMain& m, int ms = 20000) {
    return QTest::qWaitFor([&] { return m.Ended(); }, ms);
  }
  // The batch file as it stands after the last step, read in that tick.
  std::string BatchAtLastStep(frmMain& m) {
    // The connection lasts as long as Timer_Start, so the text lives in a shared_ptr captured by
    // value. Qt calls slots in the order they were connected, and this one comes after the form's
    // own. It therefore reads the file after the last step has written its line.
    auto text = std::make_shared<std::string>();
    QObject::connect(m.Timer_Start, &QTimer::timeout, [&m, text] {
      if (m.FileIndex == m.FileList.ListCount() - 1) *text = ReadFile(m.BatchPath());
    });
    EXPECT_TRUE(WaitForEnd(m));
    return *text;
  }
  std::vector<shell::RecordingMessageBoxes::Shown>& shown() { return boxes_.shown; }

  // Held by pointer because their names depend on the test name, which is known only in SetUp.
  std::unique_ptr<Scratch> folder_, elsewhere_;
  fs::path previousFolder_;
  shell::RecordingMessageBoxes boxes_;
  // Declared after boxes_, so it is installed after boxes_ exists and removed before boxes_ is
  // destroyed.
  shell::ScopedInstall<shell::MessageBoxes> installBoxes_{boxes_};
};

// ---- refusal ----

TEST_F(Repair, FewerThanTwoFilesAreRefusedAndNothingIsWritten) {
  // Zero and one file are both under the two needed. Each load must show one critical message and
  // write no batch file. Its timer is never started.
  for (int files : {0, 1}) {
    SCOPED_TRACE(files);
    if (files == 1) Install(dir(), "only.dll");
    shown().clear();
    auto m = Load();
    EXPECT_TRUE(m->Ended()) << "the load ends the program";
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Can not repair! Please reinstall the program.");
    EXPECT_EQ(shown()[0].icon, shell::MsgIcon::Critical);
    EXPECT_FALSE(fs::exists(m->BatchPath()));
    EXPECT_FALSE(m->Timer_Start->isActive());
  }
  shown().clear();
  // The single file from the loop is still there, so the silent load is refused as well, but shows
  // no message.
  auto silent = Load("/s");
  EXPECT_TRUE(silent->Ended());
  EXPECT_TRUE(shown().empty()) << "silent: no message on any path";
}

// ---- the batch file and the run ----

TEST_F(Repair, TwoComponentsAndOneExcludedLibraryGiveThreeLinesAndTwoRegistrations) {
  // The excluded library is still listed, making three entries, but it gets no batch line and no
  // registration. The text file, the dot-named file and the folder are not listed. Each marker
  // must hold the canonical program folder, the working folder the registration ran in.
  const fs::path alpha = Install(dir(), "alpha.ocx"), beta = Install(dir(), "Beta.dll");
  const fs::path runtime = Install(dir(), "msvcrt.dll");  // excluded in any case
  std::ofstream(dir() / "readme.txt") << "not listed";
  Install(dir(), ".hidden.dll");
  fs::create_directories(dir() / "folder.dll");
  auto m = Load();
  ASSERT_EQ(m->FileList.ListCount(), 3);
  EXPECT_EQ(m->FileList.List(0), "alpha.ocx");
  EXPECT_EQ(m->FileList.List(1), "Beta.dll");
  EXPECT_EQ(m->FileList.List(2), "msvcrt.dll");
  EXPECT_EQ(ReadFile(m->BatchPath()), "@echo off\r\n") << "written at load";

  EXPECT_EQ(BatchAtLastStep(*m),
            "@echo off\r\n"
            "regsvr32 /s \"alpha.ocx\"\r\n"
            "regsvr32 /s \"Beta.dll\"\r\n");
  const std::string programFolder = fs::canonical(dir()).string();
  EXPECT_EQ(components::MarkerText(alpha), programFolder) << "registered, in the program folder";
  EXPECT_EQ(components::MarkerText(beta), programFolder);
  EXPECT_FALSE(fs::exists(Marker(runtime)));
  EXPECT_FALSE(fs::exists(m->BatchPath())) << "the batch file is deleted at the end";
  EXPECT_EQ(m->lbl_1->text(), "Completed");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Repair was completed. Please run again the program.");
  EXPECT_EQ(shown()[0].icon, shell::MsgIcon::Information);
}

TEST_F(Repair, ANameWithBlanksRegistersThatFile) {
  const fs::path spaced = Install(dir(), "my component.dll"), other = Install(dir(), "other.ocx");
  // If the line were unquoted, a file named "my" would be the one registered; the test expects it
  // to stay unregistered.
  Install(dir(), "my");  // what an unquoted line would have asked for instead
  auto m = Load();
  EXPECT_EQ(BatchAtLastStep(*m),
            "@echo off\r\n"
            "regsvr32 /s \"my component.dll\"\r\n"
            "regsvr32 /s \"other.ocx\"\r\n");
  EXPECT_TRUE(fs::exists(Marker(spaced)));
  EXPECT_TRUE(fs::exists(Marker(other)));
  EXPECT_FALSE(fs::exists(Marker(dir() / "my")));
}

// An installed file name, and whether it should end up registered exactly once.
struct ListedName {
  const char* name;
  bool registered;
};

// The seven runtime libraries are left out by their whole name in any case; a name that
// only contains, begins or nearly spells one of them is a component like any other.
TEST_F(Repair, OnlyTheWholeNamesOfTheSevenLibrariesAreLeftOutInAnyCase) {
  // Seven names in three casings each make 21 that must never be registered. The last eight only
  // contain, extend or nearly spell one of them, and must each be registered once. All 29 are
  // listed.
  const ListedName names[] = {
      {"MSVCP71.DLL", false},   {"msvcp71.dll", false},   {"MsVcP71.dLl", false},
      {"GDIPLUS.DLL", false},   {"gdiplus.dll", false},   {"GdiPlus.Dll", false},
      {"LAME_ENC.DLL", false},  {"lame_enc.dll", false},  {"Lame_Enc.dll", false},
      {"MFC71.DLL", false},     {"mfc71.dll", false},     {"mFc71.DLL", false},
      {"MSVCR70.DLL", false},   {"msvcr70.dll", false},   {"Msvcr70.Dll", false},
      {"MSVCR71.DLL", false},   {"msvcr71.dll", false},   {"MSVCr71.dll", false},
      {"MSVCRT.DLL", false},    {"msvcrt.dll", false},    {"mSvCrT.DlL", false},
      {"MSVCRT.DLL.dll", true}, {"xMSVCRT.DLL", true},    {"MSVCRT2.DLL", true},
      {"MSVCR7.DLL", true},     {"MFC71.OCX", true},      {"LAME-ENC.DLL", true},
      {" GDIPLUS.DLL", true},   {"msvcp71.dll.ocx", true},
  };
  for (const ListedName& n : names) Install(dir(), n.name);
  auto m = Load("/s");
  ASSERT_EQ(m->FileList.ListCount(), int(std::size(names))) << "every name is listed";
  ASSERT_TRUE(WaitForEnd(*m));
  const std::string programFolder = fs::canonical(dir()).string();
  for (const ListedName& n : names)
    EXPECT_EQ(components::Registrations(dir() / n.name),
              n.registered ? std::vector<std::string>{programFolder} : std::vector<std::string>{})
        << "\"" << n.name << "\"";
}

// Characters that a command line or a batch file could take for its own reach the
// registration as part of the name, and each component is registered once.
TEST_F(Repair, NamesWithCommandCharactersAreEachRegisteredOnce) {
  // Ampersands, percent signs, quotes and backslashes must reach regsvr32 as part of the file
  // name. Each of the nine files must show one registration in the program folder.
  const char* const names[] = {
      "fish&chips.dll", "&.ocx", "100%.dll", "%PATH%.dll", "say \"hi\".dll", "\".ocx",
      "back\\slash.dll", "two\\\\\"quoted.dll", "end\\.ocx",
  };
  for (const char* name : names) Install(dir(), name);
  auto m = Load("/s");
  ASSERT_EQ(m->FileList.ListCount(), int(std::size(names)));
  ASSERT_TRUE(WaitForEnd(*m));
  const std::string programFolder = fs::canonical(dir()).string();
  for (const char* name : names)
    EXPECT_EQ(components::Registrations(dir() / name), std::vector<std::string>{programFolder}) << name;
}

// The file name contains line breaks with a command between them. It must produce no batch line,
// and no file named "injected" may appear in either folder.
TEST_F(Repair, ANameWithALineBreakGetsNoLineAndRunsNothing) {
  const fs::path good = Install(dir(), "good.dll");
  std::ofstream(dir() / "x\ntouch injected\n.dll") << "";
  auto m = Load();
  EXPECT_EQ(BatchAtLastStep(*m), "@echo off\r\nregsvr32 /s \"good.dll\"\r\n");
  EXPECT_TRUE(fs::exists(Marker(good)));
  EXPECT_FALSE(fs::exists(dir() / "injected"));
  EXPECT_FALSE(fs::exists(elsewhere_->path / "injected"));
}

// With 9 components the bar runs from 0 to 8, and FileIndex is -1 before the first tick. Percent
// is value x 100 / 8 with halves going to the even neighbour: 1 gives 12.5, shown as 12, and 3
// gives 37.5, shown as 38.
TEST_F(Repair, TheBarTakesEachValueFromZeroToNMinusOneOnePerTick) {
  for (int i = 0; i < 9; ++i) Install(dir(), "c" + std::to_string(i) + ".dll");
  auto m = Load("/s");
  EXPECT_EQ(m->ProgressBar->Max(), 8);
  EXPECT_EQ(m->ProgressBar->Min(), 0);
  EXPECT_EQ(m->ProgressBar->Value(), 0);
  EXPECT_EQ(m->FileIndex, -1);
  std::vector<int> values, percents;
  QObject::connect(m->Timer_Start, &QTimer::timeout, [&] {
    values.push_back(m->ProgressBar->Value());
    percents.push_back(m->ProgressBar->Percent());
  });
  ASSERT_TRUE(WaitForEnd(*m));
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(percents, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(fs::exists(Marker(dir() / ("c" + std::to_string(i) + ".dll")))) << i;
}

// Two registrations take about 1.4 s. Meanwhile only Timer_End runs, and the form has not ended.
// The batch file is deleted only after both markers exist.
TEST_F(Repair, TheEndWaitsUntilTheBatchRunHasEnded) {
  // Each slow component takes 0.7 s to register.
  const fs::path a = Install(dir(), "a.dll", "slow"), b = Install(dir(), "b.dll", "slow");
  auto m = Load("/s");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->Timer_End->isActive(); }, 5000));
  EXPECT_FALSE(m->Timer_Start->isActive()) << "one timer at a time";
  EXPECT_FALSE(m->Ended());
  EXPECT_TRUE(fs::exists(m->BatchPath())) << "kept while the run goes on";
  ASSERT_TRUE(WaitForEnd(*m));
  EXPECT_TRUE(fs::exists(Marker(a)));
  EXPECT_TRUE(fs::exists(Marker(b))) << "the last registration had finished";
  EXPECT_FALSE(fs::exists(m->BatchPath()));
}

// ---- the switch ----

struct SwitchCase {
  const char* commandLine;
  bool silent;
};

// Only "/s" after trimming is silent; "/S", "-s" and "/s more" are not. Silent mode ticks every 1
// ms instead of 100, starts minimized and shows no message. The end timer is 200 ms in both modes.
TEST_F(Repair, OnlyTheTrimmedSwitchInLowerCaseIsSilent) {
  Install(dir(), "a.dll");
  Install(dir(), "b.dll");
  const SwitchCase cases[] = {{"/s", true},   {"   /s  ", true},  {"/S", false},
                              {"-s", false},  {"/s more", false}, {"", false}};
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    shown().clear();
    auto m = Load(c.commandLine);
    EXPECT_EQ(m->SilentMode, c.silent);
    EXPECT_EQ(m->Timer_Start->interval(), c.silent ? 1 : 100);
    EXPECT_EQ(m->Timer_End->interval(), 200);
    EXPECT_EQ(m->windowState().testFlag(Qt::WindowMinimized), c.silent);
    ASSERT_TRUE(WaitForEnd(*m));
    EXPECT_EQ(shown().size(), c.silent ? 0u : 1u);
  }
}

// ---- failures that must not say the repair was done ----

TEST_F(Repair, ABatchFileThatCannotBeCreatedEndsWithTheErrorMessage) {
  // A folder named regfile.bat stops the file from being created even when permissions would not.
  // The 300 ms wait shows that no timer later adds a second message or registers anything.
  const fs::path a = Install(dir(), "a.dll");
  Install(dir(), "b.dll");
  fs::create_directories(dir() / "regfile.bat");  // in the way, even for root
  auto m = Load();
  EXPECT_TRUE(m->Ended());
  EXPECT_FALSE(m->Timer_Start->isActive());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Can not repair! Please reinstall the program.");
  EXPECT_EQ(shown()[0].icon, shell::MsgIcon::Critical);
  QTest::qWait(300);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_FALSE(fs::exists(Marker(a)));
  shown().clear();
  auto silent = Load("/s");
  EXPECT_TRUE(silent->Ended());
  EXPECT_TRUE(shown().empty());
}

// Without cmd in the program folder the batch run cannot start. The load must still end with the
// error message, delete the batch file and stop the end timer.
TEST_F(Repair, ABatchRunThatCannotStartEndsWithTheErrorMessage) {
  fs::remove(dir() / "cmd");
  Install(dir(), "a.dll");
  Install(dir(), "b.dll");
  auto m = Load();
  ASSERT_TRUE(WaitForEnd(*m));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Can not repair! Please reinstall the program.");
  EXPECT_NE(m->lbl_1->text(), "Completed");
  EXPECT_FALSE(fs::exists(m->BatchPath()));
  EXPECT_FALSE(m->Timer_End->isActive());
}

// ---- closing ----

TEST_F(Repair, ClosingEndsAtOnceWithoutAMessageAndKeepsTheBatchFileAsWritten) {
  // Closing once at least two steps have run ends the form at once. The batch file keeps the lines
  // already written: rfind at 0 checks that it starts with them. The 300 ms wait confirms that no
  // message follows.
  for (int i = 0; i < 5; ++i) Install(dir(), "c" + std::to_string(i) + ".dll");
  auto m = Load();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->FileIndex >= 1; }, 5000));
  m->close();
  EXPECT_TRUE(m->Ended());
  EXPECT_FALSE(m->Timer_Start->isActive());
  const std::string batch = ReadFile(m->BatchPath());
  EXPECT_EQ(batch.rfind("@echo off\r\nregsvr32 /s \"c0.dll\"\r\nregsvr32 /s \"c1.dll\"\r\n", 0), 0u) << batch;
  QTest::qWait(300);
  EXPECT_TRUE(shown().empty());
}

// ---- the window ----

TEST_F(Repair, TheWindowAndItsControlsAsDesigned) {
  Install(dir(), "a.dll");
  Install(dir(), "b.dll");
  auto m = Load();
  EXPECT_EQ(m->windowTitle(), "Repair");
  EXPECT_EQ(m->size(), QSize(346, 77));
  EXPECT_FALSE(m->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(m->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(m->lbl_1->text(), "Please wait ...");
  EXPECT_EQ(m->lbl_1->geometry(), QRect(16, 16, 233, 25));
  EXPECT_EQ(m->ProgressBar->geometry(), QRect(16, 40, 313, 20));
  EXPECT_EQ(m->ProgressBar->Color(), raster::Color(49152));
  EXPECT_EQ(m->ProgressBar->Scrolling(), 0);
  EXPECT_EQ(m->ProgressBar->Orientation(), 0);
  EXPECT_FALSE(m->ProgressBar->ShowText());
  ASSERT_NE(m->ProgressBar->Font(), nullptr);
  EXPECT_EQ(m->ProgressBar->Font()->name(), "MS Sans Serif");
  EXPECT_EQ(m->ProgressBar->Font()->points(), 8.25);
  EXPECT_TRUE(m->Timer_Start->isActive());
  EXPECT_FALSE(m->Timer_End->isActive());
  // Lets the started run finish inside the test.
  ASSERT_TRUE(WaitForEnd(*m));
}

// The single-shot guard quits the event loop with code 1 after 30 s. Run returning 0 while the
// guard is still active shows the program ended by itself.
TEST_F(Repair, TheProgramRunsFromItsStartUpFormToTheEnd) {
  const fs::path a = Install(dir(), "a.dll"), b = Install(dir(), "b.dll");
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
  guard.start(30000);
  EXPECT_EQ(RegForm::Run(TestApp(), "", dir().string()), 0);
  EXPECT_TRUE(guard.isActive()) << "it ended by itself";
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Repair");
  EXPECT_EQ(shown()[0].text, "Repair was completed. Please run again the program.");
  EXPECT_TRUE(fs::exists(Marker(a)));
  EXPECT_TRUE(fs::exists(Marker(b)));
}

}  // namespace
