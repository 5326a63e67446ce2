/*
 * Draws the canvas pointers with QPainter into transparent 32 x 32 pixmaps, outlining each shape
 * in black over its fill, and wraps them as cursors with fixed hot spots. LoadCursorResource picks
 * a cursor by resource name and gives nothing for any other name.
 */
#include "imaging/canvas/CanvasCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace canvas {
namespace {

QPixmap BlankCursorPixmap() {
  QPixmap pixmap(CursorSize, CursorSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void OutlineAndFill(QPainter& p, const QPainterPath& path, const QColor& fill) {
  // Every shape gets the same 1.2-pixel black outline with round caps and joins.
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(path);
}

}  // namespace

QCursor PickColorCursor() {
  QPixmap pixmap = BlankCursorPixmap();
  {
    // The painter lives in its own block, so it ends and finishes the drawing before the pixmap
    // becomes a cursor.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn along the x axis from the tip, then turned to point down-left at the hot spot.
    p.translate(9.5, 23.5);
    p.rotate(-45);
    QPainterPath tube;
    tube.moveTo(0, 0);
    tube.lineTo(4, -1.8);
    tube.lineTo(13, -1.8);
    tube.lineTo(13, 1.8);
    tube.lineTo(4, 1.8);
    tube.closeSubpath();
    OutlineAndFill(p, tube, Qt::white);
    QPainterPath collar;
    collar.addRect(13, -3.5, 2.5, 7);
    OutlineAndFill(p, collar, QColor(96, 96, 96));
    QPainterPath bulb;
    bulb.addRoundedRect(15.5, -3, 7, 6, 3, 3);
    OutlineAndFill(p, bulb, QColor(32, 32, 32));
  }
  return QCursor(pixmap, 9, 23);
}

QCursor OpenHandCursor() {
  QPixmap pixmap = BlankCursorPixmap();
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    // Winding fill, together with simplified() below, merges the overlapping fingers, palm and
    // thumb into one outline, so no inner edges are stroked.
    hand.setFillRule(Qt::WindingFill);
    const double fingerTops[] = {5, 3, 4, 7};
    for (int i = 0; i < 4; ++i) hand.addRoundedRect(6.5 + 3.5 * i, fingerTops[i], 3.2, 12, 1.6, 1.6);
    hand.addRoundedRect(6.5, 11, 13.7, 11, 4, 4);
    QPainterPath thumb;
    thumb.moveTo(7, 19);
    thumb.lineTo(2.5, 13.5);
    thumb.quadTo(3.5, 11.5, 5.5, 12.5);
    thumb.lineTo(8, 15);
    hand.addPath(thumb);
    OutlineAndFill(p, hand.simplified(), Qt::white);
    // The clefts between the fingers, down to the palm.
    p.setPen(QPen(Qt::black, 1.0));
    for (int i = 0; i < 3; ++i) {
      // Midway in the 0.3-pixel gap between neighbouring fingers: for i = 0 the first finger ends
      // at 9.7 and the second starts at 10, so x = 9.85.
      double x = 6.5 + 3.5 * (i + 1) - 0.15;
      // Starts 1.5 below the lower of the two finger tops (i = 0: max(5, 3) + 1.5 = 6.5) and runs
      // to y 14, inside the palm, which starts at 11.
      p.drawLine(QPointF(x, std::max(fingerTops[i], fingerTops[i + 1]) + 1.5), QPointF(x, 14));
    }
  }
  return QCursor(pixmap, 8, 9);
}

std::optional<QCursor> LoadCursorResource(std::string_view name) {
  if (name == "CURSOR_PICKCOLOR" || name == "103") return PickColorCursor();
  if (name == "101") return OpenHandCursor();
  return std::nullopt;
}

}  // namespace canvas
