/*
 * Builds a fixed-size about dialog from absolutely placed child widgets: a framed panel holding
 * the product picture, the name, the version text and the home-page address, and an OK button that
 * accepts the dialog. The address label acts as a link through an event filter installed on it,
 * which opens web page 1 when the left button is released inside the label. The version numbers
 * come from build macros unless the second constructor is given them.
 */
#include "converter/common/frmAbout.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "converter/common/WebSite.h"

#ifndef KESTRAVA_VERSION_MAJOR
// These values are used only when the build does not set the version itself.
#define KESTRAVA_VERSION_MAJOR 1
#endif
#ifndef KESTRAVA_VERSION_MINOR
#define KESTRAVA_VERSION_MINOR 0
#endif

namespace {

QFont ArialFont(double points, bool bold, bool italic = false, bool underline = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

// The program's icon when it has one, else a plain film frame.
QPixmap ProductPicture() {
  QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) return icon.pixmap(64, 64);
  // The transparent fill lets the panel show through the rounded corners of the frame.
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 192));
  p.drawRoundedRect(2, 8, 60, 48, 6, 6);
  p.setBrush(Qt::white);
  // Six holes along both the top and bottom edges, 9 pixels apart: x = 7, 16, 25, 34, 43, 52, so
  // the last one ends at 57, inside the frame's right edge at 62.
  for (int i = 0; i < 6; ++i) {
    p.drawRect(7 + i * 9, 11, 5, 5);
    p.drawRect(7 + i * 9, 48, 5, 5);
  }
  p.setBrush(QColor(255, 200, 0));
  p.drawRect(12, 20, 40, 24);
  return pixmap;
}

// Sets the geometry and returns the same pointer, so a widget can be created, placed and stored in
// one expression.
template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

frmAbout::frmAbout(QWidget* owner) : frmAbout(owner, KESTRAVA_VERSION_MAJOR, KESTRAVA_VERSION_MINOR) {}

frmAbout::frmAbout(QWidget* owner, int major, int minor)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setFixedSize(427, 229);  // about 433 x 257 with the frame
  setWindowTitle(QStringLiteral("About"));

  TabControlPage1 = Place(new QFrame(this), 8, 8, 411, 172);
  TabControlPage1->setFrameShape(QFrame::StyledPanel);
  TabControlPage1->setAutoFillBackground(true);

  // The labels are children of the panel, so their coordinates count from the panel's corner at
  // (8, 8) in the dialog.
  Image1 = Place(new QLabel(TabControlPage1), 16, 16, 64, 64);
  Image1->setPixmap(ProductPicture());

  Label1 = Place(new QLabel(QStringLiteral("Kestrava"), TabControlPage1), 96, 20, 300, 30);
  Label1->setFont(ArialFont(14.25, true, true));

  // The box runs from x 196 to 396 and is right-aligned, so the version ends at the same edge as
  // the name and address boxes (96 + 300).
  lblVersion = Place(new QLabel(VersionText(major, minor), TabControlPage1), 196, 60, 200, 20);
  lblVersion->setFont(ArialFont(9.75, true));
  lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The label shows the same page-1 address that a click on it opens.
  Lbl_SiteAddress =
      Place(new QLabel(QString::fromStdString(WebSite::PageAddress(1)), TabControlPage1), 96, 130, 300, 20);
  Lbl_SiteAddress->setFont(ArialFont(9.75, true, false, true));
  QPalette link = Lbl_SiteAddress->palette();
  link.setColor(QPalette::WindowText, QColor(0, 0, 255));
  Lbl_SiteAddress->setPalette(link);
  Lbl_SiteAddress->setCursor(Qt::PointingHandCursor);
  // The dialog now sees the label's events in eventFilter before the label does.
  Lbl_SiteAddress->installEventFilter(this);

  Cmd_OK = Place(new QPushButton(QStringLiteral("OK"), this), 330, 190, 89, 29);
  Cmd_OK->setDefault(true);
  connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmAbout::VersionText(int major, int minor) {
  return QStringLiteral("Version ") + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // The release must land inside the label's own rectangle, so a press dragged off the label opens
  // nothing.
  if (watched == Lbl_SiteAddress && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      Lbl_SiteAddress->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    WebSite::OpenWebPage(1);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
