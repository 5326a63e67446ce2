/*
 * Implements Desktop with Qt: addresses and local paths go to QDesktopServices, which picks the
 * handling program, and programs start detached through QProcess with an argument list. Real()
 * hands out one shared instance.
 */
#include "platform/shell/Desktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace shell {
namespace {

class QtDesktop final : public Desktop {
 public:
  bool OpenUrl(const std::string& url) override {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  }
  bool OpenFile(const std::string& path) override {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  }
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
  }
};

}  // namespace

Desktop& Desktop::Real() {
  static QtDesktop desktop;
  return desktop;
}

}  // namespace shell
