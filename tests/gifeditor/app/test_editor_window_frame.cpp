// The editor window on an X display of its own, first without and then with a window
// manager's frame: Help and Exit keep their distance from the bottom of the window, frame
// included, also when the frame comes after the window was shown.
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdlib>

#include "tests/gifeditor/app/EditorWindowSupport.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace editortest;

// One display for the whole process: the application stays connected to it to the end.
XvfbDisplay& Display() {
  static XvfbDisplay display;
  return display;
}

class FramedEditorWindow : public EditorWindow {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Display().Name().empty()) << "no Xvfb";
    setenv("DISPLAY", Display().Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    EditorWindow::SetUp();
  }
  int Top(int button) const { return window->c.Cmd_Navigate[std::size_t(button)]->y(); }
  int Outer() const { return window->frameGeometry().height(); }
};

TEST_F(FramedEditorWindow, HelpAndExitStayAtTheBottomOfTheFrame) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Start()));
  // No window manager, no frame: 114 2/3 and 75 1/3 pixels above the client's bottom.
  EXPECT_EQ(Outer(), 550);
  EXPECT_EQ(Top(5), 435);
  EXPECT_EQ(Top(6), 475);
  window->close();
  window.reset();
  ResetEditor();

  ASSERT_TRUE(Display().StartWindowManager((dir.path / "twmrc").string()));
  frmMain& m = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Outer() > 550; }, 30000)) << "no frame came";
  EXPECT_EQ(m.size(), QSize(752, 550));
  // The frame arrives after the window was shown; the buttons follow it. Of a frame of
  // whole pixels 114 2/3 above the bottom rounds to 115, 75 1/3 to 75.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Top(5) == Outer() - 115 && Top(6) == Outer() - 75; }, 10000));
  EXPECT_EQ(Top(5), Outer() - 115) << "outer height " << Outer();
  EXPECT_EQ(Top(6), Outer() - 75) << "outer height " << Outer();
}

}  // namespace
