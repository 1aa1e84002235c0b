/*
 * Shows the pages of a TPreview one at a time in a maximized dialog, at actual size or fitted to
 * the window height. The toolbar actions change the page number or the view mode and then call
 * Render, which composes page, frame and shadow into the image FView. The paint box only copies
 * that image to the screen, so a change shows up only after Render has run. Closing the dialog
 * yields Accepted or Rejected, which ShowPrintPreview turns into a bool.
 */
#include "printing/ui/frm_print_preview.h"

#include <QAction>
#include <QActionGroup>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/action_rows.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "platform/base/delphi_math.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("frmPrintPreview");
const QColor kMedGray(160, 160, 164);

// The static initializer runs its lambda on the first call only, so opening several previews
// registers the texts once.
void RegisterPreviewTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {{0, "Print Preview", "Pregled pre štampe"},
                                {1, "Previous page", "Prethodna strana"},
                                {2, "Next page", "Sledeća strana"},
                                {3, "Actual size page view", "Stvarna veličina strane"},
                                {4, "Full page view", "Cela strana"},
                                {5, "Print", "Štampaj"},
                                {6, "Print now", "Štampaj odmah"},
                                {7, "Close", "Zatvori"},
                                {8, "Close preview", "Zatvori pregled"}});
    return true;
  }();
  (void)done;
}

// name, text, key, second key, icon, tag, checkable, tool tip; handler.
const QList<TActionRow<TfrmPrintPreview>>& PreviewActionRows() {
  // The numbers after the name and at the end of a row index the texts registered under kForm, so
  // both tables must change together. The lambdas keep the page number within 1 and PageCount()
  // before they render.
  static const QList<TActionRow<TfrmPrintPreview>> rows = {
      {{"APrevPage", 1, "PgUp", nullptr, nullptr, 0, false, 1},
       [](TfrmPrintPreview& f, QAction*) {
         if (f.Preview().FPageNumber > 1) --f.Preview().FPageNumber;
         f.Render();
       }},
      {{"ANextPage", 2, "PgDown", nullptr, nullptr, 0, false, 2},
       [](TfrmPrintPreview& f, QAction*) {
         if (f.Preview().FPageNumber < f.Preview().PageCount()) ++f.Preview().FPageNumber;
         f.Render();
       }},
      {{"AActual", 3, nullptr, nullptr, nullptr, 0, true, 3}, &TfrmPrintPreview::Render},
      {{"AFull", 4, nullptr, nullptr, nullptr, 0, true, 4}, &TfrmPrintPreview::Render},
      {{"APrint", 5, nullptr, nullptr, nullptr, 0, false, 6},
       [](TfrmPrintPreview& f, QAction*) { f.done(QDialog::Accepted); }},
      {{"AClose", 7, "Esc", nullptr, nullptr, 0, false, 8},
       [](TfrmPrintPreview& f, QAction*) { f.done(QDialog::Rejected); }},
  };
  return rows;
}

}  // namespace

