/*
 * Shows one design in a window and turns mouse, menu, file and clipboard input into changes to it.
 * The label draws into an image buffer that the canvas widget shows; on a large canvas the buffer
 * covers just a window of it, moved as the user scrolls. Commands open a TDocEdit around their
 * change, mouse editing goes through the controller and its sink, and the label's notices come
 * back through LabelChanged, which resizes, redraws and refreshes. The host carries whatever lies
 * outside the window, and the command hooks open most dialogs. The buffer must outlive the canvas
 * and label that draw on it.
 */
#include "workspace/document/frm_doc.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QGridLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

#include "controls/color_dialog.h"
#include "controls/form_teardown.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "core/settings/registry_center.h"
#include "platform/base/delphi_math.h"
#include "platform/base/file_io.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "core/document/back_side.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/contents/contents_list.h"
#include "core/stream/stream_io.h"
#include "disc/cddb.h"
#include "disc/read_contents.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/frm_select_drive.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/document/clipboard.h"
#include "workspace/document/clipboard_block.h"
#include "workspace/document/area_redraw.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/doc_actions.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/doc_command_hooks.h"
#include "core/document/doc_edit.h"
#include "workspace/document/doc_commands.h"
#include "workspace/document/document.h"
#include "controls/rulers.h"
#include "workspace/document/undo_history.h"

namespace {

// "MeasUnit" 0: inches, tick step 0.5; 1: centimetres, 1; 2: millimetres, 10; any other value
// leaves the ruler as it is.
void ApplyMeasUnit(TmbTBXRuler* ruler, int measUnit) {
  switch (measUnit) {
    case 0: ruler->SetUnits(TCSSMeasureUnit::muInches); ruler->SetSkipUnits(0.5); break;
    case 1: ruler->SetUnits(TCSSMeasureUnit::muCentimeters); ruler->SetSkipUnits(1); break;
    case 2: ruler->SetUnits(TCSSMeasureUnit::muMilimeters); ruler->SetSkipUnits(10); break;
    default: break;
  }
}

void SetRulerOffsets(TmbTBXRuler* ruler, int start, int end) {
  ruler->SetOffsetStart(start);
  ruler->SetOffsetEnd(end);
}

const QString kForm = QStringLiteral("frmDoc");

// The window's numbered texts.
enum {
  IDS_1 = TfrmDoc::IDS_1,  // "Transparent &Color"
  IDS_2 = TfrmDoc::IDS_2,  // "Untitled"
  IDS_4 = TfrmDoc::IDS_4,  // "(Left: %s%s, Top: %s%s)"
  IDS_5 = TfrmDoc::IDS_5,
  IDS_6 = TfrmDoc::IDS_6,  // "File "%s" is not saved."
  IDS_7 = TfrmDoc::IDS_7,  // "Do you want to save it now?"
  IDS_8 = TfrmDoc::IDS_8,
  IDS_10 = TfrmDoc::IDS_10,
  IDS_14 = TfrmDoc::IDS_14,
  // The texts from 50 on are numbered here and not in the class. Where they take values they use
  // the %1 placeholders of QString::arg, unlike the older texts, which FormatS fills.
  kTextCannotRead = 50,
  kTextCannotWrite = 51,
  kTextTooLarge = 52,
  kTextPicturesRefused = 53,
};

// The largest design file the window reads into memory.
constexpr qint64 kMaxDesignFileBytes = qint64{1} << 30;

// The static initialiser runs the registration once per process, however often this is called, so
// the constructor and FormText can both call it without caring which comes first.
void RegisterDocTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {IDS_1, "Transparent &Color", "Providna &boja"},
        {IDS_2, "Untitled", "Bez naslova"},
        {IDS_4, "(Left: %s%s, Top: %s%s)", "(Levo: %s%s, Gore: %s%s)"},
        {IDS_6, "File \"%s\" is not saved.", "Datoteka \"%s\" nije sačuvana."},
        {IDS_7, "Do you want to save it now?", "Da li želite da je sačuvate sada?"},
        {IDS_5, "Are you sure you want to delete selected object(s)?",
         "Da li ste sigurni da želite da obrišete izabrane objekte?"},
        {IDS_8, "Draw on spines?", "Crtati i na hrbatima?"},
        {IDS_10, "No CD in drive %s", "Nema diska u uređaju %s"},
        {IDS_14, "Unable to acquire an image", "Slika ne može da se preuzme"},
        {kTextCannotRead, "Cannot read the file \"%1\": %2", "Datoteka \"%1\" ne može da se pročita: %2"},
        {kTextCannotWrite, "Cannot write the file \"%1\": %2", "Datoteka \"%1\" ne može da se upiše: %2"},
        {kTextTooLarge, "The file is too large.", "Datoteka je prevelika."},
        {kTextPicturesRefused,
         "Some pictures were left out: together with the others they would take more than %1 million "
         "pixels. They show as empty boxes and are kept as they are.",
         "Neke slike su izostavljene: zajedno sa ostalima zauzele bi više od %1 miliona piksela. "
         "Prikazuju se kao prazni okviri i čuvaju se kakve jesu."},
    });
    RegisterDocActionTexts();
    return true;
  }();
  (void)done;
}

// Fills the classic "%s" placeholders in order.
QString FormatS(QString text, const QStringList& values) {
  // Each value replaces the first %s still left. "(Left: %s%s, Top: %s%s)" with 1.50, cm, 2.00 and
  // cm gives "(Left: 1.50cm, Top: 2.00cm)". Surplus values are dropped and surplus placeholders
  // stay in the text.
  for (const QString& v : values) {
    const int at = text.indexOf(QLatin1String("%s"));
    if (at < 0) break;
    text.replace(at, 2, v);
  }
  return text;
}


QString FormatS(QString text, const QString& value) {
  const int at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) text.replace(at, 2, value);
  return text;
}

// True when the picture is the larger one, despite the name. Exceeding the part in one direction
// is enough: a picture of 1200 by 300 on a part of 1000 by 1000 counts, while one of exactly the
// part's size does not.
bool IsPartLarger(const TCDImage& picture, const TCDSide& side) {
  return picture.FBounds.Width() > side.FRect.Width() || picture.FBounds.Height() > side.FRect.Height();
}

}  // namespace

// Finds the lowest free number, so gaps are filled: with "Untitled1" and "Untitled3" taken the
// answer is 2. The comparison is on the whole caption, so names under another prefix do not use up
// numbers.
int NextUntitledNumber(const QString& prefix, const QStringList& captions) {
  for (int n = 1;; ++n)
    if (!captions.contains(prefix + QString::number(n))) return n;
}

// The canvas must hold the farthest object with its grab handle, and also the part with a margin
// that grows with the zoom. With an extent of 500, a handle of 6, a part edge of 480 and zoom 100,
// the width is the larger of 506 and 520, so 520. The sums are done in 64 bits because an object
// far outside the part could overflow an int.
QSize DesignCanvasSize(int extentRight, int extentBottom, int partRight, int partBottom, int zoom,
                       int handleSize) {
  const int64_t w = std::max<int64_t>(int64_t{extentRight} + handleSize,
                                      int64_t{partRight} + int64_t{zoom} * 40 / 100);
  const int64_t h = std::max<int64_t>(int64_t{extentBottom} + handleSize,
                                      int64_t{partBottom} + int64_t{zoom} * 80 / 100);
  // The lower bound matters too: a QImage with a zero side is null, and PlaceCanvasWindow takes a
  // null image for a failed allocation.
  return QSize(static_cast<int>(std::clamp<int64_t>(w, 1, kMaxCanvasSide)),
               static_cast<int>(std::clamp<int64_t>(h, 1, kMaxCanvasSide)));
}

namespace {

// The canvas area the scroll box shows.
QRect ShownCanvasRect(const QScrollArea& box) {
  // The scroll positions can serve as canvas coordinates because the canvas widget is the scroll
  // box's content and starts at its corner.
  return QRect(QPoint(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value()),
               box.viewport()->size());
}

// Makes the picture hold the window of a canvas of `size` that shows `shown` (a new picture
// when the window's size changes), puts the label's view offset and the canvas's picture
// origin at its corner and builds the current part's mask for it. True when the window
// changed (the caller redraws).
bool PlaceCanvasWindow(TCDLabel& label, QImage& picture, canvas::Canvas& canvas,
                       TDesignCanvas& view, const QSize& size, const QRect& shown) {
  view.SetCanvasSize(size);
  const QRect window = DesignCanvasWindow(size, shown);
  const TPoint corner{window.left(), window.top()};
  // Nothing is drawn or rebuilt when the window has the same size and corner, so small scrolls and
  // repeated calls cost little.
  if (picture.size() == window.size() && label.FViewOffset == corner) return false;
  // A window that merely moved reuses the picture; its old pixels are then wrong for the new place
  // until the caller redraws.
  if (picture.size() != window.size()) {
    // The new picture is allocated before the old one is let go, so a failed allocation leaves the
    // label, the canvas and the picture working together as before.
    QImage fresh(window.size(), QImage::Format_RGB32);
    if (fresh.isNull()) throw std::bad_alloc();
    canvas.SetTarget(nullptr);  // the painter lets go of the old picture first
    // Just the contents are replaced. The QImage object itself stays where it is, so the pointer
    // PaintBox1 got in the constructor remains valid.
    picture = std::move(fresh);
    canvas.SetTarget(&picture);
  }
  // The label's offset and the widget's picture origin must be the same corner, or the drawing
  // would appear shifted from where the mouse finds it. The mask comes last because it is built
  // for this offset and canvas.
  label.SetViewOffset(corner);
  view.SetPictureOrigin(window.topLeft());
  label.SetCanvas(&canvas);
  label.CurrentSide()->BuildMask();
  return true;
}

}  // namespace

