/*
 * Asks for a new pixel size for a picture and resamples the picture to it. The dialog works out a
 * suggestion from the object's box and an output resolution, while the size to be used stands in
 * two spin boxes that typing, the suggestion and the half and double buttons fill. The handlers
 * share FUpdating: while it is set, a change in one spin box does not recalculate the other. OK
 * checks the size and closes; ResizePicture then reads the choices, resamples and may rescale the
 * box. ExecutePictureResize runs this inside a document edit on a clone, which replaces the
 * object's picture on success.
 */
#include "workspace/pictures/frm_pic_resize.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "core/document/doc_edit.h"
#include "platform/base/delphi_math.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"
#include "platform/printer/printer.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

namespace {

const QString kForm = QStringLiteral("frmPicResize");
constexpr int kHelpContext = 1570;
// Indexed by the row of the resolution list. Entry 0 stands for "Screen" and is not read, as
// DpiOfResolutionIndex answers ScreenPPI for that row. The order must match the limits in
// ResolutionIndexOfDpi and the texts 100 + n.
constexpr int kListDpi[kResolutionCount] = {0, 120, 200, 300, 600, 1200, 2400};
// Numbered texts: 0 and 2 as the dialog shows them, 3 the refusal, 100 + n the resolution list.
constexpr int kTooLarge = 3;
constexpr int kListItems = 100;

// The static local makes the registration run once, however many dialogs are built. The caption
// keys equal the object names set in the constructor, with ".Hint" added for hints, so a widget
// and its key must be renamed together.
void RegisterPicResizeTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmPicResize", "Picture resize", "Promena veličine slike"},
        {"Label1",
         "Depending on printer resolution, images that are too large don't affect quality, but can take "
         "considerable amount of memory and slow down performance. Use this tool to reduce memory usage while "
         "keeping the quality. Note: calculation uses current object size on the label as a base.",
         "Zavisno od rezolucije štampača, prevelike slike ne poboljšavaju kvalitet, ali mogu zauzeti mnogo "
         "memorije i usporiti rad. Ovim alatom smanjite zauzeće memorije uz očuvan kvalitet. Napomena: proračun "
         "polazi od trenutne veličine objekta na nalepnici."},
        {"GroupBox1", "Suggest size", "Predložena veličina"},
        {"Label2", "Output resolution", "Izlazna rezolucija"},
        {"SpeedButton1", "Get from printer", "Preuzmi od štampača"},
        {"SpeedButton1.Hint", "Printer setup", "Podešavanje štampača"},
        {"Label4", "Original:", "Izvorna:"},
        {"Label7", "Suggested:", "Predlog:"},
        {"mbTBXButton4", "Accept", "Prihvati"},
        {"GroupBox2", "New size", "Nova veličina"},
        {"mbTBXSpinEdit1.Hint", "New image width", "Nova širina slike"},
        {"mbTBXSpinEdit2.Hint", "New image height", "Nova visina slike"},
        {"mbTBXButton1", "Keep ratio", "Zadrži odnos"},
        {"mbTBXButton1.Hint", "Keep aspect ratio", "Zadrži odnos širine i visine"},
        {"mbTBXButton2", "Half", "Pola"},
        {"mbTBXButton2.Hint", "Resize to half", "Smanji na pola"},
        {"mbTBXButton3", "Double", "Duplo"},
        {"mbTBXButton3.Hint", "Resize to double", "Uvećaj dvostruko"},
        {"mbTBXCheckBox1", "Change size on label accordingly", "Promeni veličinu i na nalepnici"},
        {"mbTBXCheckBox1.Hint", "Resize object on label to match new picture size",
         "Promeni veličinu objekta na nalepnici prema novoj veličini slike"},
        {"Button1", "&Ok", "&U redu"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    lang::RegisterTexts(kForm, {
        {0, "%d x %d pixels", "%d x %d piksela"},
        {2, "(no change)", "(bez promene)"},
        {kTooLarge,
         "The picture would be too large (%d x %d pixels). A picture can have at most 30,000 pixels a side and "
         "250 megapixels.",
         "Slika bi bila prevelika (%d x %d piksela). Slika može imati najviše 30.000 piksela po strani i 250 "
         "megapiksela."},
        {kListItems + 0, "Screen", "Ekran"},
        {kListItems + 1, "120 DPI", "120 DPI"},
        {kListItems + 2, "200 DPI", "200 DPI"},
        {kListItems + 3, "300 DPI", "300 DPI"},
        {kListItems + 4, "600 DPI", "600 DPI"},
        {kListItems + 5, "1200 DPI", "1200 DPI"},
        {kListItems + 6, "2400 DPI", "2400 DPI"},
    });
    return true;
  }();
  (void)done;
}

