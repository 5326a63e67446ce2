#include "common/sizeboxes/DigitsBox.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

DigitsBox::DigitsBox(QWidget* parent) : QLineEdit(parent) {
  // Rejects a paste that is not all digits; typed keys are filtered below.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
}

void DigitsBox::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  const bool character = !t.isEmpty() && e->key() != Qt::Key_Delete;
  if (!character) {
    QLineEdit::keyPressEvent(e);  // caret keys, Delete
    return;
  }
  const QChar c = t.at(0);
  if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b'))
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
