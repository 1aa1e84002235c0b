/*
 * Shows tips read from a text file in a modal dialog. ExecuteTipOfTheDay loads the tips before
 * anything is shown and gives up if there are none, so LoadTips has to come before ShowTip. The
 * buttons move FCurrent through the list with the two index functions, which wrap at the ends. The
 * caller's index comes back one step past the last tip seen, so repeated calls walk through the
 * file.
 */
#include "services/tip_of_the_day.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"

namespace {

const QString kForm = QString::fromLatin1(TTipOfTheDay::kForm);
constexpr qint64 kMaxTipsFileBytes = 1 << 20;

// IDS_0 is a file name and not a shown text: the current language thus picks the tips file.
void RegisterTipTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {{TTipOfTheDay::kForm, "Tip of the day", "Savet dana"},
                                   {"Label1", "Did you know...", "Da li ste znali..."},
                                   {"CheckBox1", "Show tips on startup",
                                    "Prikaži savete pri pokretanju"},
                                   {"btnNext", "&Next tip", "&Sledeći savet"},
                                   {"Button1", "&Previous tip", "&Prethodni savet"},
                                   {"btnClose", "&Close", "&Zatvori"}});
    lang::RegisterTexts(kForm, {{TTipOfTheDay::IDS_0, "tips.txt", "tips_rs.txt"}});
    return true;
  }();
  (void)registered;
}

}  // namespace

// With 5 tips, 3 gives 4 and 4 gives 0; an index past the end or an empty list gives 0 too.
int NextTipIndex(int index, int count) { return index + 1 < count ? index + 1 : 0; }

// With 5 tips, 0 gives 4. For a count of 0 the max keeps the result at 0 instead of -1.
int PreviousTipIndex(int index, int count) {
  return index - 1 >= 0 ? index - 1 : std::max(0, count - 1);
}

TTipOfTheDay::TTipOfTheDay(QWidget* parent) : QDialog(parent) {
  RegisterTipTexts();
  setObjectName(kForm);

  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
  Panel1->setPalette(pal);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Label1 = new QLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  Label1->setFont(bold);
  Label2 = new QLabel(Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setMinimumSize(320, 96);

  CheckBox1 = new TmbTBXCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  btnNext = new TmbTBXButton(this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  btnClose = new TmbTBXButton(this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);

  auto* text = new QVBoxLayout;
  text->addWidget(Label1);
  text->addWidget(Label2, 1);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(12, 12, 12, 12);
  panel->setSpacing(12);
  panel->addWidget(Image1, 0, Qt::AlignTop);
  panel->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox1);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1, 1);
  layout->addLayout(buttons);

  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  ApplyFormTexts(this);
}

bool TTipOfTheDay::LoadTips() {
  // A language file names the tips file: only a plain name of the program folder is taken.
  const QString name = QFileInfo(lang::Text(kForm, IDS_0)).fileName();
  // fileName() drops a path, so "../other/tips.txt" becomes "tips.txt"; a name such as ".." or
  // that of a hidden file survives that and is refused here.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
  QFile file(shell::ProgramFolder() + name);
  // Files above 1 MiB (1 << 20 bytes) are refused; the limit on read() below holds even if the
  // file grows after its size was taken.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTipsFileBytes) return false;
  QStringList tips;
  for (const QString& line : QString::fromUtf8(file.read(kMaxTipsFileBytes)).split(QLatin1Char('\n'))) {
    // Trimming also removes the carriage return of a CRLF line, so the blank lines of such a file
    // are skipped as well.
    const QString tip = line.trimmed();
    if (!tip.isEmpty()) tips << tip;
  }
  if (tips.isEmpty()) return false;
  FTips = tips;
  return true;
}

void TTipOfTheDay::ShowTip(int index) {
  // An index outside the list goes to the first tip, not to the nearest one; value() below gives
  // an empty text when the list is empty.
  FCurrent = (index >= 0 && index < FTips.size()) ? index : 0;
  Label2->setText(FTips.value(FCurrent));
}

bool TTipOfTheDay::ShowAtStart() const { return CheckBox1->isChecked(); }
void TTipOfTheDay::SetShowAtStart(bool show) { CheckBox1->setChecked(show); }

void TTipOfTheDay::btnNextClick() { ShowTip(NextTipIndex(FCurrent, FTips.size())); }
void TTipOfTheDay::Button1Click() { ShowTip(PreviousTipIndex(FCurrent, FTips.size())); }

bool ExecuteTipOfTheDay(bool& show, int& index, QWidget* parent) {
  TTipOfTheDay dlg(parent);
  dlg.SetShowAtStart(show);
  if (!dlg.LoadTips()) return false;
  dlg.ShowTip(index);
  RunModal(dlg);
  // Read however the dialog was closed, since the result of RunModal is not used. If index 7 of 10
  // tips was shown and Next pressed once, Current is 8 and the caller gets 9.
  show = dlg.ShowAtStart();
  index = NextTipIndex(dlg.Current(), dlg.TipCount());
  return true;
}
