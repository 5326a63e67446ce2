/*
 * Creates the main window's controls on one client widget at fixed pixel places and fills a
 * frmMainControls with pointers to them. BuildMainControls builds the left source pane, then the
 * side panel, then the right result pane. Small helpers each place a widget and give it one style:
 * a title bar, counter text, an outline, an information box, a button, a check box, a coloured box
 * or a slider. Every control is a child of the client widget, which owns it. Initial enabled and
 * visible states are set here; frmMain changes them later.
 */
#include "converter/app/frmMainControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Returns the same pointer, typed as W, so creation, placing and storing fit in one expression.
template <typename W>
W* place(W* w, int left, int top, int width, int height) {
  w->setGeometry(left, top, width, height);
  return w;
}

QFont arial(double points, bool bold) {
  QFont f("Arial");
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Text in one colour over whatever lies behind the widget.
void setTextColor(QWidget* w, const QColor& color) {
  // Both WindowText, used by labels and frames, and Text, used by editors, are set, so one helper
  // serves any widget.
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  w->setPalette(pal);
}

// The title bars of the two panes: a picture stretched over the bar.
QLabel* titleBar(QWidget* parent, int left, int top) {
  auto* l = place(new QLabel(parent), left, top, 326, 34);
  // The gradient is painted once into a pixmap the size of the label; setScaledContents stretches
  // it if the label is resized.
  QPixmap bar(326, 34);
  QPainter p(&bar);
  QLinearGradient g(0, 0, 0, 34);
  g.setColorAt(0, QColor(70, 90, 140));
  g.setColorAt(1, QColor(25, 35, 70));
  p.fillRect(bar.rect(), g);
  // The painter is ended before the pixmap is handed to the label.
  p.end();
  l->setPixmap(bar);
  l->setScaledContents(true);
  return l;
}

QLabel* titleText(QWidget* parent, const char* text, int left, int top) {
  auto* l = place(new QLabel(QString::fromLatin1(text), parent), left, top, 305, 25);
  l->setFont(arial(12, true));
  setTextColor(l, QColor(224, 224, 224));
  return l;
}

QLabel* counterText(QWidget* parent, const char* text, const char* tip, int left, int top) {
  auto* l = place(new QLabel(QString::fromLatin1(text), parent), left, top, 121, 17);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setFont(arial(8.25, false));
  setTextColor(l, QColor(224, 224, 224));
  l->setToolTip(QString::fromLatin1(tip));
  return l;
}

QFrame* outline(QWidget* parent, int left, int top, int width, int height) {
  auto* f = place(new QFrame(parent), left, top, width, height);
  f->setFrameStyle(QFrame::Box | QFrame::Plain);
  f->setLineWidth(1);
  setTextColor(f, QColor(128, 128, 128));  // the button-shadow colour
  // Each outline is created after the controls inside it, so it is drawn above them, and mouse
  // events pass through to those controls.
  f->setAttribute(Qt::WA_TransparentForMouseEvents);
  return f;
}

QPlainTextEdit* infoBox(QWidget* parent, int left, int top, int width, int height) {
  auto* t = place(new QPlainTextEdit(parent), left, top, width, height);
  t->setReadOnly(true);
  // No wrapping keeps each line of the column-aligned information text on one row.
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f("Courier New");
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(9.75);
  t->setFont(f);
  return t;
}

QPushButton* button(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* b = place(new QPushButton(QString::fromLatin1(text), parent), left, top, width, height);
  b->setIconSize(QSize(24, 24));
  return b;
}

QCheckBox* check(QWidget* parent, const char* text, int left, int top, int width, int height) {
  return place(new QCheckBox(QString::fromLatin1(text), parent), left, top, width, height);
}

QWidget* box(QWidget* parent, const char* color, int left, int top, int width, int height) {
  auto* w = place(new QWidget(parent), left, top, width, height);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, QColor(color));
  w->setPalette(pal);
  return w;
}

QSlider* slider(QWidget* parent, int left, int top) {
  auto* s = place(new QSlider(Qt::Horizontal, parent), left, top, 305, 25);
  // Only the minimum is set here. After an import, Slider_Gif's maximum is set to the frame count.
  s->setMinimum(0);
  return s;
}

