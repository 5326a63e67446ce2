// The size panel of the two conversion settings dialogs: width and height boxes with
// their up-downs, "Constrain Proportions", the Preset list and the Percent list. Its
// outputs are the texts of TxtWidthGif and TxtHeightGif.
//
// Writes by the program run a box's change handling at once, nested inside the write;
// chgW and chgH keep the two boxes from updating each other without end.
#pragma once

#include <QGroupBox>
#include <cstdint>

class DigitsBox;
class PercentList;
class QCheckBox;
class QComboBox;
class QLabel;
class UpDown;

class SizePanel : public QGroupBox {
  Q_OBJECT
 public:
  enum class Variant { Gif, Swf };

  SizePanel(Variant variant, QWidget* parent = nullptr);

  // The start, run by the dialog's load with the opened video's size.
  void Start(std::int32_t sourceWidth, std::int16_t sourceHeight);

  std::int32_t BaseWidth() const { return w; }
  std::int32_t BaseHeight() const { return H; }

  QLabel* lbl_WidthGif;
  DigitsBox* TxtWidthGif;
  UpDown* Spin_WidthGif;
  QLabel* lbl_HeightGif;
  DigitsBox* TxtHeightGif;
  UpDown* Spin_HeightGif;
  QLabel* Image_Link;
  QCheckBox* chkAspectRatio;
  QLabel* Label2;
  QComboBox* Combo_Preset;
  QLabel* lblQuick;
  QComboBox* cbQuick;

 private:
  void SizeChanged(DigitsBox* box, UpDown* spin, DigitsBox* other, bool& mine, const bool& theirs,
                   double fromBase, double toBase);
  void AspectClicked();
  void PresetChosen(int index);
  void WriteScaled(double percent);

  Variant variant_;
  PercentList* quick_;
  std::int32_t w = 0;
  std::int32_t H = 0;
  bool chgW = false;
  bool chgH = false;
};
