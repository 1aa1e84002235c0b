// The control gallery: every member of the themed family in every state, and a window made
// of Qt's own parts (menus, tool bar, dock, scroll bars, dialog buttons), one picture per
// named theme.
//   quillora_gallery --out DIR [--theme NAME]
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

#include "controls/alt_fix.h"
#include "controls/hint_window.h"
#include "controls/rulers.h"
#include "controls/theme.h"
#include "controls/themed_controls.h"

namespace {

// The columns of the sheet, in drawing order; cCellCount is their number and the size of the name
// table.
enum TCell { cNormal, cOver, cDown, cChecked, cFocused, cDisabled, cCellCount };
const char* const kCellNames[cCellCount] = {"Normal", "Over", "Down", "Checked", "Focused", "Disabled"};

// One family row: makes the control in its own little window (or returns null where the
// state does not apply).
struct TRow {
  QString Name;
  // Returns a new control without a parent; RenderCell's layout gives it to the host window, which
  // deletes it.
  std::function<QWidget*(TCell)> Make;
  // The control's fixed size in the cell, without the margin around it.
  QSize Size;
};

// Imitates the pointer resting on the middle of w. Widgets and styles notice the mouse in
// different ways, so the attribute is set and enter, move and hover events are all sent. sendEvent
// delivers at once, which is why the events can live on the stack.
void Enter(QWidget* w) {
  w->setAttribute(Qt::WA_UnderMouse, true);
  const QPointF local(w->width() / 2.0, w->height() / 2.0);
  QEnterEvent enter(local, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  // The old position (-1, -1) lies outside the widget, as for a pointer that has just come in.
  QHoverEvent hover(QEvent::HoverEnter, local, w->mapToGlobal(local), QPointF(-1, -1));
  QApplication::sendEvent(w, &hover);
}

// Presses the left button and sends no release, so the control stays down for the picture. A
// negative x stands for the centre: an 88 by 25 button is pressed at (44, 12.5).
void Press(QWidget* w, QPointF local = QPointF(-1, -1)) {
  if (local.x() < 0) local = QPointF(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Focus shows only in an active window, so the window is shown and activated first; the Tab reason
// makes it keyboard focus.
void Focus(QWidget* w) {
  w->window()->show();
  w->window()->activateWindow();
  QApplication::setActiveWindow(w->window());
  w->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

// Builds one control in a throwaway window, brings it into the state of its column and takes a
// picture. Checked is left to the row's Make, which knows what it means for its control; the other
// states are applied here from outside.
QPixmap RenderCell(const TRow& row, TCell cell) {
  QWidget host;
  // The window counts as shown, with layout and painting, but never appears on the screen.
  host.setAttribute(Qt::WA_DontShowOnScreen, true);
  host.setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(&host);
  layout->setContentsMargins(6, 6, 6, 6);
  // Null means the state does not apply; the null pixmap tells RenderSheet to draw a dash.
  QWidget* w = row.Make(cell);
  if (!w) return QPixmap();
  layout->addWidget(w, 0, Qt::AlignLeft | Qt::AlignVCenter);
  w->setFixedSize(row.Size);
  host.adjustSize();
  // Shown and laid out before the state is applied, because Enter and Press work out positions
  // from the final size.
  host.show();
  QApplication::processEvents();
  switch (cell) {
    case cOver: Enter(w); break;
    case cDown:
      // The pointer has to be over the control before the press, as with a real mouse.
      Enter(w);
      Press(w);
      break;
    case cFocused: Focus(w); break;
    case cDisabled: w->setEnabled(false); break;
    default: break;
  }
  // Lets pending updates from the state change run before the picture is taken.
  QApplication::processEvents();
  QPixmap pm = host.grab();
  host.hide();
  return pm;
}

// Lists the controls in the order of the sheet's rows. Each lambda makes a fresh control per cell,
// so no state carries over from one column to the next.
QList<TRow> Rows() {
  QList<TRow> rows;
  rows.append({"Button", [](TCell c) -> QWidget* {
                  auto* b = new TmbTBXButton("&Apply");
                  // Only this column makes the button checkable; the others show a plain push
                  // button.
                  if (c == cChecked) {
                    b->SetCheckable(true);
                    b->SetChecked(true);
                  }
                  return b;
                }, QSize(88, 25)});
  rows.append({"Default button", [](TCell c) -> QWidget* {
                  // The Checked column stays empty for a control that has no such state.
                  if (c == cChecked) return nullptr;
                  auto* b = new TmbTBXButton("OK");
                  b->setDefault(true);
                  return b;
                }, QSize(88, 25)});
  rows.append({"Tool toggle", [](TCell c) -> QWidget* {
                  auto* b = new TmbTBXButton("B");
                  // The button's own font is copied and made bold, so family and size stay those
                  // of the theme.
                  QFont f = b->font();
                  f.setBold(true);
                  b->setFont(f);
                  b->SetFramed(false);
                  b->SetCheckable(true);
                  if (c == cChecked) b->SetChecked(true);
                  return b;
                }, QSize(26, 25)});
  rows.append({"Edit", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* e = new TmbTBXEdit;
                  e->setText("Summer mix");
                  return e;
                }, QSize(120, 23)});
  rows.append({"Spin edit", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* s = new TmbTBXSpinEdit;
                  s->SetMinValue(0);
                  s->SetMaxValue(100);
                  s->SetValue(42);
                  return s;
                }, QSize(70, 23)});
  rows.append({"Length field", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* s = new TmbTBXFloatSpinEdit;
                  s->setValue(4.724);
                  s->setSuffix(" in");
                  return s;
                }, QSize(90, 23)});
  rows.append({"Combo box", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* b = new TmbTBXComboBox;
                  b->addItems({"CD label", "DVD cover", "Booklet"});
                  return b;
                }, QSize(120, 23)});
  rows.append({"Font combo", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* b = new TmbTBXFontCombo;
                  b->SetFontName("DejaVu Serif");
                  return b;
                }, QSize(140, 23)});
  rows.append({"Memo", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* m = new TmbTBXMemo;
                  m->setPlainText("1. Intro\n2. Morning");
                  return m;
                }, QSize(120, 46)});
  rows.append({"List box", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* l = new TmbTBXListBox;
                  l->addItems({"Front", "Back", "Disc"});
                  // Row 1 is the second entry, so the picture includes a selected line.
                  l->setCurrentRow(1);
                  return l;
                }, QSize(120, 46)});
  rows.append({"Check box", [](TCell c) -> QWidget* {
                  auto* b = new TmbTBXCheckBox("&Bleed");
                  b->setChecked(c == cChecked);
                  return b;
                }, QSize(90, 22)});
  rows.append({"Radio button", [](TCell c) -> QWidget* {
                  auto* b = new TmbTBXRadioButton("&Inches");
                  b->setChecked(c == cChecked);
                  return b;
                }, QSize(90, 22)});
  rows.append({"Slider", [](TCell c) -> QWidget* {
                  if (c == cChecked) return nullptr;
                  auto* s = new QSlider(Qt::Horizontal);
                  s->setRange(0, 100);
                  s->setValue(40);
                  s->setTickPosition(QSlider::TicksBelow);
                  // With the range 0 to 100 this puts a tick at every tenth value, 11 in all.
                  s->setTickInterval(10);
                  return s;
                }, QSize(140, 30)});
  rows.append({"Progress bar", [](TCell c) -> QWidget* {
                  // A progress bar takes no input, so three columns stay empty. The Checked column
                  // is used for a second look: a full bar in chunks, against 60 without chunks
                  // elsewhere.
                  if (c == cOver || c == cDown || c == cFocused) return nullptr;
                  auto* p = new TmbTBXProgressBar;
                  p->SetPosition(c == cChecked ? 100 : 60);
                  p->SetChunked(c == cChecked);
                  return p;
                }, QSize(140, 20)});
  return rows;
}

