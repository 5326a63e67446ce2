/*
 * Builds a fixed, white notice with a blue title and two buttons. Download opens a web page
 * through WebSite and accepts the dialog; No Thanks rejects it, so exec() reports which one was
 * chosen.
 */
#include "converter/app/frmFlashMsg.h"

#include <QLabel>
#include <QPushButton>

#include "converter/common/WebSite.h"

namespace {
// One helper gives the title and both buttons their bold Arial face at different sizes.
QFont arialBold(double points) {
  QFont f("Arial");
  f.setPointSizeF(points);
  f.setBold(true);
  return f;
}
}  // namespace

frmFlashMsg::frmFlashMsg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(" ");
  // Only a title bar, with no close or system-menu button, so the dialog ends through its buttons
  // or through Esc, which QDialog maps to reject.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(500, 104);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Without auto-fill, the white Window colour would not be painted behind the children.
  setAutoFillBackground(true);
  lblTitle = new QLabel("You need to upgrade your Adobe Flash Player.", this);
  lblTitle->setGeometry(8, 12, 484, 28);
  lblTitle->setAlignment(Qt::AlignCenter);
  lblTitle->setFont(arialBold(14.25));
  QPalette title = lblTitle->palette();
  title.setColor(QPalette::WindowText, QColor(0, 0, 192));
  lblTitle->setPalette(title);
  Cmd_Download = new QPushButton("Download it from Adobe", this);
  Cmd_Download->setGeometry(24, 56, 220, 36);
  Cmd_Download->setFont(arialBold(12));
  Cmd_No = new QPushButton("No Thanks", this);
  Cmd_No->setGeometry(296, 56, 180, 36);
  Cmd_No->setFont(arialBold(12));
  connect(Cmd_Download, &QPushButton::clicked, this, [this] {
    WebSite::OpenWebPage(5);
    accept();
  });
  connect(Cmd_No, &QPushButton::clicked, this, &QDialog::reject);
}
