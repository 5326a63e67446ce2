/*
 * Implements MessageBoxes with a modal QMessageBox parented to the active window, and keeps the
 * program title in a function-local static string. MsgBox passes that title to whatever
 * MessageBoxes::Current() returns, so an installed replacement receives it too.
 */
#include "platform/shell/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace shell {
namespace {

QMessageBox::Icon QtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Exclamation:
      // Exclamation has no Qt name of its own and maps to the warning icon.
      return QMessageBox::Warning;
    case MsgIcon::Critical:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    // None, and any value outside the enum, falls through to NoIcon.
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(const std::string& text, MsgIcon icon, const std::string& title) override {
    QMessageBox box(QtIcon(icon), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
  }
};

std::string& TitleSlot() {
  static std::string title;
  return title;
}

}  // namespace

MessageBoxes& MessageBoxes::Real() {
  static QtMessageBoxes boxes;
  return boxes;
}

void SetProgramTitle(const std::string& title) { TitleSlot() = title; }
const std::string& ProgramTitle() { return TitleSlot(); }

void MsgBox(const std::string& text, MsgIcon icon) { MessageBoxes::Current().Show(text, icon, ProgramTitle()); }

}  // namespace shell
