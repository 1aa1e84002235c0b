/*
 * Builds and runs the frameless about box. The constructor creates the named widgets, lays them
 * out and then fills in their captions, while the version lines and the title are set afresh
 * whenever the box is shown. One event filter on the panel and its labels handles the mouse: a
 * click on the link label opens the product page and a click on another of them closes the box. A
 * global pointer gives access to the box while it exists.
 */
#include "services/frm_about.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "services/about_texts.h"
#include "services/web_pages.h"

TfrmAbout* frmAbout = nullptr;

namespace {

const QString kForm = QString::fromLatin1(TfrmAbout::kForm);

// The strip along the left edge: dark blue fading to white.
class TGradientStrip : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Runs from x = 0 to the full width at constant y, so the colour changes only from left to
    // right.
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0x2F, 0x53, 0x7A));
    g.setColorAt(1, Qt::white);
    p.fillRect(rect(), g);
  }
};

// A disc: the picture at the bottom right.
QPixmap DiscPicture(int size) {
  QPixmap pm(size, size);
  // A new pixmap's content is undefined, so the area around the disc has to be cleared first.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The centre lies up and left of the middle, which puts the highlight there: for size 64 it is
  // at 22.4 with a radius of 44.8.
  QRadialGradient g(size * 0.35, size * 0.35, size * 0.7);
  g.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
  g.setColorAt(0.5, QColor(0xB9, 0xC8, 0xE0));
  g.setColorAt(1, QColor(0x7A, 0x8E, 0xB4));
  p.setPen(QPen(QColor(0x2F, 0x53, 0x7A), 1));
  p.setBrush(g);
  // Inset by one pixel so that the outline is not cut at the pixmap's edge.
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  p.setBrush(Qt::white);
  // The hole in the middle: size 64 gives a radius of 8.96.
  p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.14, size * 0.14);
  return pm;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // Must come before ApplyFormTexts at the end, which needs the texts registered.
  RegisterAboutTexts();
  setObjectName(kForm);
  setFixedSize(392, 229);
  setAutoFillBackground(true);
  // White in every theme, its text dark on it.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);
  Panel2 = new TGradientStrip(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedWidth(24);

  const auto label = [this](const char* name) {
    auto* l = new QLabel(Panel1);
    l->setObjectName(QString::fromLatin1(name));
    // Labels are watched one by one, so that eventFilter can tell the link from the rest. The
    // button is left out and keeps its normal click.
    l->installEventFilter(this);
    return l;
  };
  Label1 = label("Label1");
  QFont title = Label1->font();
  title.setPointSizeF(title.pointSizeF() * 1.8);
  title.setBold(true);
  Label1->setFont(title);
  Label1->setStyleSheet(QStringLiteral("color: #2F537A;"));
  Label2 = label("Label2");
  Label4 = label("Label4");
  Label4->setStyleSheet(QStringLiteral("color: #B00000;"));
  Label3 = label("Label3");
  Label3->setCursor(Qt::PointingHandCursor);
  Label3->setToolTip(kProductWebPage);
  Label3->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; } QLabel:hover { color: #E00000; }"));
  Label3->setWordWrap(true);
  Image1 = label("Image1");
  Image1->setPixmap(DiscPicture(64));
  Panel1->installEventFilter(this);

  Button1 = new TmbTBXButton(Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  text->addWidget(Label1);
  text->addWidget(Label2);
  text->addWidget(Label4);
  text->addStretch();
  text->addWidget(Label3);
  auto* right = new QVBoxLayout;
  right->addWidget(Image1, 0, Qt::AlignRight);
  right->addStretch();
  right->addWidget(Button1, 0, Qt::AlignRight);
  auto* inner = new QHBoxLayout(Panel1);
  inner->setContentsMargins(0, 0, 12, 12);
  inner->setSpacing(16);
  inner->addWidget(Panel2);
  auto* textBox = new QVBoxLayout;
  textBox->setContentsMargins(0, 16, 0, 0);
  textBox->addLayout(text);
  inner->addLayout(textBox, 1);
  auto* rightBox = new QVBoxLayout;
  rightBox->setContentsMargins(0, 16, 0, 0);
  rightBox->addLayout(right);
  inner->addLayout(rightBox);
  auto* outer = new QVBoxLayout(this);
  // Without margins Panel1 fills the dialog, so clicks on bare space reach the filter installed on
  // it.
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);

  // Comes last, when the children exist and carry the object names their captions are registered
  // under.
  ApplyFormTexts(this);
  frmAbout = this;
}

TfrmAbout::~TfrmAbout() {
  // The child widgets are destroyed later, by the base class. Cutting their connections now keeps
  // a late signal from reaching a box that is already half gone.
  DisconnectChildren(this);
  // Cleared only if it still points here: with box A and then box B created, destroying A leaves
  // the pointer on B.
  if (frmAbout == this) frmAbout = nullptr;
}

void TfrmAbout::ShowVersion(const TFileVersion& v) {
  Label4->setVisible(v.Prerelease);
  Label2->setText(AboutVersionLine(v));
  // Needed because an earlier HideVersion may have hidden the line.
  Label2->setVisible(true);
}

void TfrmAbout::HideVersion() {
  Label2->setVisible(false);
  Label4->setVisible(false);
}

void TfrmAbout::showEvent(QShowEvent* event) {
  try {
    ShowVersion(GetFileVersion(QCoreApplication::applicationFilePath()));
  } catch (const std::exception&) {
    // With no readable version the box still opens, just without its two version lines.
    HideVersion();
  }
  Label1->setText(QApplication::applicationDisplayName().isEmpty()
                      ? QStringLiteral("Quillora")
                      : QApplication::applicationDisplayName());
  QDialog::showEvent(event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the release of the left button; other events take the default path.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Label3)
      Label3Click();
    else
      reject();
    // The release is used up here, so the clicked widget does not handle it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmAbout::Label3Click() { OpenWebLink(kProductWebPage, QStringLiteral("about")); }

void AAboutExecute(QWidget* parent) {
  // The box lives on the stack, so RunModal must not return before it is closed; leaving the
  // function then destroys it and clears frmAbout.
  TfrmAbout box(parent);
  RunModal(box);
}
