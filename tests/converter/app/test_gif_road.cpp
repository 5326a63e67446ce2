// The GIF road's ends: a failed import, a Stop that comes after FFmpeg has finished, the
// loop count and the delay in the saved file, and the information text's colours line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <string>

#include "MainWindowSupport.h"
#include "converter/app/frmConverting.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/runner/AVC.h"
#include "converter/settings/UpDown.h"
#include "converter/settings/frmConvertSetting.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Message boxes that also look at the main window while each one is shown.
class WatchingBoxes final : public shell::MessageBoxes {
 public:
  std::function<void(const std::string&)> onShow;
  std::vector<std::string> texts;
  // Records the text, then calls onShow while the box counts as shown, so a test can look at the
  // window at that moment.
  void Show(const std::string& text, shell::MsgIcon, const std::string&) override {
    texts.push_back(text);
    if (onShow) onShow(text);
  }
};

// Masking to the colour bits ignores alpha.
bool allBlack(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0) return false;
  // A null image has no pixels to fail the loop, so it is rejected here.
  return !image.isNull();
}

// Finished means not busy and with the progress dialog gone.
bool finished(const frmMain& m) { return !m.Busy() && m.Converting.isNull(); }

// A shown main window whose runner uses the program folder's FFmpeg program, and a clip.
class GifRoad : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    clip_ = makeClip(dir_.path.string());
    // An assertion in SetUp ends the test before the window is built.
    ASSERT_FALSE(clip_.empty());
    m_ = std::make_unique<frmMain>();
    // A real FFmpeg in the program folder does the conversions.
    m_->AVC1->SetProgramFolder(KESTRAVA_PROGRAM_DIR);
    m_->show();
  }
  void TearDown() override {
    if (m_) m_->close();
  }
  Scratch dir_{"gifroad"};
  std::string clip_;
  std::unique_ptr<frmMain> m_;
};

TEST_F(GifRoad, AFailedImportComesAfterTheDialogAndLeavesNothingOfTheLastResult) {
  frmMain& m = *m_;
  const std::string bad = (dir_.path / "not-a-video.mpg").string();
  {
    QFile f(QString::fromStdString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text, not a video\n");
  }
  // A first, good run leaves a result with information text, which the failed import must clear.
  startGifRun(m, fakes, clip_);
  // Allows up to 60 s for the good run to finish and enable the save panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished(m) && m.c.Cmd_Panels[4]->isEnabled(); }, 60000));
  ASSERT_FALSE(m.c.Txt_InfoSave->toPlainText().isEmpty());

  WatchingBoxes boxes;
  shell::ScopedInstall<shell::MessageBoxes> watching(boxes);
  // The flags start true, so the checks below fail if the second box never appears.
  bool progressShown = true, infoShown = true, pictureShown = true;
  boxes.onShow = [&](const std::string& text) {
    if (text != "Can not support this file.") return;
    // The snapshot is taken only for the second box, while it is on screen.
    progressShown = !m.Converting.isNull() && m.Converting->isVisible();
    infoShown = !m.c.Txt_InfoSave->toPlainText().isEmpty();
    pictureShown = m.Canvas->DIB.hDIB() != nullptr;
  };
  startGifRun(m, fakes, bad);  // the open fails, the convert command stays
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished(m) && boxes.texts.size() == 2; }, 60000));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't open this file.", "Can not support this file."}));
  EXPECT_FALSE(progressShown);
  EXPECT_FALSE(infoShown);
  EXPECT_FALSE(pictureShown);

  // Every trace of the last result must be gone: the frames, the save controls, the information
  // text, the frame label and the picture.
  EXPECT_EQ(m.Animation->FramesCount(), 0);
  EXPECT_FALSE(m.c.Cmd_Panels[4]->isEnabled());
  EXPECT_FALSE(m.mnuFiles[7]->isEnabled());
  EXPECT_FALSE(m.c.chkTransparent->isEnabled());
  EXPECT_TRUE(m.c.Txt_InfoSave->toPlainText().isEmpty());
  EXPECT_EQ(m.c.lbl_CurrentFrame->text(), "Frame : 0");
  EXPECT_TRUE(allBlack(m.Canvas->grab().toImage()));
}

