// The SWF and FLV roads of the main window: the settings dialog as the commands show it,
// the runner's settings, the information text, and whole runs through the program
// folder's FFmpeg program: a finished movie in the Flash pane and in Save As, its sound
// level, a second run, a failed run and a stopped run.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowSupport.h"
#include "SwfTestSupport.h"
#include "common/sizeboxes/DigitsBox.h"
#include "converter/app/FlashRoad.h"
#include "converter/app/frmConverting.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/runner/AVC.h"
#include "converter/settings/SizePanel.h"
#include "converter/settings/frmConvertSWFSetting.h"
#include "converter/settings/frmConvertSetting.h"
#include "converter/state/ConverterState.h"
#include "platform/shell/ShellFakes.h"
#include "platform/swf/SwfPlayer.h"

namespace fs = std::filesystem;

namespace {

// Joins the name to Values::TempPath() by plain string concatenation, adding no separator of its
// own.
std::string temp(const char* name) { return Values::TempPath() + name; }

// Truncate empties a file that already stands, so no tail of longer earlier contents stays behind
// the new text.
void writeFile(const std::string& path, const std::string& text) {
  QFile f(QString::fromStdString(path));
  // A failed ASSERT here returns only from this helper. The calling test goes on and sees whatever
  // the path held before.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.data(), qint64(text.size()));
}

// findText gives -1 for an item the list lacks. The assertion then names the item and leaves the
// current index as it was.
void choose(QComboBox* list, const char* item) {
  const int i = list->findText(item);
  ASSERT_GE(i, 0) << item;
  list->setCurrentIndex(i);
}

// Runs `act` on the SWF/FLV settings dialog once it is shown (modal), from the event loop.
void onceShown(std::function<void(frmConvertSWFSetting&)> act) {
  // The timer has no parent. It frees itself through deleteLater once it has found the dialog. The
  // dialog is modal, so the call that shows it does not return until it closes, and the test's
  // action must come from the event loop that the dialog runs.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<frmConvertSWFSetting*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      // Stopping before act() runs keeps the 10 ms timer from calling act() a second time while
      // act() closes the dialog or starts a nested event loop.
      poll->stop();
      poll->deleteLater();
      act(*dialog);
      return;
    }
  });
  poll->start(10);
}

// ---- the dialog as the commands show it ----