// ---- what the mouse editing asks of the window ------------------------------------------------

class TfrmDoc::TSink : public TCanvasSink {
 public:
  // Passes the mouse controller's requests on to the window. It keeps a reference to the window,
  // and the controller is given one to this sink, so the window's destructor drops the controller
  // first.
  explicit TSink(TfrmDoc& doc) : FDoc(doc) {}
  void RefreshCommands() override { FDoc.RefreshCommands(); }
  void RefreshToolbox() override { FDoc.RefreshToolbox(); }
  void RefreshSizeToolbar() override { FDoc.RefreshSizeToolbar(); }
  void SetModified() override { FDoc.SetModified(true); }
  void Properties() override {
    // Going through the action keeps the mouse under the same rule as the menu: RefreshCommands
    // disables AProperties with more than one object selected, and then nothing opens here either.
    if (QAction* a = FDoc.FindAction(QStringLiteral("AProperties")); a && a->isEnabled())
      a->trigger();
  }
  void Redraw() override { FDoc.FLabel->Redraw(); }
  void Repaint(const QRect& dirty) override {
    if (FDoc.FLabel->FPrinting) return;
    // An empty rectangle means that the changed area is not known, and a recreated buffer has no
    // old pixels worth keeping; both need the whole canvas shown again.
    if (dirty.isEmpty() || FDoc.FCanvasRecreated) {
      FDoc.PaintBox1Paint();
      return;
    }
    FDoc.PaintBox1->repaint(dirty & FDoc.PaintBox1->rect());
    FDoc.UpdateRulers();
  }
  // A drag step redraws only the area the selection left and entered: the design's own
  // change notice during the step is left to EndMove.
  void BeginMove() override {
    // Clearing the flag here lets EndMove tell whether this very step replaced or moved the
    // buffer. While FInMove is set, LabelChanged ignores notices other than Extent, so BeginMove
    // and EndMove must come in pairs or the window stops following the design.
    FDoc.FCanvasRecreated = false;
    FDoc.FInMove = true;
  }
  void EndMove(const QRect& dirty) override {
    FDoc.FInMove = false;
    // The order of the tests matters: RedrawArea is tried only on a buffer that survived the step
    // and with a known area. When it answers false, the step falls back to a full redraw.
    if (FDoc.FCanvasRecreated || dirty.isEmpty() ||
        !RedrawArea(*FDoc.FLabel, *FDoc.FBufferCanvas, *FDoc.FBuffer, dirty)) {
      FDoc.Redraw();
      return;
    }
    Repaint(dirty);
  }
  void ShowRubberBand(const QRect& band) override {
    FDoc.PaintBox1->SetRubberBand(band);
    FDoc.PaintBox1->repaint();
  }
  void SetPointer(Qt::CursorShape shape) override { FDoc.PaintBox1->setCursor(shape); }
  void ShowPointerPosition(int x, int y, bool inside) override {
    // Leaving the canvas clears the panel instead of keeping the last position on show.
    if (!inside) {
      FDoc.FHost->SetStatusText(QString());
      return;
    }
    const QString unit = MeasUnitSuffix();
    const int zoom = FDoc.FLabel->FZoom;
    // A default QLocale gives the program's decimal separator, and two decimals are always
    // written, so 12.5 shows as 12.50 where the separator is a point.
    const auto f = [zoom](int v) { return QLocale().toString(PixelsToMeasUnit(v, zoom), 'f', 2); };
    FDoc.FHost->SetStatusText(FormatS(lang::Text(kForm, IDS_4), {f(x), unit, f(y), unit}));
  }
  void MoveRulerMarkers(TPoint p) override {
    // The top ruler also spans the space above the left ruler, so its positions are shifted by
    // that ruler's width; the left ruler starts level with the canvas and needs no shift. At
    // canvas point 100, 100, with both bars at 40 and a left ruler 23 wide, the markers go to 83
    // and 60.
    FDoc.RulerTop->SetMarkerPos(
                         p.X + FDoc.RulerLeftWidget()->width() -
                             FDoc.ScrollBox1->horizontalScrollBar()->value());
    FDoc.RulerLeft->SetMarkerPos(
                         p.Y - FDoc.ScrollBox1->verticalScrollBar()->value());
  }
  // The zero point stands for "no insert point", because InsertPointSet wants both coordinates to
  // be non-zero.
  void ClearInsertPoint() override { FDoc.FInsertPoint = TPoint{}; }
  void FocusScrollBox() override { FDoc.ScrollBox1->setFocus(Qt::MouseFocusReason); }

 private:
  TfrmDoc& FDoc;
};

// ---- creation ----------------------------------------------------------------------------------

TfrmDoc::TfrmDoc(TDocHost* host, QWidget* parent)
    : QWidget(parent), FHost(host ? host : &NullDocHost()) {
  // Must precede BuildActions, since it also registers the texts of the document's actions.
  RegisterDocTexts();
  setObjectName(QStringLiteral("frmDoc"));
  // An accepted close deletes the window, so a pointer to it must not be used after close() has
  // succeeded.
  setAttribute(Qt::WA_DeleteOnClose);

  RulerTop = new TmbTBXHorizontalRuler(this);
  RulerTopWidget()->setObjectName(QStringLiteral("RulerTop"));
  RulerTopWidget()->setFixedHeight(23);
  RulerLeft = new TmbTBXVerticalRuler(this);
  RulerLeftWidget()->setObjectName(QStringLiteral("RulerLeft"));
  RulerLeftWidget()->setFixedWidth(23);
  Panel2 = new TmbTBXPanel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameShape(QFrame::NoFrame);
  ScrollBox1 = new TmbTBXScrollBox(Panel2);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The window sizes the canvas widget itself in FitCanvasWidget; a resizable content would be
  // stretched by the scroll area instead.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setFocusPolicy(Qt::StrongFocus);
  auto* panelLayout = new QVBoxLayout(Panel2);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(ScrollBox1);
  // Created without a parent because setWidget hands ownership to the scroll box.
  PaintBox1 = new TDesignCanvas;
  ScrollBox1->setWidget(PaintBox1);
  PaintBox1->move(0, 0);
  // The filter can be called before the label exists. Its resize branch therefore uses nothing but
  // the scroll box and the canvas widget.
  ScrollBox1->viewport()->installEventFilter(this);

  // The top ruler spans the window; the left ruler and the panel share the rest.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(RulerTopWidget(), 0, 0, 1, 2);
  grid->addWidget(RulerLeftWidget(), 1, 0);
  grid->addWidget(Panel2, 1, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  BuildActions();

  // Runs before there is a label, so it may touch just the rulers and colours. What needs the
  // label is in ApplyLabelSettings, called further down.
  ApplyDisplaySettings();
  // A one-pixel placeholder gives the canvas a valid target while the label is being created;
  // ResizeCanvas at the end of the constructor puts a picture of the right size in its place.
  FBuffer = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  FBuffer->fill(Qt::white);
  FBufferCanvas = std::make_unique<canvas::Canvas>(FBuffer.get());
  FDocument = std::make_unique<TDocument>(FBufferCanvas.get());
  FLabel = &FDocument->Label();
  FDocument->SetView([this](TLabelChange kind) { LabelChanged(kind); });
  FSink = std::make_unique<TSink>(*this);
  FController = std::make_unique<TCanvasController>(*FLabel, *FSink);
  ApplyLabelSettings();
  // Settings stored by Options take effect in the design at once.
  if (TRegistryCenter* store = GetSettings())
    connect(&store->Notice(), &TSettingsNotice::Changed, this, [this] {
      // Both groups of settings are applied before the single redraw, so it shows them together.
      // The window is the connection's context object, so Qt drops the connection when the window
      // goes.
      ApplyDisplaySettings();
      ApplyLabelSettings();
      RedrawCurrentPart();
    });

  PaintBox1->SetPicture(FBuffer.get());
  PaintBox1->SetPaintBlocked([this] { return FLabel && FLabel->FPrinting; });
  const auto toEvent = [](QMouseEvent* e, TCanvasEvent::TKind kind) {
    TCanvasEvent c;
    c.Kind = kind;
    // Qt reports fractional positions, rounded here to whole canvas pixels. Button is the one that
    // caused the event and Buttons are those held down, so a move has no Button but may have
    // Buttons.
    const QPoint p = e->position().toPoint();
    c.Pos = TPoint{p.x(), p.y()};
    c.Button = e->button();
    c.Buttons = e->buttons();
    c.Modifiers = e->modifiers();
    return c;
  };
  PaintBox1->OnMouseDown = [this, toEvent](QMouseEvent* e) {
    FController->MouseDown(toEvent(e, TCanvasEvent::Press));
  };
  PaintBox1->OnDoubleClick = [this, toEvent](QMouseEvent* e) {
    // Qt sends a double-click event in place of the second press, so it is passed on as a press
    // with a flag; otherwise the controller would get a release without its press.
    TCanvasEvent c = toEvent(e, TCanvasEvent::Press);
    c.DoubleClick = true;
    FController->MouseDown(c);
  };
  PaintBox1->OnMouseMove = [this, toEvent](QMouseEvent* e) {
    FController->MouseMove(toEvent(e, TCanvasEvent::Move));
  };
  PaintBox1->OnMouseUp = [this, toEvent](QMouseEvent* e) {
    FController->MouseUp(toEvent(e, TCanvasEvent::Release));
  };
  PaintBox1->OnContextMenu = [this](QContextMenuEvent* e) { PopupMenu1Popup(e->pos()); };
  // Scrolled beyond the window of a large canvas: the window moves there and is drawn.
  PaintBox1->OnNeedArea = [this](const QRect& need) {
    try {
      // The window is placed around both the area shown and the area asked for, so that meeting
      // the request does not lose what is already in view.
      if (PlaceCanvasWindow(*FLabel, *FBuffer, *FBufferCanvas, *PaintBox1, PaintBox1->CanvasSize(),
                            ShownCanvasRect(*ScrollBox1) | need)) {
        // The label draws into the buffer without PaintBox1Paint, which would start a repaint from
        // inside the canvas's own request. The flag stays set, so the next partial repaint becomes
        // a full one.
        FCanvasRecreated = true;
        FLabel->Redraw();
      }
    } catch (const std::bad_alloc&) {
      // The area shows the back colour.
    }
  };

  // The ruler offsets include the scroll positions, so they go stale with each movement of a bar.
  for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateRulers(); });

  // Comes last because it needs the label, the buffer, the canvas and the widget's picture to be
  // in place.
  ResizeCanvas();
}

