// The result pane's GIF player on one small animation of three frames: the frame
// timer's intervals, the first tick, Repeat, Stop, the disposal methods and the slider.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <vector>

#include "MainWindowSupport.h"
#include "converter/app/frmMain.h"
#include "converter/state/ConverterState.h"
#include "imaging/canvas/ucCanvas.h"
#include "imaging/gif/cGIF.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000, kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

// Three frames over a 6 x 4 screen, each in a colour of its own:
//   1: the whole screen red, delay 0, disposal 1 (the frame stays);
//   2: a green 2 x 2 square at (1, 1), delay 3, disposal 2 (its rectangle goes back to
//      the background);
//   3: a blue 2 x 2 square at (3, 1), delay 7, disposal 3 (the picture before it stays).
// The result controls are enabled as a finished build leaves them.
void placeThreeFrames(frmMain& m) {
  Shared().OutputFormat = "GIF";
  auto gif = std::make_unique<cGIF>();
  gif->ScreenWidth(6);
  gif->ScreenHeight(4);
  const std::vector<std::uint8_t> palette = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  struct Frame {
    std::int16_t left, top, width, height;
    std::uint8_t index;
    std::int16_t delay;
    std::uint8_t disposal;
  };
  const Frame frames[] = {{0, 0, 6, 4, 1, 0, 1}, {1, 1, 2, 2, 2, 3, 2}, {3, 1, 2, 2, 3, 7, 3}};
  std::int16_t n = 1;
  for (const Frame& f : frames) {
    ASSERT_TRUE(gif->FrameInsert(n, f.width, f.height));
    gif->FrameLeft(n, f.left);
    gif->FrameTop(n, f.top);
    gif->FrameDelay(n, f.delay);
    gif->FrameDisposalMethod(n, f.disposal);
    cDIB* image = gif->FrameDIBXOR(n);
    image->SetPalette(palette);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) image->lpBits()[y * image->BytesPerScanline() + x] = f.index;
    ++n;
  }
  gif->GlobalPaletteExists(true);
  gif->GlobalPaletteEntries(4);
  m.Animation = std::move(gif);
  m.c.Slider_Gif->setMaximum(3);
  for (QPushButton* b : m.c.Gif_Control) b->setEnabled(true);
  m.c.Slider_Gif->setEnabled(true);
  m.c.Chk_Repeat->setEnabled(true);
}

// The canvas image's pixel as 0xRRGGBB.
std::uint32_t shown(const frmMain& m, int x, int y) {
  const cDIB& d = m.Canvas->DIB;
  const std::uint8_t* p = d.lpBits() + y * d.BytesPerScanline() + x * 4;
  return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

struct Tick {
  int frame, interval;
  bool running;
  friend bool operator==(const Tick&, const Tick&) = default;
};

void PrintTo(const Tick& t, std::ostream* os) {
  *os << "{frame " << t.frame << ", " << t.interval << " ms, " << (t.running ? "running" : "stopped") << "}";
}

class ResultPreview : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    m_ = std::make_unique<frmMain>();
    m_->show();
    placeThreeFrames(*m_);
    // Connected after the window's own handler: sees each tick's outcome.
    QObject::connect(m_->tmrDelay, &QTimer::timeout, [this] {
      ticks_.push_back({m_->PreviewFrame, m_->tmrDelay->interval(), m_->tmrDelay->isActive()});
    });
  }
  void TearDown() override { m_->close(); }
  bool waitForTicks(std::size_t n) {
    return QTest::qWaitFor([&] { return ticks_.size() >= n; }, 5000);
  }
  std::unique_ptr<frmMain> m_;
  std::vector<Tick> ticks_;
};

TEST_F(ResultPreview, WithoutRepeatTheFirstTickStopsOnFrame1AndPlayEndsThere) {
  frmMain& m = *m_;
  m.StartGIFPreview();
  EXPECT_TRUE(m.tmrDelay->isActive());
  EXPECT_EQ(m.tmrDelay->interval(), 1);
  EXPECT_EQ(m.PreviewFrame, 3);
  ASSERT_TRUE(waitForTicks(1));
  QTest::qWait(150);  // a timer that ran on would tick again within this
  EXPECT_EQ(ticks_, (std::vector<Tick>{{1, 100, false}}));
  EXPECT_EQ(m.c.lbl_CurrentFrame->text(), "Frame : 1");
  EXPECT_EQ(m.c.Slider_Gif->value(), 1);
  EXPECT_EQ(shown(m, 0, 0), kRed);

  // Play shows frames 2 and 3, each for its own delay, and ends on frame 1, stopped.
  m.Gif_Control_Click(0);
  ASSERT_TRUE(waitForTicks(4));
  QTest::qWait(150);
  EXPECT_EQ(ticks_, (std::vector<Tick>{{1, 100, false}, {2, 50, true}, {3, 70, true}, {1, 100, false}}));
}

