// The FFmpeg runner: has the FFmpeg program "avformat.dll" of the program folder
// re-encode a video, on the window thread, without ever making it wait.
//
// The caller sets the option properties, calls ConvertMedia(true) and waits for
// Complete; it may call CancelConvert meanwhile. The run is driven by a 300 ms timer,
// normally the main window's Timer_AVC handed to the constructor: each tick drains the
// program's output, raises Converting and, once the program has ended and its output has
// closed, clears the properties, stops the timer and raises Complete. The output is also
// drained whenever it arrives, so a talkative program never waits on a full pipe. What the
// program writes is dropped but for its last few kilobytes; its exit code is kept and not
// judged: the caller judges the output file.
//
// Needs a Qt event loop on its thread (QCoreApplication or QApplication).
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "converter/runner/AVCCommand.h"
#include "platform/process/process.h"

class QSocketNotifier;
class QTimer;

class AVC : public QObject {
  Q_OBJECT

 public:
  // Borrows Timer_AVC for its ticks when given, else runs a timer of its own.
  explicit AVC(QTimer* Timer_AVC = nullptr, QObject* parent = nullptr);
  // Ends a running program and everything it started; raises nothing.
  ~AVC() override;

  // Option properties: write-only, taken exactly as given, cleared when a run completes.
  void SourceFile(const QString& StrValue) { options_.SourceFile = StrValue; }
  void DestFile(const QString& StrValue) { options_.DestFile = StrValue; }
  void VideoBitrate(const QString& StrValue) { options_.VideoBitrate = StrValue; }
  void VideoFrameRate(const QString& StrValue) { options_.VideoFrameRate = StrValue; }
  void VideoSize(const QString& StrValue) { options_.VideoSize = StrValue; }
  void VideoCodec(const QString& StrValue) { options_.VideoCodec = StrValue; }
  void VideoFourCCTag(const QString& StrValue) { options_.VideoFourCCTag = StrValue; }
  void VideoAspectRatio(const QString& StrValue) { options_.VideoAspectRatio = StrValue; }
  void VideoBitrateTolerance(const QString& StrValue) { options_.VideoBitrateTolerance = StrValue; }
  void ForceFormat(const QString& StrValue) { options_.ForceFormat = StrValue; }
  void TargetFormat(const QString& StrValue) { options_.TargetFormat = StrValue; }
  void RateControlBuffer(const QString& StrValue) { options_.RateControlBuffer = StrValue; }
  void GroupOfPictureSize(const QString& StrValue) { options_.GroupOfPictureSize = StrValue; }
  void VideoQuantiserScale(const QString& StrValue) { options_.VideoQuantiserScale = StrValue; }
  void MaxVideoBitrate(const QString& StrValue) { options_.MaxVideoBitrate = StrValue; }
  void DeInterlace(bool StrValue) { options_.DeInterlace = StrValue; }
  void SameQuality(bool StrValue) { options_.SameQuality = StrValue; }
  void AudioCodec(const QString& StrValue) { options_.AudioCodec = StrValue; }
  void AudioFourCCTag(const QString& StrValue) { options_.AudioFourCCTag = StrValue; }
  void AudioBitrate(const QString& StrValue) { options_.AudioBitrate = StrValue; }
  void AudioSamples(const QString& StrValue) { options_.AudioSamples = StrValue; }
  void AudioChannels(const QString& StrValue) { options_.AudioChannels = StrValue; }
  void AudioVolume(const QString& StrValue) { options_.AudioVolume = StrValue; }
  void StartTime(const QString& StrValue) { options_.StartTime = StrValue; }
  void TotalDuration(const QString& StrValue) { options_.TotalDuration = StrValue; }
  void Str_Title(const QString& StrValue) { options_.Str_Title = StrValue; }
  void Str_Author(const QString& StrValue) { options_.Str_Author = StrValue; }
  void Str_Copyright(const QString& StrValue) { options_.Str_Copyright = StrValue; }
  void Str_Comment(const QString& StrValue) { options_.Str_Comment = StrValue; }
  void Str_Album(const QString& StrValue) { options_.Str_Album = StrValue; }
  void Str_Year(const QString& StrValue) { options_.Str_Year = StrValue; }
  void Str_Track(const QString& StrValue) { options_.Str_Track = StrValue; }

  // Starts a run; OverWrite adds "-y". When the run cannot begin, ErrorEvent is raised
  // before this returns, nothing is left running and no Complete follows.
  void ConvertMedia(bool OverWrite);
  // Ends the program this runner started and everything it started, and nothing else.
  // The run then ends through the next ticks as usual. Calling it again while the
  // program is still going, a second after the first call, forces the end.
  void CancelConvert();
  // One tick of the run: what Timer_AVC's timeout calls. Harmless when idle.
  void Tick();

  // The folder holding "avformat.dll": the application's own unless set.
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  QString ProgramPath() const;

  // For display, diagnostics and tests.
  bool IsRunning() const { return child_.started(); }
  qint64 ProcessId() const { return child_.started() ? child_.pid() : 0; }
  QString CommandLine() const { return command_.text; }  // of the last ConvertMedia that built one
  QStringList Arguments() const { return command_.arguments; }
  // Of the last completed run: the exit code (128 plus the signal when a signal ended
  // it), the number of bytes the program wrote and the last few kilobytes of them.
  std::optional<int> LastExitCode() const { return lastExitCode_; }
  qint64 LastOutputBytes() const { return lastOutputBytes_; }
  QByteArray LastOutput() const { return lastOutput_; }

 signals:
  void Converting();
  void Complete();
  void ErrorEvent(const QString& ErrorMessage);

 private:
  void StartRun();
  void Drain();
  void EnforceCancel();
  void EndLeftovers();
  void Finish();
  void StopRun();

  QPointer<QTimer> timer_;
  QString programFolder_;
  AVCOptions options_;
  AVCCommand command_;
  process::Child child_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QElapsedTimer cancelClock_;  // valid from the first CancelConvert of a run
  QElapsedTimer endClock_;     // valid from the tick that saw the program's end
  bool inTick_ = false;
  std::optional<int> lastExitCode_;
  qint64 lastOutputBytes_ = 0;
  QByteArray lastOutput_;
};