QStringList items(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

// The titles are built from the road's name. For example, road "FLV" gives "FLV Video Setting".
// width and height are the texts expected in the size panel's fields, which follow the source's
// size.
void expectDefaults(const frmConvertSWFSetting& d, const char* road, const char* width, const char* height) {
  const QString r = road;
  EXPECT_EQ(d.windowTitle(), "Convert Setting");
  EXPECT_EQ(d.Frame_FlashVideo->title(), r + " Video Setting");
  EXPECT_EQ(d.Frame_FlashAudio->title(), r + " Audio Setting");
  EXPECT_EQ(d.Frame_FlashSize->title(), r + " Size (Pixels)");
  EXPECT_EQ(items(d.Cmb_VideoAspectSingle), QStringList({"Auto", "4:3", "16:9"}));
  EXPECT_EQ(items(d.Cmb_VideoBitrateSingle), QStringList({"64", "96", "128", "192", "256", "320", "384", "448", "512",
                                                          "640", "768", "1000", "1200", "1500", "2000", "2500",
                                                          "3000"}));
  EXPECT_EQ(items(d.Cmb_VideoFPSSingle),
            QStringList({"8", "10", "12", "15", "20", "23.97", "24", "25", "29.97", "30"}));
  EXPECT_EQ(items(d.Cmb_BitrateSingle), QStringList({"32", "40", "48", "56", "64", "80", "96", "112", "128", "160",
                                                     "192", "224", "256"}));
  EXPECT_EQ(items(d.Cmb_SampleRateSingle), QStringList({"11025", "22050", "44100"}));
  EXPECT_EQ(items(d.Cmb_ChannelsSingle), QStringList({"Mono", "Stereo"}));
  EXPECT_EQ(items(d.Cmb_VolSingle), QStringList({"Mute", "25", "50", "75", "100", "125", "150", "175", "200"}));
  // No list accepts typed text, so a value can be picked only from its listed items, as choose()
  // does.
  for (const QComboBox* list : {d.Cmb_VideoAspectSingle, d.Cmb_VideoBitrateSingle, d.Cmb_VideoFPSSingle,
                                d.Cmb_BitrateSingle, d.Cmb_SampleRateSingle, d.Cmb_ChannelsSingle, d.Cmb_VolSingle})
    EXPECT_FALSE(list->isEditable());
  EXPECT_EQ(d.Cmb_VideoAspectSingle->currentText(), "Auto");
  EXPECT_EQ(d.Cmb_VideoBitrateSingle->currentText(), "256");
  EXPECT_EQ(d.Cmb_VideoFPSSingle->currentText(), "15");
  EXPECT_TRUE(d.Chk_DeInterlace->isChecked());
  EXPECT_EQ(d.Chk_DeInterlace->text(), "DeInterlace");
  EXPECT_EQ(d.Cmb_BitrateSingle->currentText(), "64");
  EXPECT_EQ(d.Cmb_SampleRateSingle->currentText(), "22050");
  EXPECT_EQ(d.Cmb_ChannelsSingle->currentText(), "Mono");
  EXPECT_EQ(d.Cmb_VolSingle->currentText(), "100");
  EXPECT_EQ(d.Frame_FlashSize->TxtWidthGif->text(), width);
  EXPECT_EQ(d.Frame_FlashSize->TxtHeightGif->text(), height);
  EXPECT_EQ(d.Frame_FlashSize->Combo_Preset->currentText(), "Custom Size");
  EXPECT_EQ(d.Frame_FlashSize->cbQuick->currentText(), "100%");
  EXPECT_TRUE(d.Frame_FlashSize->chkAspectRatio->isChecked());
  EXPECT_EQ(d.Cmd_Cancel->text(), " Cancel");
  EXPECT_EQ(d.Cmd_Convert->text(), " Convert");
}

// The choices the tests make before Convert, and what a dialog holding them shows.
void makeChoices(frmConvertSWFSetting& d) {
  choose(d.Cmb_VideoAspectSingle, "16:9");
  choose(d.Cmb_VideoFPSSingle, "23.97");
  d.Chk_DeInterlace->setChecked(false);
  choose(d.Cmb_ChannelsSingle, "Stereo");
  choose(d.Cmb_VolSingle, "Mute");
  // setCurrentIndex does not emit activated, which Qt sends only for user choices. The signal is
  // therefore emitted by hand so that the size panel applies the preset.
  d.Frame_FlashSize->Combo_Preset->setCurrentIndex(1);
  emit d.Frame_FlashSize->Combo_Preset->activated(1);  // "160 x 120"
}

// Mirrors makeChoices(). The 160 and 120 in the size fields come from the preset chosen there, not
// from typed values.
void expectChoices(const frmConvertSWFSetting& d) {
  EXPECT_EQ(d.Cmb_VideoAspectSingle->currentText(), "16:9");
  EXPECT_EQ(d.Cmb_VideoFPSSingle->currentText(), "23.97");
  EXPECT_FALSE(d.Chk_DeInterlace->isChecked());
  EXPECT_EQ(d.Cmb_ChannelsSingle->currentText(), "Stereo");
  EXPECT_EQ(d.Cmb_VolSingle->currentText(), "Mute");
  EXPECT_EQ(d.Frame_FlashSize->TxtWidthGif->text(), "160");
  EXPECT_EQ(d.Frame_FlashSize->TxtHeightGif->text(), "120");
}

// The three commands that open the dialog: file menu item 4 (SWF), file menu item 5 (FLV) and
// panel button 2.
enum class Via { SwfItem, FlvItem, SwfButton };
// How each showing of the dialog is left: by its Convert button, by its Cancel button, or by
// closing its window.
enum class End { Convert, Cancel, CloseBox };

// One opening of the dialog: the command that opens it, the check made on what it shows, whether
// the test's choices are then made, and how it is left.
struct Showing {
  Via via;
  std::function<void(frmConvertSWFSetting&)> check;  // as shown
  bool choose;                                       // then make the test's choices
  End end;
};

// The width and height are written into Shared() before the window is made. The showings run in
// order on that one window.
struct DialogCase {
  const char* what;
  std::int32_t sourceWidth;
  std::int16_t sourceHeight;
  std::vector<Showing> showings;
};

// The road name and the sizes are string literals captured by value as pointers, so the checker
// stays valid after defaults() returns.
auto defaults(const char* road, const char* w = "640", const char* h = "480") {
  return [=](frmConvertSWFSetting& d) { expectDefaults(d, road, w, h); };
}

class SwfDialog : public MainWindow {};

TEST_F(SwfDialog, LoadsWithItsDefaultsAndKeepsTheChoicesOnlyWhileLoaded) {
  const auto swfChoices = [](frmConvertSWFSetting& d) {
    expectChoices(d);
    EXPECT_EQ(d.Frame_FlashVideo->title(), "SWF Video Setting");
  };
  const auto flvChoices = [](frmConvertSWFSetting& d) {
    expectChoices(d);
    EXPECT_EQ(d.Frame_FlashAudio->title(), "FLV Audio Setting");
    EXPECT_EQ(d.Frame_FlashSize->title(), "FLV Size (Pixels)");
  };
  const DialogCase cases[] = {
      {"a fresh load", 640, 480, {{Via::SwfButton, defaults("SWF"), false, End::Cancel}}},
      {"FLV captions", 640, 480, {{Via::FlvItem, defaults("FLV"), false, End::Cancel}}},
      {"a source beyond the up-downs' range", 1920, 1080,
       {{Via::SwfButton, defaults("SWF", "1920", "1080"), false, End::Cancel}}},
      {"Cancel, then again", 640, 480,
       {{Via::SwfItem, defaults("SWF"), true, End::Cancel}, {Via::SwfItem, defaults("SWF"), false, End::Cancel}}},
      {"the close box, then again", 640, 480,
       {{Via::SwfItem, defaults("SWF"), true, End::CloseBox}, {Via::SwfItem, defaults("SWF"), false, End::Cancel}}},
      {"Convert, then again through the menu", 640, 480,
       {{Via::SwfItem, defaults("SWF"), true, End::Convert}, {Via::SwfItem, swfChoices, false, End::Cancel}}},
      {"Convert, then the FLV item", 640, 480,
       {{Via::SwfItem, defaults("SWF"), true, End::Convert}, {Via::FlvItem, flvChoices, false, End::Cancel}}},
      {"Convert, then the panel button", 640, 480,
       {{Via::SwfItem, defaults("SWF"), true, End::Convert}, {Via::SwfButton, defaults("SWF"), false, End::Cancel}}},
  };
  // Each case gets a fresh frmMain. Only the showings within one case share a window, so anything
  // the dialog keeps can carry only from one showing to the next.
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    Shared().SourceWidth = c.sourceWidth;
    Shared().SourceHeight = c.sourceHeight;
    Shared().SourceVideoPath = "/nowhere/clip.avi";
    frmMain m;
    // At this point the SWF panel button is still disabled, and the menu item loads no dialog.
    m.mnuFiles_Click(4);  // before a video is open: nothing
    EXPECT_TRUE(m.ConvertSWFSetting.isNull());
    // Enabling the button is the one change before the later menu calls, and it lets them open the
    // dialog.
    m.c.Cmd_Panels[2]->setEnabled(true);
    for (const Showing& s : c.showings) {
      // The lambda handed to onceShown() refers to shown and s by reference. Both outlive it,
      // because the command below returns only after the dialog has closed.
      bool shown = false;
      onceShown([&](frmConvertSWFSetting& d) {
        shown = true;
        s.check(d);
        if (s.choose) makeChoices(d);
        if (s.end == End::Convert) d.Cmd_Convert->click();
        if (s.end == End::Cancel) d.Cmd_Cancel->click();
        if (s.end == End::CloseBox) d.close();
      });
      if (s.via == Via::SwfButton) m.Cmd_Panels_Click(2);
      if (s.via == Via::SwfItem) m.mnuFiles_Click(4);
      if (s.via == Via::FlvItem) m.mnuFiles_Click(5);
      EXPECT_TRUE(shown);
      // SettingsAccepted is expected true only for a showing left by Convert. Cancel and the close
      // box leave it false.
      EXPECT_EQ(Shared().SettingsAccepted, s.end == End::Convert);
      // The run cannot start here (no FFmpeg program beside the tests) and ends at once.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Busy(); }, 5000));
      EXPECT_EQ(Shared().OutputFormat, "");  // still nothing on screen
      if (s.end == End::Convert) {
        ASSERT_FALSE(m.ConvertSWFSetting.isNull());  // hidden, still loaded
        EXPECT_FALSE(m.ConvertSWFSetting->isVisible());
      } else {
        // The dialog may be unloaded only after the command returns, so the test waits up to a
        // second for the pointer to go null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m.ConvertSWFSetting.isNull(); }, 1000));  // unloaded
      }
    }
    m.close();
  }
}