void buildSourcePane(QWidget* p, frmMainControls& c) {
  c.Img_AVI = titleBar(p, 8, 8);
  c.lbl_AVI = titleText(p, "Original Video", 16, 16);
  c.lbl_CurrentTime = counterText(p, "Time : 00:00:00", "Current Time", 200, 18);
  // Placed inside the Shape2 outline; ProPack1 is later parented to it.
  c.PicMovie = box(p, "white", 16, 48, 312, 253);
  c.Slider_Avi = slider(p, 20, 307);
  const int lefts[4] = {20, 65, 110, 172};
  for (int i = 0; i < 4; ++i) {
    c.Avi_Control[i] = button(p, "", lefts[i], 347, 41, 35);
    c.Avi_Control[i]->setEnabled(false);
  }
  c.Chk_RepeatAVI = check(p, "Repeat", 260, 360, 65, 17);
  c.Chk_RepeatAVI->setEnabled(false);
  c.Label1 = place(new QLabel("Original Video file info", p), 7, 408, 137, 17);
  c.Txt_InfoOpen = infoBox(p, 7, 424, 328, 128);
  c.Shape2 = outline(p, 8, 8, 327, 385);
}

// The side panel's buttons keep their design width whatever the desktop's font: their
// captions are set in the designed face, which the program maps to a font it ships.
QPushButton* panelButton(QWidget* parent, const char* text, int top) {
  QPushButton* b = button(parent, text, 344, top, 119, 33);
  QFont f("Tahoma");
  f.setPointSizeF(8.25);
  b->setFont(f);
  return b;
}

void buildSidePanel(QWidget* p, frmMainControls& c) {
  const char* captions[5] = {"Open", "Convert to GIF", "Convert to SWF", "Convert to FLV", "Save As..."};
  // The tops are not in index order: Save As (4) sits at 136 under the three convert buttons, and
  // the hidden FLV button (3) sits at 448.
  const int tops[5] = {16, 56, 96, 448, 136};
  for (int i = 0; i < 5; ++i) {
    c.Cmd_Panels[i] = panelButton(p, captions[i], tops[i]);
    // Only Open starts enabled.
    c.Cmd_Panels[i]->setEnabled(i == 0);
  }
  c.Cmd_Panels[3]->setVisible(false);
  c.chkTransparent = check(p, "Transparency", 352, 200, 105, 17);
  c.chkTransparent->setEnabled(false);
  c.cmdPickColor = panelButton(p, "Pick Color", 232);
  c.cmdPickColor->setEnabled(false);
  c.Shape_Pickcolor = outline(p, 334, 184, 139, 97);
  c.Chk_OptimizeGif = check(p, "Optimize Color", 352, 496, 105, 17);
  c.Chk_OptimizeGif->setVisible(false);
  c.Combo_Skin = place(new QComboBox(p), 368, 528, 57, 21);
  c.Combo_Skin->setVisible(false);
}

void buildResultPane(QWidget* p, frmMainControls& c) {
  c.Img_GIF = titleBar(p, 472, 8);
  c.lbl_GIF = titleText(p, "Converted Video (GIF / SWF)", 480, 16);
  c.lbl_CurrentFrame = counterText(p, "Frame : 0", "Current Frame", 664, 18);
  c.CanvasHost = box(p, "black", 480, 48, 312, 253);
  // Same rectangle as CanvasHost. PicSWF is created later, so it lies on top, and it starts hidden
  // so the canvas shows.
  c.PicSWF = box(p, "black", 480, 48, 312, 253);
  c.PicSWF->setVisible(false);
  c.Slider_Gif = slider(p, 484, 307);
  const int lefts[3] = {484, 529, 574};
  for (int i = 0; i < 3; ++i) {
    c.Gif_Control[i] = button(p, "", lefts[i], 347, 41, 35);
    c.Gif_Control[i]->setEnabled(false);
  }
  c.Chk_Repeat = check(p, "Repeat", 724, 360, 65, 17);
  c.Chk_Repeat->setEnabled(false);
  c.Label2 = place(new QLabel("Converted file info", p), 472, 408, 139, 17);
  c.Txt_InfoSave = infoBox(p, 472, 424, 327, 128);
  c.iPalette = place(new QWidget(p), 488, 601, 228, 60);
  c.iPalette->setVisible(false);
  c.Shape1 = outline(p, 472, 8, 327, 385);
}

}  // namespace

// The pane order fixes the creation order, which sets the stacking among siblings and the default
// tab order.
void BuildMainControls(QWidget* client, frmMainControls& c) {
  buildSourcePane(client, c);
  buildSidePanel(client, c);
  buildResultPane(client, c);
}
