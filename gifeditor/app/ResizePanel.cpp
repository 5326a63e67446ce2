/*
 * Builds the editor's resize group: width and height boxes, a link picture shown while Constrain
 * Proportions is checked, an editable percent list and Apply. An edit in either box runs
 * SizeChanged, which while proportions are constrained hands the other box to WriteProportional.
 * ChangingWidth and ChangingHeight in the shared editor state keep the boxes from answering each
 * other. The percent list fills both boxes from the current size. Apply checks both values against
 * 1..2048, resizes the true-colour picture and calls Rebuild if one is set.
 */
#include "gifeditor/app/ResizePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "common/sizeboxes/DigitsBox.h"
#include "common/sizeboxes/PercentList.h"
#include "gifeditor/core/EditorState.h"
#include "platform/shell/MessageBoxes.h"

namespace {

constexpr double kLargest = 2048;

QLabel* label(QWidget* parent, const char* text, int left, int top) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setGeometry(left, top, 52, 17);
  return l;
}

}  // namespace

ResizePanel::ResizePanel(QWidget* parent) : QGroupBox("New Size (Pixels)", parent) {
  lblWidth = label(this, "Width :", 16, 28);
  txtW = new DigitsBox(this);
  txtW->setGeometry(72, 24, 64, 22);
  lblHeight = label(this, "Height :", 16, 60);
  txtH = new DigitsBox(this);
  txtH->setGeometry(72, 56, 64, 22);
  Image_Link = new QLabel(this);
  Image_Link->setGeometry(142, 30, 14, 34);
  Image_Link->setPixmap(LinkPicture());
  Image_Link->setVisible(false);
  lblQuick = label(this, "Percent :", 16, 96);
  cbQuick = new QComboBox(this);
  cbQuick->setEditable(true);
  cbQuick->setGeometry(72, 92, 84, 22);
  quick_ = new PercentList(cbQuick, [this](double percent) { ScaleTo(percent); });
  chkAspectRatio = new QCheckBox("Constrain Proportions", this);
  chkAspectRatio->setGeometry(16, 128, 165, 17);
  CmdOK = new QPushButton("Apply", this);
  CmdOK->setGeometry(48, 164, 97, 33);
  CmdOK->setIconSize(QSize(24, 24));

  // The width box passes true: it reads ChangingHeight as the other box's flag and hands on its
  // own ChangingWidth.
  connect(txtW, &QLineEdit::textChanged, this, [this] { SizeChanged(txtW, txtH, true); });
  connect(txtH, &QLineEdit::textChanged, this, [this] { SizeChanged(txtH, txtW, false); });
  connect(chkAspectRatio, &QCheckBox::toggled, this, [this](bool on) { Image_Link->setVisible(on); });
  connect(CmdOK, &QPushButton::clicked, this, [this] { Apply(); });
}

void ResizePanel::FillPercents() { quick_->Fill(); }

void ResizePanel::ChoosePercent(int index) { quick_->Choose(index); }

void ResizePanel::WriteSize(std::int32_t width, std::int32_t height) {
  txtW->setText(QString::number(width));
  txtH->setText(QString::number(height));
}

// The change handling of one box; the other box runs it with the roles exchanged.
void ResizePanel::SizeChanged(DigitsBox* box, DigitsBox* other, bool widthBox) {
  OneForZero(box);
  EditorState& e = Editor();
  const bool theirs = widthBox ? e.ChangingHeight : e.ChangingWidth;
  // Nothing passes on while proportions are free or while the other box's flag is set, which stops
  // the two boxes from updating each other back and forth.
  if (!chkAspectRatio->isChecked() || theirs) return;
  bool& mine = widthBox ? e.ChangingWidth : e.ChangingHeight;
  const double from = widthBox ? e.CurrentWidth : e.CurrentHeight;
  const double to = widthBox ? e.CurrentHeight : e.CurrentWidth;
  WriteProportional(other, LeadingNumber(box->text()), from, to, mine);
}

void ResizePanel::ScaleTo(double percent) {
  WriteSize(std::int32_t(ScaledSize(percent, Editor().CurrentWidth)),
            std::int32_t(ScaledSize(percent, Editor().CurrentHeight)));
}

void ResizePanel::Apply() {
  const double w = LeadingNumber(txtW->text()), h = LeadingNumber(txtH->text());
  // Width 3000 or 0 is refused with the message, and nothing changes.
  if (w < 1 || w > kLargest || h < 1 || h > kLargest) {
    shell::MsgBox("Please enter an integer between 1 and 2048.", shell::MsgIcon::Exclamation);
    return;
  }
  EditorState& e = Editor();
  // An unchanged size returns here, with no wait cursor, resize or Rebuild.
  if (w == e.CurrentWidth && h == e.CurrentHeight) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A fractional value is cut toward zero, so 120.9 becomes 120.
  e.TrueColorDIB.Resize(int(w), int(h), true);
  // Rebuild may be empty; then only the picture is resized before the cursor is restored.
  if (Rebuild) Rebuild();
  QApplication::restoreOverrideCursor();
}
