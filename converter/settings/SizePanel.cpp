/*
 * A group box for an output size in pixels, in a GIF or an SWF variant. The two differ in title,
 * up-down maximum (800 or 1280) and a four-character input limit that only SWF has. Each size box
 * is paired with an up-down control. An edit runs SizeChanged, which, with Constrain Proportions
 * checked, writes a proportional value into the other box unless that box's change flag is set.
 * Start must run first: it sets the base sizes w and H that proportional and percent writes scale
 * from, fills the preset and percent lists, and applies the custom preset.
 */
#include "converter/settings/SizePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/sizeboxes/DigitsBox.h"
#include "common/sizeboxes/PercentList.h"
#include "converter/settings/UpDown.h"
#include "imaging/common/Rounding.h"

namespace {

// Entry 0 is the custom size, so list entry i takes its pair from kPresetSizes[i - 1].
const char* const kPresets[] = {"Custom Size", "160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"};
const int kPresetSizes[][2] = {{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}};

}  // namespace

SizePanel::SizePanel(Variant variant, QWidget* parent) : QGroupBox(parent), variant_(variant) {
  setTitle(variant == Variant::Gif ? "GIF Size (Pixels)" : "SWF Size (Pixels)");
  // This one maximum serves as the upper end for both up-downs.
  const int max = variant == Variant::Gif ? 800 : 1280;

  lbl_WidthGif = new QLabel("Width :", this);
  lbl_WidthGif->setGeometry(16, 28, 50, 17);
  TxtWidthGif = new DigitsBox(this);
  TxtWidthGif->setGeometry(70, 24, 64, 22);
  Spin_WidthGif = new UpDown(this);
  Spin_WidthGif->setGeometry(134, 24, 16, 22);
  lbl_HeightGif = new QLabel("Height :", this);
  lbl_HeightGif->setGeometry(16, 60, 50, 17);
  TxtHeightGif = new DigitsBox(this);
  TxtHeightGif->setGeometry(70, 56, 64, 22);
  Spin_HeightGif = new UpDown(this);
  Spin_HeightGif->setGeometry(134, 56, 16, 22);
  Image_Link = new QLabel(this);
  Image_Link->setGeometry(154, 30, 14, 34);
  Image_Link->setPixmap(LinkPicture());
  // The link picture stays hidden until Constrain Proportions is checked; AspectClicked keeps it
  // in step with the box.
  Image_Link->setVisible(false);
  chkAspectRatio = new QCheckBox("Constrain Proportions", this);
  chkAspectRatio->setGeometry(16, 88, 160, 17);

  Label2 = new QLabel("Preset", this);
  Label2->setGeometry(196, 20, 100, 17);
  Combo_Preset = new QComboBox(this);
  Combo_Preset->setGeometry(196, 38, 110, 22);
  lblQuick = new QLabel("Percent", this);
  lblQuick->setGeometry(316, 20, 100, 17);
  cbQuick = new QComboBox(this);
  cbQuick->setEditable(true);
  // Choosing or typing a percent in the list calls WriteScaled with that number.
  quick_ = new PercentList(cbQuick, [this](double percent) { WriteScaled(percent); });
  cbQuick->setGeometry(316, 38, 90, 22);

  // The SWF boxes take at most 4 characters from the keyboard and the clipboard; the
  // program's own writes (a percent of a large base) stand in full in both variants.
  // Numbers past 16 bits are skipped by the change handling and kept within 16 bits by
  // the frame import.
  if (variant == Variant::Swf)
    for (DigitsBox* box : {TxtWidthGif, TxtHeightGif}) box->SetInputLimit(4);

  for (UpDown* s : {Spin_WidthGif, Spin_HeightGif}) s->SetRange(1, max);
  Spin_WidthGif->SetBuddy(TxtWidthGif);
  Spin_HeightGif->SetBuddy(TxtHeightGif);

  connect(TxtWidthGif, &QLineEdit::textChanged, this, [this] {
    // The width box passes w then H as the bases; the height box passes them swapped.
    SizeChanged(TxtWidthGif, Spin_WidthGif, TxtHeightGif, chgW, chgH, w, H);
  });
  connect(TxtHeightGif, &QLineEdit::textChanged, this, [this] {
    SizeChanged(TxtHeightGif, Spin_HeightGif, TxtWidthGif, chgH, chgW, H, w);
  });
  connect(chkAspectRatio, &QCheckBox::toggled, this, [this] { AspectClicked(); });
  connect(Combo_Preset, &QComboBox::activated, this, [this](int i) { PresetChosen(i); });
}

void SizePanel::Start(std::int32_t sourceWidth, std::int16_t sourceHeight) {
  if (variant_ == Variant::Gif) {
    // Only the width is compared. A 1000 x 500 source in the GIF variant sets both boxes to 800,
    // so 800 x 800, and its proportion is lost.
    if (sourceWidth <= Spin_WidthGif->Max()) {
      Spin_WidthGif->SetValue(sourceWidth);
      Spin_HeightGif->SetValue(sourceHeight);
    } else {
      Spin_WidthGif->SetValue(Spin_WidthGif->Max());
      Spin_HeightGif->SetValue(Spin_HeightGif->Max());
    }
    // The bases are read back from the up-downs, so they hold what those controls kept of the
    // values set.
    w = Spin_WidthGif->Value();
    H = Spin_HeightGif->Value();
  } else {
    // The SWF variant takes the source size with no cap here.
    Spin_WidthGif->SetValue(sourceWidth);
    Spin_HeightGif->SetValue(sourceHeight);
    w = sourceWidth;
    H = sourceHeight;
  }
  Combo_Preset->clear();
  for (const char* p : kPresets) Combo_Preset->addItem(p);
  Combo_Preset->setCurrentIndex(0);
  // Setting the index from code raises no activated signal, so the custom preset's handling is run
  // directly.
  PresetChosen(0);
  quick_->Fill();
  quick_->Choose(4);
}

// The change handling of one size box; the other box runs it with the roles exchanged.
void SizePanel::SizeChanged(DigitsBox* box, UpDown* spin, DigitsBox* other, bool& mine, const bool& theirs,
                            double fromBase, double toBase) {
  OneForZero(box);
  const double value = LeadingNumber(box->text());
  if (!FitsInt16(value)) return;  // the proportional and the up-down updates are skipped
  if (chkAspectRatio->isChecked() && !theirs) WriteProportional(other, value, fromBase, toBase, mine);
  // The typed number may be fractional; it is rounded before the up-down takes it.
  spin->SetValue(static_cast<int>(RoundHalfEven(value)));
}

void SizePanel::AspectClicked() { Image_Link->setVisible(chkAspectRatio->isChecked()); }

void SizePanel::PresetChosen(int index) {
  // A real preset unchecks Constrain Proportions, so the width written next does not rewrite the
  // height by proportion before the preset's own height arrives.
  chkAspectRatio->setChecked(index < 1);  // toggled runs AspectClicked when it changes
  // Custom and out-of-range indices leave both boxes as they are.
  if (index < 1 || index > 5) return;
  // For example, index 3 writes 320 and 240.
  TxtWidthGif->setText(QString::number(kPresetSizes[index - 1][0]));
  TxtHeightGif->setText(QString::number(kPresetSizes[index - 1][1]));
}

void SizePanel::WriteScaled(double percent) {
  // Both boxes scale from the base sizes set in Start, not from their current text, so choosing
  // percents one after another does not compound them.
  TxtWidthGif->setText(QString::number(ScaledSize(percent, w)));
  TxtHeightGif->setText(QString::number(ScaledSize(percent, H)));
}