// ---- the runner's settings ----

struct RunnerCase {
  const char* what;
  const char* road;
  std::function<void(frmConvertSWFSetting&)> set;
  QStringList options;  // between the quoted source and the destination
};

class FlashRunner : public SwfDialog {};

// Each case shows the option text the runner builds. The dialog's rates in kb/s become bits per
// second: 256 gives 256000. The volume in percent becomes FFmpeg's -vol scale, where 256 is the
// unchanged level: 25 % gives 64, 100 % gives 256, 150 % gives 384, and Mute gives 0.
TEST_F(FlashRunner, BothRoadsPassTheSettingsInFFmpegsUnits) {
  const auto set = [](const char* aspect, const char* video, bool deinterlace, const char* audio,
                      const char* channels, const char* volume) {
    return [=](frmConvertSWFSetting& d) {
      choose(d.Cmb_VideoAspectSingle, aspect);
      choose(d.Cmb_VideoBitrateSingle, video);
      d.Chk_DeInterlace->setChecked(deinterlace);
      choose(d.Cmb_BitrateSingle, audio);
      choose(d.Cmb_ChannelsSingle, channels);
      choose(d.Cmb_VolSingle, volume);
    };
  };
  // The video options stand before the audio ones, each road alike.
  const auto options = [](const char* video, QStringList picture, QStringList audio) {
    // "-r 15" is the dialog's default frame rate. "-s 320x240" comes from the source size set
    // below the cases.
    return QStringList{"-y", "-b", video, "-r", "15", "-s", "320x240"} + picture + audio;
  };
  const QStringList deinterlaced{"-deinterlace"};
  // "-aspect" appears only for a ratio other than Auto, and it goes before "-deinterlace". The 4:3
  // case shows both together.
  const RunnerCase cases[] = {
      {"SWF defaults", "SWF", set("Auto", "256", true, "64", "Mono", "100"),
       options("256000", deinterlaced, {"-ab", "64000", "-ar", "22050", "-ac", "1", "-vol", "256"})},
      {"SWF mute, 16:9, stereo", "SWF", set("16:9", "64", false, "256", "Stereo", "Mute"),
       options("64000", {"-aspect", "16:9"}, {"-ab", "256000", "-ar", "22050", "-ac", "2", "-vol", "0"})},
      {"SWF 25 %", "SWF", set("Auto", "256", true, "64", "Mono", "25"),
       options("256000", deinterlaced, {"-ab", "64000", "-ar", "22050", "-ac", "1", "-vol", "64"})},
      {"SWF 150 %", "SWF", set("4:3", "256", true, "64", "Mono", "150"),
       options("256000", {"-aspect", "4:3", "-deinterlace"}, {"-ab", "64000", "-ar", "22050", "-ac", "1", "-vol", "384"})},
      {"FLV defaults", "FLV", set("Auto", "256", true, "64", "Mono", "100"),
       options("256000", deinterlaced, {"-ab", "64000", "-ar", "22050", "-ac", "1", "-vol", "256"})},
      {"FLV mute, 16:9, stereo", "FLV", set("16:9", "256", false, "64", "Stereo", "Mute"),
       options("256000", {"-aspect", "16:9"}, {"-ab", "64000", "-ar", "22050", "-ac", "2", "-vol", "0"})},
      {"FLV 150 %", "FLV", set("Auto", "64", true, "256", "Mono", "150"),
       options("64000", deinterlaced, {"-ab", "256000", "-ar", "22050", "-ac", "1", "-vol", "384"})},
  };
  Shared().SourceWidth = 320;
  Shared().SourceHeight = 240;
  for (const RunnerCase& c : cases) {
    SCOPED_TRACE(c.what);
    frmMain m;
    // The dialog is made without being shown, so ConvertToSWF and ConvertToFLV read its current
    // choices directly.
    m.ConvertSWFSetting = new frmConvertSWFSetting(&m);
    c.set(*m.ConvertSWFSetting);
    // The space in the path checks that the source stays a single argument after "-i".
    const std::string source = "/clips/a clip.avi";
    const bool swf = std::string(c.road) == "SWF";
    // Without a program beside the tests the runner builds its command and starts nothing.
    if (swf)
      m.ConvertToSWF(source);
    else
      m.ConvertToFLV(source);
    // The first argument is not checked. After it come "-i" and the source, then the options, and
    // last the destination in the temporary folder.
    const QStringList args = m.AVC1->Arguments();
    ASSERT_GE(args.size(), 4);
    EXPECT_EQ(args.mid(1, 2), QStringList({"-i", QString::fromStdString(source)}));
    EXPECT_EQ(args.mid(3, args.size() - 4), c.options);
    EXPECT_EQ(args.last().toStdString(), temp(swf ? "tmp001.swf" : "tmp001.flv"));
    m.close();
  }
}

