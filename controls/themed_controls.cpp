#include "controls/themed_controls.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

TmbTBXEdit::TmbTBXEdit(QWidget* parent) : QLineEdit(parent) {}
TmbTBXSpinEdit::TmbTBXSpinEdit(QWidget* parent) : QSpinBox(parent) {}
TmbTBXFloatSpinEdit::TmbTBXFloatSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {}
TmbTBXMemo::TmbTBXMemo(QWidget* parent) : QPlainTextEdit(parent) {}
TmbTBXListBox::TmbTBXListBox(QWidget* parent) : QListWidget(parent) {}
TmbTBXTreeView::TmbTBXTreeView(QWidget* parent) : QTreeWidget(parent) {}
TmbTBXScrollBox::TmbTBXScrollBox(QWidget* parent) : QScrollArea(parent) { resize(50, 50); }
TmbTBXComboBox::TmbTBXComboBox(QWidget* parent) : QComboBox(parent) {}

TmbTBXFontCombo::TmbTBXFontCombo(QWidget* parent) : TmbTBXComboBox(parent) {
  addItems(QFontDatabase::families());
}

void TmbTBXFontCombo::SetFontName(const QString& name) {
  int index = findText(name, Qt::MatchFixedString);
  if (index < 0) {
    addItem(name);
    index = count() - 1;
  }
  setCurrentIndex(index);
}

TmbTBXButton::TmbTBXButton(QWidget* parent) : QPushButton(parent) {}
TmbTBXButton::TmbTBXButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
TmbTBXCheckBox::TmbTBXCheckBox(QWidget* parent) : QCheckBox(parent) {}
TmbTBXCheckBox::TmbTBXCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}
TmbTBXRadioButton::TmbTBXRadioButton(QWidget* parent) : QRadioButton(parent) {}
TmbTBXRadioButton::TmbTBXRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent) {}
TmbTBXGroupBox::TmbTBXGroupBox(QWidget* parent) : QGroupBox(parent) {}
TmbTBXGroupBox::TmbTBXGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

TmbTBXRadioGroup::TmbTBXRadioGroup(QWidget* parent) : TmbTBXGroupBox(parent) {
  FGroup = new QButtonGroup(this);
  FGrid = new QGridLayout(this);
  connect(FGroup, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

void TmbTBXRadioGroup::SetItems(const QStringList& items) {
  FItems = items;
  Rebuild();
}

void TmbTBXRadioGroup::SetColumns(int columns) {
  FColumns = std::max(1, columns);
  Rebuild();
}

void TmbTBXRadioGroup::Rebuild() {
  const int checked = ItemIndex();
  for (auto* button : FButtons) delete button;
  FButtons.clear();
  const int rows = (FItems.size() + FColumns - 1) / FColumns;
  for (int i = 0; i < FItems.size(); ++i) {
    auto* button = new TmbTBXRadioButton(FItems[i], this);
    FGroup->addButton(button, i);
    FGrid->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    FButtons.append(button);
  }
  SetItemIndex(checked);
}

int TmbTBXRadioGroup::ItemIndex() const { return FGroup ? FGroup->checkedId() : -1; }

void TmbTBXRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < FButtons.size()) {
    FButtons[index]->setChecked(true);
  } else if (auto* current = FGroup->checkedButton()) {
    FGroup->setExclusive(false);
    current->setChecked(false);
    FGroup->setExclusive(true);
  }
}

TmbTBXRadioButton* TmbTBXRadioGroup::Button(int index) const {
  return index >= 0 && index < FButtons.size() ? FButtons[index] : nullptr;
}

TmbTBXPanel::TmbTBXPanel(QWidget* parent) : QFrame(parent) {}
TmbTBXBevel::TmbTBXBevel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Sunken);
}
TmbTBXProgressBar::TmbTBXProgressBar(QWidget* parent) : QProgressBar(parent) {}

TmbTBXExpandablePanel::TmbTBXExpandablePanel(const QString& caption, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FHeader = new QToolButton(this);
  FHeader->setObjectName("Header");
  FHeader->setText(caption);
  FHeader->setCheckable(true);
  FHeader->setChecked(true);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setArrowType(Qt::DownArrow);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FContent = new QWidget(this);
  layout->addWidget(FHeader);
  layout->addWidget(FContent);
  connect(FHeader, &QToolButton::toggled, this, &TmbTBXExpandablePanel::SetExpanded);
}

QString TmbTBXExpandablePanel::Caption() const { return FHeader->text(); }
void TmbTBXExpandablePanel::SetCaption(const QString& caption) { FHeader->setText(caption); }

void TmbTBXExpandablePanel::SetExpanded(bool expanded) {
  if (expanded == FExpanded) return;
  FExpanded = expanded;
  FHeader->setChecked(expanded);
  FHeader->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  FContent->setVisible(expanded);
  emit ExpandedChanged(expanded);
}

TmbTBXJvTabBar::TmbTBXJvTabBar(QWidget* parent) : QTabBar(parent) {}
