#include "converter/runner/AVC.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 300;
// A program asked to stop gets this long to finish its file before it is killed.
constexpr int kCancelGraceMs = 1000;
// Once the program has ended, whatever it started and left holding its output gets this
// long before it is killed, so that the run still completes.
constexpr int kLeftoverGraceMs = 1000;

std::vector<std::string> EncodedArguments(const QStringList& arguments) {
  std::vector<std::string> argv;
  argv.reserve(static_cast<std::size_t>(arguments.size()));
  for (const QString& a : arguments) argv.push_back(QFile::encodeName(a).toStdString());
  return argv;
}

}  // namespace

AVC::AVC(QTimer* Timer_AVC, QObject* parent) : QObject(parent), timer_(Timer_AVC) {
  if (!timer_) timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &AVC::Tick);
}

AVC::~AVC() {
  if (IsRunning()) StopRun();
}

QString AVC::ProgramPath() const {
  QString folder = programFolder_;
  if (folder.isEmpty() && QCoreApplication::instance()) folder = QCoreApplication::applicationDirPath();
  return QDir(folder).filePath(QString::fromLatin1(kAVCProgramName));
}

void AVC::ConvertMedia(bool OverWrite) {
  if (IsRunning()) {
    emit ErrorEvent(QStringLiteral("A conversion is already running"));
    return;
  }
  if (options_.SourceFile.isEmpty()) {
    emit ErrorEvent(QStringLiteral("No source filename defined"));
    return;
  }
  if (options_.DestFile.isEmpty()) {
    emit ErrorEvent(QStringLiteral("No destination filename defined"));
    return;
  }
  const QString program = ProgramPath();
  command_ = BuildAVCCommand(program, options_, OverWrite);
  if (!QFileInfo(program).isFile()) {
    emit ErrorEvent(QStringLiteral("Unable to locate ") + QString::fromLatin1(kAVCProgramName));
    return;
  }
  StartRun();
}

void AVC::StartRun() {
  const std::string why = child_.start(EncodedArguments(command_.arguments));
  if (!why.empty()) {
    emit ErrorEvent(QStringLiteral("Unable to start ") + QString::fromLatin1(kAVCProgramName) +
                    QStringLiteral(": ") + QString::fromLocal8Bit(why.c_str()));
    return;
  }
  cancelClock_.invalidate();
  endClock_.invalidate();
  if (QCoreApplication::instance()) {
    notifier_ = std::make_unique<QSocketNotifier>(child_.outputFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &AVC::Drain);
  }
  if (!timer_) {  // the borrowed timer went with its window
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &AVC::Tick);
  }
  timer_->setInterval(kTickMs);
  timer_->start();
}

void AVC::Drain() {
  child_.readAvailable();
  // At end of file the descriptor stays readable; stop hearing about it.
  if (child_.outputClosed() && notifier_) notifier_->setEnabled(false);
}

void AVC::Tick() {
  if (!IsRunning() || inTick_) return;
  inTick_ = true;
  Drain();
  const bool ended = child_.hasExited();
  if (ended)
    EndLeftovers();
  else
    EnforceCancel();
  const bool done = ended && child_.outputClosed();

  QPointer<AVC> self(this);
  emit Converting();
  if (!self) return;
  inTick_ = false;
  if (done && IsRunning()) Finish();
}

void AVC::CancelConvert() {
  if (!IsRunning()) return;
  if (cancelClock_.isValid()) {
    EnforceCancel();
    return;
  }
  cancelClock_.start();
  child_.terminate();
}

void AVC::EnforceCancel() {
  if (cancelClock_.isValid() && cancelClock_.elapsed() >= kCancelGraceMs) child_.kill();
}

void AVC::EndLeftovers() {
  if (child_.outputClosed()) return;
  if (!endClock_.isValid())
    endClock_.start();
  else if (endClock_.elapsed() >= kLeftoverGraceMs)
    child_.kill();
}

void AVC::Finish() {
  StopRun();
  lastExitCode_ = child_.exitStatus().shellCode();
  lastOutputBytes_ = static_cast<qint64>(child_.outputBytes());
  lastOutput_ = QByteArray::fromStdString(child_.outputTail());
  options_ = AVCOptions{};
  // Last: the handler may take as long as it likes, or start the next run.
  emit Complete();
}

void AVC::StopRun() {
  notifier_.reset();
  child_.release();
  if (timer_) timer_->stop();
}