// Every property the road sets, in the order it sets them.
struct RecordingRunner {
  QStringList set;
  void SourceFile(const QString& v) { set << "SourceFile=" + v; }
  void VideoSize(const QString& v) { set << "VideoSize=" + v; }
  void VideoAspectRatio(const QString& v) { set << "VideoAspectRatio=" + v; }
  void VideoBitrate(const QString& v) { set << "VideoBitrate=" + v; }
  void VideoFrameRate(const QString& v) { set << "VideoFrameRate=" + v; }
  // arg() turns the bool into an integer, so the entries read "DeInterlace=1" or "DeInterlace=0".
  void DeInterlace(bool v) { set << QString("DeInterlace=%1").arg(v); }
  void AudioBitrate(const QString& v) { set << "AudioBitrate=" + v; }
  void AudioSamples(const QString& v) { set << "AudioSamples=" + v; }
  void AudioChannels(const QString& v) { set << "AudioChannels=" + v; }
  void AudioVolume(const QString& v) { set << "AudioVolume=" + v; }
  void DestFile(const QString& v) { set << "DestFile=" + v; }
};

TEST_F(FlashRunner, PropertiesAreSetInTheRoadsOrder) {
  // 352 x 288 reaches the runner unchanged as "VideoSize=352x288", since no size preset is chosen.
  Shared().SourceWidth = 352;
  Shared().SourceHeight = 288;
  struct Case {
    const char* aspect;
    const char* channels;
    const char* volume;
    bool deinterlace;
    QStringList order;
  };
  const Case cases[] = {
      {"16:9", "Stereo", "75", true,
       {"SourceFile=in.avi", "VideoSize=352x288", "VideoAspectRatio=16:9", "VideoBitrate=256000",
        "VideoFrameRate=15", "DeInterlace=1", "AudioBitrate=64000", "AudioSamples=22050", "AudioChannels=2",
        "AudioVolume=192", "DestFile=out.swf"}},
      // "Auto" leaves the aspect to FFmpeg: it is not set at all.
      {"Auto", "Mono", "Mute", false,
       {"SourceFile=in.avi", "VideoSize=352x288", "VideoBitrate=256000", "VideoFrameRate=15", "DeInterlace=0",
        "AudioBitrate=64000", "AudioSamples=22050", "AudioChannels=1", "AudioVolume=0", "DestFile=out.swf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    frmConvertSWFSetting d(nullptr);
    choose(d.Cmb_VideoAspectSingle, c.aspect);
    choose(d.Cmb_ChannelsSingle, c.channels);
    choose(d.Cmb_VolSingle, c.volume);
    d.Chk_DeInterlace->setChecked(c.deinterlace);
    RecordingRunner r;
    // ReadFlashChoices() takes the dialog's state as one value. SetFlashRunner() then applies it,
    // together with the source and destination names.
    SetFlashRunner(r, ReadFlashChoices(d), "in.avi", "out.swf");
    EXPECT_EQ(r.set, c.order);
  }
}

// ---- the information text ----

TEST_F(FlashRunner, TheInformationTextIsElevenLines) {
  Shared().SourceWidth = 320;
  Shared().SourceHeight = 240;
  struct Case {
    const char* volume;
    bool deinterlace;
    const char* text;
  };
  const Case cases[] = {
      {"Mute", true,
       "File Format       : SWF - Flash\r\n"
       "File Size         : 210 KB\r\n"
       "Resolution        : 320 x 240\r\n"
       "Video Aspect      : Auto\r\n"
       "Video Bit Rate    : 256 Kb/s\r\n"
       "Total Frames      : 44\r\n"
       "DeInterlace       : True\r\n"
       "Audio Bit Rate    : 64 Kb/s\r\n"
       "Audio Sample Rate : 22050 Hz\r\n"
       "Audio Channels    : Mono\r\n"
       "Audio Volume      : Mute"},
      {"150", false,
       "File Format       : SWF - Flash\r\n"
       "File Size         : 210 KB\r\n"
       "Resolution        : 320 x 240\r\n"
       "Video Aspect      : Auto\r\n"
       "Video Bit Rate    : 256 Kb/s\r\n"
       "Total Frames      : 44\r\n"
       "DeInterlace       : False\r\n"
       "Audio Bit Rate    : 64 Kb/s\r\n"
       "Audio Sample Rate : 22050 Hz\r\n"
       "Audio Channels    : Mono\r\n"
       "Audio Volume      : 150 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    frmConvertSWFSetting d(nullptr);
    choose(d.Cmb_VolSingle, c.volume);
    d.Chk_DeInterlace->setChecked(c.deinterlace);
    // The volume line reads "Mute" or the percentage followed by " %". The DeInterlace line reads
    // True or False.
    EXPECT_EQ(SwfInfoText(ReadFlashChoices(d), "210 KB", 44).toStdString(), c.text);
  }
}

// ---- whole runs ----

// The mean level in dB of a file's sound between 0.5 s and 2.5 s, as FFmpeg decodes it.
std::optional<double> meanVolume(const std::string& file) {
  // "2>&1" is needed because FFmpeg writes the volumedetect report to its error stream. atrim
  // keeps 0.5 s to 2.5 s of the sound, leaving out both ends.
  const std::string cmd = "ffmpeg -nostdin -hide_banner -i '" + file +
                          "' -vn -af atrim=0.5:2.5,volumedetect -f null - 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  // Reads until fread() returns 0, at end of output or on error.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  const std::size_t at = out.find("mean_volume: ");
  // There is no result when popen fails or no report line appears, for example for a file without
  // sound.
  if (at == std::string::npos) return std::nullopt;
  // 13 is the length of "mean_volume: ". strtod reads the number that follows, such as -20.6, and
  // stops at the " dB" after it.
  return std::strtod(out.c_str() + at + 13, nullptr);
}

// A player that notes, at each change of movie, the path it is given and which of the
// SWF road's two files stand in the temporary folder at that moment.
class RecordingPlayer : public SwfPlayer {
 public:
  using SwfPlayer::SwfPlayer;
  using SwfPlayer::Movie;
  void Movie(const QString& path) override {
    QStringList call{path};
    for (const char* name : {"tmp001.tmp", "tmp001.swf"})
      if (fs::exists(temp(name))) call << name;
    calls.push_back(call);
    // Passes the call on, so the pane still loads each movie.
    SwfPlayer::Movie(path);
  }
  std::vector<QStringList> calls;
};

// The scratch folder and the clip are made once for the whole suite. Each test gets a new window,
// pointed at the real program folder, with the clip opened through panel button 0.
class SwfRoad : public MainWindow {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<Scratch>("swf-road");
    // Three seconds of test picture with a 440 Hz tone.
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 "
                            "-f lavfi -i sine=frequency=440 -t 3 -c:v mpeg4 -c:a pcm_s16le '" + clip() + "'";
    // system() returns 0 only when FFmpeg ran and succeeded. Otherwise the suite's setup fails.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { dir_.reset(); }
  static std::string file(const char* name) { return (dir_->path / name).string(); }
  static std::string clip() { return file("clip.avi"); }

  void SetUp() override {
    MainWindow::SetUp();
    m = std::make_unique<frmMain>();
    m->AVC1->SetProgramFolder(KESTRAVA_PROGRAM_DIR);
    m->show();
    // The fake file dialog answers the open request with the clip. The ASSERT checks that opening
    // it enabled the SWF button.
    fakes.dialogs.answers.push_back({true, clip(), 1});
    m->Cmd_Panels_Click(0);
    ASSERT_TRUE(m->c.Cmd_Panels[2]->isEnabled());
  }
  void TearDown() override {
    m->close();
    m.reset();
  }

  // Starts one run from `via` with the dialog's choices made by `set`.
  void start(Via via, std::function<void(frmConvertSWFSetting&)> set = {}) {
    onceShown([set](frmConvertSWFSetting& d) {
      if (set) set(d);
      d.Cmd_Convert->click();
    });
    if (via == Via::SwfButton) m->Cmd_Panels_Click(2);
    if (via == Via::SwfItem) m->mnuFiles_Click(4);
    if (via == Via::FlvItem) m->mnuFiles_Click(5);
  }
  // One run as start() has it; true once it has ended.
  bool run(Via via, std::function<void(frmConvertSWFSetting&)> set = {}) {
    start(via, std::move(set));
    // False if the window is still busy after 60 s.
    return QTest::qWaitFor([&] { return !m->Busy(); }, 60000);
  }

  // Puts a recording player in the Flash pane in place of the window's own.
  RecordingPlayer& recordMovies() {
    // The player is a child of PicSWF, so the pane frees it. std::exchange hands the window the
    // new player and gives back the old one to delete.
    auto* player = new RecordingPlayer(m->c.PicSWF);
    delete std::exchange(m->ShockwaveFlash, player);
    return *player;
  }

  // A fake FFmpeg program in a folder of its own that runs `body` (a shell script) with
  // the destination in $out.
  QString fakeProgram(const char* name, const std::string& body) {
    const fs::path folder = dir_->path / name;
    fs::create_directories(folder);
    // "for out; do :; done" runs through the arguments and leaves $out holding the last one. The
    // runner test shows the last argument is the destination.
    writeFfmpegStandIn(folder.string(), "for out; do :; done\n" + body + "\n");
    return QString::fromStdString(folder.string());
  }

  // The movie's frame count as FFmpeg's own demuxer and decoder see it.
  static int decodedFrames(const std::string& path) { return int(swftest::decodeSequentially(path).size()); }

  // What the result pane and Save As serve, to compare before and after a run.
  struct Result {
    std::string bytes, movie, info, format;
    int sliderMax;
    bool saveAs;
    friend bool operator==(const Result&, const Result&) = default;
  };
  Result result() const {
    return {readAll(temp("tmp001.tmp")), m->ShockwaveFlash->Movie().toStdString(),
            m->c.Txt_InfoSave->toPlainText().toStdString(), Shared().OutputFormat, m->c.Slider_Gif->maximum(),
            m->c.Cmd_Panels[4]->isEnabled()};
  }

  static inline std::unique_ptr<Scratch> dir_;
  std::unique_ptr<frmMain> m;
};

TEST_F(SwfRoad, AClipBecomesAMovieInTheFlashPaneAndInSaveAs) {
  // Checked before the run, so the hiding checked further down is shown to come from the SWF
  // result.
  for (QWidget* w : {static_cast<QWidget*>(m->c.Shape_Pickcolor), static_cast<QWidget*>(m->c.chkTransparent),
                     static_cast<QWidget*>(m->c.cmdPickColor)})
    ASSERT_FALSE(w->isHidden());  // shown from the load on, as after a GIF result
  ASSERT_TRUE(run(Via::SwfButton));
  ASSERT_TRUE(fakes.boxes.shown.empty()) << fakes.boxes.shown[0].text;
  EXPECT_EQ(Shared().OutputFormat, "SWF");
  // After a finished run, FFmpeg's output no longer stands under tmp001.swf. The movie is served
  // as tmp001.tmp.
  EXPECT_FALSE(fs::exists(temp("tmp001.swf")));
  const std::string movie = temp("tmp001.tmp");
  ASSERT_TRUE(fs::exists(movie));
  EXPECT_EQ(m->ShockwaveFlash->Movie().toStdString(), movie);
  EXPECT_TRUE(m->c.PicSWF->isVisible());
  EXPECT_TRUE(m->c.Shape_Pickcolor->isHidden());
  EXPECT_TRUE(m->c.chkTransparent->isHidden());
  EXPECT_TRUE(m->c.cmdPickColor->isHidden());
  EXPECT_TRUE(m->c.Gif_Control[0]->isEnabled());
  EXPECT_TRUE(m->mnuFiles[7]->isEnabled());

  // 3 s at 15 frames a second; every frame decodes.
  const int count = decodedFrames(movie);
  // 3 s at the default 15 frames a second gives 45 frames, with two either way allowed.
  EXPECT_NEAR(count, 45, 2);
  // Frames are numbered from 0, so the slider's maximum is the last frame's number: 44 for 45
  // frames.
  EXPECT_EQ(m->c.Slider_Gif->maximum(), count - 1);
  EXPECT_EQ(m->ShockwaveFlash->CurrentFrame(), 0);  // stopped and rewound
  // Looks at the first, middle and last frames, sampling every fourth pixel. More than 20 colours
  // shows a real picture rather than a blank pane.
  for (int frame : {0, count / 2, count - 1}) {
    m->ShockwaveFlash->GotoFrame(frame);
    const QImage shot = m->ShockwaveFlash->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
      for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << frame;
  }

  // The dialog's defaults, the clip's size, the movie's size and its frame count minus one.
  EXPECT_EQ(m->c.Txt_InfoSave->toPlainText(),
            "File Format       : SWF - Flash\n"
            "File Size         : " + QString::fromStdString(Values::FileSizeText(movie)) + "\n"
            "Resolution        : 320 x 240\n"
            "Video Aspect      : Auto\n"
            "Video Bit Rate    : 256 Kb/s\n"
            "Total Frames      : " + QString::number(count - 1) + "\n"
            "DeInterlace       : True\n"
            "Audio Bit Rate    : 64 Kb/s\n"
            "Audio Sample Rate : 22050 Hz\n"
            "Audio Channels    : Mono\n"
            "Audio Volume      : 100 %");

  // The dialog's 100 % is the clip's own level.
  const std::optional<double> source = meanVolume(clip()), converted = meanVolume(movie);
  ASSERT_TRUE(source && converted);
  // Within 1 dB of the clip, as the dialog's default of 100 % keeps the level.
  EXPECT_NEAR(*converted, *source, 1.0);

  const std::string out = file("saved.swf");
  fakes.dialogs.answers.push_back({true, out, 1});
  // File menu item 7 is Save As. The fake dialog's answer names the target, and the request's
  // first filter must be "*.swf".
  m->mnuFiles_Click(7);
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(fakes.dialogs.requests.back().filters.at(0).patterns, std::vector<std::string>{"*.swf"});
  EXPECT_EQ(readAll(out), readAll(movie));
}

TEST_F(SwfRoad, ASecondRunReplacesTheMovieAndMuteIsSilent) {
  ASSERT_TRUE(run(Via::SwfButton));
  const std::string movie = temp("tmp001.tmp");
  const std::string first = readAll(movie);
  const int firstCount = decodedFrames(movie);
  const RecordingPlayer& player = recordMovies();
  ASSERT_TRUE(run(Via::SwfItem, [](frmConvertSWFSetting& d) {
    choose(d.Cmb_VideoFPSSingle, "8");
    choose(d.Cmb_VolSingle, "Mute");
  }));
  ASSERT_TRUE(fakes.boxes.shown.empty());
  // The old movie is let go while its file still stands, and the new one is loaded once
  // it has taken that file's place.
  const std::vector<QStringList> calls{{" ", "tmp001.tmp", "tmp001.swf"},
                                       {QString::fromStdString(movie), "tmp001.tmp"}};
  EXPECT_EQ(player.calls, calls);
  EXPECT_NE(readAll(movie), first);
  const int count = decodedFrames(movie);
  // 3 s at 8 frames a second gives 24 frames. That differs from the first run's 45, so the check
  // below proves the movie was replaced.
  EXPECT_NEAR(count, 24, 2);
  EXPECT_NE(count, firstCount);
  EXPECT_EQ(m->c.Slider_Gif->maximum(), count - 1);
  // Asking for a frame past the end leaves the player on the new movie's last frame. A player
  // still holding the old, longer movie would land elsewhere.
  m->ShockwaveFlash->GotoFrame(count + 5);
  EXPECT_EQ(m->ShockwaveFlash->FrameNum(), count - 1);  // the player holds the new movie
  EXPECT_TRUE(m->c.Txt_InfoSave->toPlainText().endsWith("\nAudio Volume      : Mute"));
  const std::optional<double> level = meanVolume(movie);
  ASSERT_TRUE(level);
  // A mean level below -80 dB is taken as silence.
  EXPECT_LT(*level, -80.0);
}

TEST_F(SwfRoad, AFailedRunKeepsThePreviousMovieAndSaysSo) {
  ASSERT_TRUE(run(Via::SwfButton));
  const Result before = result();
  ASSERT_FALSE(before.bytes.empty());
  const std::string unreadable = file("unreadable.avi");
  writeFile(unreadable, "this is text, not a video\n");
  struct Case {
    const char* what;
    QString program;  // the folder of the FFmpeg program
    std::string source;
  };
  // Every case must end with one message and an unchanged result, whether FFmpeg fails, writes
  // nothing, writes part of a file, writes text, or writes a movie with no frames.
  const Case cases[] = {
      {"FFmpeg cannot read the clip", KESTRAVA_PROGRAM_DIR, unreadable},
      {"the program ends well but writes nothing", fakeProgram("silent", "exit 0"), clip()},
      {"the program fails half-way", fakeProgram("halfway", "printf 'FWS' > \"$out\"; exit 1"), clip()},
      {"the program ends well but writes text",
       fakeProgram("text", "echo 'this is text, not a movie' > \"$out\"; exit 0"), clip()},
      // A whole header (stage 0 x 0, 12 frames a second, a count of 5) and the End tag.
      {"the program ends well but writes a movie without frames",
       fakeProgram("frameless",
                   "printf 'FWS\\006\\017\\000\\000\\000' > \"$out\"\n"
                   "printf '\\000\\000\\014\\005\\000\\000\\000' >> \"$out\"; exit 0"),
       clip()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.boxes.shown.clear();
    // Both the program folder and the source are changed for each case. The window is the same
    // one, holding the movie from the first run.
    m->AVC1->SetProgramFolder(c.program);
    Shared().SourceVideoPath = c.source;
    ASSERT_TRUE(run(Via::SwfItem));
    ASSERT_EQ(fakes.boxes.shown.size(), 1u);
    EXPECT_EQ(fakes.boxes.shown[0].text, "Can not support this file.");
    EXPECT_EQ(fakes.boxes.shown[0].icon, shell::MsgIcon::Exclamation);
    EXPECT_TRUE(result() == before);
    EXPECT_FALSE(fs::exists(temp("tmp001.swf")));
    // The window's controls must be usable again after the failure message.
    EXPECT_TRUE(m->centralWidget()->isEnabled());
  }
  const std::string out = file("kept.swf");
  fakes.dialogs.answers.push_back({true, out, 1});
  m->mnuFiles_Click(7);
  // Save As still serves the first run's movie byte for byte.
  EXPECT_EQ(readAll(out), before.bytes);
}

TEST_F(SwfRoad, AStoppedRunLeavesTheResultOnScreen) {
  // The fake writes a start of a file and then waits 60 s. Seeing tmp001.swf therefore shows the
  // program has started, and the wait leaves time to stop it.
  const QString slow = fakeProgram("slow", "printf 'FWS' > \"$out\"; exec sleep 60");
  struct Case {
    const char* what;
    const char* before;  // the road of the result on screen
  };
  // Both cases use the same window. The program folder is reset first, so the SWF case makes a
  // real movie before the slow fake takes over.
  for (const Case& c : {Case{"after a movie", "SWF"}, Case{"after a GIF", "GIF"}}) {
    SCOPED_TRACE(c.what);
    m->AVC1->SetProgramFolder(KESTRAVA_PROGRAM_DIR);
    if (std::string(c.before) == "SWF") {
      ASSERT_TRUE(run(Via::SwfButton));
    } else {
      // Stands for a GIF result: only the output format and the enabled Save As button are set.
      Shared().OutputFormat = "GIF";
      m->c.Cmd_Panels[4]->setEnabled(true);
    }
    const Result before = result();
    m->AVC1->SetProgramFolder(slow);
    start(Via::SwfItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(temp("tmp001.swf")); }, 5000));
    ASSERT_TRUE(m->Busy() && m->Converting);
    m->Converting->Cmd_Cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->Busy(); }, 5000));
    EXPECT_TRUE(fakes.boxes.shown.empty());
    // Stopping removes the partial output as well as ending the run.
    EXPECT_FALSE(fs::exists(temp("tmp001.swf")));
    EXPECT_TRUE(result() == before);
    EXPECT_EQ(Shared().OutputFormat, c.before);
  }
}

