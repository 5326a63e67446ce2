// The editor's "New Size (Pixels)" panel: width and height boxes, the editable percent
// list, "Constrain Proportions" with its link picture, and "Apply". Its base size is the
// working image's, CurrentWidth x CurrentHeight; while proportions are constrained an
// edit of one box recomputes the other from that base. Apply stretches the true-colour
// image to the new size and has the working image rebuilt from it.
//
// Writes by the program run a box's change handling at once, nested inside the write;
// ChangingWidth and ChangingHeight keep the boxes from updating each other without end.
#pragma once

#include <QGroupBox>
#include <cstdint>
#include <functional>

class DigitsBox;
class PercentList;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class ResizePanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit ResizePanel(QWidget* parent = nullptr);

  QLabel* lblWidth;
  DigitsBox* txtW;
  QLabel* lblHeight;
  DigitsBox* txtH;
  QLabel* Image_Link;
  QLabel* lblQuick;
  QComboBox* cbQuick;
  QCheckBox* chkAspectRatio;
  QPushButton* CmdOK;

  // Puts the nine percent choices into cbQuick.
  void FillPercents();
  // Selects a percent item and scales by it, as a click on it does.
  void ChoosePercent(int index);
  // Writes the width box, then the height box.
  void WriteSize(std::int32_t width, std::int32_t height);
  // Rebuilds the working image from the resized true-colour image (the palette list's
  // click handling).
  std::function<void()> Rebuild;

 private:
  void SizeChanged(DigitsBox* box, DigitsBox* other, bool widthBox);
  void ScaleTo(double percent);
  void Apply();

  PercentList* quick_;
};
