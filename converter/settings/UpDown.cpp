/*
 * Builds the up-down from two auto-repeating arrow buttons stacked with no margins. Each click
 * runs Step, which alone writes the buddy and emits Changed; SetRange and SetValue only clamp.
 */
#include "converter/settings/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::SetRange(int min, int max) {
  min_ = min;
  // A max below min collapses the range to min: SetRange(5, 2) gives 5..5, so clamp never gets an
  // inverted range.
  max_ = std::max(min, max);
  value_ = std::clamp(value_, min_, max_);
}

void UpDown::SetValue(int v) { value_ = std::clamp(v, min_, max_); }

void UpDown::Step(int direction) {
  // Clamping and then comparing makes a click at either end do nothing. At max 100 with value 100,
  // nothing is written or emitted.
  const int next = std::clamp(value_ + direction, min_, max_);
  if (next == value_) return;
  value_ = next;
  if (buddy_) buddy_->setText(QString::number(value_));
  emit Changed(value_);
}