TEST_F(SwfRoad, AGifRunThatEndsBeforeItsImportLeavesTheMovie) {
  ASSERT_TRUE(run(Via::SwfButton));
  const Result before = result();
  struct Case {
    const char* what;
    QString program;
    bool stop;
    std::size_t messages;
  };
  const Case cases[] = {
      {"stopped while FFmpeg runs", fakeProgram("slow-gif", "printf 'RIFF' > \"$out\"; exec sleep 60"), true, 0},
      {"no FFmpeg program to start", QString::fromStdString(file("no-program")), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes.boxes.shown.clear();
    m->AVC1->SetProgramFolder(c.program);
    // The same polling as onceShown(), but for the GIF road's settings dialog, which file menu
    // item 3 opens.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
      if (!m->ConvertSetting || !m->ConvertSetting->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      m->ConvertSetting->Cmd_Convert->click();
    });
    poll->start(10);
    m->mnuFiles_Click(3);
    // Only the slow fake writes tmp001.avi. With no program to start, the run ends at once with
    // one message.
    if (c.stop) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(temp("tmp001.avi")); }, 5000));
      ASSERT_TRUE(m->Busy() && m->Converting);
      m->Converting->Cmd_Cancel->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->Busy(); }, 5000));
    EXPECT_EQ(fakes.boxes.shown.size(), c.messages);
    EXPECT_TRUE(result() == before);
    // The Flash pane and its Play button stay as the earlier SWF result left them.
    EXPECT_TRUE(m->c.PicSWF->isVisible());
    EXPECT_TRUE(m->c.Gif_Control[0]->isEnabled());
  }
  const std::string out = file("still-the-movie.swf");
  fakes.dialogs.answers.push_back({true, out, 1});
  m->mnuFiles_Click(7);
  EXPECT_TRUE(readAll(out) == before.bytes);
}