// A text with two "%d" markers filled in order.
QString WithSize(QString text, int64_t a, int64_t b) {
  // Each pass replaces the first marker still left, so the first number must go in before the
  // second: "%d x %d pixels" with 400 and 300 gives "400 x 300 pixels". A text with fewer markers
  // ends the loop early.
  for (int64_t v : {a, b}) {
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at < 0) break;
    text.replace(at, 2, QString::number(v));
  }
  return text;
}

// Holds the one replaceable source of the printer's resolution. Being a function-local static, it
// is set up on first use, and the printer itself is asked when the source is called.
TPrinterDpiSource& PrinterDpiSource() {
  static TPrinterDpiSource source = [] { return printer::CurrentPrinter()->Capabilities().Resolution; };
  return source;
}

}  // namespace

// Picks the first list row whose resolution is at least dpi, so 203 goes to the 300 row. 0 selects
// "Screen", and anything above 1200 ends in the last row.
int ResolutionIndexOfDpi(int dpi) {
  if (dpi == 0) return 0;
  if (dpi <= 120) return 1;
  if (dpi <= 200) return 2;
  if (dpi <= 300) return 3;
  if (dpi <= 600) return 4;
  if (dpi <= 1200) return 5;
  return 6;
}

int DpiOfResolutionIndex(int index) {
  // Also covers a combo box without a selection, whose index is -1.
  if (index <= 0 || index >= kResolutionCount) return ScreenPPI;
  return kListDpi[index];
}

// Gives the pixels the box needs at dpi, side by side and without enlarging. If dpi is three times
// ScreenPPI, a box side of 100 wants 300 pixels: a picture side of 1200 is cut to 300, while one
// of 250 stays 250. As the sides are worked out separately, the result can have another aspect
// ratio than the picture.
QSize SuggestedPictureSize(QSize pictureSize, QSize boxSize, int dpi) {
  const double f = double(dpi) / ScreenPPI;
  const auto side = [f](int picture, int box) {
    // Avoids a division by zero below; an empty side is suggested as 1.
    if (picture <= 0) return 1;
    const double wanted = double(qmath::RoundHalfEven(f * box));
    const double ratio = wanted / picture;
    if (ratio >= 1) return picture;
    // A box side of 0 gives a ratio of 0, so the lower limit keeps the suggestion at one pixel or
    // more.
    return std::max(1, qmath::RoundHalfEven(picture * ratio));
  };
  return QSize(side(pictureSize.width(), boxSize.width()), side(pictureSize.height(), boxSize.height()));
}