TfrmDoc::~TfrmDoc() {
  DisconnectChildren(this);
  // The history and the controller refer to the label; the label paints on the buffer.
  FController.reset();
  // The view callback captures the window, so it is removed before the label is taken down and
  // could still report a change.
  FDocument->SetView(nullptr);
  if (PaintBox1) PaintBox1->SetPicture(nullptr);
  // The paint guard and resizeEvent test this pointer, so clearing it before the document goes
  // keeps late events from reaching a deleted label.
  FLabel = nullptr;
  // The document goes before the canvas its label draws on, and the canvas before the image it
  // paints into.
  FDocument.reset();
  FBufferCanvas.reset();
  FBuffer.reset();
}

void TfrmDoc::BuildActions() {
  TActionOptions options;
  options.textForm = lang::kCommonForm;
  options.widgetShortcuts = true;
  // Inside the main window its own commands of the same names carry the keys.
  options.addToOwner = !FHost->ForwardsDocumentShortcuts();
  FActions = CreateActions(this, this, DocActionRows(), options);
  FindAction(QStringLiteral("AViewFront"))->setChecked(true);
  // The menu looks its commands up in FActions by name, so the actions must exist first; a name
  // not found there is looked for in the host.
  BuildPopupMenu();
}

QString TfrmDoc::FormText(int id) {
  RegisterDocTexts();
  return lang::Text(kForm, id);
}

void TfrmDoc::siLangLinked1ChangeLanguage() {
  actions::TranslateActions(FActions);
  // An untitled design keeps its number under the new language's word ("Untitled2" becomes
  // "Bez naslova2").
  if (const QString name = FDocument->Caption(); FDocument->Untitled() && !name.isEmpty()) {
    // Walks back over the trailing digits, so a number of any length survives: for "Untitled12" it
    // stops at 8 and mid gives "12". A name without trailing digits becomes the bare word.
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit()) --digits;
    FDocument->SetUntitledName(lang::Text(kForm, IDS_2) + name.mid(digits));
    UpdateCaption();
  }
  if (FLabel) {
    FLabel->UpdateSideCaptions();
    RedrawCurrentPart();
  }
  // The context menu's sub-menus, named as their captions are.
  for (QMenu* m : PopupMenu1->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    if (const QString caption = lang::Caption(QStringLiteral("frmDoc"), m->objectName()); !caption.isEmpty())
      m->setTitle(caption);
}

void TfrmDoc::ApplyLabelSettings() {
  const TLabelHost& settings = LabelHost();
  // Without a settings store the label keeps the drive it has.
  if (const TRegistryCenter* store = GetSettings())
    FLabel->SetDrive(settings::Get<settings::CDDrive>(store->Values()));
  // 0, 1 and 2 give the styles 0, 1 and 5; anything else keeps the style.
  const auto lineStyle = [](int setting, uint8_t style) -> uint8_t {
    switch (setting) {
      case 0: return 0;
      case 1: return 1;
      case 2: return 5;
      default: return style;
    }
  };
  FLabel->SetCutLineStyle(
      lineStyle(settings::Get<settings::PrintCutLine>(settings), FLabel->FCutLineStyle));
  FLabel->SetFoldLineStyle(
      lineStyle(settings::Get<settings::PrintFoldLine>(settings), FLabel->FFoldLineStyle));
  // The setting is the other way round: a stored 0 turns printing over the edge on, any other
  // value turns it off.
  FLabel->SetPrintOverEdge(settings::Get<settings::PrintDiskLabel>(settings) == 0);
  // The spines read their directions ("SpineDirLeft", "SpineDirRight", "SpineDirDVD") from
  // the settings each time they draw.
}

// ---- activation and captions -------------------------------------------------------------------

void TfrmDoc::FormActivate() {
  // The number is worked out again at each activation while the design is untitled, from the
  // titles of the other windows, so "Untitled2" can become "Untitled1" once that name is free. A
  // design opened as a template gets its name here as well, because OpenFile leaves it untitled.
  if (FDocument->Untitled()) {
    const QString prefix = lang::Text(kForm, IDS_2);
    QStringList captions;
    for (const TfrmDoc* other : FHost->Documents())
      if (other && other != this) captions << other->windowTitle();
    // This window's own title is left out of the list above; otherwise its present number would
    // count as taken and change at each activation.
    FDocument->SetUntitledName(prefix + QString::number(NextUntitledNumber(prefix, captions)));
  }
  UpdateCaption();
  Redraw();
  RefreshCommands();
  RefreshToolbox();
}

void TfrmDoc::UpdateCaption() {
  const QString caption = FDocument->Caption();
  setWindowTitle(caption);
  FHost->SetDocumentCaption(this, caption);
}

// ---- canvas ------------------------------------------------------------------------------------

void TfrmDoc::ResizeCanvas() {
  // Works out the size from the objects' extent and the zoomed part, then places the buffer's
  // window in it. Nothing is drawn here: after a change the buffer does not match the design until
  // the next redraw, and FCanvasRecreated makes the partial paths do a full one. Running out of
  // memory comes out as std::bad_alloc.
  TCDSide* side = FLabel->CurrentSide();
  int ex = 0, ey = 0;
  side->GetExtent(ex, ey);
  const TRect r = side->GetZoomedRect();
  const QSize size = DesignCanvasSize(ex, ey, r.Right, r.Bottom, FLabel->FZoom, GrabHandleSize());
  if (PlaceCanvasWindow(*FLabel, *FBuffer, *FBufferCanvas, *PaintBox1, size,
                        ShownCanvasRect(*ScrollBox1)))
    FCanvasRecreated = true;
  FitCanvasWidget();
}

// The widget is at least as large as the viewport, so the free space around a small canvas belongs
// to it too. A canvas of 600 by 400 in a viewport of 800 by 300 gives a widget of 800 by 400.
void TfrmDoc::FitCanvasWidget() {
  const QSize view = ScrollBox1->viewport()->size();
  const QSize pic = PaintBox1->CanvasSize();
  PaintBox1->resize(std::max(pic.width(), view.width()), std::max(pic.height(), view.height()));
}

void TfrmDoc::Redraw() {
  // Inside BeginUpdate and EndUpdate a redraw is just noted, so a series of changes is drawn once,
  // when the outermost pair closes.
  if (FUpdateDepth > 0) {
    FRedrawPending = true;
    return;
  }
  FLabel->Redraw();
  ++FDrawCount;
  PaintBox1Paint();
}

void TfrmDoc::BeginUpdate() { ++FUpdateDepth; }

void TfrmDoc::EndUpdate() {
  // The short-circuit order does the work: an EndUpdate without its BeginUpdate is ignored, an
  // inner one just lowers the depth, and the outermost draws if a redraw was asked for meanwhile.
  if (FUpdateDepth == 0 || --FUpdateDepth > 0 || !FRedrawPending) return;
  FRedrawPending = false;
  Redraw();
}

void TfrmDoc::LabelChanged(TLabelChange kind) {
  // The canvas follows objects that reach elsewhere at once, also during a drag step, whose
  // drawing is left to the step's end.
  if (FInMove && kind != TLabelChange::Extent) return;
  switch (kind) {
    case TLabelChange::Drawing:
      Redraw();
      break;
    case TLabelChange::Selection:
    case TLabelChange::Objects:
      Redraw();
      RefreshToolbox();
      break;
    case TLabelChange::Stepped:
      // Only objects changed: the canvas keeps its size, and only where they were and are now
      // is drawn again.
      RedrawStepArea(FDocument->History().LastChange().Area);
      // Undo and redo availability changes with the position in the history, and a replaced object
      // may be selected, so commands and toolbox follow even when little was drawn.
      RefreshCommands();
      RefreshToolbox();
      break;
    case TLabelChange::Loaded:
      // The size comes before the drawing, since a loaded design may have parts of another size
      // and must be drawn into a buffer that fits.
      ResizeCanvas();
      Redraw();
      RefreshCommands();
      RefreshToolbox();
      FHost->DocumentPartsChanged(this);
      break;
    case TLabelChange::Extent:
      // Only the buffer follows here. The drawing is left to the change that made the objects
      // reach further, or to EndMove during a drag.
      ResizeCanvas();
      break;
  }
}

