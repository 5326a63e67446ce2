// frmAbout: the about box, shown modally from the Help menu with the main window as owner.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  // The version shown is the build's (KESTRAVA_VERSION_MAJOR and _MINOR) unless given.
  explicit frmAbout(QWidget* owner = nullptr);
  frmAbout(QWidget* owner, int major, int minor);

  // "Version 1.5": both numbers in plain decimal.
  static QString VersionText(int major, int minor);

  QFrame* TabControlPage1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* Lbl_SiteAddress = nullptr;
  QPushButton* Cmd_OK = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