// The dialog keeps pointers to image and picture, so both must outlive it. It reads them for the
// calculations; the resampling is left to ResizePicture.
TfrmPicResize::TfrmPicResize(TCDImage& image, const imaging::TDibGraphic& picture, QWidget* parent)
    : QDialog(parent), FImage(&image), FPicture(&picture) {
  RegisterPicResizeTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* main = new QVBoxLayout(this);
  auto* Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  main->addWidget(Label1);

  auto* GroupBox1 = new TmbTBXGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* g1 = new QGridLayout(GroupBox1);
  auto* Label2 = new QLabel(GroupBox1);
  Label2->setObjectName(QStringLiteral("Label2"));
  mbTBXComboBox1 = new TmbTBXComboBox(GroupBox1);
  mbTBXComboBox1->setObjectName(QStringLiteral("mbTBXComboBox1"));
  // The rows are added empty because ApplyTexts sets their texts by index, both now and after a
  // language change.
  for (int i = 0; i < kResolutionCount; ++i) mbTBXComboBox1->addItem(QString());
  Label2->setBuddy(mbTBXComboBox1);
  auto* SpeedButton1 = new TmbTBXButton(GroupBox1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  auto* Label4 = new QLabel(GroupBox1);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label5 = new QLabel(GroupBox1);
  Label5->setObjectName(QStringLiteral("Label5"));
  auto* Label7 = new QLabel(GroupBox1);
  Label7->setObjectName(QStringLiteral("Label7"));
  Label6 = new QLabel(GroupBox1);
  Label6->setObjectName(QStringLiteral("Label6"));
  mbTBXButton4 = new TmbTBXButton(GroupBox1);
  mbTBXButton4->setObjectName(QStringLiteral("mbTBXButton4"));
  g1->addWidget(Label2, 0, 0);
  g1->addWidget(mbTBXComboBox1, 0, 1);
  g1->addWidget(SpeedButton1, 0, 2);
  g1->addWidget(Label4, 1, 0);
  g1->addWidget(Label5, 1, 1, 1, 2);
  g1->addWidget(Label7, 2, 0);
  g1->addWidget(Label6, 2, 1);
  g1->addWidget(mbTBXButton4, 2, 2);
  g1->setColumnStretch(1, 1);
  main->addWidget(GroupBox1);

  auto* GroupBox2 = new TmbTBXGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* g2 = new QGridLayout(GroupBox2);
  const auto spin = [GroupBox2](const char* name) {
    auto* s = new TmbTBXSpinEdit(GroupBox2);
    s->setObjectName(QLatin1String(name));
    // The lower limit of 1 also catches results that round to 0 in the ratio and half
    // calculations. The upper limit lies above the allowed picture size, which is why Button1Click
    // checks again.
    s->setRange(1, 99999);
    s->setSingleStep(10);
    return s;
  };
  mbTBXSpinEdit1 = spin("mbTBXSpinEdit1");
  mbTBXSpinEdit2 = spin("mbTBXSpinEdit2");
  auto* times = new QLabel(QStringLiteral("x"), GroupBox2);
  mbTBXButton1 = new TmbTBXButton(GroupBox2);
  mbTBXButton1->setObjectName(QStringLiteral("mbTBXButton1"));
  mbTBXButton1->setCheckable(true);
  mbTBXButton1->setChecked(true);
  auto* mbTBXButton2 = new TmbTBXButton(GroupBox2);
  mbTBXButton2->setObjectName(QStringLiteral("mbTBXButton2"));
  auto* mbTBXButton3 = new TmbTBXButton(GroupBox2);
  mbTBXButton3->setObjectName(QStringLiteral("mbTBXButton3"));
  mbTBXCheckBox1 = new TmbTBXCheckBox(GroupBox2);
  mbTBXCheckBox1->setObjectName(QStringLiteral("mbTBXCheckBox1"));
  g2->addWidget(mbTBXSpinEdit1, 0, 0);
  g2->addWidget(times, 0, 1);
  g2->addWidget(mbTBXSpinEdit2, 0, 2);
  g2->addWidget(mbTBXButton1, 0, 3);
  auto* halfDouble = new QHBoxLayout;
  halfDouble->addWidget(mbTBXButton2);
  halfDouble->addWidget(mbTBXButton3);
  halfDouble->addStretch(1);
  g2->addLayout(halfDouble, 1, 0, 1, 4);
  g2->addWidget(mbTBXCheckBox1, 2, 0, 1, 4);
  // Spare width goes to the right of the row, so that the "x" stays close between the sizes.
  g2->setColumnStretch(4, 1);
  main->addWidget(GroupBox2);
  main->addStretch(1);

  auto* buttons = new QHBoxLayout;
  auto* Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  auto* Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  main->addLayout(buttons);

  // The texts must be in place before the size is measured, since the wrapped note decides the
  // height.
  ApplyTexts();
  // 331 wide; as high as the wrapped note and the groups need.
  const int width = std::max(331, minimumSizeHint().width());
  resize(width, std::max({331, layout()->totalHeightForWidth(width), minimumSizeHint().height()}));

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(mbTBXButton4, &QPushButton::clicked, this, [this] { mbTBXButton4Click(); });
  connect(mbTBXButton2, &QPushButton::clicked, this, [this] { mbTBXButton3Click(1); });
  connect(mbTBXButton3, &QPushButton::clicked, this, [this] { mbTBXButton3Click(2); });
  // Connected to toggled rather than clicked, so that SetKeepRatio has the same effect as pressing
  // the button.
  connect(mbTBXButton1, &QPushButton::toggled, this, [this] { mbTBXButton1Change(); });
  connect(mbTBXSpinEdit1, &QSpinBox::valueChanged, this, [this] { mbTBXSpinEdit1Change(true); });
  connect(mbTBXSpinEdit2, &QSpinBox::valueChanged, this, [this] { mbTBXSpinEdit1Change(false); });
  connect(mbTBXComboBox1, &QComboBox::currentIndexChanged, this, [this] { mbTBXComboBox1Change(); });

  // The handlers are already connected, so the flag lets the picture's own size go in without the
  // ratio calculation.
  FUpdating = true;
  mbTBXSpinEdit1->setValue(picture.Width());
  mbTBXSpinEdit2->setValue(picture.Height());
  FUpdating = false;
  // Besides choosing the saved resolution, this fills the size lines and sets the state of the
  // Accept button for the first time.
  SetResolution(settings::Get<settings::DefaultDPI>(GetSettings()));
}

// The child widgets are deleted later, by the QWidget destructor, when this class's members are
// already gone. A signal sent at that point would otherwise run a handler on them.
TfrmPicResize::~TfrmPicResize() { DisconnectChildren(this); }

void TfrmPicResize::ApplyTexts() {
  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  for (int i = 0; i < kResolutionCount; ++i) mbTBXComboBox1->setItemText(i, lang::Text(kForm, kListItems + i));
  // A calculated suggestion is at least 1 wide, so a positive width means the size lines have been
  // filled. They are built from translated texts and must be rebuilt in the new language.
  if (FSuggestedWidth > 0) mbTBXComboBox1Change();
}

void TfrmPicResize::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

void TfrmPicResize::SetResolution(int dpi) {
  const int index = ResolutionIndexOfDpi(dpi);
  // A combo box sends no signal when its index stays the same, so the handler is called directly.
  // This happens when "Screen" is chosen in a new dialog, where row 0 is already current.
  if (mbTBXComboBox1->currentIndex() == index) {
    mbTBXComboBox1Change();
    return;
  }
  mbTBXComboBox1->setCurrentIndex(index);  // runs the change handler
}

int TfrmPicResize::GetResolution() const { return DpiOfResolutionIndex(mbTBXComboBox1->currentIndex()); }

// Recalculates the suggestion from the original picture and the object's present box, not from the
// spin boxes. The result is kept in FSuggestedWidth and FSuggestedHeight for the Accept button,
// which is disabled when the picture would keep its size.
void TfrmPicResize::mbTBXComboBox1Change() {
  const int pw = FPicture->Width(), ph = FPicture->Height();
  Label5->setText(WithSize(lang::Text(kForm, 0), pw, ph));
  const QSize s = SuggestedPictureSize(QSize(pw, ph), QSize(FImage->FBounds.Width(), FImage->FBounds.Height()),
                                       GetResolution());
  FSuggestedWidth = s.width();
  FSuggestedHeight = s.height();
  const bool same = FSuggestedWidth == pw && FSuggestedHeight == ph;
  Label6->setText(same ? lang::Text(kForm, 2) : WithSize(lang::Text(kForm, 0), FSuggestedWidth, FSuggestedHeight));
  mbTBXButton4->setEnabled(!same);
}

void TfrmPicResize::SpeedButton1Click() {
  const TPrinterDpiSource& source = PrinterDpiSource();
  // An empty source leaves the resolution as it is. A value between the list's entries goes to the
  // next higher one.
  if (source) SetResolution(source());
}

void TfrmPicResize::mbTBXButton4Click() {
  // The suggested sides need not have the picture's ratio. Without the flag, setting one side
  // would recalculate the other and the suggestion would not arrive as shown.
  FUpdating = true;
  mbTBXSpinEdit1->setValue(FSuggestedWidth);
  mbTBXSpinEdit2->setValue(FSuggestedHeight);
  FUpdating = false;
  mbTBXCheckBox1->setChecked(false);  // the suggestion is meant for the present box
}

// Makes the other side follow the one just changed; width tells which one that was. The ratio
// comes from the original picture, so rounding does not build up over several changes: for a 400 x
// 300 picture, a width of 200 gives 300 * 200 / 400 = 150.
void TfrmPicResize::mbTBXSpinEdit1Change(bool width) {
  if (FUpdating || !mbTBXButton1->isChecked()) return;
  const int pw = FPicture->Width(), ph = FPicture->Height();
  if (pw <= 0 || ph <= 0) return;
  // Setting the other spin box sends its own change signal. The flag stops that from calculating
  // back and altering the value the user has just entered.
  FUpdating = true;
  if (width)
    mbTBXSpinEdit2->setValue(qmath::RoundHalfEven(double(ph) * mbTBXSpinEdit1->value() / pw));
  else
    mbTBXSpinEdit1->setValue(qmath::RoundHalfEven(double(pw) * mbTBXSpinEdit2->value() / ph));
  FUpdating = false;
}

// Tag 1 halves and tag 2 doubles the sizes now in the spin boxes, so repeated clicks add up.
// Halves round to even: 5 becomes 2.
void TfrmPicResize::mbTBXButton3Click(int tag) {
  const double factor = tag == 1 ? 0.5 : tag == 2 ? 2.0 : 1.0;
  // Without the flag and with the ratio kept, doubling 100 x 50 would set the width to 200, pull
  // the height to 100, then double that to 200 and pull the width to 400.
  FUpdating = true;
  mbTBXSpinEdit1->setValue(qmath::RoundHalfEven(mbTBXSpinEdit1->value() * factor));
  mbTBXSpinEdit2->setValue(qmath::RoundHalfEven(mbTBXSpinEdit2->value() * factor));
  FUpdating = false;
}

// Switching the ratio on fits the height to the current width. Switching it off changes nothing,
// because the handler returns when the button is not checked.
void TfrmPicResize::mbTBXButton1Change() { mbTBXSpinEdit1Change(true); }

void TfrmPicResize::Button1Click() {
  const QSize s = NewSize();
  // A refused size leaves the dialog open with the values as entered, so they can be corrected.
  if (!imaging::SizeAllowed(s.width(), s.height())) {
    dialogs::ShowError(WithSize(lang::Text(kForm, kTooLarge), s.width(), s.height()), this);
    return;
  }
  accept();
}

QSize TfrmPicResize::NewSize() const { return QSize(mbTBXSpinEdit1->value(), mbTBXSpinEdit2->value()); }

// Acts like typing the width and then the height. With the ratio kept, the height has the last
// word: for a 400 x 200 picture, 200 x 200 ends as 400 x 200. Switch the ratio off first if both
// sides must stay as given.
void TfrmPicResize::SetNewSize(QSize size) {
  mbTBXSpinEdit1->setValue(size.width());
  mbTBXSpinEdit2->setValue(size.height());
}

bool TfrmPicResize::KeepRatio() const { return mbTBXButton1->isChecked(); }
void TfrmPicResize::SetKeepRatio(bool on) { mbTBXButton1->setChecked(on); }
bool TfrmPicResize::ChangeBoxSize() const { return mbTBXCheckBox1->isChecked(); }
void TfrmPicResize::SetChangeBoxSize(bool on) { mbTBXCheckBox1->setChecked(on); }
QString TfrmPicResize::OriginalSizeText() const { return Label5->text(); }
QString TfrmPicResize::SuggestedSizeText() const { return Label6->text(); }
bool TfrmPicResize::AcceptEnabled() const { return mbTBXButton4->isEnabled(); }


// Returns the previous source, so that a caller can put it back afterwards.
TPrinterDpiSource SetPrinterDpiSource(TPrinterDpiSource source) {
  return std::exchange(PrinterDpiSource(), std::move(source));
}

// Resamples picture in place, and picture need not be the one image holds: image supplies the box
// and receives the new bounds and the change mark. Returns false, with the box untouched, on
// Cancel or when the resampling throws.
bool ResizePicture(TCDImage& image, imaging::TDibGraphic& picture, QWidget* parent) {
  TfrmPicResize dialog(image, picture, parent);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  // The resolution is remembered on OK, even if the resampling then fails.
  settings::Set<settings::DefaultDPI>(GetSettings(), dialog.GetResolution());
  // Read before the transform, which changes the picture's size; the box is scaled by new size
  // over old.
  const int w0 = picture.Width(), h0 = picture.Height();
  const QSize size = dialog.NewSize();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    imaging::TResizeTransform(size.width(), size.height(), true, imaging::kFilterLanczos3).Apply(picture);
  } catch (const std::exception& e) {
    // The wait cursor is taken off before the message box opens, as an override cursor applies to
    // the whole application.
    QApplication::restoreOverrideCursor();
    dialogs::ShowError(QString::fromUtf8(e.what()), parent);
    return false;
  }
  QApplication::restoreOverrideCursor();
  if (dialog.ChangeBoxSize() && w0 > 0 && h0 > 0) {
    TRect box = image.FBounds;
    // The left and top edges stay put and the box grows or shrinks to the right and down. Going
    // from 400 to 200 pixels turns a box width of 100 into 50.
    box.Right = box.Left + qmath::RoundHalfEven(double(size.width()) * box.Width() / w0);
    box.Bottom = box.Top + qmath::RoundHalfEven(double(size.height()) * box.Height() / h0);
    image.SetBounds(box);
  }
  image.MarkPictureChanged();
  return true;
}

bool ExecutePictureResize(TDocContext& doc, TCDImage& image, QWidget* parent) {
  const imaging::TDibGraphic* old = image.Graphic();
  if (!old || old->Empty()) return false;
  // The work is done on a clone, so the object keeps its old picture until the resampling has
  // succeeded.
  std::unique_ptr<imaging::TDibGraphic> resized = old->Clone();
  // Opened before the dialog runs, because ResizePicture may already change the object's box,
  // which belongs to the same edit as the new picture.
  TDocEdit edit(doc, TDocChange::Objects | TDocChange::Extent);
  if (!ResizePicture(image, *resized, parent ? parent : doc.DialogParent())) {
    edit.Cancel();
    return false;
  }
  image.SetGraphic(std::move(resized));
  edit.Changed();
  return true;
}