void TfrmDoc::RedrawStepArea(const QRect& area) {
  // An empty area means that the step changed nothing visible. During an update it still goes on
  // to Redraw below, which merely notes that a redraw is due.
  if (area.isEmpty() && FUpdateDepth == 0) {
    UpdateRulers();
    return;
  }
  // The part drawing needs an intact buffer and a label that is not printing. If one of these
  // fails, or RedrawArea cannot do it, the whole part is drawn.
  if (FUpdateDepth > 0 || FCanvasRecreated || FLabel->FPrinting ||
      !RedrawArea(*FLabel, *FBufferCanvas, *FBuffer, area)) {
    Redraw();
    return;
  }
  ++FDrawCount;
  PaintBox1->repaint(area & PaintBox1->rect());
  UpdateRulers();
}

void TfrmDoc::RedrawCurrentPart() {
  FLabel->CurrentSide()->BuildMask();
  Redraw();
}

void TfrmDoc::DesignChanged(TDocChanges changes) {
  if (changes.Empty()) return;
  const bool sizes = changes.Has(TDocChange::Sizes);
  const bool shown = changes.Has(TDocChange::PartShown);
  // The order is size, mask, drawing, then commands and toolbox, each step relying on the one
  // before. A change marked Drawing alone redraws and refreshes the commands; the canvas size, the
  // mask and the toolbox are left alone. Extent resizes without asking for a mask here, because
  // PlaceCanvasWindow builds one whenever the window moves.
  if (sizes || shown || changes.Has(TDocChange::Extent)) ResizeCanvas();
  if (sizes || shown) FLabel->CurrentSide()->BuildMask();
  Redraw();
  RefreshCommands();
  if (sizes || shown || changes.Has(TDocChange::Objects) || changes.Has(TDocChange::Selection))
    RefreshToolbox();
  // The host hears of new part sizes alone; showing another part does not change which parts the
  // design has.
  if (sizes) FHost->DocumentPartsChanged(this);
}

void TfrmDoc::PaintBox1Paint() {
  // Returns before the flag is cleared, so a full repaint put off by printing is still owed
  // afterwards.
  if (FLabel->FPrinting) return;
  FCanvasRecreated = false;
  PaintBox1->repaint();
  UpdateRulers();
}

void TfrmDoc::ApplyZoom(int percent) {
  FLabel->SetZoom(percent);
  ResizeCanvas();
  Redraw();
  // The host gets the label's own zoom and not percent, so the zoom box shows the value in force.
  FHost->ShowZoom(FLabel->FZoom);
  RefreshCommands();
}

void TfrmDoc::ApplyDisplaySettings() {
  const TLabelHost& settings = LabelHost();
  const int unit = settings::Get<settings::MeasUnit>(settings);
  ApplyMeasUnit(RulerTop, unit);
  ApplyMeasUnit(RulerLeft, unit);
  const QColor back = canvas::ToQColor(settings.DesignBackgroundColor());
  QPalette pal = ScrollBox1->palette();
  pal.setColor(QPalette::Window, back);
  ScrollBox1->setPalette(pal);
  // The viewport is a widget of its own in front of the scroll box, so it gets the palette too and
  // has to fill its own background for the colour to show.
  ScrollBox1->viewport()->setPalette(pal);
  ScrollBox1->viewport()->setAutoFillBackground(true);
  PaintBox1->SetBackColor(back);
  if (PaintBox1->isVisible()) PaintBox1->update();
}

void TfrmDoc::UpdateRulers() {
  const TCDSide* side = FLabel->CurrentSide();
  const int zoom = FLabel->FZoom;
  // Scales a design length to screen pixels, with halves going to the even neighbour: 25 at zoom
  // 50 is 12.5 and becomes 12.
  const auto z = [zoom](int v) { return qmath::RoundHalfEven(static_cast<double>(v) * zoom / 100.0); };
  const TPoint o = side->FOrigin;
  const TRect r = side->FRect;
  const int hp = ScrollBox1->horizontalScrollBar()->value();
  const int vp = ScrollBox1->verticalScrollBar()->value();
  // The offsets are the gaps before and after the part on the ruler. With origin 50, zoom 200, a
  // left ruler 23 wide and the bar at 30, the start is 100 + 23 - 30 = 93. For a part 400 wide on
  // a ruler 1000 long the end is 1000 - 800 - 93 = 107. An offset turns negative when that edge is
  // scrolled out of view.
  const int left = z(o.X) + RulerLeftWidget()->width() - hp;
  SetRulerOffsets(RulerTop, left,
                  RulerTopWidget()->width() - z(r.Right - r.Left) - left);
  const int top = z(o.Y) - vp;
  SetRulerOffsets(RulerLeft, top,
                  RulerLeftWidget()->height() - z(r.Bottom - r.Top) - top);
  RulerTop->SetZoomPercent(zoom);
  RulerLeft->SetZoomPercent(zoom);
  ShowSelectionOnRulers();
  RulerTopWidget()->update();
  RulerLeftWidget()->update();
}

void TfrmDoc::ShowSelectionOnRulers() {
  if (FLabel->SelectedCount() == 0) {
    // A range from 0 to 0 takes the highlight of the previous selection away.
    RulerTop->SetHighlight(0, 0);
    RulerLeft->SetHighlight(0, 0);
    return;
  }
  const TRect b = GetSelectionBounds();
  const TPoint o = FLabel->CurrentSide()->FOrigin;
  const int64_t zoom = FLabel->FZoom;
  const int hp = ScrollBox1->horizontalScrollBar()->value();
  const int vp = ScrollBox1->verticalScrollBar()->value();
  const auto at = [zoom](int64_t v) {
    // Half the int range is the limit, so that adding the ruler width and subtracting the scroll
    // position afterwards cannot overflow, however far out an object lies.
    return static_cast<int>(std::clamp<int64_t>(v * zoom / 100, INT32_MIN / 2, INT32_MAX / 2));
  };
  const int rl = RulerLeftWidget()->width();
  // Object bounds count from the part's origin, so the origin is added before scaling. With origin
  // 10, Left 30 and zoom 150, at gives 60; a ruler width of 23 and an unscrolled bar make it 83.
  RulerTop->SetHighlight(at(int64_t{o.X} + b.Left) + rl - hp,
                          at(int64_t{o.X} + b.Right) + rl - hp);
  RulerLeft->SetHighlight(at(int64_t{o.Y} + b.Top) - vp,
                          at(int64_t{o.Y} + b.Bottom) - vp);
}