// A small picture icon (sky, sun, hill) for the tool bar and menu rows.
QIcon PictureIcon() {
  QPixmap pm(16, 16);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(QRect(1, 2, 14, 12), QColor("#4a90d9"));
  p.setBrush(QColor("#ffd23f"));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(9, 4, 4, 4));
  p.setBrush(QColor("#3aa845"));
  p.drawPolygon(QPolygonF({QPointF(1, 14), QPointF(6, 7), QPointF(11, 14)}));
  p.setPen(Qt::white);
  // Without this the frame would be filled with the hill's green.
  p.setBrush(Qt::NoBrush);
  // The half pixels centre the one-pixel line on whole pixels, so antialiasing does not blur it.
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  return QIcon(pm);
}

// Fills a main window with sample parts and takes its picture. Everything inside hangs on the
// window through parents and layouts, so it all goes when the window leaves scope.
QPixmap RenderMainWindow() {
  QMainWindow window;
  window.setAttribute(Qt::WA_DontShowOnScreen, true);
  window.resize(760, 430);
  QMenu* file = window.menuBar()->addMenu("&File");
  file->addAction("&New...");
  window.menuBar()->addMenu("&Edit");
  window.menuBar()->addMenu("&View");
  window.menuBar()->addMenu("&Help");
  QToolBar* bar = window.addToolBar("Standard");
  for (const char* name : {"New", "Open", "Save"}) bar->addAction(name);
  bar->addSeparator();
  QAction* bold = bar->addAction("Bold");
  bold->setCheckable(true);
  bold->setChecked(true);
  bar->addAction("Italic");
  bar->addSeparator();
  bar->addAction(PictureIcon(), "Picture");
  // The same icon as the action before it, so the theme's disabled look can be compared side by
  // side.
  bar->addAction(PictureIcon(), "Disabled picture")->setEnabled(false);
  auto* dock = new QDockWidget("Toolbox", &window);
  auto* toolbox = new QWidget;
  auto* tl = new QVBoxLayout(toolbox);
  auto* panel = new TmbTBXExpandablePanel("Text");
  // The layout goes on the panel's Content() widget, not on the panel itself.
  auto* pl = new QVBoxLayout(panel->Content());
  pl->setContentsMargins(0, 0, 0, 0);
  auto* font = new TmbTBXFontCombo;
  font->SetFontName("DejaVu Sans");
  pl->addWidget(font);
  auto* size = new TmbTBXSpinEdit;
  size->SetMinValue(1);
  size->SetMaxValue(400);
  size->SetValue(12);
  pl->addWidget(size);
  auto* align = new QHBoxLayout;
  for (const char* a : {"L", "C", "R"}) {
    auto* b = new TmbTBXButton(a);
    b->SetFramed(false);
    b->SetCheckable(true);
    // The three buttons share one group index, and the middle one is checked below.
    b->SetGroupIndex(1);
    b->setFixedSize(24, 23);
    if (QString(a) == "C") b->SetChecked(true);
    align->addWidget(b);
  }
  align->addStretch();
  pl->addLayout(align);
  panel->SetOriginalHeight(130);
  tl->addWidget(panel);
  // Shown collapsed, next to the expanded panel above.
  auto* collapsed = new TmbTBXExpandablePanel("Shadow");
  collapsed->SetExpanded(false);
  tl->addWidget(collapsed);
  auto* group = new TmbTBXRadioGroup;
  group->setTitle("Units");
  group->SetItems({"Inches", "Centimetres", "Millimetres"});
  group->SetItemIndex(1);
  tl->addWidget(group);
  tl->addStretch();
  dock->setWidget(toolbox);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);

  auto* central = new QWidget;
  auto* grid = new QGridLayout(central);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* corner = new QWidget;
  // Fills the cell where the two rulers meet, so that the top ruler begins above the scroll box
  // and the left one beside it.
  corner->setFixedSize(23, 23);
  auto* top = new TmbTBXHorizontalRuler;
  top->SetOffsetStart(12);
  top->SetUnits(TCSSMeasureUnit::muCentimeters);
  top->SetSkipUnits(1);
  top->SetHighlight(90, 190);
  top->SetMarkerPos(150);
  auto* left = new TmbTBXVerticalRuler;
  // Both rulers get the same start offset, unit and skip value, so their scales match.
  left->SetOffsetStart(12);
  left->SetUnits(TCSSMeasureUnit::muCentimeters);
  left->SetSkipUnits(1);
  left->SetHighlight(60, 120);
  auto* box = new TmbTBXScrollBox;
  auto* canvas = new QLabel;
  // At 500 pixels it is taller than the whole 430 pixel window, so the scroll box must scroll
  // vertically.
  canvas->setFixedSize(600, 500);
  // A plain label does not paint its background; without this the white palette below would not
  // show.
  canvas->setAutoFillBackground(true);
  QPalette white = canvas->palette();
  white.setColor(QPalette::Window, Qt::white);
  canvas->setPalette(white);
  box->setWidget(canvas);
  grid->addWidget(corner, 0, 0);
  grid->addWidget(top, 0, 1);
  grid->addWidget(left, 1, 0);
  grid->addWidget(box, 1, 1);
  auto* tabs = new TmbTBXJvTabBar;
  tabs->setShape(QTabBar::RoundedSouth);
  tabs->setTabsClosable(true);
  tabs->addTab("Untitled 1");
  tabs->addTab("Summer mix.vrx");
  tabs->addTab("Booklet.vrx");
  tabs->setCurrentIndex(1);
  tabs->SetTabModified(1, true);
  // Row 2 across both columns, so the tabs run under the ruler as well as the scroll box.
  grid->addWidget(tabs, 2, 0, 1, 2);
  window.setCentralWidget(central);
  window.statusBar()->showMessage("Front  |  4.724 x 4.724 in  |  Zoom 100%");
  window.show();
  QApplication::processEvents();
  // The scroll bar gets its range only when the layout has run; set before that, the value would
  // be cut to the old range.
  box->verticalScrollBar()->setValue(40);
  QApplication::processEvents();
  return window.grab();
}

