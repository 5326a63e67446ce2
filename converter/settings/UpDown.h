// An up-down control: two arrow buttons that step a value within a range and write it
// into their buddy box. Values set by the program are clamped and never written to the
// buddy: only a user's step is.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent = nullptr);

  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void SetValue(int v);
  // The box the arrows write into; null for an unbound up-down.
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }

  // A user's step, as if an arrow were clicked: +1 or -1.
  void Step(int direction);

 signals:
  // After a user's step moved the value (and wrote the buddy).
  void Changed(int value);

 private:
  QToolButton* up_;
  QToolButton* down_;
  QLineEdit* buddy_ = nullptr;
  int min_ = 0, max_ = 100, value_ = 0;
};
