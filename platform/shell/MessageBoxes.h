// The window system's message box, titled with the program's title.
#pragma once

#include <string>

#include "platform/shell/Replaceable.h"

namespace shell {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };

class MessageBoxes : public Replaceable<MessageBoxes> {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with one OK button.
  virtual void Show(const std::string& text, MsgIcon icon, const std::string& title) = 0;

  static MessageBoxes& Real();
};

// "Kestrava", "Sorvik" or "Repair": set once at start-up.
void SetProgramTitle(const std::string& title);
const std::string& ProgramTitle();

// A message box titled with the program's title.
void MsgBox(const std::string& text, MsgIcon icon);

}  // namespace shell
