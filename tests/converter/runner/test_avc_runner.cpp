// The runner with small stand-ins for the FFmpeg program: shell scripts named
// "avformat.dll" in a folder of the test's own.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "converter/runner/AVC.h"
#include "platform/process/process.h"

namespace {

// One QCoreApplication for the whole test program: the runner needs an event loop.
class QtApp : public ::testing::Environment {
 public:
  // QCoreApplication requires argc and argv to stay valid for its whole life, so they are members
  // of the environment rather than locals.
  void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  // Each argv entry is a char*, so the program name sits in a writable array rather than in a
  // string literal.
  char name_[16] = "test_avc_runner";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};
// gtest takes ownership of the environment and runs its SetUp before the first test. The pointer
// is kept only so that the registration happens during static initialisation.
const auto* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// A process that is gone or only a zombie no longer runs.
bool Alive(qint64 pid) {
  // /proc/<pid>/stat reads "pid (name) state ...". A missing file means the process is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name may itself hold ')' or blanks, so the last ')' is the one that closes it. The state
  // letter sits two characters after it: in "42 (sleep) Z" the ')' is at 9 and the 'Z' at 11.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Runs the event loop until done() or the timeout; false on the timeout.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The 10 ms timer wakes WaitForMoreEvents even when nothing else happens, so done() and the
  // timeout are rechecked at least that often.
  QTimer wake;
  wake.start(10);
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// done() never holds, so this always spends the full time processing events, and the false result
// is dropped.
void RunFor(int ms) { RunUntil([] { return false; }, ms); }

// What the runner raised, in order.
struct Events {
  int converting = 0;
  int complete = 0;
  QStringList errors;
  // Every signal appends its name, so tests can check the sequence, such as Complete coming last.
  QStringList order;

  void Watch(AVC& avc) {
    QObject::connect(&avc, &AVC::Converting, [this] {
      ++converting;
      order << "Converting";
    });
    QObject::connect(&avc, &AVC::Complete, [this] {
      ++complete;
      order << "Complete";
    });
    QObject::connect(&avc, &AVC::ErrorEvent, [this](const QString& m) {
      errors << m;
      order << "ErrorEvent";
    });
  }
};

class Runner : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name plus the process id keeps different tests and parallel runs in separate
    // folders. Leftovers from an earlier run are removed first.
    root_ = QStringLiteral(KESTRAVA_TEST_TMP "/avc-%1-%2").arg(info->name()).arg(getpid());
    QDir(root_).removeRecursively();
    QDir().mkpath(Folder());
    // The runner is driven by the fixture's timer, and tests read timer_ to see whether the runner
    // has it running.
    avc_ = std::make_unique<AVC>(&timer_);
    avc_->SetProgramFolder(Folder());
    events_.Watch(*avc_);
  }
  void TearDown() override {
    // The runner is destroyed before its folder is removed, which ends any program still running
    // from it (see DestroyingTheRunnerEndsItsProgram).
    avc_.reset();
    QDir(root_).removeRecursively();
  }

  QString Folder(const QString& sub = QStringLiteral("program")) const { return root_ + "/" + sub; }

