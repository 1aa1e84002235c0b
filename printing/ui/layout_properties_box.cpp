/*
 * Shows and edits the properties of the selected layout: name, units, orientation, media type and
 * page size. ShowLayout and ShowMediaTypes carry values from the layout to the controls, and the
 * change handlers carry them back and then notify the host. FUpdating separates the two
 * directions: while it is set, handlers started by the code's own changes to the controls leave
 * the layout alone. Orientation and media type also go into the current printer's settings, so
 * that printer follows the layout shown.
 */
#include "printing/ui/layout_properties_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "controls/form_teardown.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/printer/printer.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print_texts.h"

namespace printdlg {

namespace {

QString Tr(int id) { return PrintFormText(id); }

// A small picture of a page on its side or upright, for the orientation buttons.
QIcon PageIcon(bool landscape) {
  // Drawing a rectangle's outline adds one pixel to the right and below: the landscape page covers
  // x 2 to 22 and y 6 to 19, which still fits in the 24 by 24 image.
  QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QRect r = landscape ? QRect(2, 6, 20, 13) : QRect(6, 2, 13, 20);
  p.fillRect(r, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(r);
  p.drawLine(r.left() + 3, r.top() + 4, r.right() - 3, r.top() + 4);
  p.drawLine(r.left() + 3, r.top() + 7, r.right() - 3, r.top() + 7);
  return QIcon(QPixmap::fromImage(img));
}

}  // namespace

TLayoutPropertiesBox::TLayoutPropertiesBox(THost& host, QWidget* parent)
    : TmbTBXGroupBox(parent), FHost(host) {
  setObjectName(QStringLiteral("GroupBox1"));
  BuildControls();
  ConnectHandlers();
}

// The children are deleted by the base destructor, after this class's members are gone, so their
// signals must be cut off here.
TLayoutPropertiesBox::~TLayoutPropertiesBox() { DisconnectChildren(this); }

void TLayoutPropertiesBox::BuildControls() {
  auto* g1 = new QGridLayout(this);
  const auto label = [](QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  Label2 = label(this, "Label2");
  LayoutName = new TmbTBXEdit(this);
  LayoutName->setObjectName(QStringLiteral("LayoutName"));
  g1->addWidget(Label2, 0, 0);
  g1->addWidget(LayoutName, 0, 1, 1, 3);
  Label3 = label(this, "Label3");
  UnitsCB = new TmbTBXComboBox(this);
  UnitsCB->setObjectName(QStringLiteral("UnitsCB"));
  // The row number is the unit stored in the layout: 0 inches, 1 cm, 2 mm. UnitsCBChange passes
  // the index on as it is, so the order must not change.
  UnitsCB->addItems({Tr(kUnitInches), Tr(kUnitCm), Tr(kUnitMm)});
  g1->addWidget(Label3, 1, 0);
  g1->addWidget(UnitsCB, 1, 1);
  Label5 = label(this, "Label5");
  auto* orient = new QHBoxLayout();
  // Takes the members by reference because it creates the widgets and stores them there. The frame
  // panel is what ShowOrientation later draws sunken or raised.
  const auto orientButton = [&](TmbTBXPanel*& panel, const char* panelName, TmbTBXButton*& image,
                                const char* name, bool landscape, int hint) {
    panel = new TmbTBXPanel(this);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* pl = new QHBoxLayout(panel);
    pl->setContentsMargins(1, 1, 1, 1);
    image = new TmbTBXButton(panel);
    image->setObjectName(QString::fromLatin1(name));
    image->setIcon(PageIcon(landscape));
    image->setIconSize(QSize(24, 24));
    image->setCheckable(true);
    image->setToolTip(Tr(hint));
    pl->addWidget(image);
    orient->addWidget(panel);
  };
  orientButton(Panel2, "Panel2", Image1, "Image1", false, kHintPortrait);
  orientButton(Panel3, "Panel3", Image2, "Image2", true, kHintLandscape);
  orient->addStretch();
  g1->addWidget(Label5, 1, 2);
  g1->addLayout(orient, 1, 3);
  Label6 = label(this, "Label6");
  MediaTypeCB = new TmbTBXComboBox(this);
  MediaTypeCB->setObjectName(QStringLiteral("MediaTypeCB"));
  MediaTypeCB->setToolTip(Tr(kHintMediaType));
  g1->addWidget(Label6, 2, 0);
  g1->addWidget(MediaTypeCB, 2, 1, 1, 3);
  GroupBox2 = new TmbTBXGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* g2 = new QGridLayout(GroupBox2);
  CheckBox1 = new TmbTBXCheckBox(GroupBox2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  g2->addWidget(CheckBox1, 0, 0, 1, 4);
  Label10 = label(GroupBox2, "Label10");
  Edit2 = new TmbTBXEdit(GroupBox2);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Label11 = label(GroupBox2, "Label11");
  Edit3 = new TmbTBXEdit(GroupBox2);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  g2->addWidget(Label10, 1, 0);
  g2->addWidget(Edit2, 1, 1);
  g2->addWidget(Label11, 1, 2);
  g2->addWidget(Edit3, 1, 3);
  g1->addWidget(GroupBox2, 3, 0, 1, 4);
  for (TmbTBXEdit* e : {Edit2, Edit3}) MakeNumberField(e);
}

// The signals differ in when they fire: textChanged and currentIndexChanged also answer to changes
// made by code and need the FUpdating guard, while clicked and activated come only from the user.
void TLayoutPropertiesBox::ConnectHandlers() {
  connect(LayoutName, &QLineEdit::textChanged, this, [this] { LayoutNameChange(); });
  connect(UnitsCB, &QComboBox::currentIndexChanged, this, [this] { UnitsCBChange(); });
  connect(Image1, &QPushButton::clicked, this, [this] { OrientationClick(1); });
  connect(Image2, &QPushButton::clicked, this, [this] { OrientationClick(2); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(MediaTypeCB, &QComboBox::activated, this, [this] { MediaTypeCBChange(); });
}

void TLayoutPropertiesBox::ShowLayout() {
  TPrintLayout* layout = FHost.SelectedLayout();
  // The box itself is in the list, so without a selected layout all its children are disabled too.
  for (QWidget* w : std::initializer_list<QWidget*>{LayoutName, UnitsCB, CheckBox1, Edit2, Edit3,
                                                    Label2, Label3, Label10, Label11, this})
    w->setEnabled(layout != nullptr);
  // Filling the fields sends their change signals. Unguarded, the handlers would write half-filled
  // values back and report a change the user never made.
  FUpdating = true;
  if (layout) {
    LayoutName->setText(layout->FName);
    // A stored unit outside 0 to 2 is only shown as the nearest row, for example 5 as mm; the
    // layout keeps its value.
    UnitsCB->setCurrentIndex(std::clamp(layout->FUnits, 0, 2));
    // Any value but 2 counts as upright. ShowOrientation also stores the result, so an odd value
    // in the layout becomes 1.
    ShowOrientation(layout->FOrientation == 2 ? 2 : 1);
    ApplyPrinterOrientation();
    CheckBox1->setChecked(layout->FPrinterPageSize);
    // setChecked does not send clicked, so CheckBox1Click does not run and the fields are switched
    // here. They are open only for a custom page size.
    Edit2->setEnabled(!CheckBox1->isChecked());
    Edit3->setEnabled(!CheckBox1->isChecked());
    Edit2->setText(FormatNumber(layout->CustomPageWidth()));
    Edit3->setText(FormatNumber(layout->CustomPageHeight()));
  } else {
    LayoutName->clear();
    UnitsCB->setCurrentIndex(0);
    ShowOrientation(1);
    CheckBox1->setChecked(true);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
  }
  FUpdating = false;
}

void TLayoutPropertiesBox::ShowMediaTypes() {
  TPrintLayout* layout = FHost.SelectedLayout();
  std::vector<printer::TNamedNumber> types;
  int index = 0;
  int number = 0;
  if (layout) {
    try {
      printer::ListMediaTypes(&types, index, number);
    } catch (const std::exception&) {
      // A failure to list the types is treated like a printer that has none: the box keeps its
      // first row and is disabled.
      types.clear();
    }
  }
  const QSignalBlocker block(MediaTypeCB);
  MediaTypeCB->clear();
  MediaTypeCB->addItem(Tr(IDS_10), 0);
  for (const auto& t : types) MediaTypeCB->addItem(t.Name, t.Number);
  MediaTypeCB->setCurrentIndex(0);
  if (layout && !types.empty()) {
    // Row 0 is the fixed entry added above, so a type at position i in the list sits in row i + 1;
    // the third type, i = 2, is row 4 - 1 = 3. A number that is not listed leaves row 0 chosen.
    int chosen = 0;
    if (layout->FMediaType > 0)
      for (size_t i = 0; i < types.size(); ++i)
        if (types[i].Number == layout->FMediaType) chosen = static_cast<int>(i) + 1;
    MediaTypeCB->setCurrentIndex(chosen);
    // The job sends what the box shows: a layout without (or with an unknown) media type
    // leaves the choice to the printer, whatever an earlier layout chose.
    try {
      printer::SetMediaType(chosen > 0 ? layout->FMediaType : 0);
    } catch (const std::exception&) {
    }
  }
  MediaTypeCB->setEnabled(!types.empty());
}

// Besides setting the buttons, this writes the orientation into the selected layout. It neither
// touches the printer nor tells the host; callers do that where it is needed.
void TLayoutPropertiesBox::ShowOrientation(int o) {
  FOrientation = o;
  if (TPrintLayout* layout = FHost.SelectedLayout()) layout->SetOrientation(o);
  Image1->setChecked(o == 1);
  Image2->setChecked(o == 2);
  Panel2->setFrameShadow(o == 1 ? QFrame::Sunken : QFrame::Raised);
  Panel3->setFrameShadow(o == 2 ? QFrame::Sunken : QFrame::Raised);
}

// The device mode belongs to the current printer, not to the layout, so this has to run again when
// another layout is shown. The dmFields bit marks the orientation as set.
void TLayoutPropertiesBox::ApplyPrinterOrientation() const {
  printer::TDevMode& dm = printer::CurrentPrinter()->DevMode();
  dm.dmOrientation = FOrientation == 2 ? printer::DMORIENT_LANDSCAPE : printer::DMORIENT_PORTRAIT;
  dm.dmFields |= printer::DM_ORIENTATION;
}

void TLayoutPropertiesBox::OrientationClick(int tag) {
  if (FUpdating || !FHost.SelectedLayout()) return;
  if (tag == FOrientation) {
    // A checkable button flips itself on each click, so clicking the active one would release it.
    // Setting the state again undoes that, and no change is reported.
    ShowOrientation(tag);  // the button stays down
    return;
  }
  ShowOrientation(tag);
  ApplyPrinterOrientation();
  FHost.PropertiesChanged();
}

void TLayoutPropertiesBox::LayoutNameChange() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (FUpdating || !layout) return;
  layout->SetName(LayoutName->text());
  FHost.NameChanged(*layout);
}

void TLayoutPropertiesBox::UnitsCBChange() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (FUpdating || !layout) return;
  // Guards the two setText calls below. Otherwise the new width would run Edit2Change while the
  // height field still shows the old unit, and that old number would be stored as the new height.
  FUpdating = true;
  // Read before SetUnits replaces the unit, as the conversion needs both factors. With factors 1
  // and 2.54, a width of 10 becomes 10 * 2.54 / 1 = 25.4.
  const double f = LayoutUnitFactor(layout->FUnits);
  layout->SetUnits(UnitsCB->currentIndex());
  const double nf = LayoutUnitFactor(layout->FUnits);
  layout->SetCustomPageSize(layout->CustomPageWidth() * nf / f, layout->CustomPageHeight() * nf / f);
  Edit2->setText(FormatNumber(layout->CustomPageWidth()));
  Edit3->setText(FormatNumber(layout->CustomPageHeight()));
  FHost.UnitsChanged();
  FHost.PropertiesChanged();
  FUpdating = false;
}

void TLayoutPropertiesBox::CheckBox1Click() {
  TPrintLayout* layout = FHost.SelectedLayout();
  // The fields follow the check box even when the guard below returns early.
  Edit2->setEnabled(!CheckBox1->isChecked());
  Edit3->setEnabled(!CheckBox1->isChecked());
  if (FUpdating || !layout) return;
  layout->SetPrinterPageSize(CheckBox1->isChecked());
  FHost.PropertiesChanged();
}

// Serves both fields and reads both each time, so a bad entry in one does not block the other.
void TLayoutPropertiesBox::Edit2Change() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (FUpdating || !layout) return;
  // A length that is no number or out of range keeps the old one.
  const auto length = [&](const TmbTBXEdit* edit, double old) {
    double v = 0;
    // The limit is defined in inches and converted to the layout's unit before comparing. Zero is
    // accepted, and the typed text is left as it is.
    const bool ok = ParseNumber(edit->text(), &v) && v >= 0 && v <= layout->FromInches(kMaxLayoutLengthInches);
    return ok ? v : old;
  };
  layout->SetCustomPageSize(length(Edit2, layout->CustomPageWidth()),
                            length(Edit3, layout->CustomPageHeight()));
  FHost.PropertiesChanged();
}

void TLayoutPropertiesBox::MediaTypeCBChange() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (FUpdating || !layout || MediaTypeCB->currentIndex() < 0) return;
  // Stored before the printer is asked: if the printer refuses, the error is shown, but the layout
  // keeps the choice and the host still hears of the change.
  layout->SetMediaType(MediaTypeCB->currentData().toInt());
  try {
    printer::SetMediaType(layout->FMediaType);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), window());
  }
  FHost.PropertiesChanged();
}

}  // namespace printdlg