// Paints the composed view.
class TPreviewPaintBox : public QWidget {
 public:
  // Keeps a plain pointer to the form and does not own it. The scroll box takes over the widget in
  // setWidget, so it has no parent at first.
  explicit TPreviewPaintBox(TfrmPrintPreview* form) : QWidget(nullptr), form_(form) {
    setObjectName(QStringLiteral("PaintBox1"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, form_->View());
  }

 private:
  TfrmPrintPreview* form_;
};

TfrmPrintPreview::TfrmPrintPreview(printer::TPrinter* printer, QWidget* parent)
    : QDialog(parent), FPreview(std::make_unique<TPreview>(printer)) {
  RegisterPreviewTexts();
  setObjectName(QStringLiteral("frmPrintPreview"));
  setProperty(kHelpContextProperty, 1550);
  setWindowTitle(lang::Text(kForm, 0));
  setWindowState(Qt::WindowMaximized);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kMedGray);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setMovable(false);
  layout->addWidget(SpTBXToolbar1);
  ScrollBox1 = new TmbTBXScrollBox(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // Render sizes the paint box itself; a resizable widget would be stretched by the scroll box
  // instead.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setPalette(pal);
  PaintBox1 = new TPreviewPaintBox(this);
  ScrollBox1->setWidget(PaintBox1);
  layout->addWidget(ScrollBox1, 1);

  TActionOptions options;
  options.textForm = kForm;
  const QList<QAction*> made = CreateActions(this, this, PreviewActionRows(), options);
  APrevPage = actions::Find(made, QStringLiteral("APrevPage"));
  ANextPage = actions::Find(made, QStringLiteral("ANextPage"));
  AActual = actions::Find(made, QStringLiteral("AActual"));
  AFull = actions::Find(made, QStringLiteral("AFull"));
  APrint = actions::Find(made, QStringLiteral("APrint"));
  AClose = actions::Find(made, QStringLiteral("AClose"));
  // The group makes the two view actions exclusive, so Render needs to ask only AActual, and
  // unchecked means the full page view.
  auto* group = new QActionGroup(this);
  for (QAction* a : {AActual, AFull}) group->addAction(a);
  AActual->setChecked(true);
  SpTBXToolbar1->addAction(APrevPage);
  SpTBXToolbar1->addAction(ANextPage);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(AActual);
  SpTBXToolbar1->addAction(AFull);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(APrint);
  SpTBXToolbar1->addAction(AClose);
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

void TfrmPrintPreview::Render() {
  const QImage page = FPreview->CurrentPage();
  const QSize client = ScrollBox1->viewport()->size();
  int pw = 0;
  int ph = 0;
  if (!page.isNull()) {
    if (AActual->isChecked()) {
      pw = page.width();
      ph = page.height();
    } else {
      // Fitted to the height; never smaller than a pixel in a tiny window.
      ph = std::max(1, client.height() - 40);
      pw = std::max(1, qmath::RoundHalfEven(static_cast<double>(ph) * page.width() / page.height()));
    }
  }
  // The box is at least as wide as the viewport, which keeps a narrow page centred through x0.
  // Without a page only a gray strip 40 high remains.
  const int boxW = std::max(pw + 40, client.width());
  const int boxH = ph + 40;
  PaintBox1->resize(boxW, boxH);
  const int x0 = (boxW - pw) / 2;
  FView = QImage(boxW, boxH, QImage::Format_RGB32);
  FView.fill(kMedGray);
  if (!page.isNull()) {
    QPainter p(&FView);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Order matters: shadow, frame, then page on top. What stays visible is a strip right and
    // below, and a one pixel border. With no pen, each rectangle covers exactly the given size.
    p.drawRect(x0 + 5, 25, pw, ph);                 // the shadow
    p.drawRect(x0 - 1, 19, pw + 2, ph + 2);         // the frame
    if (AActual->isChecked())
      p.drawImage(x0, 20, page);
    else
      p.drawImage(QRect(x0, 20, pw, ph), page);
  }
  PaintBox1->update();
  // With 3 pages, page 1 enables only the next button and page 3 only the previous one.
  APrevPage->setEnabled(FPreview->FPageNumber > 1);
  ANextPage->setEnabled(FPreview->FPageNumber < FPreview->PageCount());
}

void TfrmPrintPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every show starts again at the first page. Without pages the number is 0, which leaves both
  // page buttons disabled.
  FPreview->FPageNumber = FPreview->PageCount() > 0 ? 1 : 0;
  Render();
}

void TfrmPrintPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The fitted size and the centring depend on the viewport, so the view is composed anew.
  Render();
}


// Runs the dialog until it closes. APrint gives true and AClose false; nothing is printed here.
bool ShowPrintPreview(TfrmPrintPreview& form) { return RunModal(form) == QDialog::Accepted; }
