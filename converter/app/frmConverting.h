// The progress dialog of a conversion: a text, an activity bar and the "Stop" button.
// The bar is also the progress sink handed to the library's long operations.
#pragma once

#include <QDialog>

#include "imaging/common/ProgressIndicator.h"

class QLabel;
class QProgressBar;
class QPushButton;

class frmConverting : public QDialog, public ProgressIndicator {
  Q_OBJECT
 public:
  explicit frmConverting(QWidget* owner);

  QLabel* lbl_Text;
  QProgressBar* ProgressBar1;
  QPushButton* Cmd_Cancel;

  void SetMax(std::int32_t max) override;
  void SetValue(std::int32_t value) override;
  void SetText(const QString& text);  // repainted at once

 signals:
  void StopClicked();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