// Shows the controls that have no row in the grid, such as group box, panels, bevel and tree, as
// they look together in a dialog.
QPixmap RenderDialogStrip() {
  QWidget dialog;
  dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
  dialog.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&dialog);
  auto* groupBox = new TmbTBXGroupBox("Paper");
  auto* gl = new QGridLayout(groupBox);
  gl->addWidget(new QLabel("&Width:"), 0, 0);
  auto* w = new TmbTBXFloatSpinEdit;
  w->setValue(8.5);
  gl->addWidget(w, 0, 1);
  gl->addWidget(new QLabel("&Height:"), 1, 0);
  auto* h = new TmbTBXFloatSpinEdit;
  h->setValue(11);
  gl->addWidget(h, 1, 1);
  auto* cb = new TmbTBXCheckBox("Print &cut lines");
  cb->setChecked(true);
  gl->addWidget(cb, 2, 0, 1, 2);
  layout->addWidget(groupBox);
  auto* panel = new TmbTBXPanel;
  panel->SetCaption("Panel with caption");
  panel->setFixedHeight(28);
  layout->addWidget(panel);
  auto* buttonPanel = new TmbTBXPanel;
  // The same panel in its other style, for comparison with the one above.
  buttonPanel->SetButtonStyle(true);
  buttonPanel->SetCaption("Panel in button style");
  buttonPanel->setFixedHeight(28);
  layout->addWidget(buttonPanel);
  auto* bevel = new TmbTBXBevel;
  bevel->SetStyle(bsTopLine);
  bevel->setFixedHeight(2);
  layout->addWidget(bevel);
  auto* tree = new TmbTBXTreeView;
  tree->setHeaderLabels({"Layout", "Labels"});
  auto* item = new QTreeWidgetItem(tree, QStringList{"Avery 5931", "2"});
  // The item belongs to its parent item from construction, so no pointer is kept.
  new QTreeWidgetItem(item, QStringList{"Disc", "2"});
  // Called after the items are in, since it expands only those that exist.
  tree->expandAll();
  tree->setFixedHeight(80);
  layout->addWidget(tree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
  layout->addWidget(buttons);
  dialog.resize(300, 380);
  dialog.show();
  QApplication::processEvents();
  return dialog.grab();
}

