// Every caption of the converter's windows fits its control in the fonts the program uses:
// the panes' designed faces mapped to the metric-compatible ones it ships, and the
// desktop's own face in the dialogs.
#include <gtest/gtest.h>

#include <QDialog>
#include <memory>

#include "common/fonts/Fonts.h"
#include "converter/app/frmConverting.h"
#include "converter/app/frmFlashMsg.h"
#include "converter/app/frmMain.h"
#include "converter/common/frmAbout.h"
#include "converter/settings/frmConvertSWFSetting.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "platform/shell/ShellFakes.h"
#include "tests/support/CaptionFit.h"
#include "tests/support/TestSupport.h"

namespace {

class ConverterCaptions : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    installFontSubstitutes();  // as the program does at start
    Shared() = ConverterState{};
    Shared().SourceWidth = 320;
    Shared().SourceHeight = 240;
  }
  shell::InstalledFakes fakes;
};

void ExpectFitsShown(QWidget& window) {
  window.show();
  captionfit::ExpectCaptionsFit(window);
  window.hide();
}

// The main window first: it fills the image store whose icons the dialogs' buttons carry.
TEST_F(ConverterCaptions, MainWindowAndItsDialogs) {
  frmMain m;
  ExpectFitsShown(m);
  QDialog* const dialogs[] = {new frmConvertSetting(&m), new frmConvertSWFSetting(&m), new frmAbout(&m)};
  for (QDialog* d : dialogs) ExpectFitsShown(*d);
  frmFlashMsg notice;
  ExpectFitsShown(notice);
  m.close();
}

// The progress dialog with each text a run writes into it.
TEST_F(ConverterCaptions, ProgressDialogWithEachText) {
  frmMain m;
  auto* progress = new frmConverting(&m);
  for (const char* text : {"Converting ...", "Analyzing...", "Converting...", "Creating...", "Transparency...",
                           "Palette Optimizing...", "Frame Optimizing..."}) {
    progress->SetText(text);
    ExpectFitsShown(*progress);
  }
  m.close();
}

}  // namespace