TEST_F(SwfRoad, ARunDeletesItsStaleFileBeforeFFmpegStartsAndSaysConverting) {
  struct Case {
    const char* road;
    Via via;
    const char* file;
  };
  for (const Case& c : {Case{"SWF", Via::SwfItem, "tmp001.swf"}, Case{"FLV", Via::FlvItem, "tmp001.flv"}}) {
    SCOPED_TRACE(c.road);
    // A file at the destination path before the run starts.
    writeFile(temp(c.file), "left by an earlier run");
    // The stand-in notes whether its destination stands when it starts, then waits.
    const std::string seen = file(c.road) + "-seen";
    // The fake writes its finding to a ".part" file and renames it. The test therefore sees the
    // "-seen" file only once it holds the whole word.
    m->AVC1->SetProgramFolder(fakeProgram(c.road, "if [ -e \"$out\" ]; then s=stale; else s=gone; fi\n"
                                                  "echo $s > '" + seen + ".part' && mv '" + seen + ".part' '" +
                                                  seen + "'\nexec sleep 60"));
    start(c.via);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(seen); }, 10000));
    // "gone" shows the run removed the stale file before starting the program.
    EXPECT_EQ(readAll(seen), "gone\n");
    ASSERT_TRUE(m->Busy() && m->Converting);
    EXPECT_EQ(m->Converting->lbl_Text->text(), QString("Converting..."));
    m->Converting->Cmd_Cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->Busy(); }, 10000));
  }
}

