// The controls of the main window, named as the window's design names them, and the
// builder that places them (client-area pixels at 96 dots per inch).
#pragma once

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QWidget;

struct frmMainControls {
  // Left pane: the source video.
  QLabel* Img_AVI = nullptr;
  QLabel* lbl_AVI = nullptr;
  QLabel* lbl_CurrentTime = nullptr;
  QFrame* Shape2 = nullptr;
  QWidget* PicMovie = nullptr;  // holds the video pane ProPack1
  QSlider* Slider_Avi = nullptr;
  std::array<QPushButton*, 4> Avi_Control{};
  QCheckBox* Chk_RepeatAVI = nullptr;
  QLabel* Label1 = nullptr;
  QPlainTextEdit* Txt_InfoOpen = nullptr;

  // Side panel.
  std::array<QPushButton*, 5> Cmd_Panels{};
  QFrame* Shape_Pickcolor = nullptr;
  QCheckBox* chkTransparent = nullptr;
  QPushButton* cmdPickColor = nullptr;
  QCheckBox* Chk_OptimizeGif = nullptr;
  QComboBox* Combo_Skin = nullptr;

  // Right pane: the result.
  QLabel* Img_GIF = nullptr;
  QLabel* lbl_GIF = nullptr;
  QLabel* lbl_CurrentFrame = nullptr;
  QFrame* Shape1 = nullptr;
  QWidget* CanvasHost = nullptr;  // the place of ucCanvas
  QWidget* PicSWF = nullptr;      // holds the SWF player, over the canvas
  QSlider* Slider_Gif = nullptr;
  std::array<QPushButton*, 3> Gif_Control{};
  QCheckBox* Chk_Repeat = nullptr;
  QLabel* Label2 = nullptr;
  QPlainTextEdit* Txt_InfoSave = nullptr;
  QWidget* iPalette = nullptr;
};

// Creates every control on `client` at its design place, size, text and state.
void BuildMainControls(QWidget* client, frmMainControls& c);
