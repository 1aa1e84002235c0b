/*
 * Runs a tutorial as one balloon that is filled anew for each tip. ShowTutorial closes an older
 * balloon, builds a new one and lets ShowFrom find the first tip whose control can be seen;
 * ShowTip then reparents, fills, sizes and places it in that order, since the texts decide the
 * size and the size decides the position. FCurrent and FSide hold the state of the shown tip;
 * margins, position and outline follow from FSide. Next leads to another tip or, after the last,
 * to CloseBalloon, which stores the setting and frees the balloon.
 */
#include "services/frm_tutorial_balloon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/theme.h"
#include "controls/plain_text.h"
#include "controls/screen_area.h"
#include "controls/themed_controls.h"
#include "core/settings/registry_center.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QString::fromLatin1(TfrmTutorialBalloon::kForm);
QPointer<TfrmTutorialBalloon> frmTutorialBalloon;
// Tail length in pixels. The margins in ShowTip, PlaceAtControl and Outline must use the same
// value, or the tail's tip misses the anchor or the text runs into the tail.
constexpr int I = TfrmTutorialBalloon::kTailIndent;

// The static flag makes the body run once. TutorialTitle and the two tip lists call this too,
// because they may run before a balloon has been built. Number 0 is the Close text here, while a
// TextId of 0 means none.
void RegisterTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {{"CheckBox1", "Don't show again", "Ne prikazuj ponovo"},
                                   {"SpeedButton1", "Next", "Dalje"},
                                   {"SpeedButton2", "X", "X"}});
    lang::RegisterTexts(
        kForm,
        {{0, "Close", "Zatvori"},
         {TfrmTutorialBalloon::kGettingStartedTitle, "Getting Started", "Prvi koraci"},
         {TfrmTutorialBalloon::kPrintLayoutsTitle, "Print Layouts", "Rasporedi štampe"},
         // The getting-started tutorial.
         {10, "Use this list to select current <b>Print Layout</b> (template). You can try it right now, but you can always change it later",
          "Na ovom spisku izaberite trenutni <b>raspored štampe</b> (šablon). Možete ga isprobati odmah, a uvek ga možete i kasnije promeniti"},
         {11, "<b>Select label</b> you wish to work on", "<b>Izaberite nalepnicu</b> na kojoj želite da radite"},
         {12, "Edit your label by adding <b>texts, images, shapes</b>. Use number of tools to enhance your design",
          "Uredite nalepnicu dodavanjem <b>tekstova, slika i oblika</b>. Brojnim alatima možete dodatno ulepšati dizajn"},
         {13, "You can simply drag images from <b>Image Browser</b> or from your file manager",
          "Slike možete jednostavno prevući iz <b>pregledača slika</b> ili iz upravljača datotekama"},
         {14, "<b>Print</b> the design to your printer or <b>Export</b> it as high definition image file for professional printing service",
          "<b>Odštampajte</b> dizajn na svom štampaču ili ga <b>izvezite</b> kao sliku visoke rezolucije za profesionalnu štampariju"},
         // The print layouts tutorial.
         {20, "Change <b>Print Layout</b> (template) here. Try to find your brand or the closest match",
          "Ovde promenite <b>raspored štampe</b> (šablon). Potražite svoju marku papira ili najsličniji raspored"},
         {21, "If you need to correct some positions, use this area to select individual labels. <b>Try it right now</b>",
          "Ako treba da ispravite neke položaje, ovde izaberite pojedinačne nalepnice. <b>Probajte odmah</b>"},
         {22, "Once you selected label at the left, you will be able to <b>change positions and dimensions</b> here",
          "Kada levo izaberete nalepnicu, ovde možete <b>menjati njen položaj i dimenzije</b>"},
         {23, "While you are working, you can see a quick preview of your edits here",
          "Dok radite, ovde vidite brzi pregled svojih izmena"},
         {24, "You can save your layout for later use or even create your own from the scratch",
          "Raspored možete sačuvati za kasnije ili napraviti sopstveni od početka"}});
    return true;
  }();
  (void)registered;
}

}  // namespace

