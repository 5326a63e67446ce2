// The SWF and FLV settings dialog: display aspect, video bit rate, frame rate and
// de-interlacing; audio bit rate, sample rate, channels and volume; the size of the
// result. It sets nothing itself: the caller writes the three group captions ("SWF ..."
// or "FLV ...") before each showing and reads the controls after Convert. Convert hides
// it, Cancel and the close box unload it (SettingsDialog).
#pragma once

#include <array>

#include "converter/settings/SettingsDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class SizePanel;

class frmConvertSWFSetting : public SettingsDialog {
  Q_OBJECT
 public:
  explicit frmConvertSWFSetting(QWidget* owner);

  QGroupBox* Frame_FlashVideo;
  QComboBox* Cmb_VideoAspectSingle;
  QComboBox* Cmb_VideoBitrateSingle;
  QComboBox* Cmb_VideoFPSSingle;
  QCheckBox* Chk_DeInterlace;

  QGroupBox* Frame_FlashAudio;
  QComboBox* Cmb_BitrateSingle;
  QComboBox* Cmb_SampleRateSingle;
  QComboBox* Cmb_ChannelsSingle;
  QComboBox* Cmb_VolSingle;

  SizePanel* Frame_FlashSize;

  // The row labels and unit labels of both groups, in the order they are placed.
  std::array<QLabel*, 12> lbl_SetSingle{};

 private:
  void Load();
};
