// Every caption of Repair's window fits its control in the font the program uses.
#include <gtest/gtest.h>

#include "platform/shell/ShellFakes.h"
#include "repair/app/frmMain.h"
#include "tests/support/CaptionFit.h"
#include "tests/support/TestSupport.h"

namespace {

// The window over an empty program folder: it refuses the work and keeps its first text.
// Its label also reads the end of a run.
TEST(RepairCaptions, WindowWithEachText) {
  TestApp();
  Scratch folder("repair-captions");
  shell::RecordingMessageBoxes boxes;
  shell::ScopedInstall<shell::MessageBoxes> installBoxes{boxes};
  frmMain m("", folder.path.string());
  m.show();
  captionfit::ExpectCaptionsFit(m);
  m.lbl_1->setText("Completed");
  captionfit::ExpectCaptionsFit(m);
  m.close();
}

}  // namespace
