#pragma once
// The themed control family: every window of the program is built from these classes. Each
// member keeps the whole behaviour of its Qt base widget and adds the theme's look; with
// Themed false it paints exactly as the plain base widget.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>

class QButtonGroup;
class QGridLayout;
class QVBoxLayout;
class QToolButton;

// State shared by the members with hover tracking: 0 normal, 1 over, 2 down; the button
// adds 3 checked and 4 checked and hot.
struct TThemedState {
  bool Themed = true;
  bool HotTracking = true;
  uint8_t FState = 0;
  bool FMouseInside = false;
  bool FPressed = false;
};

#define QUILLORA_THEMED_PROPERTIES                                        \
 public:                                                                  \
  bool Themed() const { return FThemed.Themed; }                          \
  void SetThemed(bool on) { FThemed.Themed = on; update(); }              \
  bool HotTracking() const { return FThemed.HotTracking; }                \
  void SetHotTracking(bool on) { FThemed.HotTracking = on; update(); }    \
  uint8_t State() const { return FThemed.FState; }                        \
                                                                          \
 protected:                                                               \
  TThemedState FThemed;

class TmbTBXEdit : public QLineEdit {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXEdit(QWidget* parent = nullptr);
};

// Integer entry with limits, step and step buttons.
class TmbTBXSpinEdit : public QSpinBox {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXSpinEdit(QWidget* parent = nullptr);
};
using TmbTBXCustomSpinEdit = TmbTBXSpinEdit;

// A length or other fractional value (the dialogs' length fields).
class TmbTBXFloatSpinEdit : public QDoubleSpinBox {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXFloatSpinEdit(QWidget* parent = nullptr);
};

class TmbTBXMemo : public QPlainTextEdit {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXMemo(QWidget* parent = nullptr);
};

class TmbTBXListBox : public QListWidget {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXListBox(QWidget* parent = nullptr);
};

class TmbTBXTreeView : public QTreeWidget {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXTreeView(QWidget* parent = nullptr);
};

class TmbTBXScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  explicit TmbTBXScrollBox(QWidget* parent = nullptr);
};

class TmbTBXComboBox : public QComboBox {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXComboBox(QWidget* parent = nullptr);
};

// Lists the installed font families, each drawn in its own face.
class TmbTBXFontCombo : public TmbTBXComboBox {
  Q_OBJECT
 public:
  explicit TmbTBXFontCombo(QWidget* parent = nullptr);
  QString FontName() const { return currentText(); }
  void SetFontName(const QString& name);
};

class TmbTBXButton : public QPushButton {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXButton(QWidget* parent = nullptr);
  explicit TmbTBXButton(const QString& text, QWidget* parent = nullptr);
};

class TmbTBXCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TmbTBXCheckBox(QWidget* parent = nullptr);
  explicit TmbTBXCheckBox(const QString& text, QWidget* parent = nullptr);
};

class TmbTBXRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit TmbTBXRadioButton(QWidget* parent = nullptr);
  explicit TmbTBXRadioButton(const QString& text, QWidget* parent = nullptr);
};

class TmbTBXGroupBox : public QGroupBox {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXGroupBox(QWidget* parent = nullptr);
  explicit TmbTBXGroupBox(const QString& title, QWidget* parent = nullptr);
};

// A group box of radio buttons made from Items; ItemIndex is the checked one (-1 none).
class TmbTBXRadioGroup : public TmbTBXGroupBox {
  Q_OBJECT
 public:
  explicit TmbTBXRadioGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  QStringList Items() const { return FItems; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetColumns(int columns);
  int Columns() const { return FColumns; }
  TmbTBXRadioButton* Button(int index) const;

 signals:
  void Click();

 private:
  void Rebuild();
  QStringList FItems;
  int FColumns = 1;
  QButtonGroup* FGroup = nullptr;
  QGridLayout* FGrid = nullptr;
  QList<TmbTBXRadioButton*> FButtons;
};
using TmbTBXCustomRadioGroup = TmbTBXRadioGroup;

class TmbTBXPanel : public QFrame {
  Q_OBJECT
  QUILLORA_THEMED_PROPERTIES
 public:
  explicit TmbTBXPanel(QWidget* parent = nullptr);
};

class TmbTBXBevel : public QFrame {
  Q_OBJECT
 public:
  explicit TmbTBXBevel(QWidget* parent = nullptr);
};

class TmbTBXProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TmbTBXProgressBar(QWidget* parent = nullptr);
};

// A panel with a caption bar that collapses to the caption and expands again.
class TmbTBXExpandablePanel : public QWidget {
  Q_OBJECT
 public:
  explicit TmbTBXExpandablePanel(const QString& caption = QString(), QWidget* parent = nullptr);
  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool expanded);
  // The area the panel's controls go into.
  QWidget* Content() const { return FContent; }

 signals:
  void ExpandedChanged(bool expanded);

 private:
  QToolButton* FHeader = nullptr;
  QWidget* FContent = nullptr;
  bool FExpanded = true;
};

class TmbTBXJvTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TmbTBXJvTabBar(QWidget* parent = nullptr);
};
