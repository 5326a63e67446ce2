// What the two conversion settings dialogs share: Convert hides the dialog and leaves it
// loaded, so that the caller can read its controls; Cancel, the close box and Esc unload
// it. The hand-back flag is ConverterState::SettingsAccepted.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SettingsDialog(QWidget* owner);

  QPushButton* Cmd_Cancel = nullptr;
  QPushButton* Cmd_Convert = nullptr;

 protected:
  // The two buttons with their icons, side by side from (cancelLeft, top): Cancel, then
  // Convert.
  void AddButtons(const QString& cancel, const QString& convert, int cancelLeft, int top);
  void Convert();
  void Cancel();
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  // A group box at `place` with its caption in the dialogs' blue.
  static QGroupBox* Group(QWidget* parent, const QString& title, const QRect& place);
  static void BlueCaption(QGroupBox* group);
  // A one-line label.
  static QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width);
};
