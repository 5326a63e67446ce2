// Whether every caption a window shows fits its control in the font it is drawn in: the
// labels, check boxes, radio buttons and push buttons that are visible and have a text.
// The room is what the style leaves for the text: a check box's or radio button's
// indicator and its spacing, a push button's margins, an icon beside the text. The three
// programs' tests apply it to each of their windows.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <optional>
#include <string>
#include <vector>

namespace captionfit {

// A caption that does not fit: what it needs and what its control leaves it.
struct Clipped {
  std::string where;  // the window, the group boxes it lies in, and the caption
  QSize needed;
  QSize room;
  bool lines;  // a text that may take lines is held to the height as well
};

// The size the text takes in the control's own font. A text that may take more than one
// line (word-wrapped, or with line breaks) is laid out in `room`'s width; a word wider
// than the room still comes out wider.
inline QSize TextSize(const QWidget& w, const QString& text, int flags, const QSize& room) {
  const QFontMetrics fm(w.font());
  if (flags & Qt::TextWordWrap) return fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size();
  return fm.size(flags, text);
}

// An icon stands beside the text, with the gap that Qt's own buttons put between them.
inline int IconWidth(const QAbstractButton& b) { return b.icon().isNull() ? 0 : b.iconSize().width() + 4; }

inline int ButtonRoom(const QAbstractButton& b) {
  const QStyle* s = b.style();
  int taken = 2 * s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b);
  if (qobject_cast<const QCheckBox*>(&b))
    taken = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &b) +
            s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &b);
  else if (qobject_cast<const QRadioButton*>(&b))
    taken = s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &b) +
            s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &b);
  return b.width() - taken - IconWidth(b);
}

inline int LabelRoom(const QLabel& l) {
  int indent = l.indent();
  if (indent < 0) indent = l.frameWidth() > 0 ? QFontMetrics(l.font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  return l.contentsRect().width() - 2 * l.margin() - indent;
}

// The window's class, the group boxes around `w` outermost first, then the caption.
inline std::string Where(const QWidget& w, const QString& text) {
  QString where = QLatin1Char('"') + text + QLatin1Char('"');
  for (const QWidget* p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (const auto* g = qobject_cast<const QGroupBox*>(p)) where = g->title() + QStringLiteral(" / ") + where;
  return w.window()->metaObject()->className() + (QStringLiteral(": ") + where).toStdString();
}

// One control's caption, or nothing when it fits. A one-line text is held to the width
// only; a text that takes lines is also held to the height, where its last lines go.
inline std::optional<Clipped> Check(const QWidget& w, const QString& text, int flags, const QSize& room) {
  if (text.isEmpty()) return {};
  const QSize needed = TextSize(w, text, flags, room);
  const bool lines = (flags & Qt::TextWordWrap) || text.contains(QLatin1Char('\n'));
  if (needed.width() <= room.width() && (!lines || needed.height() <= room.height())) return {};
  return Clipped{Where(w, text), needed, room, lines};
}

inline std::optional<Clipped> CheckControl(const QWidget& w) {
  if (const auto* l = qobject_cast<const QLabel*>(&w)) {
    // A label shows its ampersand unless it names a buddy to jump to.
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | (l->buddy() ? Qt::TextShowMnemonic : 0);
    const int height = l->contentsRect().height() - 2 * l->margin();
    return Check(w, l->text(), flags, QSize(LabelRoom(*l), height));
  }
  const auto* b = qobject_cast<const QAbstractButton*>(&w);
  const bool captioned = qobject_cast<const QPushButton*>(&w) || qobject_cast<const QCheckBox*>(&w) ||
                         qobject_cast<const QRadioButton*>(&w);
  if (!b || !captioned) return {};
  return Check(w, b->text(), Qt::TextShowMnemonic, QSize(ButtonRoom(*b), b->height()));
}

// The captions of `window` that do not fit; the windows it owns are walked on their own.
inline std::vector<Clipped> ClippedCaptions(const QWidget& window) {
  std::vector<Clipped> clipped;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (w->window() != &window || !w->isVisibleTo(&window)) continue;
    if (auto c = CheckControl(*w)) clipped.push_back(std::move(*c));
  }
  return clipped;
}

inline void ExpectCaptionsFit(const QWidget& window) {
  for (const Clipped& c : ClippedCaptions(window)) {
    if (c.lines)
      ADD_FAILURE() << c.where << " needs " << c.needed.width() << " x " << c.needed.height() << " px, has "
                    << c.room.width() << " x " << c.room.height();
    else
      ADD_FAILURE() << c.where << " needs " << c.needed.width() << " px, has " << c.room.width();
  }
}

}  // namespace captionfit
