// Save As: the animated GIF through the writer, the SWF result by copying its file.
#include <QApplication>
#include <QPushButton>
#include <fstream>

#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/GIFByteSink.h"
#include "imaging/gif/cGIF.h"
#include "platform/shell/MessageBoxes.h"

namespace {

// Replaces `target` with a copy of `source` the way the GIF road replaces its file: one
// rename of a whole new file beside it, so the target is the old file or the whole new
// one, never a part, no other file there is touched, and a replaced file keeps its
// permissions.
bool copyReplacing(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  return WriteFileReplacing(target, [&in](GIFByteSink& sink) {
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      if (!sink.Write(reinterpret_cast<const std::uint8_t*>(buffer), std::size_t(in.gcount()))) return false;
    return in.eof();
  });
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
    saved = copyReplacing(Values::TempPath() + "tmp001.tmp", path.toStdString());
  }
  if (!saved) shell::MsgBox("Unexpected error!", shell::MsgIcon::Exclamation);
}
