// Save As: the animated GIF through the writer, the SWF result by copying its file.
#include <QApplication>
#include <QFile>
#include <QPushButton>

#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"
#include "platform/shell/MessageBoxes.h"

namespace {

// Replaces `target` with a copy of `source`; the old target stays until the copy is whole.
bool copyReplacing(const QString& source, const QString& target) {
  const QString partial = target + ".part";
  QFile::remove(partial);
  if (!QFile::copy(source, partial)) return false;
  QFile::remove(target);
  if (QFile::rename(partial, target)) return true;
  QFile::remove(partial);
  return false;
}

}  // namespace

void frmMain::SaveAs() {
  if (!c.Cmd_Panels[4]->isEnabled()) return;
  shell::CommonDialog& dlg = CommonDialog1;
  dlg.Owner = this;
  dlg.DialogFilterIndex = 1;
  dlg.DialogFileName.clear();
  dlg.DialogFlags = 2050;
  dlg.CancelRaisesError = true;
  const std::string& format = Shared().OutputFormat;
  if (format == "GIF") dlg.DialogFilter = "Animated GIF files (*.gif)|*.gif|";
  if (format == "SWF") dlg.DialogFilter = "Shockwave Flash files (*.swf)|*.swf|";
  dlg.DialogFileName.clear();
  if (!dlg.ShowSaveDialog()) {
    Canvas->Repaint();  // cancelled
    return;
  }
  QCoreApplication::processEvents();
  const QString path = QString::fromStdString(dlg.DialogFileName);
  bool saved = true;
  if (format == "GIF") {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    saved = Animation && Animation->Save(path.toStdString());
    QApplication::restoreOverrideCursor();
  } else if (format == "SWF") {
    saved = copyReplacing(QString::fromStdString(Values::TempPath()) + "tmp001.tmp", path);
  }
  if (!saved) shell::MsgBox("Unexpected error!", shell::MsgIcon::Exclamation);
}