// Builds the widgets hidden and without a parent; ShowTip later gives the balloon its control's
// window. The two no-focus settings keep the keyboard in the window the user is working in.
TfrmTutorialBalloon::TfrmTutorialBalloon(TTipArr tips, const QString& title,
                                         const QString& setting, TKeyValues& settings, int titleId)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      FTips(std::move(tips)), FTitle(title), FTitleId(titleId), FSetting(setting), FSettings(settings) {
  RegisterTexts();
  setObjectName(kForm);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);

  const QColor caption(0x2F, 0x53, 0x7A);
  spcTop = new QWidget(this);
  spcTop->setObjectName(QStringLiteral("spcTop"));
  spcTop->setFixedHeight(15);
  spcTop->setAutoFillBackground(true);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(33);
  Panel1->setAutoFillBackground(true);
  QPalette bar = Panel1->palette();
  bar.setColor(QPalette::Window, caption);
  bar.setColor(QPalette::WindowText, Qt::white);
  bar.setColor(QPalette::ButtonText, Qt::white);
  Panel1->setPalette(bar);
  spcTop->setPalette(bar);
  Title = new QLabel(Panel1);
  Title->setObjectName(QStringLiteral("Title"));
  QFont bold = Title->font();
  bold.setBold(true);
  Title->setFont(bold);
  SpeedButton2 = new TmbTBXButton(Panel1);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setFlat(true);
  SpeedButton2->setPalette(bar);
  auto* titleRow = new QHBoxLayout(Panel1);
  titleRow->setContentsMargins(8, 5, 8, 5);
  titleRow->addWidget(Title, 1);
  titleRow->addWidget(SpeedButton2);

  HTMLabel1 = new QLabel(this);
  HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
  HTMLabel1->setTextFormat(Qt::RichText);
  HTMLabel1->setWordWrap(true);
  HTMLabel1->setMaximumWidth(300);
  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  CheckBox1 = new TmbTBXCheckBox(Panel2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  SpeedButton1 = new TmbTBXButton(Panel2);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setFlat(true);
  auto* bottom = new QHBoxLayout(Panel2);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(SpeedButton1);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(spcTop);
  layout->addWidget(Panel1);
  layout->addWidget(HTMLabel1);
  layout->addSpacing(8);
  layout->addWidget(Panel2);
  ApplyFormTexts(this);
  ApplyColours();
  RegisterThemeListener(this, [this] { ApplyColours(); });

  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(20000);
  connect(Timer1, &QTimer::timeout, this, [this] { CloseBalloon(); });
  Timer1->start();
  // The box is the opposite of the setting, and CloseBalloon negates it again: a setting of true
  // gives an unticked box and is written back as true if the user leaves it alone.
  CheckBox1->setChecked(!FSettings.GetFlag(FSetting));
  hide();
}

// A balloon freed with the window it lies on writes nothing: the settings may be gone already.
TfrmTutorialBalloon::~TfrmTutorialBalloon() { DisconnectChildren(this); }

// Starting with a value also makes it the timer's interval, so the later start() calls without one
// keep it.
void TfrmTutorialBalloon::SetTimeout(int ms) { Timer1->start(ms); }

// Leaves FCurrent at the tip shown. With the controls of tips 0 and 1 hidden and that of tip 2
// visible, ShowFrom(0) ends with FCurrent 2; with none visible it ends at the number of tips.
bool TfrmTutorialBalloon::ShowFrom(int index) {
  for (FCurrent = index; FCurrent < int(FTips.size()); ++FCurrent)
    if (ShowTip()) return true;
  return false;
}

