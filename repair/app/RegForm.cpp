/*
 * Builds the start-up form but keeps it hidden, then loads the main window. A load that has
 * already ended the program returns 0 without an event loop; otherwise the loop runs until the
 * main window's ProgramEnded signal exits it.
 */
#include "repair/app/RegForm.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

#include "platform/shell/MessageBoxes.h"
#include "repair/app/frmMain.h"

RegForm::RegForm() {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMinimized);
  setFixedSize(290, 34);
  Label1 = new QLabel(QStringLiteral("Processing Please Wait..."), this);
  Label1->setFont(QFont(QStringLiteral("MS Sans Serif"), 18));
  Label1->setGeometry(0, 0, 290, 34);
}

int RegForm::Run(QApplication& app, const std::string& commandLine, const std::string& programFolder) {
  shell::SetProgramTitle(frmMain::kTitle);
  RegForm start;
  start.hide();
  frmMain main(commandLine, programFolder);
  if (main.Ended()) return 0;
  QObject::connect(&main, &frmMain::ProgramEnded, &app, [&app] { app.exit(0); });
  main.show();
  app.exec();
  return 0;
}
