#include "converter/runner/AVCCommand.h"

#include <QRegularExpression>

namespace {

// One option of the command line: a text value, or a flag when `text` is null.
struct OptionRow {
  const char* option;
  QString AVCOptions::*text;
  bool AVCOptions::*flag;
};

// FFmpeg reads its options in this order; "-ss" stands before "-t".
const OptionRow kOptionRows[] = {
    {"-b", &AVCOptions::VideoBitrate, nullptr},
    {"-r", &AVCOptions::VideoFrameRate, nullptr},
    {"-s", &AVCOptions::VideoSize, nullptr},
    {"-vcodec", &AVCOptions::VideoCodec, nullptr},
    {"-vtag", &AVCOptions::VideoFourCCTag, nullptr},
    {"-aspect", &AVCOptions::VideoAspectRatio, nullptr},
    {"-bt", &AVCOptions::VideoBitrateTolerance, nullptr},
    {"-f", &AVCOptions::ForceFormat, nullptr},
    {"-target", &AVCOptions::TargetFormat, nullptr},
    {"-bufsize", &AVCOptions::RateControlBuffer, nullptr},
    {"-g", &AVCOptions::GroupOfPictureSize, nullptr},
    {"-qscale", &AVCOptions::VideoQuantiserScale, nullptr},
    {"-maxrate", &AVCOptions::MaxVideoBitrate, nullptr},
    {"-deinterlace", nullptr, &AVCOptions::DeInterlace},
    {"-sameq", nullptr, &AVCOptions::SameQuality},
    {"-acodec", &AVCOptions::AudioCodec, nullptr},
    {"-atag", &AVCOptions::AudioFourCCTag, nullptr},
    {"-ab", &AVCOptions::AudioBitrate, nullptr},
    {"-ar", &AVCOptions::AudioSamples, nullptr},
    {"-ac", &AVCOptions::AudioChannels, nullptr},
    {"-vol", &AVCOptions::AudioVolume, nullptr},
    {"-ss", &AVCOptions::StartTime, nullptr},
    {"-t", &AVCOptions::TotalDuration, nullptr},
    {"-title", &AVCOptions::Str_Title, nullptr},
    {"-author", &AVCOptions::Str_Author, nullptr},
    {"-copyright", &AVCOptions::Str_Copyright, nullptr},
    {"-comment", &AVCOptions::Str_Comment, nullptr},
    {"-album", &AVCOptions::Str_Album, nullptr},
    {"-year", &AVCOptions::Str_Year, nullptr},
    {"-track", &AVCOptions::Str_Track, nullptr},
};

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The command text leaves the program path bare; one with blanks is quoted so that the
// text still reads as what is run.
QString ProgramText(const QString& path) {
  return path.contains(QLatin1Char(' ')) ? Quoted(path) : path;
}

// Appends one option to both forms: "option value " to the text, the option and the
// value's blank-separated words to the arguments.
void AddOption(AVCCommand& cmd, const QString& option, const QString* value) {
  static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
  cmd.text += option + QLatin1Char(' ');
  cmd.arguments << option;
  if (!value) return;
  cmd.text += *value + QLatin1Char(' ');
  cmd.arguments << value->split(blanks, Qt::SkipEmptyParts);
}

}  // namespace

AVCCommand BuildAVCCommand(const QString& programPath, const AVCOptions& options, bool overWrite) {
  AVCCommand cmd;
  cmd.text = ProgramText(programPath) + QStringLiteral(" -i ") + Quoted(options.SourceFile) + QLatin1Char(' ');
  cmd.arguments << programPath << QStringLiteral("-i") << options.SourceFile;
  if (overWrite) AddOption(cmd, QStringLiteral("-y"), nullptr);
  for (const OptionRow& row : kOptionRows) {
    const QString option = QString::fromLatin1(row.option);
    if (row.flag) {
      if (options.*row.flag) AddOption(cmd, option, nullptr);
    } else if (!(options.*row.text).isEmpty()) {
      AddOption(cmd, option, &(options.*row.text));
    }
  }
  cmd.text += Quoted(options.DestFile);
  cmd.arguments << options.DestFile;
  return cmd;
}
