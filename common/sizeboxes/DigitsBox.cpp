#include "common/sizeboxes/DigitsBox.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "imaging/common/Rounding.h"

namespace {

QRegularExpression digitsUpTo(int characters) {
  return QRegularExpression(characters > 0 ? QString("[0-9]{0,%1}").arg(characters) : QString("[0-9]*"));
}

}  // namespace

DigitsBox::DigitsBox(QWidget* parent)
    : QLineEdit(parent), pasteRule_(new QRegularExpressionValidator(digitsUpTo(0), this)) {
  // Rejects a paste that is not all digits (or too long); typed keys are filtered below.
  setValidator(pasteRule_);
}

void DigitsBox::SetInputLimit(int characters) {
  inputLimit_ = characters > 0 ? characters : 0;
  pasteRule_->setRegularExpression(digitsUpTo(inputLimit_));
}

void DigitsBox::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  const bool character = !t.isEmpty() && e->key() != Qt::Key_Delete;
  if (!character) {
    QLineEdit::keyPressEvent(e);  // caret keys, Delete
    return;
  }
  const QChar c = t.at(0);
  const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  // The program may have written more than the limit: typing then adds nothing.
  const bool full = inputLimit_ > 0 && text().size() - selectedText().size() >= inputLimit_;
  if ((digit && !full) || c == QLatin1Char('\b'))
    QLineEdit::keyPressEvent(e);
  else
    e->accept();
}

void DigitsBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Qt selects the whole text on keyboard focus after this returns; undo that then.
  QTimer::singleShot(0, this, [this] {
    deselect();
    end(false);
  });
  deselect();
  end(false);
}

double LeadingNumber(const QString& text) {
  double v = 0;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    v = v * 10 + (c.unicode() - '0');
  }
  return v;
}

void OneForZero(QLineEdit* box) {
  if (LeadingNumber(box->text()) != 0) return;
  box->setText("1");
  box->setSelection(0, 1);
}

bool FitsInt16(double v) { return v >= -32768 && v <= 32767; }

bool WriteProportional(QLineEdit* other, double value, double fromBase, double toBase, bool& writing) {
  if (!FitsInt16(value) || fromBase == 0) return false;
  writing = true;
  other->setText(QString::number(RoundHalfEven(value / fromBase * toBase)));
  writing = false;
  return true;
}
