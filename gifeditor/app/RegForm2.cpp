#include "gifeditor/app/RegForm2.h"

#include <QApplication>

#include "gifeditor/app/frmMain.h"
#include "gifeditor/core/mGlobal.h"
#include "gifeditor/loader/PictureLoader.h"
#include "imaging/canvas/ucCanvas.h"
#include "platform/shell/MessageBoxes.h"

namespace RegForm2 {
namespace {

// The command line is one path as it stands; quotes around it are no part of a file's
// name, so a quoted path names no file.
raster::PicturePtr ReadStartupPicture(const std::string& path) {
  if (path.find('"') != std::string::npos) return nullptr;
  return PictureLoader::LoadPicture(path);
}

}  // namespace

std::unique_ptr<frmMain> Start(const std::string& StartupPicturePath) {
  auto window = std::make_unique<frmMain>();
  if (!StartupPicturePath.empty()) {
    window->PicLoad.reset();
    window->PicLoad = ReadStartupPicture(StartupPicturePath);
    window->Canvas->Zoom(1);
    QCoreApplication::processEvents();
    if (mGlobal::AdoptPicture(window->PicLoad.get()))
      window->SelectFullSize();
    else
      shell::MsgBox("Can not read this file.", shell::MsgIcon::Exclamation);
  }
  window->show();
  return window;
}

int Run(QApplication& app, const std::string& StartupPicturePath) {
  const std::unique_ptr<frmMain> window = Start(StartupPicturePath);
  return app.exec();
}

}  // namespace RegForm2
