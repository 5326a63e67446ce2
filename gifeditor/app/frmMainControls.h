// The controls of the editor window, named as the window's design names them, and the
// builder that places them (client-area pixels at 96 dots per inch, relative to their
// panel or group box).
#pragma once

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class ResizePanel;

struct frmMainControls {
  // The button column on the left.
  QWidget* Picture2 = nullptr;
  // "Open", "Save", "Paste", "Zoom In", "Zoom Out", "Help", "Exit".
  std::array<QPushButton*, 7> Cmd_Navigate{};
  QLabel* Pic_Load = nullptr;  // hidden

  // The column of group boxes on the right.
  QWidget* Picture1 = nullptr;
  QGroupBox* Frame_GifSetting = nullptr;
  QLabel* lblPalette = nullptr;
  QComboBox* Cmb_GifColor = nullptr;
  QLabel* lblDitherMethod = nullptr;
  QComboBox* Cmb_Method = nullptr;
  // These lie over Frame_GifSetting without being its children, so that they stay usable
  // while the group box is greyed (a paletted picture can still be made transparent).
  QCheckBox* chkTransparent = nullptr;
  QPushButton* cmdPickColor = nullptr;
  QCheckBox* chkInterlaced = nullptr;    // hidden
  QLabel* lblComment = nullptr;          // hidden
  QPlainTextEdit* txtComment = nullptr;  // hidden

  QGroupBox* Frame_GifInfo = nullptr;
  QLabel* lbl_Width = nullptr;
  QLabel* lbl_Height = nullptr;
  QLabel* lbl_Color = nullptr;
  QLabel* Txt_Width = nullptr;
  QLabel* Txt_Height = nullptr;
  QLabel* Txt_Color = nullptr;

  ResizePanel* Frame_Resize = nullptr;
};

// Creates every control on `window` at its design place, size, text and state.
void BuildEditorControls(QWidget* window, frmMainControls& c);
