#include "common/sizeboxes/PercentList.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "common/sizeboxes/DigitsBox.h"
#include "imaging/common/Rounding.h"

namespace {

const char* const kPercents[] = {"10%", "25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%"};

}  // namespace

std::int64_t ScaledSize(double percent, std::int32_t base) {
  const float f = static_cast<float>(percent / 100);
  return RoundHalfEven(double(f) * base);
}

QPixmap LinkPicture() {
  QPixmap p(14, 34);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QPen(QColor(80, 80, 80), 2));
  g.drawLine(1, 4, 8, 4);
  g.drawLine(8, 4, 8, 30);
  g.drawLine(1, 30, 8, 30);
  return p;
}

PercentList::PercentList(QComboBox* list, std::function<void(double)> scale)
    : QObject(list), list_(list), scale_(std::move(scale)) {
  list_->setInsertPolicy(QComboBox::NoInsert);
  // No completion of typed digits to a listed item: it would append "%" behind the
  // handling below and undo its "200" with all three characters selected.
  list_->setCompleter(nullptr);
  connect(list_, &QComboBox::activated, this, [this](int i) { Chosen(i); });
  connect(list_->lineEdit(), &QLineEdit::textEdited, this, [this] { Edited(); });
  list_->lineEdit()->installEventFilter(this);
}

void PercentList::Fill() {
  list_->clear();
  for (const char* p : kPercents) list_->addItem(p);
}

void PercentList::Choose(int index) {
  list_->setCurrentIndex(index);
  Chosen(index);
}

void PercentList::Chosen(int index) {
  QString text = list_->itemText(index);
  text.chop(1);
  scale_(text.toDouble());
}

bool PercentList::eventFilter(QObject* watched, QEvent* event) {
  // The type first: the box's editor is destroyed after the list itself, and its last
  // events pass here when the list is no longer one.
  if (event->type() == QEvent::KeyPress && watched == list_->lineEdit()) {
    auto* e = static_cast<QKeyEvent*>(event);
    const QString t = e->text();
    if (t.isEmpty() || e->key() == Qt::Key_Delete) return false;  // caret keys pass
    const QChar c = t.at(0);
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool backspace = c == QLatin1Char('\b');
    const QString before = list_->lineEdit()->text();
    const bool full = LeadingNumber(before) > 200 || before.size() > 4;
    return !(digit || backspace) || full;  // true drops the key
  }
  return QObject::eventFilter(watched, event);
}

void PercentList::Edited() {
  QLineEdit* edit = list_->lineEdit();
  if (LeadingNumber(edit->text()) > 200) {
    edit->setText("200");
    Edited();  // a program write runs the change handling once more
    edit->setSelection(0, 3);
  }
  scale_(LeadingNumber(edit->text()));
}