bool TfrmDoc::eventFilter(QObject* watched, QEvent* event) {
  if (ScrollBox1 && watched == ScrollBox1->viewport()) {
    if (event->type() == QEvent::Resize) {
      FitCanvasWidget();
    } else if (event->type() == QEvent::Wheel) {
      ScrollBox1MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
      // Returning true keeps the scroll area from handling the same wheel event and scrolling a
      // second time.
      return true;  // handled
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmDoc::ScrollBox1MouseWheel(int delta) {
  QScrollBar* bar = ScrollBox1->verticalScrollBar();
  // One event moves the bar by one single step whatever the size of delta, so -120 and -240 scroll
  // equally far down. The scroll bar itself keeps the value within its range.
  bar->setValue(bar->value() + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
  PaintBox1Paint();
}

void TfrmDoc::PopupMenu1Popup(const QPoint& canvasPoint) {
  // Remembers where the menu was opened, so that an insert command chosen from it can centre the
  // new object there. popup returns at once, so the point has to stay stored after this method
  // ends.
  FInsertPoint = TPoint{canvasPoint.x(), canvasPoint.y()};
  if (!PopupMenu1->actions().isEmpty()) PopupMenu1->popup(PaintBox1->mapToGlobal(canvasPoint));
}

void TfrmDoc::resizeEvent(QResizeEvent* event) {
  // The size toolbar and label are not involved here; a resize that arrives before the label
  // exists or after it is gone just fits the canvas widget.
  QWidget::resizeEvent(event);
  FitCanvasWidget();
  // The rulers took the window's new size: their scales are worked out again for it.
  if (FLabel) UpdateRulers();
}

void TfrmDoc::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) siLangLinked1ChangeLanguage();
  QWidget::changeEvent(event);
}

// ---- selection ---------------------------------------------------------------------------------

void TfrmDoc::GetSelectionBounds(TRect& r) const {
  r = TRect{};
  const TCDSide* side = FLabel->CurrentSide();
  if (side->FObjects == nullptr) return;
  bool any = false;
  for (const TCDObject* obj : side->FObjects->FList) {
    if (!obj->FSelected) continue;
    // The first selected object supplies the starting rectangle. Joining onto the zero rectangle
    // instead would draw the origin in: objects spanning 100 to 200 and 150 to 300 give 100 to
    // 300, not 0 to 300. Without a selection the result stays zero.
    if (!any) {
      r = obj->FBounds;
      any = true;
    } else {
      r.Left = std::min(r.Left, obj->FBounds.Left);
      r.Top = std::min(r.Top, obj->FBounds.Top);
      r.Right = std::max(r.Right, obj->FBounds.Right);
      r.Bottom = std::max(r.Bottom, obj->FBounds.Bottom);
    }
  }
}

TRect TfrmDoc::GetSelectionBounds() const {
  TRect r;
  GetSelectionBounds(r);
  return r;
}

void TfrmDoc::RefreshSizeToolbar() {
  TSizeToolbarValues v;
  const int n = FLabel->SelectedCount();
  // The values are taken from the design's own bounds without the zoom, so the boxes do not change
  // when the user zooms.
  if (n > 0) {
    const TRect b = GetSelectionBounds();
    v.X = PixelsToMeasUnit(b.Left);
    v.Y = PixelsToMeasUnit(b.Top);
    v.Width = PixelsToMeasUnit(b.Width());
    v.Height = PixelsToMeasUnit(b.Height());
  }
  v.PositionEnabled = n > 0;
  // Several objects can be moved together by their common bounds, but a size can be typed for a
  // single object alone. Without a selection the boxes get zeros and are disabled.
  v.SizeEnabled = n == 1;
  FHost->ShowSizeToolbar(v);
}

bool TfrmDoc::IsEmpty() const { return FDocument->IsEmpty(); }

// ---- commands and toolbox ----------------------------------------------------------------------

void TfrmDoc::RefreshCommands() {
  // Works out the state of the commands from the selection, the current part, the history and the
  // hooks. The lambda set changes this window's own actions and main those that belong to the main
  // window. Where several objects are selected, the tests of kind and lock look at the first one
  // alone.
  const int n = FLabel->SelectedCount();
  TCDSide* side = FLabel->CurrentSide();
  TCDObject* o = side->FirstSelected();
  const int index = FLabel->IndexOfSide(side);
  const bool isCircled = dynamic_cast<TCDCircledText*>(o) != nullptr;
  const bool isText = dynamic_cast<TCDText*>(o) != nullptr;
  const bool isPicture = dynamic_cast<TCDImage*>(o) != nullptr;
  const bool isShape = dynamic_cast<TCDShape*>(o) != nullptr;
  const bool isGroup = dynamic_cast<TCDObjectGroup*>(o) != nullptr;
  const bool locked = o != nullptr && o->FLocked;

  const auto set = [this](const char* name, bool enabled) {
    // A name without an action is passed over silently, so a misspelt name in the lists below
    // shows up just as a command that does not follow the selection.
    if (QAction* a = FindAction(QString::fromLatin1(name))) a->setEnabled(enabled);
  };
  const auto main = [this](const char* name, bool enabled) {
    FHost->SetMainCommandState(QString::fromLatin1(name), enabled, false);
  };
  for (const char* name : {"ADelete", "EditCut1", "EditCopy1", "ALock"}) set(name, n > 0);
  for (const char* name : {"AAlignHPage", "AAlignVPage", "AZoomSelected", "ObjX", "ObjY"})
    main(name, n > 0);
  if (QAction* a = FindAction(QStringLiteral("ALock"))) {
    // Relies on the loop above having set the enabled state; without a selection the lock command
    // is shown unchecked.
    a->setChecked(a->isEnabled() && locked);
  }
  set("EditPaste1", true);
  main("AZoomPage", true);
  set("AProperties", n <= 1);
  set("AChangeBkColor", n == 1 && !isCircled);
  if (QAction* a = FindAction(QStringLiteral("AChangeBkColor"))) {
    // With nothing selected, or a text or shape first, the caption is the main window's, or the
    // action's registered text when the host has none. A picture or a group gets "Transparent
    // Color" instead.
    if (o == nullptr || isText || isShape) {
      const QString caption = FHost->MainCommandCaption(QStringLiteral("AChangeBkColor"));
      a->setText(caption.isEmpty() ? lang::Text(lang::kCommonForm, a->property("TextId").toInt())
                                   : caption);
    } else {
      a->setText(lang::Text(kForm, IDS_1));
    }
  }
  // Only pictures and texts turn; for a shape or a group the commands would do nothing.
  for (const char* name : {"ARotate90", "ARotate180", "ARotate270"})
    set(name, n == 1 && !locked && (isPicture || isText || isCircled));
  for (const char* name : {"AGroup", "ACenterHoriz", "ACenterVert", "AAlignLeft", "AAlignRight",
                           "AAlignTop", "AAlignBottom"})
    main(name, n > 1);
  main("AUngroup", n > 0 && isGroup);
  for (const char* name : {"AMoveUp", "AMoveDown", "AMoveToBack", "AMoveToFront", "ObjWidth",
                           "ObjHeight"})
    main(name, n == 1);
  // The main menu's sub-menus are the main window's; the context menu's are this window's own.
  FHost->SetMainCommandVisible(QStringLiteral("Picture2"), n == 1 && isPicture);
  FHost->SetMainCommandVisible(QStringLiteral("Rotate1"), n == 1 && !isShape);
  for (QAction* a : PopupMenu1->actions()) {
    if (!a->menu()) continue;
    if (a->menu()->objectName() == QLatin1String("Picture3")) a->setVisible(n == 1 && isPicture);
    if (a->menu()->objectName() == QLatin1String("Rotate2")) a->setVisible(n == 1 && !isShape);
  }
  // Commands that depend on a hook are disabled while it is not set. Their Execute methods test
  // the hook again, because they can also be called directly.
  const TDocCommandHooks& hooks = DocCommandHooks();
  set("AEditSpine", (index == siBack || index == siDVDBox) && hooks.EditTextObject);
  set("AInsertText", bool(hooks.EditTextObject));
  set("AInsertCircledText", bool(hooks.EditTextObject));
  set("AInsertShape", bool(hooks.EditShapeObject));
  set("AScan", bool(hooks.Acquire));
  set("AInsertPicture", true);
  set("ASetBackground", true);
  set("ASetAsBackground", true);
  set("ASideBkColor", true);
  set("AReadDrive", true);
  if (QAction* view = FindAction(doccmd::ViewActionOfSide(index))) view->setChecked(true);
  // Sets each view action's check from the current part, so exactly the matching one stays
  // checked, whatever a click may have toggled before.
  for (QAction* a : FActions)
    if (a->isCheckable() && a->objectName().startsWith(QLatin1String("AView")))
      a->setChecked(a->objectName() == doccmd::ViewActionOfSide(index));
  const bool hasBackground = side->FBackground != nullptr;
  set("AClearBackground", hasBackground);
  main("ABkProperties", hasBackground);
  set("EditUndo1", FDocument->CanUndo());
  set("EditRedo1", FDocument->CanRedo());
  set("AColDec", FLabel->FColumns > 1);
  set("AColInc", FLabel->FColumns < 5);
  // The limits are exclusive: at zoom 25 zooming out is disabled and at 500 zooming in is, just as
  // the column commands stop at 1 and 5.
  main("AZoomOut", FLabel->FZoom > 25);
  main("AZoomIn", FLabel->FZoom < 500);
  const TBooklet* booklet = FLabel->FBooklet;
  // The booklet commands work while the booklet is the part shown. Page indexes count from 0, so
  // of three pages index 2 is the last and the next commands are disabled there; deleting needs a
  // second page, so that one always remains.
  const bool bookletShown = index == siBooklet;
  main("ABookAdd", bookletShown);
  main("TBXEditItem1", bookletShown);
  main("ABookDelete", bookletShown && booklet->PageCount() > 1);
  main("ABookPrev", bookletShown && booklet->FPageIndex > 0);
  main("ABookPageLeft", bookletShown && booklet->FPageIndex > 0);
  main("ABookNext", bookletShown && booklet->FPageIndex < booklet->PageCount() - 1);
  main("ABookPageRight", bookletShown && booklet->FPageIndex < booklet->PageCount() - 1);

  RefreshSizeToolbar();
  // Has to follow the set calls above, because it copies the final enabled and checked states to
  // the main window's commands of the same names.
  for (QAction* a : FActions) FHost->SetMainCommandState(a->objectName(), a->isEnabled(), a->isChecked());
  // Translates a part index into the toolbox's item order: index 3 is item 6 and index 7 is item
  // 3. The table has one entry per part, and the clamp keeps an index outside the range from
  // reading past it.
  static constexpr int kLabelItem[kSideCount] = {0, 1, 2, 6, 4, 5, 7, 3};
  FHost->CheckToolboxLabelItem(kLabelItem[std::clamp(index, 0, kSideCount - 1)]);
  // The page index counts from 0 and the text from 1, so index 0 of three pages reads "1 / 3".
  FHost->SetBookletPageText(QStringLiteral("%1 / %2").arg(booklet->FPageIndex + 1).arg(booklet->PageCount()));
}

void TfrmDoc::EnableToolboxPanel(TToolboxPanel panel, bool value) {
  FHost->EnableToolboxPanel(panel, value);
}

void TfrmDoc::RefreshToolbox() {
  const int n = FLabel->SelectedCount();
  TCDObject* o = FLabel->CurrentSide()->FirstSelected();
  if (n == 0) {
    for (TToolboxPanel p : {TToolboxPanel::Effects, TToolboxPanel::Text, TToolboxPanel::Picture,
                            TToolboxPanel::Shape})
      EnableToolboxPanel(p, false);
    return;
  }
  // The first selected object decides which panel is enabled. A selected group is none of the
  // three kinds and leaves just the effects panel on.
  EnableToolboxPanel(TToolboxPanel::Text, dynamic_cast<TCDText*>(o) != nullptr);
  EnableToolboxPanel(TToolboxPanel::Picture, dynamic_cast<TCDImage*>(o) != nullptr);
  EnableToolboxPanel(TToolboxPanel::Shape, dynamic_cast<TCDShape*>(o) != nullptr);
  EnableToolboxPanel(TToolboxPanel::Effects, true);
  // With several objects selected the toolbox keeps what it showed, since there is no single
  // object whose values it could load.
  if (n == 1) FHost->LoadToolboxFrom(o);
}

// ---- history -----------------------------------------------------------------------------------

void TfrmDoc::SetModified(bool value) {
  // With true, each call adds an undo snapshot of the present design, so it belongs after a
  // finished change and not inside a running one. The commands are refreshed because the snapshot
  // alters what can be undone and redone.
  FDocument->SetModified(value);
  FHost->SetDocumentModifiedMark(this, value);
  RefreshCommands();
}

void TfrmDoc::StartUndoHistory() {
  FDocument->StartHistory();
  RefreshCommands();
}

bool TfrmDoc::CanUndo() const { return FDocument->CanUndo(); }
bool TfrmDoc::CanRedo() const { return FDocument->CanRedo(); }
int TfrmDoc::UndoPos() const { return FDocument->History().Pos(); }
int TfrmDoc::UndoCount() const { return FDocument->History().Count(); }

void TfrmDoc::EditUndo1Execute() { StepHistory(false); }
void TfrmDoc::EditRedo1Execute() { StepHistory(true); }

// One step back (Undo) or forward (Redo) in the history, then the window shows the result.
void TfrmDoc::StepHistory(bool forward) {
  if (forward ? !FDocument->CanRedo() : !FDocument->CanUndo()) return;
  try {
    FDocument->Step(forward);  // the view follows through LabelChanged
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    // A step that throws does not get as far as telling the view, so the window brings itself up
    // to date here as for a loaded design.
    LabelChanged(TLabelChange::Loaded);
  }
}

QAction* TfrmDoc::FindAction(const QString& name) const { return actions::Find(FActions, name); }

// ---- files -------------------------------------------------------------------------------------

void TfrmDoc::OpenFile(const QString& fileName, bool asTemplate) {
  QByteArray bytes;
  QString why;
  const qfile::ReadStatus read = qfile::ReadRegularFile(fileName, kMaxDesignFileBytes, &bytes, &why);
  // The size limit has its own translated text; for the other failures the reason given by the
  // reader is used.
  if (read == qfile::ReadStatus::TooLarge) why = lang::Text(kForm, kTextTooLarge);
  if (read != qfile::ReadStatus::Ok)
    throw std::runtime_error(lang::Text(kForm, kTextCannotRead).arg(fileName, why).toStdString());
  // Throws and leaves the design as it was; the view follows through LabelChanged, drawn once
  // with the new part's mask.
  BeginUpdate();
  try {
    FDocument->LoadFileBytes(bytes, fileName, asTemplate);
  } catch (...) {
    // Without this the update depth would stay above zero after a bad file and the window would
    // not draw again.
    EndUpdate();
    throw;
  }
  // The Loaded notice has already asked for a redraw, which is held back by the open update.
  // Building the mask now means that EndUpdate draws once and with the right mask.
  FLabel->CurrentSide()->BuildMask();
  EndUpdate();
  FHost->SetDocumentModifiedMark(this, false);
  // A template stays untitled and has no name yet; FormActivate gives it one.
  if (!FDocument->Untitled()) UpdateCaption();
  if (FLabel->PicturesRefused()) TellPicturesRefused();
}

void TfrmDoc::TellPicturesRefused() {
  dialogs::MessageDlg(lang::Text(kForm, kTextPicturesRefused).arg(imaging::DocumentPixelBudget() / 1'000'000),
                      dialogs::mtWarning, dialogs::mbOK, this);
}

QByteArray TfrmDoc::DesignFileBytes() { return FDocument->FileBytes(); }

void TfrmDoc::SaveToFile(const QString& fileName) {
  // The bytes are complete before the file is touched. If writing fails the exception leaves
  // before Saved, so the path, the modified flag and the history stay as they were and closing
  // still asks.
  const QByteArray bytes = DesignFileBytes();
  QString reason;
  if (!qfile::WriteFileAtomically(fileName, bytes, &reason))
    throw std::runtime_error(
        lang::Text(kForm, kTextCannotWrite).arg(fileName, reason).toStdString());
  FDocument->Saved(fileName);
  FHost->SetDocumentModifiedMark(this, false);
  UpdateCaption();
  RefreshCommands();
}

// ---- closing -----------------------------------------------------------------------------------

bool TfrmDoc::FormCloseQuery() {
  // Answers whether the window may close. An unmodified design closes without a question;
  // otherwise the window is raised first, so that the user sees which design is meant.
  if (!FDocument->Modified()) return true;
  raise();
  const QString text = FormatS(lang::Text(kForm, IDS_6), {windowTitle()}) + QLatin1Char('\r') +
                       lang::Text(kForm, IDS_7);
  switch (dialogs::MessageDlg(text, dialogs::mtConfirmation, dialogs::mbYesNoCancel, this)) {
    case dialogs::mrYes:
      // A save that did not happen (the chooser was cancelled, the write failed) keeps the
      // window and its design.
      return FHost->SaveDocument(this) && !FDocument->Modified();
    case dialogs::mrNo: return true;
    // Cancel, or a dialog dismissed without an answer, keeps the window open.
    default: return false;
  }
}

void TfrmDoc::FormClose() {
  // Runs its work once, even when called directly and then again from closeEvent. After such a
  // direct call closeEvent no longer asks about saving, so the caller must have asked already.
  if (FClosed) return;
  FClosed = true;
  const QString fileName = FDocument->FileName();
  // An untitled design has an empty path and is not put on the recent-files list.
  if (!fileName.trimmed().isEmpty()) FHost->AddToRecentFiles(fileName);
}

void TfrmDoc::closeEvent(QCloseEvent* event) {
  if (!FClosed && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

QWidget* TfrmDoc::RulerTopWidget() const { return RulerTop; }
QWidget* TfrmDoc::RulerLeftWidget() const { return RulerLeft; }

QString TfrmDoc::FileName() const { return FDocument->FileName(); }
bool TfrmDoc::Modified() const { return FDocument->Modified(); }
TUndoHistory& TfrmDoc::UndoHistory() { return FDocument->History(); }

// ---- the commands: each asks what it needs (through the command hooks and the message
// dialog), lets the functions of doc_commands.h change the design and takes one undo step ----

// ---- the context menu --------------------------------------------------------------------------

void TfrmDoc::BuildPopupMenu() {
  PopupMenu1->clear();
  // The window's own action wins over the host's of the same name, and a name neither knows adds
  // no entry. Without a main window, entries that belong to it are therefore simply absent.
  const auto item = [this](QMenu* menu, const char* name) {
    const QString n = QString::fromLatin1(name);
    if (QAction* a = FindAction(n)) menu->addAction(a);
    else if (QAction* m = FHost->MainCommand(n)) menu->addAction(m);
  };
  const auto items = [&](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (name == nullptr) menu->addSeparator();
      else item(menu, name);
    }
  };
  // The sub-menus' captions, by their names, in the current language.
  static const bool registered = [] {
    lang::RegisterCaptions(QStringLiteral("frmDoc"), {
        {"Insert2", "&Insert", "&Umetni"},
        {"Arrange2", "&Arrange", "&Raspored"},
        {"Rotate2", "&Rotate", "&Okreni"},
        {"Picture3", "&Picture", "&Slika"},
        {"SideBackground1", "Side &Background", "&Pozadina strane"},
    });
    return true;
  }();
  (void)registered;
  // The object name is more than a label: RefreshCommands finds "Picture3" and "Rotate2" by it to
  // show or hide them, and the language change finds the new caption by it.
  const auto sub = [this](const char* name) {
    const QString n = QString::fromLatin1(name);
    QMenu* m = PopupMenu1->addMenu(lang::Caption(QStringLiteral("frmDoc"), n));
    m->setObjectName(n);
    return m;
  };
  // Entries and sub-menus are appended as the calls run, so the order of these calls is the order
  // on screen. A nullptr in a list stands for a separator.
  items(PopupMenu1, {"EditCut1", "EditCopy1", "EditPaste1", nullptr, "ASelectAll", nullptr});
  items(sub("Insert2"),
        {"AInsertPicture", "AScan", "AInsertText", "AInsertShape", "AInsertCircledText"});
  items(PopupMenu1, {"ADelete", nullptr, "AGroup", "AUngroup", "ALock", nullptr});
  items(sub("Arrange2"),
        {"AAlignHPage", "AAlignVPage", "ACenterHoriz", "ACenterVert", "AAlignLeft", "AAlignRight",
         "AAlignTop", "AAlignBottom", nullptr, "AMoveUp", "AMoveDown", "AMoveToFront",
         "AMoveToBack"});
  items(sub("Rotate2"), {"ARotate270", "ARotate180", "ARotate90"});
  items(sub("Picture3"),
        {"ASetAsBackground", "AResetSize", "AResetRatioKeepHor", "AResetRatioKeepVer"});
  items(PopupMenu1, {"AChangeBkColor", nullptr});
  items(sub("SideBackground1"),
        {"ASideBkColor", "ASetBackground", "AClearBackground", "ABkProperties"});
  items(PopupMenu1, {"AFileList", nullptr, "AProperties"});
}

// ---- inserting ---------------------------------------------------------------------------------

void TfrmDoc::InsertWithEditor(std::unique_ptr<TCDObject> object, bool centre, bool shape) {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (shape ? !hooks.EditShapeObject : !hooks.EditTextObject) return;
  // The point is copied, so the object goes where the user clicked even if FInsertPoint changes
  // while the editor is open.
  const TPoint at = FInsertPoint;
  doccmd::InsertThroughEditor(
      *this, std::move(object),
      [centre, at](TCDObject& o) {
        if (centre && doccmd::InsertPointSet(at)) doccmd::CentreOnPoint(o, at);
      },
      [&](TCDObject& o) {
        // The casts trust the shape flag: the caller must pass true with a TCDShape and false with
        // a TCDText or a class derived from it.
        return shape ? hooks.EditShapeObject(*this, static_cast<TCDShape&>(o))
                     : hooks.EditTextObject(*this, static_cast<TCDText&>(o));
      });
}

void TfrmDoc::AInsertTextExecute() {
  InsertWithEditor(std::make_unique<TCDText>(FLabel->CurrentSide()), true, false);
}

void TfrmDoc::AInsertCircledTextExecute() {
  // A circled text ignores the insert point, unlike plain text and shapes.
  InsertWithEditor(std::make_unique<TCDCircledText>(FLabel->CurrentSide()), false, false);
}

void TfrmDoc::AInsertShapeExecute() {
  InsertWithEditor(std::make_unique<TCDShape>(FLabel->CurrentSide()), true, true);
}

void TfrmDoc::AInsertPictureExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.ChoosePictureFile) return;
  const QString fileName = hooks.ChoosePictureFile(this);
  if (!fileName.isEmpty()) InsertPictureFile(fileName);
}

void TfrmDoc::InsertNewPicture(std::unique_ptr<TCDImage> picture, bool centre) {
  TDocEdit edit(*this, TDocChange::Objects | TDocChange::Extent);
  TCDSide* side = FLabel->CurrentSide();
  // The earlier selection is dropped so that the new picture ends up as the only selected object.
  side->DeselectAll();
  const TDocCommandHooks& hooks = DocCommandHooks();
  bool asked = false;
  // The question is put before the picture joins the part. When the hook answers true, the picture
  // is not centred on the insert point below and keeps the position it has.
  if (IsPartLarger(*picture, *side) && hooks.AskLargePicture)
    asked = hooks.AskLargePicture(*this, *picture, *side);
  TCDObject* p = side->AddSelected(std::move(picture));
  if (centre && !asked && doccmd::InsertPointSet(FInsertPoint)) doccmd::CentreOnPoint(*p, FInsertPoint);
  edit.Changed();
}

bool TfrmDoc::InsertPictureFile(const QString& fileName) {
  // The picture is loaded while no part owns it yet, so a failed load shows its message, drops the
  // object and leaves the design untouched.
  auto picture = std::make_unique<TCDImage>(FLabel->CurrentSide());
  try {
    picture->LoadFromFile(fileName);
  } catch (const EPictureLoadError& e) {
    dialogs::ShowError(e.Message(), this);
    return false;
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return false;
  }
  InsertNewPicture(std::move(picture), true);
  return true;
}

bool TfrmDoc::InsertPictureFile(const QString& fileName, TPoint at) {
  // Lends the given point to the other overload and then clears it, so a point remembered from the
  // context menu is gone afterwards. A point with a zero coordinate counts as not set, and the
  // picture is then not centred.
  FInsertPoint = at;
  const bool inserted = InsertPictureFile(fileName);
  FInsertPoint = TPoint{};
  return inserted;
}

void TfrmDoc::AScanExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.Acquire) return;
  try {
    hooks.Acquire(*this);
  } catch (const std::exception&) {
    // Whatever went wrong, the user sees one fixed translated text; the exception's own message is
    // not shown.
    dialogs::MessageDlg(FormText(IDS_14), dialogs::mtError, dialogs::mbOK, this);
  }
  RefreshToolbox();
}

