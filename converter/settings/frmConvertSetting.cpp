/*
 * Builds the GIF settings dialog: four colour-mode options with one sample picture each, the size
 * panel, and a play group with loop and delay up-downs. Load runs once from the constructor; it
 * checks the first mode, starts the size panel with the shared source size and fills the loop
 * list. Choosing a mode writes its palette mode and dither method straight into the 8-bit
 * reduction module and shows only that mode's sample. The loop choice enables or disables the
 * count controls.
 */
#include "converter/settings/frmConvertSetting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <cmath>

#include "converter/settings/SizePanel.h"
#include "converter/settings/UpDown.h"
#include "converter/state/ConverterState.h"
#include "imaging/dither/mDither8bpp.h"

namespace {

const char* const kModes[] = {"Standard", "Dither", "Optimal", "Dither + Optimal"};

// A sample of what each colour mode does to a smooth picture: the halftone modes keep 6
// levels per channel, the optimal ones more; the dithered ones spread the steps with
// the same 4 x 4 ordered pattern the reduction uses.
QPixmap samplePicture(int mode) {
  // Each cell is a threshold from 0 to 15; indexing by y & 3 and x & 3 tiles the 4 x 4 block over
  // the whole picture.
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const int levels = mode >= 2 ? 12 : 6;
  const bool dither = mode == 1 || mode == 3;
  QImage img(96, 72, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // Hue runs across x and lightness down y, both from 0 up to just below 1.
      const double hue = double(x) / img.width(), light = double(y) / img.height();
      double rgb[3] = {std::fabs(std::sin(3.1416 * hue)) * (1 - light) + light * 0.9,
                       std::fabs(std::sin(3.1416 * (hue + 0.33))) * (1 - light / 2),
                       std::fabs(std::sin(3.1416 * (hue + 0.66))) * (1 - light) + light / 3};
      int out[3];
      for (int c = 0; c < 3; ++c) {
        const double step = 255.0 / (levels - 1);
        const double bias = dither ? (bayer[y & 3][x & 3] + 0.5) / 16 - 0.5 : 0;
        // With 6 levels the step is 51, and a channel of 0.5 gives 127.5 / 51 = 2.5. Undithered,
        // that rounds to level 3 and outputs 153. The bias spans -0.46875 to +0.46875, so with
        // threshold 0 it gives 2.03, which outputs 102: dithering moves a pixel by at most one
        // level.
        out[c] = int(std::clamp(std::round(rgb[c] * 255 / step + bias), 0.0, levels - 1.0) * step);
      }
      img.setPixel(x, y, qRgb(out[0], out[1], out[2]));
    }
  }
  return QPixmap::fromImage(img);
}

}  // namespace

