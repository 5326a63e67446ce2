/*
 * Builds a fixed-size progress dialog with a bold caption, a bar that starts at 0 to 100, and a
 * Stop button that emits StopClicked. SetMax and SetValue pass the ProgressIndicator calls
 * straight to the bar, and SetText repaints the caption at once. Neither the close box nor Esc
 * closes it, so its owner must hide or delete it.
 */
#include "converter/app/frmConverting.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/skin/Skin.h"

frmConverting::frmConverting(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Please wait...");
  // No close box, no system menu, no minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(361, 112);
  lbl_Text = new QLabel("Converting ...", this);
  QFont f("Arial");
  f.setPointSizeF(8.25);
  f.setBold(true);
  lbl_Text->setFont(f);
  lbl_Text->setGeometry(8, 16, 113, 17);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(8, 32, 345, 25);
  ProgressBar1->setTextVisible(false);
  // SetMax later changes only the maximum, so callers set it before feeding values.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  Cmd_Cancel = new QPushButton("Stop", this);
  Cmd_Cancel->setGeometry(256, 72, 97, 33);
  // Id 10 is the image frmMain stores from img_cancel.bmp.
  Cmd_Cancel->setIcon(skin::SharedImageStore().GetImage(10, 0));
  // Not auto-default, so pressing Enter does not stop the run.
  Cmd_Cancel->setAutoDefault(false);
  connect(Cmd_Cancel, &QPushButton::clicked, this, &frmConverting::StopClicked);
}

void frmConverting::SetMax(std::int32_t max) {
  ProgressBar1->setMaximum(max);
}

void frmConverting::SetValue(std::int32_t value) { ProgressBar1->setValue(value); }

void frmConverting::SetText(const QString& text) {
  lbl_Text->setText(text);
  // repaint() paints at once, so the new text shows even while a long operation holds the event
  // loop.
  lbl_Text->repaint();
}

void frmConverting::closeEvent(QCloseEvent* e) {
  // Only the program closes this dialog (through deleteLater / hide).
  e->ignore();
}

void frmConverting::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // Esc does not close it
  QDialog::keyPressEvent(e);
}
