// Every caption of the editor window fits its control in the fonts the program uses.
#include "common/fonts/Fonts.h"
#include "tests/gifeditor/app/EditorWindowSupport.h"
#include "tests/support/CaptionFit.h"

namespace editortest {
namespace {

class EditorCaptions : public EditorWindow {};

TEST_F(EditorCaptions, EditorWindowCaptionsFitTheirControls) {
  installFontSubstitutes();  // as the program does at start
  frmMain& m = Start();
  m.show();
  captionfit::ExpectCaptionsFit(m);
}

}  // namespace
}  // namespace editortest
