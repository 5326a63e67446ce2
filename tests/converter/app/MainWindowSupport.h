// What the main window's tests share: the shell replacements, the fixture, clips made
// with FFmpeg, stand-ins for the FFmpeg program, and a finished result put in place.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/shell/ShellFakes.h"

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class frmConvertSetting;
class frmMain;

using Fakes = shell::InstalledFakes;

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  Fakes fakes;
};

// A 2 s clip of 320 x 240 at 10 frames a second in `dir`; "" when FFmpeg failed.
std::string makeClip(const std::string& dir);

// An executable shell script "avformat.dll" in `dir` that stands in for the FFmpeg program.
void writeFfmpegStandIn(const std::string& dir, const std::string& script);

// Runs `act` once the settings dialog is shown (modal), from the event loop.
void whenSettingsShown(frmMain& m, std::function<void(frmConvertSetting&)> act);

// Opens the clip and starts a GIF conversion at 160 x 120; `choose` may set more of the
// dialog before Convert.
void startGifRun(frmMain& m, Fakes& fakes, const std::string& clip,
                 const std::function<void(frmConvertSetting&)>& choose = {});

// A finished result of `format` as Save As sees it: two 4 x 3 frames over a known palette.
void placeResult(frmMain& m, const char* format);

std::string readAll(const std::string& path);

struct GifFileCloser {
  void operator()(GifFileType* gif) const;
};
using GifFile = std::unique_ptr<GifFileType, GifFileCloser>;

// Save As to `path` through the dialog, then the file as giflib reads it whole; null when
// giflib cannot.
GifFile saveAndReadBack(frmMain& m, Fakes& fakes, const std::string& path);

// The loop count of the NETSCAPE2.0 block (the two bytes after the sub-block identifier);
// -1 without one.
int loopCount(const GifFileType* gif);