TEST_F(GifRoad, AStopAfterFfmpegEndedButBeforeTheImportDiscardsTheRun) {
  frmMain& m = *m_;
  // The real program, and a mark once it has written its whole file.
  const std::string ended = (dir_.path / "ended").string();
  writeFfmpegStandIn(dir_.path.string(),
                     std::string("'") + KESTRAVA_PROGRAM_DIR + "/avformat.dll' \"$@\"\ntouch '" + ended + "'\n");
  m.AVC1->SetProgramFolder(QString::fromStdString(dir_.path.string()));
  placeResult(m, "GIF");
  const cGIF* last = m.Animation.get();
  startGifRun(m, fakes, clip_);
  ASSERT_TRUE(m.Busy());
  m.Timer_AVC->stop();  // the runner's next look at the pipe waits for the Stop
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ended); }, 60000));
  QTest::qWait(300);  // the stand-in ends right after its mark
  // The Stop arrives while the runner is held and after FFmpeg has finished; restarting the timer
  // lets the runner see it.
  m.Converting->Cmd_Cancel->click();
  m.Timer_AVC->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished(m); }, 10000));
  // The run is dropped: tmp001.avi remains in the temp path, no box is shown, and the same planted
  // animation keeps its 2 frames of width 4.
  EXPECT_TRUE(fs::exists(Values::TempPath() + "tmp001.avi"));
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(m.Animation.get(), last);
  EXPECT_EQ(m.Animation->FramesCount(), 2);
  EXPECT_EQ(m.Animation->ScreenWidth(), 4);
  EXPECT_TRUE(m.c.Cmd_Panels[4]->isEnabled());
}

TEST_F(GifRoad, ManualLoopCountAndFrameDelayReachTheSavedFile) {
  frmMain& m = *m_;
  const std::string out = (dir_.path / "three-times.gif").string();
  startGifRun(m, fakes, clip_, [](frmConvertSetting& s) {
    s.Cmb_GIFLoop->setCurrentIndex(1);
    emit s.Cmb_GIFLoop->activated(1);  // "Manual"
    s.Spin_GIFLoop->Step(+1);
    s.Spin_GIFLoop->Step(+1);  // 3 times
    // Three steps give 0.3 s, which the GIF stores as 30 hundredths; the clip's 20 frames become
    // 20 images.
    for (int i = 0; i < 3; ++i) s.Spin_GIFDelay->Step(+1);
    EXPECT_EQ(s.Txt_GIFDelay->text(), "0.3");
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished(m) && m.c.Cmd_Panels[4]->isEnabled(); }, 60000));
  const GifFile gif = saveAndReadBack(m, fakes, out);
  ASSERT_TRUE(fakes.boxes.shown.empty());
  ASSERT_NE(gif, nullptr);
  // The loop count is read from the NETSCAPE2.0 block, and each frame's delay from its control
  // block.
  EXPECT_EQ(gif->ImageCount, 20);
  EXPECT_EQ(loopCount(gif.get()), 3);
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, 30) << i;
  }
}

TEST_F(MainWindow, TheColoursLineGivesTheBitsThePaletteNeeds) {
  frmMain m;
  // The bit count is the fewest bits whose 2^bits covers the entry count, but at least 1: 3
  // entries need 2 and 129 need 8.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {129, 8}, {256, 8}};
  for (auto [entries, bits] : cases) {
    SCOPED_TRACE(entries);
    // Each case gets a fresh result, so only the palette size changes.
    placeResult(m, "GIF");
    m.Animation->GlobalPaletteEntries(std::int16_t(entries));
    m.StartGIFPreview();
    m.ShowGIFInfo();
    const QStringList lines = m.c.Txt_InfoSave->toPlainText().split('\n');
    // The fifth and sixth of the six lines carry the bit depth and the palette count.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[4].trimmed(), QString("Total Colors   : %1 bpp").arg(bits));
    EXPECT_EQ(lines[5].trimmed(), QString("Total Palettes : %1").arg(entries));
  }
  m.close();
}

}  // namespace
