// The FFmpeg command of the runner: its text, as shown and tested, and the argument list
// that is actually started. Both are made from the same parts, so that they cannot tell
// different stories.
#pragma once

#include <QString>
#include <QStringList>

// The runner's option values; an empty text or a false flag adds nothing.
struct AVCOptions {
  QString SourceFile;
  QString DestFile;
  QString VideoBitrate;
  QString VideoFrameRate;
  QString VideoSize;
  QString VideoCodec;
  QString VideoFourCCTag;
  QString VideoAspectRatio;
  QString VideoBitrateTolerance;
  QString ForceFormat;
  QString TargetFormat;
  QString RateControlBuffer;
  QString GroupOfPictureSize;
  QString VideoQuantiserScale;
  QString MaxVideoBitrate;
  bool DeInterlace = false;
  bool SameQuality = false;
  QString AudioCodec;
  QString AudioFourCCTag;
  QString AudioBitrate;
  QString AudioSamples;
  QString AudioChannels;
  QString AudioVolume;
  QString StartTime;
  QString TotalDuration;
  QString Str_Title;
  QString Str_Author;
  QString Str_Copyright;
  QString Str_Comment;
  QString Str_Album;
  QString Str_Year;
  QString Str_Track;
};

struct AVCCommand {
  // programPath -i "source" options"dest": each option is followed by one blank, values
  // go in exactly as set.
  QString text;
  // programPath, "-i", the source, the options, the destination. The source and the
  // destination are one argument each whatever they hold; an option value splits at its
  // blanks as the text would.
  QStringList arguments;
};

// The program's file name in the program folder.
inline constexpr const char* kAVCProgramName = "avformat.dll";

AVCCommand BuildAVCCommand(const QString& programPath, const AVCOptions& options, bool overWrite);
