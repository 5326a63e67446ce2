/*
 * Base for the conversion settings windows. It sets the title and frame, adds the shared Cancel
 * and Convert buttons, and offers helpers for blue-captioned group boxes and one-line labels.
 * Convert and Cancel write the shared acceptance flag before hiding or closing the dialog. A close
 * from Cancel, the close box or Esc schedules deletion, while Convert only hides the dialog, so
 * the caller can still read its controls.
 */
#include "converter/settings/SettingsDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "converter/state/ConverterState.h"
#include "platform/skin/Skin.h"

SettingsDialog::SettingsDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Convert Setting");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
}

void SettingsDialog::AddButtons(const QString& cancel, const QString& convert, int cancelLeft, int top) {
  Cmd_Cancel = new QPushButton(cancel, this);
  Cmd_Cancel->setGeometry(cancelLeft, top, 100, 33);
  Cmd_Cancel->setIcon(skin::SharedImageStore().GetImage(15, 0));
  Cmd_Convert = new QPushButton(convert, this);
  // Convert sits 108 pixels to the right of Cancel: Cancel's 100-pixel width plus an 8-pixel gap.
  Cmd_Convert->setGeometry(cancelLeft + 108, top, 100, 33);
  Cmd_Convert->setIcon(skin::SharedImageStore().GetImage(3, 0));
  // Being the default button, Convert answers Enter.
  Cmd_Convert->setDefault(true);
  connect(Cmd_Convert, &QPushButton::clicked, this, [this] { Convert(); });
  connect(Cmd_Cancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

void SettingsDialog::Convert() {
  Shared().SettingsAccepted = true;
  // The dialog is hidden rather than closed, because closeEvent would schedule its deletion.
  hide();
}

void SettingsDialog::Cancel() {
  Shared().SettingsAccepted = false;
  close();
}

void SettingsDialog::closeEvent(QCloseEvent* e) {
  // The close box unloads the dialog and leaves the flag as it was. (Deleting on close
  // through the widget attribute would also delete it after Convert, when exec returns.)
  QDialog::closeEvent(e);
  // Deletion is scheduled only when the close was accepted, so a refused close keeps the dialog
  // alive.
  if (e->isAccepted()) deleteLater();
}

void SettingsDialog::keyPressEvent(QKeyEvent* e) {
  // Esc acts as the close box: the dialog is unloaded.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

QGroupBox* SettingsDialog::Group(QWidget* parent, const QString& title, const QRect& place) {
  auto* g = new QGroupBox(title, parent);
  g->setGeometry(place);
  BlueCaption(g);
  return g;
}

void SettingsDialog::BlueCaption(QGroupBox* group) {
  QPalette pal = group->palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 192));
  group->setPalette(pal);
}

QLabel* SettingsDialog::Label(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* l = new QLabel(text, parent);
  // Every label is 17 pixels high; only its position and width vary.
  l->setGeometry(left, top, width, 17);
  return l;
}