void TfrmDoc::InsertScannedImage(const QImage& image, double xdpi, double ydpi) {
  if (image.isNull()) return;
  auto graphic = std::make_unique<imaging::TPcxGraphic>();
  graphic->SetImage(image);
  graphic->SetDotsPerInch(xdpi, ydpi);
  auto picture = std::make_unique<TCDImage>(FLabel->CurrentSide());
  // The size is read before SetGraphic takes the graphic over, since the local pointer is empty
  // afterwards. One image pixel becomes one design unit: a scan of 800 by 600 gets bounds of 800
  // by 600 whatever its resolution.
  const QSize size(graphic->Width(), graphic->Height());
  picture->SetGraphic(std::move(graphic));
  picture->SetBounds(TRect{0, 0, size.width(), size.height()});
  InsertNewPicture(std::move(picture), false);
}

// ---- changing objects --------------------------------------------------------------------------

void TfrmDoc::ADeleteExecute() {
  // Leaves before the question when there is nothing to delete, and the edit is opened only after
  // the user has said yes.
  if (FLabel->SelectedCount() == 0) return;
  if (dialogs::MessageDlg(FormText(IDS_5), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
      dialogs::mrYes)
    return;
  TDocEdit edit(*this, TDocChange::Objects);
  doccmd::DeleteSelection(*FLabel);
}

void TfrmDoc::APropertiesExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  TCDObject* o = FLabel->CurrentSide()->FirstSelected();
  if (auto* text = dynamic_cast<TCDText*>(o)) {
    if (hooks.EditTextObject) hooks.EditTextObject(*this, *text);
  } else if (auto* picture = dynamic_cast<TCDImage*>(o)) {
    if (hooks.EditPictureProperties) hooks.EditPictureProperties(*this, *picture);
  } else if (auto* shape = dynamic_cast<TCDShape*>(o)) {
    if (hooks.EditShapeObject) hooks.EditShapeObject(*this, *shape);
  } else {
    TGrabHandle handle = ghBody;
    // With no object of a known kind selected, the place last pressed decides: a spine's text
    // opens the text editor, a part with a background picture the background's properties, and
    // anything else the label's properties. This is why AProperties stays enabled without a
    // selection.
    const TSideHit hit = FLabel->ObjectAt(FController->FLastDownPoint, handle);
    if (hit.Kind == TSideHit::hkSpine && dynamic_cast<TCDText*>(hit.Object)) {
      if (hooks.EditTextObject) hooks.EditTextObject(*this, *static_cast<TCDText*>(hit.Object));
    } else if (hit.Kind == TSideHit::hkSide && hit.Side && hit.Side->FBackground) {
      if (hooks.RunMainCommand) hooks.RunMainCommand(QStringLiteral("ABkProperties"));
    } else if (hooks.RunMainCommand) {
      hooks.RunMainCommand(QStringLiteral("ALabelProperties"));
    }
  }
  // Each editor's edit has told the view what changed.
}