bool TfrmTutorialBalloon::ShowTip() {
  if (FCurrent < 0 || FCurrent >= int(FTips.size())) return false;
  const TTip& tip = FTips[size_t(FCurrent)];
  QWidget* control = tip.Control;
  // The pointer is null once the control has been deleted, and isVisible is also false when a
  // parent is hidden, so ShowFrom passes over a tip on a closed panel.
  if (!control || !control->isVisible()) return false;

  hide();
  // A window of its own that goes with the window it points into.
  QWidget* window = control->window();
  // The flags must be passed along: setParent with a parent alone clears the window type and would
  // turn the balloon into a child clipped by that window. Reparenting also hides the widget, which
  // show() below undoes.
  if (parentWidget() != window) setParent(window, windowFlags());
  FSide = std::clamp(tip.Side, 0, 3);
  Panel1->setVisible(!FTitle.isEmpty() || FTitleId != 0);
  ApplyTexts();
  spcTop->setVisible(FSide == 3);
  spcTop->setAutoFillBackground(FSide == 3 && !Panel1->isVisible() ? false : true);
  // The edge with the tail gets the tail's 15 pixels on top of the usual 8: on side 1 the left
  // margin is 23 and the right 8, on side 2 the bottom margin is 23. On side 3 the spcTop strip
  // makes the room instead.
  const int left = FSide == 1 ? I + 8 : 8;
  const int right = FSide == 0 ? I + 8 : 8;
  const int bottomMargin = FSide == 2 ? I + 8 : 8;
  layout()->setContentsMargins(0, 0, 0, bottomMargin);
  HTMLabel1->setContentsMargins(left, 4, right, 0);
  Panel2->setContentsMargins(left, 0, right, 0);
  Panel1->layout()->setContentsMargins(left, 5, right, 5);
  adjustSize();
  Watch(control);
  PlaceAtControl();
  raise();
  show();
  update();
  return true;
}

// Puts the tail's tip, as Outline draws it, on the anchor. For side 0 with Y = 80, a control with
// its top left corner at (1000, 200) gives the anchor (1000, 280); a balloon 320 wide goes to
// (680, 265), and its tip at (320, 15) lands on the anchor. FitToScreen has the last word on the
// place.
void TfrmTutorialBalloon::PlaceAtControl() {
  if (FCurrent < 0 || FCurrent >= int(FTips.size())) return;
  const TTip& tip = FTips[size_t(FCurrent)];
  QWidget* control = tip.Control;
  if (!control || !parentWidget()) return;
  QPoint anchor(FSide == 1 ? control->width() : 0, FSide == 3 ? control->height() : 0);
  anchor = control->mapToGlobal(anchor) + QPoint(tip.X, tip.Y);
  QPoint at;
  switch (FSide) {
    case 0: at = QPoint(anchor.x() - width(), anchor.y() - I); break;
    case 1: at = QPoint(anchor.x(), anchor.y() - I); break;
    case 2: at = QPoint(anchor.x(), anchor.y() - height()); break;
    default: at = anchor; break;
  }
  move(FitToScreen(QRect(at, size())).topLeft());
  // Two tips can give the same size but another side, and then no resize event comes to renew the
  // mask.
  setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

// Drops the filters of the previous tip first, or its widgets would keep moving the balloon; some
// of them may have been deleted meanwhile, hence the guarded pointers. The climb ends with the
// window itself.
void TfrmTutorialBalloon::Watch(QWidget* control) {
  for (const QPointer<QWidget>& w : FWatched)
    if (w) w->removeEventFilter(this);
  FWatched.clear();
  // The control moves on the screen when it, or any widget around it, moves or resizes (a
  // panel that opens, the window laid out anew or moved).
  for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    FWatched.emplace_back(w);
    w->installEventFilter(this);
  }
}

bool TfrmTutorialBalloon::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
    PlaceAtControl();
  return QWidget::eventFilter(watched, event);
}

bool TfrmTutorialBalloon::event(QEvent* event) {
  // A modal window over the balloon's window takes the input: the balloon steps aside while it
  // is open and comes back, with its time anew, when it closes.
  if (event->type() == QEvent::WindowBlocked && isVisible()) {
    // Marks that the balloon was hidden here; without the mark, an unblock does not bring it up.
    FBlocked = true;
    Timer1->stop();
    hide();
  } else if (event->type() == QEvent::WindowUnblocked && FBlocked && !FClosed) {
    FBlocked = false;
    // ShowFrom and not ShowTip, because the control may have been hidden meanwhile: then the next
    // tip that can be seen is taken.
    if (ShowFrom(FCurrent))
      Timer1->start();
    else
      CloseBalloon();
  }
  return QWidget::event(event);
}

