// Tamberlo's Snapshot hands the frame on screen to the real Prenthol program, which
// shows it: both run on an X display of their own (Xvfb), and the picture, reduced as
// the editor reduces it, is looked for on that display's screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "converter/app/frmMain.h"
#include "converter/state/ConverterState.h"
#include "imaging/dib/cDIB.h"
#include "imaging/dither/mDither8bpp.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "platform/video/VideoPane.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbDisplay.h"

namespace fs = std::filesystem;

namespace {

// What the display shows, through the test tool beside this test. The tool's own exit
// (a sanitizer's leak report at its end, say) does not matter, only the file it wrote.
QImage Screen(const std::string& display, const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string command = "DISPLAY=" + display + " ASAN_OPTIONS='" + (asan ? asan : "") +
                              ":detect_leaks=0' '" + shell::ProgramFolder() + "/kestrava_screen_grab' '" +
                              file.string() + "' >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// The frame as the editor shows it at its start: the browser palette, ordered dithering.
QImage AsTheEditorShowsIt(const QImage& frame) {
  cDIB source, reduced;
  source.Create(frame.width(), frame.height(), 32);
  const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < frame.height(); ++y)
    std::memcpy(source.lpBits() + std::size_t(y) * frame.width() * 4, rgb.constScanLine(y), std::size_t(frame.width()) * 4);
  for (int i = 0; i < source.Size(); i += 4) source.lpBits()[i + 3] = 0;
  mDither8bpp::InitDitherTables();
  mDither8bpp::SetPaletteMode(mDither8bpp::PaletteHalftone);
  mDither8bpp::SetDitherMethod(mDither8bpp::DitherOrdered);
  cPal8bpp palette;
  mDither8bpp::DitherTo8bpp(source, reduced, palette, false, mDither8bpp::EditorSampling);
  QImage shown(frame.width(), frame.height(), QImage::Format_RGB32);
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const std::uint8_t i = *mDither8bpp::GetPixelIndex(reduced, x, y);
      shown.setPixel(x, y, qRgb(palette.rgbR(i), palette.rgbG(i), palette.rgbB(i)));
    }
  return shown;
}

// Where `part` stands, pixel for pixel, in `whole`.
std::optional<QPoint> Find(const QImage& whole, const QImage& part) {
  for (int sy = 0; sy + part.height() <= whole.height(); ++sy)
    for (int sx = 0; sx + part.width() <= whole.width(); ++sx) {
      bool same = true;
      for (int y = 0; y < part.height() && same; ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(whole.constScanLine(sy + y)) + sx;
        const QRgb* b = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        for (int x = 0; x < part.width() && same; ++x) same = (a[x] & 0xFFFFFF) == (b[x] & 0xFFFFFF);
      }
      if (same) return QPoint(sx, sy);
    }
  return std::nullopt;
}

TEST(SnapshotHandOver, TheRealEditorShowsTheFrameOnScreen) {
  TestApp();
  Scratch dir("handover");
  const std::string clip = (dir.path / "clip.avi").string();
  const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=96x72:rate=10 -t 1 "
                           "-c:v mpeg4 -q:v 2 '" + clip + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  XvfbDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "no Xvfb";

  shell::RecordingMessageBoxes boxes;
  shell::ScriptedFileDialogs dialogs;
  shell::ScopedInstall<shell::MessageBoxes> m(boxes);
  shell::ScopedInstall<shell::FileDialogs> f(dialogs);
  Shared() = ConverterState{};
  frmMain converter;
  dialogs.answers.push_back({true, clip, 1});
  converter.OpenVideo();
  ASSERT_TRUE(boxes.shown.empty());
  const QImage frame = converter.ProPack1->frameOnScreen().copy();
  ASSERT_FALSE(frame.isNull());
  const QImage expected = AsTheEditorShowsIt(frame);

  // The editor starts on the display of its own; this process stays off screen.
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  converter.Avi_Control_Click(3);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  std::optional<QPoint> at;
  const fs::path shot = dir.path / "screen.png";
  for (int attempt = 0; attempt < 60 && !at; ++attempt) {
    QTest::qWait(250);  // the converter removes its bitmap after 2 s meanwhile
    const QImage screen = Screen(display.Name(), shot);
    if (!screen.isNull()) at = Find(screen, expected);
  }
  EXPECT_TRUE(at.has_value()) << "the snapshot never appeared on the editor's screen";
  QTest::qWait(2100);
  EXPECT_FALSE(fs::exists(shell::PrivateTempFolder() + "tmp0001.bmp"));
  converter.close();
}

}  // namespace