void TfrmDoc::AChangeBkColorExecute() {
  TColor start = 0;
  // Fetches the present colour as the dialog's starting value and leaves before the dialog when
  // the first selected object takes no colour.
  if (doccmd::ObjectColorOf(*FLabel, &start) == doccmd::TObjectColor::None) return;
  const std::optional<TColor> chosen = RunColorDialog(start, this);
  if (!chosen) return;
  TDocEdit edit(*this, TDocChange::Drawing);
  if (doccmd::SetObjectColor(*FLabel, *chosen)) edit.Changed();
}

// Serves all three rotate commands, with the tag choosing the turn. Extent is included because a
// quarter turn swaps the sides: an object of 300 by 100 then covers 100 by 300 and may reach
// beyond the canvas.
void TfrmDoc::ARotate90Execute(int tag) {
  TDocEdit edit(*this, TDocChange::Drawing | TDocChange::Extent);
  if (doccmd::RotateSelection(*FLabel, tag)) edit.Changed();
}

void TfrmDoc::ALockExecute() {
  // One undo step, so that undo and redo keep the lock state the user saw.
  TDocEdit edit(*this, TDocChange::Drawing);
  if (doccmd::ToggleLock(*FLabel)) edit.Changed();
}

// ---- the part's background ---------------------------------------------------------------------

void TfrmDoc::ASetAsBackgroundExecute() {
  // Tested before the spine question, so that the user is not asked about something that cannot be
  // done.
  if (dynamic_cast<TCDImage*>(FLabel->CurrentSide()->FirstSelected()) == nullptr) return;
  bool leaveSpinesFree = false;
  // The question is whether to draw on the spines, while the flag means leaving them free, so the
  // answer is inverted. Anything but Yes, including a dismissed dialog, leaves them free.
  if (FLabel->FCurrentSide == siBack)
    leaveSpinesFree = dialogs::MessageDlg(FormText(IDS_8), dialogs::mtConfirmation,
                                          dialogs::mbYesNo, this) != dialogs::mrYes;
  TDocEdit edit(*this, TDocChange::Objects);
  if (doccmd::SetSelectionAsBackground(*FLabel, leaveSpinesFree)) edit.Changed();
}

