// Repair's main window: lists the program folder's components, writes the batch file
// "regfile.bat" one line per step-timer tick, runs it with the program folder's command
// processor, waits for the run to end on the end timer and reports.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/process/process.h"
#include "repair/app/FileListBox.h"

class QLabel;
class QTimer;
class XP_ProgressBar;

class frmMain : public QWidget {
  Q_OBJECT
 public:
  // Loads the window for the command line on `programFolder`, which holds the components,
  // the batch file and the command processor. The load may already end the program.
  frmMain(const std::string& commandLine, std::string programFolder);
  ~frmMain() override;

  QLabel* lbl_1 = nullptr;
  XP_ProgressBar* ProgressBar = nullptr;
  FileListBox FileList;
  QTimer* Timer_Start = nullptr;
  QTimer* Timer_End = nullptr;

  std::int16_t FileIndex = -1;
  bool SilentMode = false;

  std::string BatchPath() const { return programFolder_ + "/" + kBatchFile; }
  // True once the program has ended: refused, completed, failed or closed.
  bool Ended() const { return ended_; }

  static bool IsExcluded(const std::string& name);
  // The batch line that registers `name`, or "" when it cannot stand on one line.
  static std::string BatchLine(const std::string& name);

  static constexpr const char* kTitle = "Repair";
  static constexpr const char* kBatchFile = "regfile.bat";
  static constexpr const char* kCannotRepair = "Can not repair! Please reinstall the program.";
  static constexpr const char* kCompleted = "Repair was completed. Please run again the program.";

 signals:
  // The program ends now.
  void ProgramEnded();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Load(const std::string& commandLine);
  void Timer_Start_Timer();
  void Timer_End_Timer();
  bool CreateBatchFile();
  void AppendBatchLine(const std::string& name);
  // The message (unless silent), then the end.
  void Fail();
  void EndProgram();

  std::string programFolder_;
  process::Child batchRun_;
  bool ended_ = false;
};