TEST_F(SwfRoad, AnFlvRunShowsNothingAndItsPlayStartsNoPoll) {
  // A movie is on screen first, so the FLV run can be seen clearing it.
  ASSERT_TRUE(run(Via::SwfButton));
  ASSERT_GE(m->ShockwaveFlash->FrameNum(), 0);
  ASSERT_FALSE(m->c.Txt_InfoSave->toPlainText().isEmpty());
  ASSERT_TRUE(run(Via::FlvItem));
  EXPECT_TRUE(fakes.boxes.shown.empty());
  EXPECT_EQ(Shared().OutputFormat, "FLV");
  EXPECT_GT(fs::file_size(temp("tmp001.flv")), 0u);
  EXPECT_FALSE(fs::exists(temp("tmp001.tmp")));  // the movie's file went with it
  // " " is the same empty movie that a second SWF run sets before loading its new movie. A frame
  // number of -1 shows no movie is loaded.
  EXPECT_EQ(m->ShockwaveFlash->Movie(), QString(" "));
  EXPECT_EQ(m->ShockwaveFlash->FrameNum(), -1);
  EXPECT_TRUE(m->c.Txt_InfoSave->toPlainText().isEmpty());
  // Save As stays enabled for the FLV file, though nothing of it is shown.
  EXPECT_TRUE(m->c.Cmd_Panels[4]->isEnabled());
  EXPECT_EQ(m->c.lbl_CurrentFrame->text(), QString("Frame : 0"));
  // Play after an FLV result leaves Timer_SWF stopped and the frame label at 0.
  m->Gif_Control_Click(0);
  EXPECT_FALSE(m->Timer_SWF->isActive());
  EXPECT_EQ(m->c.lbl_CurrentFrame->text(), QString("Frame : 0"));
}

}  // namespace