frmConvertSetting::frmConvertSetting(QWidget* owner) : SettingsDialog(owner) {
  setFixedSize(456, 530);

  Frame_Quality = Group(this, "GIF Quality Setting", QRect(8, 8, 440, 150));
  for (int i = 0; i < 4; ++i) {
    Option_Color[i] = new QRadioButton(kModes[i], Frame_Quality);
    Option_Color[i]->setGeometry(20, 28 + 28 * i, 160, 20);
    // i is captured by value, so each option reports its own index.
    connect(Option_Color[i], &QRadioButton::clicked, this, [this, i] { ColourClicked(i); });
  }
  Label1 = Label(Frame_Quality, "Sample", 240, 20, 100);
  Label1->setPalette(Frame_Quality->palette());
  for (int i = 0; i < 4; ++i) {
    PicSample[i] = new QLabel(Frame_Quality);
    PicSample[i]->setPixmap(samplePicture(i));
    PicSample[i]->setGeometry(240, 40, 96, 72);
    // All four samples share one place and start hidden; ColourClicked shows exactly one of them.
    PicSample[i]->setVisible(false);
  }

  Frame_Size = new SizePanel(SizePanel::Variant::Gif, this);
  Frame_Size->setGeometry(8, 166, 440, 120);

  Frame1 = Group(this, "GIF Play Setting", QRect(8, 294, 440, 150));
  lbl_PlayLoop = Label(Frame1, "Play Loop :", 16, 32, 80);
  Cmb_GIFLoop = new QComboBox(Frame1);
  Cmb_GIFLoop->setGeometry(100, 28, 90, 22);
  // activated fires only on a user's choice, not on setCurrentIndex, which is why Load runs
  // LoopChosen itself.
  connect(Cmb_GIFLoop, &QComboBox::activated, this, [this] { LoopChosen(); });
  lbl_Time = Label(Frame1, "Time :", 210, 32, 50);
  Txt_GIFLoop = new QLineEdit("1", Frame1);
  Txt_GIFLoop->setReadOnly(true);
  Txt_GIFLoop->setGeometry(262, 28, 48, 22);
  Spin_GIFLoop = new UpDown(Frame1);
  Spin_GIFLoop->setGeometry(310, 28, 16, 22);
  Spin_GIFLoop->SetRange(1, 100);
  Spin_GIFLoop->SetValue(1);
  // The loop count writes its value into the read-only box through the buddy.
  Spin_GIFLoop->SetBuddy(Txt_GIFLoop);

  lbl_Delay = Label(Frame1, "Frame Delay :", 16, 82, 90);
  Txt_GIFDelay = new QLineEdit("0.0", Frame1);
  Txt_GIFDelay->setReadOnly(true);
  Txt_GIFDelay->setGeometry(110, 78, 64, 22);
  Spin_GIFDelay = new UpDown(Frame1);
  Spin_GIFDelay->setGeometry(176, 78, 16, 22);
  Spin_GIFDelay->SetRange(0, 10000);
  Spin_GIFDelay->SetValue(0);
  // The delay box is not the buddy because it shows tenths: a step to 15 must write 1.5, not 15.
  connect(Spin_GIFDelay, &UpDown::Changed, this, [this](int v) { Txt_GIFDelay->setText(DelayText(v)); });
  lbl_Sec = Label(Frame1, "sec.", 198, 82, 40);

  AddButtons("Cancel", "Convert", 232, 456);

  Load();
}

std::pair<int, int> frmConvertSetting::ColourMode(int index) {
  // Options 2 and 3 choose the optimal palette, and options 1 and 3 choose ordered dithering. So
  // option 3 gets both and option 0 neither.
  const int palette = index >= 2 ? mDither8bpp::PaletteOptimal : mDither8bpp::PaletteHalftone;
  const int dither = (index == 1 || index == 3) ? mDither8bpp::DitherOrdered : mDither8bpp::DitherNone;
  return {palette, dither};
}

QString frmConvertSetting::DelayText(int tenths) {
  // Values 0 to 9 get a leading zero, so 7 gives 0.7; a negative value shows 0.0.
  if (tenths <= 9) return QString("0.%1").arg(tenths < 0 ? 0 : tenths);
  // Ten and above divide by ten: 15 gives 1.5, 10 gives 1 and 10000 gives 1000.
  return QString::number(tenths / 10.0, 'g', 10);  // always a point, whatever the locale
}

void frmConvertSetting::Load() {
  Option_Color[0]->setChecked(true);
  // setChecked does not emit clicked, so the reduction settings and the first sample are set here
  // by hand.
  ColourClicked(0);
  Frame_Size->Start(Shared().SourceWidth, Shared().SourceHeight);
  Cmb_GIFLoop->addItem("Always");
  Cmb_GIFLoop->addItem("Manual");
  Cmb_GIFLoop->setCurrentIndex(0);
  LoopChosen();
}

void frmConvertSetting::ColourClicked(int index) {
  // Every sample is hidden before the chosen one is shown; index must be 0 to 3.
  for (QLabel* p : PicSample) p->setVisible(false);
  const auto [palette, dither] = ColourMode(index);
  mDither8bpp::SetDitherMethod(dither);
  mDither8bpp::SetPaletteMode(palette);
  PicSample[index]->setVisible(true);
}

void frmConvertSetting::LoopChosen() {
  // Any item but the first, Always, counts as manual.
  const bool manual = Cmb_GIFLoop->currentIndex() != 0;
  lbl_Time->setEnabled(manual);
  Txt_GIFLoop->setEnabled(manual);
  Spin_GIFLoop->setEnabled(manual);
}
