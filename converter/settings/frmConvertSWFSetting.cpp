#include "converter/settings/frmConvertSWFSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "converter/settings/SizePanel.h"
#include "converter/state/ConverterState.h"

namespace {

const char* const kAspects[] = {"Auto", "4:3", "16:9"};
const char* const kVideoBitrates[] = {"64",  "96",  "128", "192",  "256",  "320",  "384",  "448", "512",
                                      "640", "768", "1000", "1200", "1500", "2000", "2500", "3000"};
const char* const kFrameRates[] = {"8", "10", "12", "15", "20", "23.97", "24", "25", "29.97", "30"};
const char* const kAudioBitrates[] = {"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256"};
const char* const kSampleRates[] = {"11025", "22050", "44100"};
const char* const kChannels[] = {"Mono", "Stereo"};
const char* const kVolumes[] = {"Mute", "25", "50", "75", "100", "125", "150", "175", "200"};

// One row of a group: its label, its list and the unit after it (none for "").
struct Row {
  const char* label;
  const char* unit;
};

constexpr int kRowTop = 24;
constexpr int kRowStep = 30;
// The columns of both groups: the label column takes "Sample Rate :" in the desktop's
// font, and the units are no wider than "Kb/s", so that all three end inside the group.
constexpr int kLabelLeft = 12;
constexpr int kLabelWidth = 88;
constexpr int kListLeft = kLabelLeft + kLabelWidth + 2;
constexpr int kListWidth = 72;
constexpr int kUnitLeft = kListLeft + kListWidth + 4;
constexpr int kUnitWidth = 28;

template <std::size_t N>
void fill(QComboBox* list, const char* const (&items)[N], int selected) {
  for (const char* item : items) list->addItem(item);
  list->setCurrentIndex(selected);
}

}  // namespace

frmConvertSWFSetting::frmConvertSWFSetting(QWidget* owner) : SettingsDialog(owner) {
  setFixedSize(441, 361);
  Frame_FlashVideo = Group(this, "SWF Video Setting", QRect(8, 8, 208, 160));
  Frame_FlashAudio = Group(this, "SWF Audio Setting", QRect(224, 8, 209, 160));

  // Both groups: label at the left, the list, then its unit.
  const Row rows[7] = {{"Aspect :", ""},         {"Bit Rate :", "Kb/s"}, {"Frame :", "FPS"}, {"Bit Rate :", "Kb/s"},
                       {"Sample Rate :", "Hz"}, {"Channels :", ""},     {"Volume :", "%"}};
  std::array<QComboBox*, 7> lists{};
  std::size_t label = 0;
  for (int i = 0; i < 7; ++i) {
    QGroupBox* group = i < 3 ? Frame_FlashVideo : Frame_FlashAudio;
    const int top = kRowTop + kRowStep * (i < 3 ? i : i - 3);
    lbl_SetSingle[label++] = Label(group, rows[i].label, kLabelLeft, top + 3, kLabelWidth);
    lists[i] = new QComboBox(group);
    lists[i]->setGeometry(kListLeft, top, kListWidth, 22);
    if (*rows[i].unit) lbl_SetSingle[label++] = Label(group, rows[i].unit, kUnitLeft, top + 3, kUnitWidth);
  }
  Cmb_VideoAspectSingle = lists[0];
  Cmb_VideoBitrateSingle = lists[1];
  Cmb_VideoFPSSingle = lists[2];
  Cmb_BitrateSingle = lists[3];
  Cmb_SampleRateSingle = lists[4];
  Cmb_ChannelsSingle = lists[5];
  Cmb_VolSingle = lists[6];
  Chk_DeInterlace = new QCheckBox("DeInterlace", Frame_FlashVideo);
  Chk_DeInterlace->setGeometry(kLabelLeft, kRowTop + kRowStep * 3 + 2, 120, 20);

  Frame_FlashSize = new SizePanel(SizePanel::Variant::Swf, this);
  Frame_FlashSize->setGeometry(8, 176, 425, 120);
  BlueCaption(Frame_FlashSize);

  AddButtons(" Cancel", " Convert", 225, 312);

  Load();
}

void frmConvertSWFSetting::Load() {
  // A source beyond the up-downs' range still becomes the base size.
  Frame_FlashSize->Start(Shared().SourceWidth, Shared().SourceHeight);
  fill(Cmb_VideoAspectSingle, kAspects, 0);
  fill(Cmb_VideoBitrateSingle, kVideoBitrates, 4);
  fill(Cmb_VideoFPSSingle, kFrameRates, 3);
  Chk_DeInterlace->setChecked(true);
  fill(Cmb_BitrateSingle, kAudioBitrates, 4);
  fill(Cmb_VolSingle, kVolumes, 4);
  fill(Cmb_SampleRateSingle, kSampleRates, 1);
  fill(Cmb_ChannelsSingle, kChannels, 0);
}