void TfrmDoc::ASideBkColorExecute() {
  TCDSide* side = FLabel->CurrentSide();
  if (const std::optional<TColor> chosen = RunColorDialog(side->FBackgroundColor, this)) {
    TDocEdit edit(*this, TDocChange::Drawing);
    side->SetBackgroundColor(*chosen);
  }
}

void TfrmDoc::ASetBackgroundExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.ChoosePictureFile) return;
  const QString fileName = hooks.ChoosePictureFile(this);
  if (fileName.isEmpty()) return;
  TCDSide* side = FLabel->CurrentSide();
  // The new picture is loaded and confirmed before it replaces the old one: a load error or
  // Cancel keeps the background the part had.
  std::unique_ptr<TCDImage> picture;
  try {
    // The busy object is local to the try block, so it is gone before an error message or the next
    // question appears.
    const TBusyCursor busy;
    picture = doccmd::LoadBackgroundPicture(*side, fileName);
  } catch (const EPictureLoadError& e) {
    dialogs::ShowError(e.Message(), this);
    return;
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return;
  }
  bool skipsSpines = false;
  if (FLabel->FCurrentSide == siBack)
    skipsSpines = dialogs::MessageDlg(FormText(IDS_8), dialogs::mtConfirmation, dialogs::mbYesNo,
                                      this) != dialogs::mrYes;
  // When the hook is set and answers false, the loaded picture is dropped with the local pointer
  // and the part is unchanged. Without the hook the picture is used as it was loaded.
  if (hooks.EditPictureProperties && !hooks.EditPictureProperties(*this, *picture)) return;
  TDocEdit edit(*this, TDocChange::Drawing);
  doccmd::ReplaceBackground(*side, std::move(picture), skipsSpines);
  edit.Changed();
}

void TfrmDoc::AClearBackgroundExecute() {
  TDocEdit edit(*this, TDocChange::Drawing);
  if (doccmd::ClearBackground(*FLabel->CurrentSide())) edit.Changed();
}

// ---- contents list -----------------------------------------------------------------------------

void TfrmDoc::AColIncExecute(int delta) {
  // Serves both directions through the sign of delta. From 5 columns a delta of 1 changes nothing,
  // because ChangeColumns keeps the count within 1 to 5.
  TDocEdit edit(*this, TDocChange::Contents);
  doccmd::ChangeColumns(*FLabel, delta);
}

void TfrmDoc::AReadDriveExecute() {
  // The dialog works on copies, so cancelling leaves the label's drive and reading options as they
  // were.
  QString drive = FLabel->FDrive;
  bool onlyFolders = FLabel->FOnlyFolders;
  int maxLevels = FLabel->FMaxLevels;
  if (!SelectDrive(drive, onlyFolders, maxLevels, this)) return;
  FLabel->SetDrive(drive);
  FLabel->SetOnlyFolders(onlyFolders);
  FLabel->SetMaxLevels(maxLevels);
  ReadDrive(drive);
}

bool TfrmDoc::ReadDrive(const QString& drive) {
  settings::Set<settings::CDDrive>(GetSettings(), drive);
  const TLabelHost& settings = LabelHost();
  TContentsReadOptions options;
  options.OnlyFolders = FLabel->FOnlyFolders;
  options.MaxLevels = FLabel->FMaxLevels;
  options.LookUpAudio = settings::Get<settings::Enabled>(settings);
  options.Numerate = settings::Get<settings::Numerate>(settings);
  core::TFileList list;
  // The disc is read into a separate list, and the label takes it over only after a successful
  // read. The callback looks the lines up with the settings stored for this drive.
  const TContentsRead read = ReadContents(drive, options, [&](QStringList& lines) {
    return CDDBLookup(lines, StoredCddbSettings(drive), this);
  }, list);
  if (read == TContentsRead::NoMedium)
    dialogs::MessageDlg(FormatS(FormText(IDS_10), drive), dialogs::mtError, dialogs::mbOK, this);
  // Both failures leave the contents list alone, but only a missing medium is reported; a drive or
  // folder that was not found ends here silently.
  if (read == TContentsRead::NoMedium || read == TContentsRead::NotFound) return false;
  TDocEdit edit(*this, TDocChange::Contents);
  // Has to precede the spine text below, which takes its title from the first line of the label's
  // new list.
  FLabel->TakeFileList(list);
  // The album line on the back's spine.
  if (read == TContentsRead::AudioCD && settings::Get<settings::TitleOnSpine>(settings) &&
      FLabel->FBack && FLabel->FBack->FSpine)
    FLabel->FBack->FSpine->SetText(FLabel->FFileList.Strings(0));
  edit.Changed();
  return true;
}

// ---- spines and views --------------------------------------------------------------------------

void TfrmDoc::AEditSpineExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.EditTextObject) return;
  TCDText* spine = nullptr;
  // Only the back and the DVD box have a spine text to edit here; on another part the pointer
  // stays null and the command does nothing.
  if (FLabel->FCurrentSide == siBack) spine = FLabel->FBack->FSpine.get();
  else if (FLabel->FCurrentSide == siDVDBox) spine = FLabel->FDVDBox->FSpine.get();
  if (spine == nullptr) return;
  hooks.EditTextObject(*this, *spine);  // the editor's edit tells the view
}

void TfrmDoc::AViewFrontExecute(const QString& actionName) {
  TDocEdit edit(*this, TDocChange::PartShown);
  // Serves all view commands, not just the front's: the action's name selects the part.
  doccmd::ShowSide(*FLabel, doccmd::SideOfViewAction(actionName));
  edit.Changed();
}

// ---- clipboard ---------------------------------------------------------------------------------

void TfrmDoc::EditCut1Execute(bool cut) {
  const std::vector<TCDObject*> objects = doccmd::SelectedObjects(*FLabel);
  if (objects.empty()) return;
  QMimeData* data = nullptr;
  try {
    // Building comes before the clipboard is touched, so a failure keeps both its old contents and
    // the selection, even for a cut.
    data = clipboard::BuildMimeData(objects);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return;
  }
  // The clipboard takes ownership of the data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  if (cut) {
    // A cut deletes only once the copy is on the clipboard, and without the question that
    // ADeleteExecute asks.
    TDocEdit edit(*this, TDocChange::Objects);
    doccmd::DeleteSelection(*FLabel);
  }
  RefreshCommands();  // Paste follows the clipboard
}

void TfrmDoc::EditPaste1Execute() { PasteMimeData(QGuiApplication::clipboard()->mimeData()); }

bool TfrmDoc::PasteMimeData(const QMimeData* data) {
  TCDSide* side = FLabel->CurrentSide();
  // Each branch decodes its data completely before it opens an edit, so unusable data returns
  // false with the design unchanged.
  switch (clipboard::KindOf(data)) {
    case clipboard::TPasteKind::Objects: {
      std::vector<std::unique_ptr<TCDObject>> objects;
      // The pasted pictures share one budget of decoded pixels, as a design's do.
      imaging::TPixelBudget budget(imaging::DocumentPixelBudget());
      try {
        objects = clipboard::DecodeLabelObjects(clipboard::LabelObjectsOf(data), side);
      } catch (const TStreamError&) {
        return false;  // a damaged or foreign block pastes nothing
      } catch (const std::bad_alloc&) {
        return false;
      }
      // An empty list ends here too, before an edit could be opened for nothing.
      if (objects.empty()) return false;
      if (budget.Refused()) TellPicturesRefused();
      TDocEdit edit(*this, TDocChange::Objects | TDocChange::Extent);
      side->AddSelected(std::move(objects));
      return true;
    }
    case clipboard::TPasteKind::Picture: {
      const QImage image = clipboard::PictureOf(data);
      if (image.isNull()) return false;
      auto graphic = std::make_unique<imaging::TBitmapGraphic>();
      graphic->SetImage(image);
      auto picture = std::make_unique<TCDImage>(side);
      // As with a scan, the size is read before the graphic is handed over, and the bounds take
      // one design unit per pixel.
      const QSize size(graphic->Width(), graphic->Height());
      picture->SetGraphic(std::move(graphic));
      picture->SetBounds(TRect{0, 0, size.width(), size.height()});
      InsertNewPicture(std::move(picture), true);
      return true;
    }
    case clipboard::TPasteKind::RichText:
    case clipboard::TPasteKind::PlainText: {
      auto text = std::make_unique<TCDText>(side);
      const QByteArray rtf = clipboard::RichTextOf(data);
      // Rich text is tried first. If there is none or it cannot be read, the plain text is used,
      // and if that is empty as well nothing is pasted.
      if (rtf.isEmpty() || !text->GetRichEdit().LoadRtf(rtf)) {
        const QString plain = clipboard::PlainTextOf(data);
        if (plain.isEmpty()) return false;
        text->SetText(plain);
      }
      text->SetAutoSize(true);
      TDocEdit edit(*this, TDocChange::Objects | TDocChange::Extent);
      TCDObject* o = doccmd::PlaceNewObject(*FLabel, std::move(text), FInsertPoint, true);
      // The canvas is fitted and drawn at once, while auto size is still on. Inside an open
      // BeginUpdate the Redraw would just be noted, and auto size would go off before the box had
      // been fitted.
      ResizeCanvas();
      Redraw();  // the first drawing fits the box to the text
      static_cast<TCDText*>(o)->SetAutoSize(false);
      // The snapshot holds the design as it is shown (auto size off again).
      edit.Changed();
      return true;
    }
    case clipboard::TPasteKind::None: break;
  }
  return false;
}