// Pictures an open menu with shortcut, disabled, icon, checked and submenu entries. show() is used
// because exec() would wait for the user.
QPixmap RenderMenu() {
  QMenu menu;
  menu.setAttribute(Qt::WA_DontShowOnScreen, true);
  // The tab character separates the text from the shortcut column.
  menu.addAction("&Undo\tCtrl+Z");
  menu.addAction("&Redo\tCtrl+Y")->setEnabled(false);
  menu.addAction(PictureIcon(), "&Picture...");
  menu.addAction(PictureIcon(), "&Background...")->setEnabled(false);
  menu.addSeparator();
  QAction* grid = menu.addAction("Show &grid");
  grid->setCheckable(true);
  grid->setChecked(true);
  menu.addAction("Snap to &objects");
  menu.addMenu("&Style")->addAction("Vista");
  // Applies style and font first, so that sizeHint measures the menu as it will be drawn.
  menu.ensurePolished();
  menu.resize(menu.sizeHint());
  menu.show();
  QApplication::processEvents();
  // Highlights the checked entry, so one line shows both looks; the events after it let the
  // highlight paint.
  menu.setActiveAction(grid);
  QApplication::processEvents();
  QPixmap pm = menu.grab();
  menu.hide();
  return pm;
}

QPixmap RenderHint() {
  TmbTBXHint hint;
  hint.SetUseShadow(false);  // the shadow darkens the screen behind the hint, which is no part of this picture
  TmbTBXHintWindow* window = hint.Window();
  // Set before the hint is activated, so that it never appears on the screen.
  window->setAttribute(Qt::WA_DontShowOnScreen, true);
  window->ActivateHint(QPoint(100, 100), "Insert a text object: click on the design where the text goes.");
  QApplication::processEvents();
  QPixmap pm = window->grab();
  window->HideHint();
  return pm;
}