  // Writes a stand-in FFmpeg program into a folder (the runner's unless named).
  QString WriteProgram(const QByteArray& body, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner |
                                                                           QFile::ExeOwner,
                       const QString& sub = QStringLiteral("program")) {
    QDir().mkpath(Folder(sub));
    const QString path = Folder(sub) + "/avformat.dll";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    // Permissions are set after the file is closed. Leaving out ExeOwner gives the "not
    // executable" case.
    f.setPermissions(mode);
    return path;
  }
  QString WriteScript(const QByteArray& script, const QString& sub = QStringLiteral("program")) {
    // The shebang makes /bin/sh run the file, and the trailing newline ends the last command.
    return WriteProgram("#!/bin/sh\n" + script + "\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, sub);
  }

  void Start() {
    // The blank in the source name shows up in CommandLine as quoting.
    avc_->SourceFile(root_ + "/in clip.avi");
    avc_->DestFile(root_ + "/tmp001.avi");
    avc_->ConvertMedia(true);
  }

  // The pid a stand-in wrote to "<its path>.kid" for a process it started.
  qint64 KidOf(const QString& sub = QStringLiteral("program")) {
    QFile f(Folder(sub) + "/avformat.dll.kid");
    RunUntil([&] { return f.exists() && f.size() > 0; }, 3000);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().trimmed().toLongLong();
  }

  bool Completed(int timeoutMs) {
    return RunUntil([&] { return events_.complete > 0; }, timeoutMs);
  }

  QString root_;
  QTimer timer_;  // stands for the main window's Timer_AVC
  std::unique_ptr<AVC> avc_;
  Events events_;
};

// A stand-in that starts a long sleep, tells its pid and waits for it.
const QByteArray kWithChild = "sleep 30 &\necho $! > \"$0.kid\"\nwait";

TEST_F(Runner, MessagesWhenTheRunCannotBegin) {
  struct Case {
    const char* name;
    std::function<void(Runner&)> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"nothing set", [](Runner& r) { r.avc_->ConvertMedia(true); }, "No source filename defined"},
      {"no destination",
       [](Runner& r) {
         r.avc_->SourceFile("in.avi");
         r.avc_->ConvertMedia(true);
       },
       "No destination filename defined"},
      {"no program", [](Runner& r) { r.Start(); }, "Unable to locate avformat.dll"},
      {"a folder named like the program",
       [](Runner& r) {
         // A directory carrying the program's name does not count as the program.
         QDir().mkpath(r.Folder() + "/avformat.dll");
         r.Start();
       },
       "Unable to locate avformat.dll"},
      {"not executable",
       [](Runner& r) {
         r.WriteProgram("#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);
         r.Start();
       },
       "Unable to start avformat.dll: Permission denied"},
      {"not a program",
       [](Runner& r) {
         // "\x7f" is a separate literal because a hex escape would also swallow the following "E",
         // which is a hex digit. The file is executable, but the system cannot run it.
         r.WriteProgram("\x7f" "ELF but not really");
         r.Start();
       },
       "Unable to start avformat.dll: Exec format error"},
  };
  // Each case gets a new runner, an emptied program folder and cleared events, so a program or
  // error from the case before cannot leak in. The old runner and its connections go with the
  // reset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    avc_ = std::make_unique<AVC>(&timer_);
    avc_->SetProgramFolder(Folder());
    events_ = {};
    events_.Watch(*avc_);

    c.prepare(*this);
    // This is checked before any event processing, so each refusal must be raised from within
    // ConvertMedia itself.
    EXPECT_EQ(events_.errors, QStringList{c.message});
    EXPECT_FALSE(avc_->IsRunning());
    EXPECT_FALSE(timer_.isActive());
    RunFor(400);  // nothing is left to raise anything
    // 400 ms is longer than the runner's 300 ms tick, so a stray Converting or Complete would show
    // up in order.
    EXPECT_EQ(events_.order, QStringList{"ErrorEvent"});
  }
}

TEST_F(Runner, CommandLineIsBuiltBeforeTheProgramIsLookedFor) {
  Start();
  // No program exists, yet CommandLine is already filled, with the names that hold blanks quoted.
  EXPECT_EQ(events_.errors, QStringList{"Unable to locate avformat.dll"});
  EXPECT_EQ(avc_->CommandLine(), Folder() + "/avformat.dll -i \"" + root_ + "/in clip.avi\" -y \"" + root_ +
                                     "/tmp001.avi\"");
}

