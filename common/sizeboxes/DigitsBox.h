// A text box that takes decimal digits only: typed digits and Backspace pass, every other
// character (control characters and so the cut, copy and paste shortcuts too) is dropped;
// pasted text is taken only when it is all digits. On focus the caret goes to the end.
#pragma once

#include <QLineEdit>

class QRegularExpressionValidator;

class DigitsBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit DigitsBox(QWidget* parent = nullptr);

  // At most this many characters by typing and pasting (0, the start: no limit). Unlike
  // a maximum length, it never cuts what the program writes into the box.
  void SetInputLimit(int characters);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  QRegularExpressionValidator* pasteRule_;
  int inputLimit_ = 0;
};

// The number formed by the digits at the start of a text; 0 when it starts with none.
double LeadingNumber(const QString& text);

// The first rule of every size box's change handling: a box whose leading number is 0
// (an emptied box) becomes "1" with that character selected; the write runs the box's
// change handling again, nested.
void OneForZero(QLineEdit* box);

// Whether a number fits the 16-bit sizes of the images the boxes feed.
bool FitsInt16(double v);

// The proportional rule of a size box's change handling while proportions are
// constrained: `other` := value / fromBase x toBase, rounded half to even, computed in
// floating point (division first), with `writing` raised during the write so that the
// other box's nested handling leaves this box alone. False, and nothing written, when the
// value does not fit 16 bits or the base is 0.
bool WriteProportional(QLineEdit* other, double value, double fromBase, double toBase, bool& writing);