TEST_F(ResultPreview, WithRepeatItLoopsUntilStopShowsFrame1) {
  frmMain& m = *m_;
  m.c.Chk_Repeat->setChecked(true);
  m.StartGIFPreview();
  ASSERT_TRUE(waitForTicks(5));
  const std::vector<Tick> first(ticks_.begin(), ticks_.begin() + 5);
  EXPECT_EQ(first, (std::vector<Tick>{{1, 100, true}, {2, 50, true}, {3, 70, true}, {1, 100, true}, {2, 50, true}}));

  ASSERT_TRUE(QTest::qWaitFor([&] { return m.PreviewFrame == 3; }, 2000));
  EXPECT_EQ(m.c.lbl_CurrentFrame->text(), "Frame : 3");
  m.Gif_Control_Click(2);
  EXPECT_FALSE(m.tmrDelay->isActive());
  EXPECT_EQ(m.PreviewFrame, 1);
  EXPECT_EQ(m.c.Slider_Gif->value(), 1);
  EXPECT_EQ(m.c.lbl_CurrentFrame->text(), "Frame : 1");
  EXPECT_EQ(shown(m, 3, 1), kRed);
}

TEST_F(ResultPreview, DisposalTwoRestoresTheBackgroundAndThreeKeepsThePictureBefore) {
  frmMain& m = *m_;
  m.StartGIFPreview();
  ASSERT_TRUE(waitForTicks(1));
  m.c.Slider_Gif->setValue(2);  // over frame 1, which stays (disposal 1)
  EXPECT_EQ(shown(m, 0, 0), kRed);
  EXPECT_EQ(shown(m, 1, 1), kGreen);
  m.c.Slider_Gif->setValue(3);  // frame 2's square is background again
  EXPECT_EQ(shown(m, 1, 1), kBlack);
  EXPECT_EQ(shown(m, 2, 2), kBlack);
  EXPECT_EQ(shown(m, 3, 1), kBlue);
  EXPECT_EQ(shown(m, 0, 0), kRed);
  m.c.Slider_Gif->setValue(2);  // frame 3 left the picture it was drawn over
  EXPECT_EQ(shown(m, 3, 1), kRed);
  EXPECT_EQ(shown(m, 1, 1), kGreen);
  EXPECT_EQ(m.c.lbl_CurrentFrame->text(), "Frame : 2");
}

// The handle's place on the slider as its style draws it.
QRect handleOf(QSlider* s) {
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.subControls = QStyle::SC_All;
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = s->sliderPosition();
  opt.sliderValue = s->value();
  opt.singleStep = s->singleStep();
  opt.pageStep = s->pageStep();
  opt.tickPosition = s->tickPosition();
  return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

TEST_F(ResultPreview, AProgramChangeOfTheSliderPlaysOnAndAnyPressStops) {
  frmMain& m = *m_;
  QSlider* slider = m.c.Slider_Gif;
  m.c.Chk_Repeat->setChecked(true);
  m.StartGIFPreview();
  ASSERT_TRUE(waitForTicks(1));
  slider->setValue(3);
  EXPECT_TRUE(m.tmrDelay->isActive());
  EXPECT_EQ(m.PreviewFrame, 3);

  const QRect handle = handleOf(slider);
  const QPoint groove(handle.center().x() < slider->width() / 2 ? slider->width() - 3 : 3, slider->height() / 2);
  ASSERT_FALSE(handle.contains(groove));
  QTest::mousePress(slider, Qt::LeftButton, {}, groove);
  EXPECT_FALSE(m.tmrDelay->isActive());
  QTest::mouseRelease(slider, Qt::LeftButton, {}, groove);
  QTest::qWait(150);
  EXPECT_FALSE(m.tmrDelay->isActive());  // paused until Play

  m.Gif_Control_Click(0);
  ASSERT_TRUE(m.tmrDelay->isActive());
  const QPoint grip = handleOf(slider).center();
  QTest::mousePress(slider, Qt::LeftButton, {}, grip);
  EXPECT_FALSE(m.tmrDelay->isActive());
  QTest::mouseRelease(slider, Qt::LeftButton, {}, grip);
}

}  // namespace
