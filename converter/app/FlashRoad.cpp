/*
 * Copies the SWF dialog's current widget values into a FlashChoices, turns its kb/s and volume
 * texts into the runner's units, and builds the result's information text. Only ReadFlashChoices
 * touches the dialog; the other functions work on a FlashChoices alone.
 */
#include "converter/app/FlashRoad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStringList>

#include "common/sizeboxes/DigitsBox.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/frmConvertSWFSetting.h"
#include "imaging/common/Rounding.h"

namespace {

// Pads the label with spaces to 18 characters so the colons line up in fixed-pitch text; the
// longest label, "Audio Sample Rate", has 17.
QString line(const char* label, const QString& value) {
  return QString::fromLatin1(label).leftJustified(18) + ": " + value;
}

}  // namespace

FlashChoices ReadFlashChoices(const frmConvertSWFSetting& d) {
  FlashChoices ch;
  ch.width = d.Frame_FlashSize->TxtWidthGif->text();
  ch.height = d.Frame_FlashSize->TxtHeightGif->text();
  ch.aspect = d.Cmb_VideoAspectSingle->currentText().trimmed();
  ch.videoBitrate = d.Cmb_VideoBitrateSingle->currentText().trimmed();
  ch.frameRate = d.Cmb_VideoFPSSingle->currentText().trimmed();
  ch.deInterlace = d.Chk_DeInterlace->isChecked();
  ch.audioBitrate = d.Cmb_BitrateSingle->currentText().trimmed();
  ch.sampleRate = d.Cmb_SampleRateSingle->currentText().trimmed();
  ch.channels = d.Cmb_ChannelsSingle->currentText().trimmed();
  // The runner's channel count comes from this index plus one, not from the text, so index 0
  // becomes 1.
  ch.channelIndex = d.Cmb_ChannelsSingle->currentIndex();
  ch.volume = d.Cmb_VolSingle->currentText().trimmed();
  ch.volumeIndex = d.Cmb_VolSingle->currentIndex();
  return ch;
}

// toLongLong gives 0 for text that is not a whole number, so such text becomes "0".
QString BitsPerSecond(const QString& kilobits) { return QString::number(kilobits.toLongLong() * 1000); }

QString FfmpegVolume(const FlashChoices& ch) {
  if (ch.volumeIndex == 0) return "0";
  // For example, 75 % gives 75 x 256 / 100 = 192, and 33 % gives 84.48, rounded to 84.
  return QString::number(RoundHalfEven(ch.volume.toDouble() * 256 / 100));
}

QString SwfInfoText(const FlashChoices& ch, const QString& fileSizeText, int totalFrames) {
  return QStringList{line("File Format", "SWF - Flash"),
                     line("File Size", fileSizeText),
                     line("Resolution", ch.width + " x " + ch.height),
                     line("Video Aspect", ch.aspect),
                     line("Video Bit Rate", ch.videoBitrate + " Kb/s"),
                     line("Total Frames", QString::number(totalFrames)),
                     line("DeInterlace", ch.deInterlace ? "True" : "False"),
                     line("Audio Bit Rate", ch.audioBitrate + " Kb/s"),
                     line("Audio Sample Rate", ch.sampleRate + " Hz"),
                     line("Audio Channels", ch.channels),
                     line("Audio Volume", ch.volumeIndex == 0 ? ch.volume : ch.volume + " %")}
      .join("\r\n");
}
