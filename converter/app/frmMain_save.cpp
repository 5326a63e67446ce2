// Save As: the animated GIF through the writer, the SWF result by copying its file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cerrno>
#include <filesystem>

#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"
#include "platform/shell/MessageBoxes.h"

namespace {

// Appends everything of the file at `source` to `out`.
bool copyInto(const std::string& source, int out) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer + done, std::size_t(got - done));
      if (put > 0)
        done += put;
      else if (put == 0 || errno != EINTR)
        ok = false;
    }
    if (!ok) break;
  }
  ::close(in);
  return ok;
}

// Replaces `target` with a copy of `source` by one rename of a file of its own in the
// target's folder: the target is the old file or the whole new one, never a part, and no
// other file there is touched. A replaced file keeps its permissions; a new one gets the
// source's, as a copy would.
bool copyReplacing(const std::string& source, const std::string& target) {
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::string temporary = ((folder.empty() ? std::filesystem::path(".") : folder) / ".kestrava-XXXXXX").string();
  const int out = ::mkstemp(temporary.data());
  if (out < 0) return false;
  struct stat mode {};
  const bool known = ::stat(target.c_str(), &mode) == 0 || ::stat(source.c_str(), &mode) == 0;
  bool ok = copyInto(source, out) && known && ::fchmod(out, mode.st_mode & 07777) == 0;
  ok = ::close(out) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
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
    saved = copyReplacing(Values::TempPath() + "tmp001.tmp", path.toStdString());
  }
  if (!saved) shell::MsgBox("Unexpected error!", shell::MsgIcon::Exclamation);
}
