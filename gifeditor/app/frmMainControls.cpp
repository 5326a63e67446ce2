/*
 * Builds every control of the editor window into a frmMainControls and places it at a fixed pixel
 * rectangle. Each helper creates a widget, places it with place(), and returns it already cast to
 * its own type, so each builder line stores the control straight into its field.
 * BuildEditorControls lays out the left button column first, then the right panel Picture1 with
 * the GIF Setting box, the information box and the resize panel stacked from top to bottom. The
 * window connects its handlers and loads images only after this has filled the struct.
 */
#include "gifeditor/app/frmMainControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gifeditor/app/ResizePanel.h"

namespace {

constexpr int kClientHeight = 550;
// The canvas starts just right of this column, and the right panel starts at 752 - 201 = 551.
constexpr int kColumnWidth = 113;
constexpr int kRightWidth = 201;
constexpr int kClientWidth = 752;

// Returns the same pointer with its own type, so callers can keep using the widget's own members
// after placing it.
template <typename W>
W* place(W* w, int left, int top, int width, int height) {
  w->setGeometry(left, top, width, height);
  return w;
}

QLabel* label(QWidget* parent, const char* text, int left, int top, int width) {
  // Every label is 17 pixels tall; only its width varies.
  return place(new QLabel(QString::fromLatin1(text), parent), left, top, width, 17);
}

// Right-aligned, ending where the value label begins.
QLabel* caption(QWidget* parent, const char* text, int top) {
  // Left 16 plus width 52 ends at 68, leaving a 4-pixel gap before the value labels at left 72.
  QLabel* l = label(parent, text, 16, top, 52);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QComboBox* list(QWidget* parent, int left, int top) { return place(new QComboBox(parent), left, top, 153, 22); }

QPushButton* button(QWidget* parent, const char* text, int left, int top) {
  // The 24 x 24 icon size fits the skin images that LoadButtonImages later sets on these buttons.
  auto* b = place(new QPushButton(QString::fromLatin1(text), parent), left, top, 97, 33);
  b->setIconSize(QSize(24, 24));
  return b;
}

void buildButtonColumn(QWidget* window, frmMainControls& c) {
  c.Picture2 = place(new QWidget(window), 0, 0, kColumnWidth, kClientHeight);
  const char* captions[7] = {"Open", "Save", "Paste", "Zoom In", "Zoom Out", "Help", "Exit"};
  // Help and Exit get design tops here, but LayOut later moves them to fixed distances from the
  // frame's bottom.
  const int tops[7] = {8, 48, 88, 168, 208, 440, 480};
  for (int i = 0; i < 7; ++i) c.Cmd_Navigate[std::size_t(i)] = button(c.Picture2, captions[i], 8, tops[i]);
  // Stays a 1 x 1 hidden label; it is never shown.
  c.Pic_Load = place(new QLabel(window), 128, 368, 1, 1);
  c.Pic_Load->setVisible(false);
}

void buildGifSetting(QWidget* panel, frmMainControls& c) {
  // Controls parented to the panel instead of the group box add this offset, so they land at the
  // same spot they would have inside the box.
  const QPoint at(4, 0);
  c.Frame_GifSetting = place(new QGroupBox("GIF Setting", panel), at.x(), at.y(), 193, 215);
  QGroupBox* f = c.Frame_GifSetting;
  c.lblPalette = label(f, "Palette:", 24, 24, 120);
  c.Cmb_GifColor = list(f, 24, 43);
  c.lblDitherMethod = label(f, "Dither method:", 24, 75, 120);
  c.Cmb_Method = list(f, 24, 91);
  c.chkTransparent = place(new QCheckBox("Transparent", panel), at.x() + 24, at.y() + 123, 120, 17);
  c.cmdPickColor = button(panel, "Pick Color", at.x() + 50, at.y() + 163);
  c.chkInterlaced = place(new QCheckBox("&Interlaced", panel), at.x() + 16, at.y() + 232, 120, 17);
  c.lblComment = label(panel, "Comment:", at.x() + 16, at.y() + 250, 120);
  c.txtComment = place(new QPlainTextEdit(panel), at.x() + 16, at.y() + 266, 163, 66);
  c.txtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // These stay hidden, but EnableControls still switches their enabled state.
  for (QWidget* hidden : {static_cast<QWidget*>(c.chkInterlaced), static_cast<QWidget*>(c.lblComment),
                          static_cast<QWidget*>(c.txtComment)})
    hidden->setVisible(false);
}

void buildGifInfo(QWidget* panel, frmMainControls& c) {
  // Starts at 224, just below GIF Setting, which covers 0 to 215.
  c.Frame_GifInfo = place(new QGroupBox("Original Size (Pixels)", panel), 4, 224, 193, 97);
  QGroupBox* f = c.Frame_GifInfo;
  c.lbl_Width = caption(f, "Width :", 24);
  c.lbl_Height = caption(f, "Height :", 48);
  c.lbl_Color = caption(f, "Color :", 72);
  c.Txt_Width = label(f, "", 72, 24, 100);
  c.Txt_Height = label(f, "", 72, 48, 100);
  c.Txt_Color = label(f, "", 72, 72, 100);
}

}  // namespace

void BuildEditorControls(QWidget* window, frmMainControls& c) {
  buildButtonColumn(window, c);
  c.Picture1 = place(new QWidget(window), kClientWidth - kRightWidth, 0, kRightWidth, kClientHeight);
  buildGifSetting(c.Picture1, c);
  buildGifInfo(c.Picture1, c);
  // Spans 328 to 545, inside the 550-pixel client height.
  c.Frame_Resize = place(new ResizePanel(c.Picture1), 4, 328, 193, 217);
  // Above the group box they lie on.
  c.chkTransparent->raise();
  // raise() moves both to the top of the panel's stacking order, above the siblings created after
  // them.
  c.cmdPickColor->raise();
}