// Applies the theme, renders all the parts and arranges them on one image: the state grid on top,
// the two windows below it, and the menu and hint at the bottom. The theme must come first,
// because the controls and colours that follow are taken from it.
QImage RenderSheet(const QString& themeName) {
  ApplyTheme(themeName);
  const TThemeData& d = CurrentTheme().Data();
  const QList<TRow> rows = Rows();
  const int labelWidth = 110, cellWidth = 160, rowHeight = 60, headerHeight = 64;
  const QPixmap window = RenderMainWindow();
  const QPixmap dialog = RenderDialogStrip();
  const QPixmap menu = RenderMenu();
  const QPixmap hint = RenderHint();
  // 110 + 160 * 6 = 1070 pixels.
  const int gridWidth = labelWidth + cellWidth * cCellCount;
  // The wider of the grid and the two windows side by side, plus 20 pixels at each edge. Windows
  // 760 and 300 wide need 1090 with their gap, more than the grid's 1070, so the sheet is 1130
  // wide.
  const int width = std::max(gridWidth, window.width() + dialog.width() + 30) + 40;
  // With 14 rows this is 64 + 24 + 840 = 928.
  const int gridHeight = headerHeight + 24 + rowHeight * rows.size();
  const int height = gridHeight + 30 + std::max(window.height(), dialog.height()) + 30 + std::max(menu.height(), hint.height()) + 40;
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(d.Window);
  QPainter p(&sheet);
  QFont title = QApplication::font();
  title.setPointSizeF(title.pointSizeF() * 1.6);
  title.setBold(true);
  p.setFont(title);
  p.setPen(d.Text);
  p.drawText(QRect(20, 14, width - 40, 36), Qt::AlignLeft | Qt::AlignVCenter, QString("Theme \"%1\"").arg(d.Name));
  QFont small = QApplication::font();
  small.setBold(true);
  p.setFont(small);
  for (int c = 0; c < cCellCount; ++c)
    p.drawText(QRect(20 + labelWidth + c * cellWidth, headerHeight, cellWidth, 20), Qt::AlignLeft, kCellNames[c]);
  p.setFont(QApplication::font());
  for (int r = 0; r < rows.size(); ++r) {
    // Row 3 starts at 64 + 24 + 180 = 268.
    const int y = headerHeight + 24 + r * rowHeight;
    p.setPen(d.Separator);
    p.drawLine(20, y - 2, 20 + gridWidth, y - 2);
    p.setPen(d.Text);
    p.drawText(QRect(20, y, labelWidth, rowHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, rows[r].Name);
    for (int c = 0; c < cCellCount; ++c) {
      const QPixmap cell = RenderCell(rows[r], TCell(c));
      // The state does not apply to this control: a dash in the disabled text colour takes its
      // place.
      if (cell.isNull()) {
        p.setPen(d.DisabledText);
        p.drawText(QRect(20 + labelWidth + c * cellWidth, y, cellWidth, rowHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("\u2014"));
        continue;
      }
      // The 6 takes back the host's margin, so the control's left edge lines up with its column
      // heading. Vertically the picture is centred in 56 pixels: a 25 pixel button is 37 high with
      // its margins and starts 9 down.
      p.drawPixmap(20 + labelWidth + c * cellWidth - 6, y + (rowHeight - 4 - cell.height()) / 2, cell);
    }
  }
  int y = gridHeight + 30;
  p.drawPixmap(20, y, window);
  p.drawPixmap(20 + window.width() + 30, y, dialog);
  // Below the taller of the two windows, matching the sum that gave the sheet's height.
  y += std::max(window.height(), dialog.height()) + 30;
  p.drawPixmap(20, y, menu);
  p.drawPixmap(20 + menu.width() + 40, y + 10, hint);
  // Painting ends before the image is handed to the caller.
  p.end();
  return sheet;
}

// Turns a name such as "Dark Blue" into "controls-dark-blue.png".
QString FileNameOf(const QString& theme) {
  QString name = theme.toLower();
  name.replace(' ', '-');
  return "controls-" + name + ".png";
}

}  // namespace

void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The off-screen platform reports what it cannot do (raise, keyboard grabs); not our business.
  if (message.startsWith("This plugin does not support")) return;
  // Debug output is dropped; other messages still reach stderr, so stdout carries only the written
  // paths or the help text.
  if (type == QtDebugMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Returns 0 on success or help, 1 when a folder or picture cannot be written, and 2 for a wrong
// argument or theme name.
int main(int argc, char** argv) {
  // Installed before the application object, so messages from its start-up pass through the
  // handler too.
  qInstallMessageHandler(QuietHandler);
  // Only with no platform chosen and no display at hand. It has to happen before QApplication is
  // constructed, which loads the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString out;
  QStringList themes;
  // Qt has already taken its own options, such as -style, out of this list.
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    // An option in last place has no value and falls through to the unknown-argument error. A
    // repeated --out replaces the earlier one, while each --theme adds to the list.
    if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--theme" && i + 1 < args.size()) themes << args[++i];
    else if (args[i] == "--help" || args[i] == "-h") {
      std::printf("usage: quillora_gallery --out DIR [--theme NAME]...\n"
                  "Writes DIR/controls-<theme>.png for every named theme (or the ones given).\n");
      return 0;
    } else {
      std::fprintf(stderr, "quillora_gallery: unknown argument \"%s\" (try --help)\n", qPrintable(args[i]));
      return 2;
    }
  }
  if (out.isEmpty()) {
    std::fprintf(stderr, "quillora_gallery: --out DIR is required\n");
    return 2;
  }
  // mkpath makes missing parent folders too, and succeeds when the folder already exists.
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "quillora_gallery: cannot create folder \"%s\"\n", qPrintable(out));
    return 1;
  }
  if (themes.isEmpty()) themes = ThemeNames();
  for (const QString& theme : themes) {
    // Names are checked one by one as their turn comes, so the sheets before an unknown name are
    // already written.
    if (!FindTheme(theme)) {
      std::fprintf(stderr, "quillora_gallery: no theme named \"%s\"\n", qPrintable(theme));
      return 2;
    }
    // The file is named after the theme that was found, not after the text of the argument.
    const QString path = QDir(out).filePath(FileNameOf(FindTheme(theme)->Name()));
    // save() takes the picture format from the .png ending.
    if (!RenderSheet(theme).save(path)) {
      std::fprintf(stderr, "quillora_gallery: cannot write \"%s\"\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
