// The GIF settings dialog: colour mode, size, loop and frame delay of a GIF conversion.
// Convert hides it (it stays loaded so its controls can be read); Cancel and the close
// box unload it (SettingsDialog).
#pragma once

#include <array>

#include "converter/settings/SettingsDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SizePanel;
class UpDown;

class frmConvertSetting : public SettingsDialog {
  Q_OBJECT
 public:
  explicit frmConvertSetting(QWidget* owner);

  // The reduction settings chosen by option `index` (palette mode, dither method).
  static std::pair<int, int> ColourMode(int index);
  // The delay text for a value of the delay up-down in tenths of a second.
  static QString DelayText(int tenths);

  QGroupBox* Frame_Quality;
  std::array<QRadioButton*, 4> Option_Color{};
  QLabel* Label1;
  std::array<QLabel*, 4> PicSample{};
  SizePanel* Frame_Size;
  QGroupBox* Frame1;
  QComboBox* Cmb_GIFLoop;
  QLineEdit* Txt_GIFLoop;
  UpDown* Spin_GIFLoop;
  QLineEdit* Txt_GIFDelay;
  UpDown* Spin_GIFDelay;
  QLabel* lbl_PlayLoop;  // lbl_Text(26)
  QLabel* lbl_Time;      // lbl_Text(27)
  QLabel* lbl_Delay;     // lbl_Text(37)
  QLabel* lbl_Sec;       // lbl_Text(38)

 private:
  void Load();
  void ColourClicked(int index);
  void LoopChosen();
};
