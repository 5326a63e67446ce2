// The editable "Percent" list of the size panels of both programs: nine choices from
// "10%" to "200%", typed digits only, anything above 200 written back as "200". Every
// choice and every typed change hands the percent to the panel, which scales its base
// size with ScaledSize.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QComboBox;
class QPixmap;

// percent / 100 in single precision times the base, rounded half to even.
std::int64_t ScaledSize(double percent, std::int32_t base);

// The picture beside the two size boxes while their proportions are constrained.
QPixmap LinkPicture();

class PercentList : public QObject {
 public:
  // `list` must be editable; `scale` receives the percent of each choice or edit.
  PercentList(QComboBox* list, std::function<void(double percent)> scale);

  // Replaces the items with the nine choices.
  void Fill();
  // Selects item `index` and scales by it, as a click on it does.
  void Choose(int index);

 private:
  void Chosen(int index);
  void Edited();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QComboBox* list_;
  std::function<void(double)> scale_;
};
