// Repair's start-up form: loaded first and never seen; it shows the main window and stays
// hidden for the life of the program.
#pragma once

#include <QWidget>
#include <string>

class QApplication;
class QLabel;

class RegForm : public QWidget {
  Q_OBJECT
 public:
  RegForm();

  QLabel* Label1 = nullptr;

  // Runs the program on `programFolder` for the command line; returns its exit code once
  // the main window has ended it.
  static int Run(QApplication& app, const std::string& commandLine, const std::string& programFolder);
};