void TfrmTutorialBalloon::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ApplicationPaletteChange) ApplyColours();
  if (event->type() == QEvent::LanguageChange) {
    // ApplyFormTexts comes first, as ApplyTexts must have the last word on SpeedButton1, which
    // reads Close on the last tip. New texts change the size, so a visible balloon is measured and
    // placed again.
    ApplyFormTexts(this);
    ApplyTexts();
    if (isVisible()) {
      adjustSize();
      PlaceAtControl();
    }
  }
  QWidget::changeEvent(event);
}

void TfrmTutorialBalloon::ApplyColours() {
  const QPalette app = QApplication::palette();
  QPalette pal = palette();
  pal.setColor(QPalette::Window, app.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, app.color(QPalette::ToolTipText));
  pal.setColor(QPalette::Text, app.color(QPalette::ToolTipText));
  pal.setColor(QPalette::Button, app.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::ButtonText, app.color(QPalette::ToolTipText));
  setPalette(pal);
  // The title bar keeps its own colours (white on the caption colour).
  update();
}

// Numbered texts are looked up on each call, so a language switch reaches an open balloon; number
// 0 keeps the text as given. The padding spaces go into the label and not into FTitle, or they
// would pile up.
void TfrmTutorialBalloon::ApplyTexts() {
  if (FTitleId != 0) FTitle = TutorialTitle(FTitleId);
  Title->setText(QString(FSide == 1 ? 5 : 2, QLatin1Char(' ')) + FTitle);
  if (FCurrent >= 0 && FCurrent < int(FTips.size())) {
    TTip& tip = FTips[size_t(FCurrent)];
    if (tip.TextId != 0) tip.Text = lang::Text(kForm, tip.TextId);
    HTMLabel1->setText(LimitedRichText(tip.Text));
  }
  SpeedButton1->setText(FCurrent == int(FTips.size()) - 1 ? lang::Text(kForm, 0)
                                                           : lang::Caption(kForm, QStringLiteral("SpeedButton1")));
}

// Gives paintEvent its shape and the window its mask. For side 0 and a width of 340 the body ends
// at x = 325 and the tail runs (324, 19), (340, 15), (324, 29). Its base reaches one pixel into
// the body so that simplified() joins both into one outline.
QPainterPath TfrmTutorialBalloon::Outline() const {
  // The balloon's body leaves room for the tail on the side it points from.
  QRectF body(rect());
  switch (FSide) {
    case 0: body.adjust(0, 0, -I, 0); break;
    case 1: body.adjust(I, 0, 0, 0); break;
    case 2: body.adjust(0, 0, 0, -I); break;
    default: body.adjust(0, I, 0, 0); break;
  }
  QPainterPath path;
  path.addRoundedRect(body, 10, 10);
  QPolygonF tail;
  switch (FSide) {
    case 0: tail << QPointF(body.right() - 1, I + 4) << QPointF(width(), I) << QPointF(body.right() - 1, I + 14); break;
    case 1: tail << QPointF(body.left() + 1, I + 4) << QPointF(0, I) << QPointF(body.left() + 1, I + 14); break;
    case 2: tail << QPointF(12, body.bottom() - 1) << QPointF(0, height()) << QPointF(24, body.bottom() - 1); break;
    default: tail << QPointF(12, body.top() + 1) << QPointF(0, 0) << QPointF(24, body.top() + 1); break;
  }
  path.addPolygon(tail);
  return path.simplified();
}

void TfrmTutorialBalloon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::gray, 2));
  p.setBrush(palette().color(QPalette::Window));
  p.drawPath(Outline());
}

void TfrmTutorialBalloon::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

