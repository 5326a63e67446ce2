// The SWF and FLV road's reading of its settings dialog: the choices as the runner gets
// them and the SWF information text.
#pragma once

#include <QString>

class frmConvertSWFSetting;

// The dialog's outputs after Convert; list texts trimmed, size texts as they stand.
struct FlashChoices {
  QString width, height;
  QString aspect;        // "Auto", "4:3", "16:9"
  QString videoBitrate;  // kb/s
  QString frameRate;
  bool deInterlace = false;
  QString audioBitrate;  // kb/s
  QString sampleRate;    // Hz
  QString channels;      // "Mono", "Stereo"
  int channelIndex = 0;
  QString volume;        // "Mute" or a percent
  int volumeIndex = 0;
};

FlashChoices ReadFlashChoices(const frmConvertSWFSetting& dialog);

// A kb/s text as the runner's bits per second: "256" gives "256000".
QString BitsPerSecond(const QString& kilobits);
// The volume on FFmpeg's "-vol" scale, where 256 is unchanged and the dialog's 100 %
// means the same: round(percent x 256 / 100); "Mute" gives "0".
QString FfmpegVolume(const FlashChoices& choices);

// Sets the runner's options for a run from `source` into `dest`, in the order the road
// sets them. The two roads set the same values: only their file differs.
template <class Runner>
void SetFlashRunner(Runner& avc, const FlashChoices& ch, const QString& source, const QString& dest) {
  avc.SourceFile(source);
  avc.VideoSize((ch.width + "x" + ch.height).trimmed());
  if (ch.aspect != "Auto") avc.VideoAspectRatio(ch.aspect);
  avc.VideoBitrate(BitsPerSecond(ch.videoBitrate));
  avc.VideoFrameRate(ch.frameRate);
  avc.DeInterlace(ch.deInterlace);
  avc.AudioBitrate(BitsPerSecond(ch.audioBitrate));
  avc.AudioSamples(ch.sampleRate);
  avc.AudioChannels(QString::number(ch.channelIndex + 1));
  avc.AudioVolume(FfmpegVolume(ch));
  avc.DestFile(dest);
}

// The eleven lines of the SWF result's information: labels padded to 18 characters,
// CR LF between lines and none after the last.
QString SwfInfoText(const FlashChoices& choices, const QString& fileSizeText, int totalFrames);