TEST_F(Runner, ArgumentsReachTheProgramWithoutAShell) {
  // The script writes each argument it receives to "avformat.dll.args", one per line.
  WriteScript("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"");
  // The source name holds quotes, a semicolon and $(...). Run through a shell, these would create
  // the pwned files, so their absence shows the name reached the program as one argument.
  const QString source = root_ + "/a \"clip\"; touch " + root_ + "/pwned $(touch " + root_ + "/pwned2).avi";
  avc_->SourceFile(source);
  avc_->DestFile(root_ + "/out put.avi");
  avc_->Str_Title("Two Words");
  avc_->ConvertMedia(true);
  ASSERT_TRUE(Completed(5000));
  QFile args(Folder() + "/avformat.dll.args");
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The title is split at its blank into two arguments, while the source and destination names
  // stay whole. The order is -i, source, -y, -title, destination.
  EXPECT_EQ(QString::fromUtf8(args.readAll()),
            "-i\n" + source + "\n-y\n-title\nTwo\nWords\n" + root_ + "/out put.avi\n");
  EXPECT_FALSE(QFile::exists(root_ + "/pwned"));
  EXPECT_FALSE(QFile::exists(root_ + "/pwned2"));
}

TEST_F(Runner, SilentProgramLeavesTheWindowResponsive) {
  WriteScript("sleep 2");
  int otherTicks = 0;
  QTimer other;  // another of the window's timers
  QObject::connect(&other, &QTimer::timeout, [&] { ++otherTicks; });
  other.start(20);
  QElapsedTimer clock;
  clock.start();
  Start();
  EXPECT_EQ(timer_.interval(), 300);
  EXPECT_TRUE(timer_.isActive());
  ASSERT_TRUE(Completed(10000));
  const qint64 took = clock.elapsed();
  EXPECT_GE(took, 1900);  // not before the program ended
  // Complete follows the program's exit within about one tick, well inside 3 s.
  EXPECT_LT(took, 3000);
  // A 20 ms timer over about two seconds ticks close to 100 times. At least 40 ticks shows the
  // event loop was never blocked while the program ran.
  EXPECT_GE(otherTicks, 40);
  // At a 300 ms interval about six ticks fit into two seconds, hence at least 5 Converting events.
  EXPECT_GE(events_.converting, 5);
  EXPECT_EQ(events_.complete, 1);
  EXPECT_EQ(events_.order.back(), "Complete");
  EXPECT_FALSE(timer_.isActive());
  EXPECT_EQ(avc_->LastExitCode(), 0);
}

TEST_F(Runner, FloodingProgramNeverStallsAndCompletesPromptly) {
  // The script writes one MiB to stdout, then one to stderr. Unless the runner reads both while
  // the program runs, the pipes fill and the program blocks, which would break the 1 s limit.
  WriteScript("head -c 1048576 /dev/zero\nhead -c 1048576 /dev/zero >&2");
  QElapsedTimer clock;
  clock.start();
  Start();
  ASSERT_TRUE(Completed(10000));
  EXPECT_LT(clock.elapsed(), 1000);
  // The bytes of both streams are counted, 2 × 1048576, but only 4096 of them are kept.
  EXPECT_EQ(avc_->LastOutputBytes(), 2 * 1048576);
  EXPECT_EQ(avc_->LastOutput().size(), 4096);
  EXPECT_EQ(events_.complete, 1);
}

TEST_F(Runner, ExitCodeIsKeptButNotJudged) {
  WriteScript("echo 'Unknown encoder' >&2\nexit 1");
  Start();
  ASSERT_TRUE(Completed(5000));
  // Waiting past another tick shows that a non-zero exit brings neither an error nor a second
  // Complete.
  RunFor(400);
  EXPECT_EQ(events_.complete, 1);
  EXPECT_TRUE(events_.errors.isEmpty());
  EXPECT_EQ(avc_->LastExitCode(), 1);
  // The text the program wrote to stderr is part of LastOutput.
  EXPECT_EQ(avc_->LastOutput(), "Unknown encoder\n");
}

TEST_F(Runner, EveryTickRaisesConvertingAndTheLastOneComplete) {
  WriteScript("exit 0");
  Start();
  ASSERT_TRUE(avc_->IsRunning());
  int ticks = 0;
  // Tick is called directly, without the event loop or the timer. The 20 ms sleep gives the
  // program time to exit, and 200 ticks cap the wait at about 4 s.
  while (events_.complete == 0 && ticks < 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    avc_->Tick();
    ++ticks;
    // Every tick, the last one included, raises exactly one Converting.
    EXPECT_EQ(events_.converting, ticks);
  }
  EXPECT_EQ(events_.complete, 1);
  ASSERT_GE(events_.order.size(), 2);
  EXPECT_EQ(events_.order.mid(events_.order.size() - 2), QStringList({"Converting", "Complete"}));
  avc_->Tick();  // idle again: nothing more
  EXPECT_EQ(events_.converting, ticks);
}

TEST_F(Runner, PropertiesAreClearAndTheTimerOffBeforeComplete) {
  WriteScript("exit 0");
  QStringList seen;
  int runs = 0;
  // By the time Complete is raised, the runner must already be idle, with its timer stopped and
  // its names cleared.
  QObject::connect(avc_.get(), &AVC::Complete, [&] {
    EXPECT_FALSE(avc_->IsRunning());
    EXPECT_FALSE(timer_.isActive());
    // The counter stops the handler from starting runs without end: only the first Complete starts
    // another.
    if (++runs > 1) return;
    avc_->ConvertMedia(true);  // nothing set any more
    seen = events_.errors;
    Start();  // and the next run may begin right here
  });
  Start();
  // Both runs must end within 5 s, which shows a run started from inside Complete goes through.
  ASSERT_TRUE(RunUntil([&] { return runs == 2; }, 5000));
  EXPECT_EQ(seen, QStringList{"No source filename defined"});
  EXPECT_EQ(events_.complete, 2);
}

TEST_F(Runner, OneRunAtATime) {
  WriteScript("sleep 1");
  Start();
  const qint64 pid = avc_->ProcessId();
  // A second Start while a run is on is refused and leaves the first process untouched.
  Start();
  EXPECT_EQ(events_.errors, QStringList{"A conversion is already running"});
  EXPECT_EQ(avc_->ProcessId(), pid);
  ASSERT_TRUE(Completed(5000));
  RunFor(400);
  EXPECT_EQ(events_.complete, 1);
}

TEST_F(Runner, CancelEndsOnlyTheProgramItStarted) {
  WriteScript(kWithChild);
  // Another copy of the program, as another converter would run it.
  const QString decoyPath = WriteScript("exec sleep 30", QStringLiteral("other"));
  // The decoy has the same file name in another folder, so ending programs by name would end it
  // too. start returns an empty string on success.
  process::Child decoy;
  ASSERT_EQ(decoy.start({QFile::encodeName(decoyPath).toStdString()}), "");

  Start();
  const qint64 pid = avc_->ProcessId();
  const qint64 kid = KidOf();
  ASSERT_TRUE(Alive(pid));
  ASSERT_TRUE(Alive(kid));
  avc_->CancelConvert();
  ASSERT_TRUE(Completed(3000));
  EXPECT_FALSE(Alive(pid));
  // The sleep the script started is ended too, though not necessarily at once.
  EXPECT_TRUE(RunUntil([&] { return !Alive(kid); }, 2000));
  EXPECT_FALSE(decoy.hasExited());
  EXPECT_TRUE(Alive(decoy.pid()));
  EXPECT_EQ(events_.order.mid(events_.order.size() - 2), QStringList({"Converting", "Complete"}));
  // A death by SIGTERM is reported as 128 plus the signal number, the way shells report it.
  EXPECT_EQ(avc_->LastExitCode(), 128 + SIGTERM);

  avc_->ConvertMedia(true);  // cleared as after a normal end
  EXPECT_EQ(events_.errors, QStringList{"No source filename defined"});
}

TEST_F(Runner, CancelForcesAProgramThatIgnoresIt) {
  WriteScript("trap '' TERM\nsleep 30");
  Start();
  // The 100 ms gives the shell time to install its trap before the cancel arrives.
  RunFor(100);
  avc_->CancelConvert();
  ASSERT_TRUE(Completed(4000));
  // SIGTERM is ignored, so the runner had to fall back to SIGKILL, all within 4 s.
  EXPECT_EQ(avc_->LastExitCode(), 128 + SIGKILL);
}

TEST_F(Runner, CancelWhenIdleDoesNothing) {
  avc_->CancelConvert();
  RunFor(100);
  EXPECT_TRUE(events_.order.isEmpty());
}

TEST_F(Runner, LeftoverHoldingTheOutputDoesNotHoldTheRun) {
  // The background sleep inherits the script's output and keeps it open after the script exits.
  // Complete must still come with exit code 0, and the leftover must end.
  WriteScript("sleep 30 &\necho $! > \"$0.kid\"\nexit 0");
  Start();
  const qint64 kid = KidOf();
  ASSERT_TRUE(Completed(4000));
  EXPECT_EQ(avc_->LastExitCode(), 0);
  EXPECT_TRUE(RunUntil([&] { return !Alive(kid); }, 2000));
}

TEST_F(Runner, DestroyingTheRunnerEndsItsProgram) {
  WriteScript(kWithChild);
  Start();
  const qint64 pid = avc_->ProcessId();
  const qint64 kid = KidOf();
  ASSERT_TRUE(Alive(kid));
  // Destruction ends the program synchronously: it is gone by the next line, with no Complete
  // raised and the timer stopped.
  avc_.reset();
  EXPECT_FALSE(Alive(pid));
  EXPECT_TRUE(RunUntil([&] { return !Alive(kid); }, 2000));
  EXPECT_FALSE(timer_.isActive());
  EXPECT_EQ(events_.complete, 0);
}

TEST_F(Runner, RunsWithATimerOfItsOwn) {
  WriteScript("exit 0");
  // Built without a timer, the runner uses one of its own. At least one Converting shows that it
  // ticks.
  AVC own;
  own.SetProgramFolder(Folder());
  Events ownEvents;
  ownEvents.Watch(own);
  own.SourceFile("a");
  own.DestFile("b");
  own.ConvertMedia(true);
  ASSERT_TRUE(RunUntil([&] { return ownEvents.complete == 1; }, 3000));
  EXPECT_GE(ownEvents.converting, 1);
}

// The real FFmpeg program of the program folder, on the GIF road.
TEST_F(Runner, GifRoadWithTheRealProgram) {
  const QString clip = root_ + "/clip.avi";
  process::Child make;
  // The system's ffmpeg makes one second of test pattern at 10 frames a second, so the source
  // holds ten frames.
  ASSERT_EQ(make.start({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=320x240:rate=10", "-t", "1", "-y", QFile::encodeName(clip).toStdString()}),
            "");
  ASSERT_TRUE(make.waitForEnd(30000));
  make.release();
  ASSERT_EQ(make.exitStatus().shellCode(), 0) << make.outputTail();

  avc_->SetProgramFolder(QStringLiteral(KESTRAVA_PROGRAM_DIR));
  avc_->SourceFile(clip);
  avc_->VideoCodec("rawvideo");
  avc_->VideoSize("160x120");
  avc_->DestFile(root_ + "/tmp001.avi");
  avc_->ConvertMedia(true);
  ASSERT_TRUE(Completed(30000)) << avc_->LastOutput().constData();
  EXPECT_EQ(avc_->LastExitCode(), 0) << avc_->LastOutput().constData();
  // Ten raw frames of 160 x 120 at 12 bits a pixel (the source's 4:2:0), and the headers.
  EXPECT_GT(QFileInfo(root_ + "/tmp001.avi").size(), 10 * 160 * 120 * 3 / 2);
}

}  // namespace