// The count goes up before the test: with five tips, a click on the last one makes FCurrent 5 and
// closes the balloon.
void TfrmTutorialBalloon::SpeedButton1Click() {
  Timer1->stop();
  ++FCurrent;
  if (FCurrent < int(FTips.size())) {
    ShowTip();
    Timer1->start();
  } else {
    CloseBalloon();
  }
}

void TfrmTutorialBalloon::SpeedButton2Click() { CloseBalloon(); }

// FClosed makes this act once, whether the timer, a button, CloseTutorial or event calls it. It
// can run inside a signal of the balloon's own child, so deleteLater frees the object afterwards,
// while the shared pointer is cleared at once and TutorialBalloon no longer returns it.
void TfrmTutorialBalloon::CloseBalloon() {
  if (FClosed) return;
  FClosed = true;
  Timer1->stop();
  FSettings.SetValue(FSetting, !CheckBox1->isChecked());
  hide();
  if (frmTutorialBalloon == this) frmTutorialBalloon = nullptr;
  deleteLater();
}

TfrmTutorialBalloon* TutorialBalloon() { return frmTutorialBalloon.data(); }

void CloseTutorial() {
  if (TfrmTutorialBalloon* old = frmTutorialBalloon.data()) old->CloseBalloon();
}

QString TutorialTitle(int titleId) {
  RegisterTexts();
  return lang::Text(kForm, titleId);
}

namespace {

void OpenTutorial(TTipArr tips, const QString& title, int titleId, const QString& setting,
                  TKeyValues& settings) {
  // The old balloon must store its box before the new one reads the setting, or a tutorial
  // restarted while open would show an outdated box. If no control can be seen, closing the new
  // one writes back the value just read.
  CloseTutorial();
  auto* balloon = new TfrmTutorialBalloon(std::move(tips), title, setting, settings, titleId);
  frmTutorialBalloon = balloon;
  // The first tip whose control can be seen; with none, nothing is shown.
  if (!balloon->ShowFrom(0)) balloon->CloseBalloon();
}

}  // namespace

void ShowTutorial(TTipArr tips, const QString& title, const QString& setting, TKeyValues& settings) {
  OpenTutorial(std::move(tips), title, 0, setting, settings);
}

void ShowTutorial(TTipArr tips, int titleId, const QString& setting, TKeyValues& settings) {
  OpenTutorial(std::move(tips), TutorialTitle(titleId), titleId, setting, settings);
}

// The row with number 12 hangs below the toolbar, its tail 40 pixels from the toolbar's left edge.
// Both uses of the number in a row must agree, since ApplyTexts replaces the text by the numbered
// one even at the first showing.
TTipArr GettingStartedTips(QWidget* layoutList, QWidget* labelsPanel, QWidget* editToolbar,
                           QWidget* imageBrowser, QWidget* printButton) {
  RegisterTexts();
  const auto text = [](int id) { return lang::Text(kForm, id); };
  return {
      {text(10), layoutList, 0, 0, 0, 10},
      {text(11), labelsPanel, 0, 80, 0, 11},
      {text(12), editToolbar, 40, 0, 3, 12},
      {text(13), imageBrowser, 0, 80, 1, 13},
      {text(14), printButton, 0, 0, 3, 14},
  };
}

// Side 2 for positionGroup puts the balloon above it, with the tail on its top left corner; the
// 120 for mainPanel moves the anchor down its left edge.
TTipArr PrintLayoutsTips(QWidget* layoutsList, QWidget* labelList, QWidget* positionGroup,
                         QWidget* mainPanel, QWidget* toolbar) {
  RegisterTexts();
  const auto text = [](int id) { return lang::Text(kForm, id); };
  return {
      {text(20), layoutsList, 0, 80, 1, 20},
      {text(21), labelList, 0, 40, 1, 21},
      {text(22), positionGroup, 0, 0, 2, 22},
      {text(23), mainPanel, 0, 120, 0, 23},
      {text(24), toolbar, 100, 0, 3, 24},
  };
}

void ResetAllTutorials(TKeyValues& settings) {
  settings::Set<settings::TutStart>(settings, true);
  settings::Set<settings::TutPrint>(settings, true);
}
