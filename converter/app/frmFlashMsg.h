// The notice shown at start-up when the SWF player cannot work in this build.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmFlashMsg : public QDialog {
  Q_OBJECT
 public:
  explicit frmFlashMsg(QWidget* owner = nullptr);

  QLabel* lblTitle;
  QPushButton* Cmd_Download;
  QPushButton* Cmd_No;
};
