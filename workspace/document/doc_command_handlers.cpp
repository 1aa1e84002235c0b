// The document window's command handlers: each asks what it needs (through the command hooks
// and the message dialog), lets the functions of doc_commands.h change the design and then
// takes one undo step.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "core/common/globals.h"
#include "core/document/back_side.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/document/label_host.h"
#include "core/contents/contents_list.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "core/settings/registry_center.h"
#include "core/stream/stream_io.h"
#include "disc/cd_audio.h"
#include "disc/cddb.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/clipboard.h"
#include "workspace/document/clipboard_block.h"
#include "workspace/document/doc_command_hooks.h"
#include "workspace/document/doc_commands.h"
#include "workspace/document/frm_doc.h"

namespace {

// Only the first %s is replaced, and the inserted value is not searched again: "a %s b %s" with
// "D:" gives "a D: b %s". A text without %s comes back unchanged.
QString FormatS(QString text, const QString& value) {
  const int at = text.indexOf(QLatin1String("%s"));
  if (at >= 0) text.replace(at, 2, value);
  return text;
}

// The fallback covers a missing settings store and a missing name. A value that exists is returned
// as it is stored, even when empty.
QString SettingString(const QString& name, const QString& fallback = {}) {
  if (const TRegistryCenter* store = GetSettings(); store && store->ValueExists(name))
    return store->Values().GetString(name);
  return fallback;
}

// One side that is too long is enough, and an exact fit is not larger: on a part of 400 by 300, a
// picture of 400 by 300 gives false and one of 401 by 10 gives true.
bool IsPartLarger(const TCDImage& picture, const TCDSide& side) {
  return picture.FBounds.Width() > side.FRect.Width() || picture.FBounds.Height() > side.FRect.Height();
}

}  // namespace

// ---- the context menu --------------------------------------------------------------------------

void TfrmDoc::BuildPopupMenu() {
  // Emptying the menu first keeps a second build from doubling its entries.
  PopupMenu1->clear();
  const auto item = [this](QMenu* menu, const char* name) {
    const QString n = QString::fromLatin1(name);
    // The document's own action wins over a main window command of the same name. A name that
    // neither side knows adds no entry.
    if (QAction* a = FindAction(n)) menu->addAction(a);
    else if (QAction* m = FHost->MainCommand(n)) menu->addAction(m);
  };
  const auto items = [&](QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // A null name in a list stands for a separator.
      if (name == nullptr) menu->addSeparator();
      else item(menu, name);
    }
  };
  // The popup menu becomes the parent of the submenu, so the pointer returned here is only
  // borrowed.
  const auto sub = [this](const char* name, const char* caption) {
    QMenu* m = PopupMenu1->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  // Each call appends at the end, and sub() adds its submenu before items() fills it, so the order
  // of these calls is the order the user sees.
  items(PopupMenu1, {"EditCut1", "EditCopy1", "EditPaste1", nullptr, "ASelectAll", nullptr});
  items(sub("Insert2", "&Insert"),
        {"AInsertPicture", "AScan", "AInsertText", "AInsertShape", "AInsertCircledText"});
  items(PopupMenu1, {"ADelete", nullptr, "AGroup", "AUngroup", "ALock", nullptr});
  items(sub("Arrange2", "&Arrange"),
        {"AAlignHPage", "AAlignVPage", "ACenterHoriz", "ACenterVert", "AAlignLeft", "AAlignRight",
         "AAlignTop", "AAlignBottom", nullptr, "AMoveUp", "AMoveDown", "AMoveToFront",
         "AMoveToBack"});
  // ARotate270 carries tag 3 and the caption for turning right, so this submenu reads right, half
  // turn, left.
  items(sub("Rotate2", "&Rotate"), {"ARotate270", "ARotate180", "ARotate90"});
  items(sub("Picture3", "&Picture"),
        {"ASetAsBackground", "AResetSize", "AResetRatioKeepHor", "AResetRatioKeepVer"});
  items(PopupMenu1, {"AChangeBkColor", nullptr});
  items(sub("SideBackground1", "Side &Background"),
        {"ASideBkColor", "ASetBackground", "AClearBackground", "ABkProperties"});
  items(PopupMenu1, {"AFileList", nullptr, "AProperties"});
}

// ---- inserting ---------------------------------------------------------------------------------

void TfrmDoc::InsertWithEditor(std::unique_ptr<TCDObject> object, bool centre, bool shape) {
  // The shape flag selects both the editor and the cast below, so it must be true exactly when the
  // object is a TCDShape; otherwise the object has to be a TCDText.
  const TDocCommandHooks& hooks = DocCommandHooks();
  // Without the matching editor the command stops before the object enters the design.
  if (shape ? !hooks.EditShapeObject : !hooks.EditTextObject) return;
  // The object joins the part before the editor opens, so the editor works on a live member of the
  // design. Ownership moves to the part and o is only a borrowed pointer.
  TCDObject* o = doccmd::PlaceNewObject(*FLabel, std::move(object), FInsertPoint, centre);
  Redraw();
  const TEditorResult result = shape ? hooks.EditShapeObject(*this, *static_cast<TCDShape*>(o))
                                     : hooks.EditTextObject(*this, *static_cast<TCDText*>(o));
  if (result.Ok) {
    // The editor has taken the undo step.
    ResizeCanvas();
    o->SetSelected(true);
  } else {
    // The new object is removed through the selection, so it must still be selected when the
    // editor returns. The pointer o is not used after this.
    FLabel->CurrentSide()->DeleteSelected();
    // Apply put the new object into the history: the removal is a step of its own, so that
    // the present design and the history agree.
    if (result.Applied) SetModified(true);
  }
  Redraw();
  RefreshCommands();
  RefreshToolbox();
}

void TfrmDoc::AInsertTextExecute() {
  InsertWithEditor(std::make_unique<TCDText>(FLabel->CurrentSide()), true, false);
}

void TfrmDoc::AInsertCircledTextExecute() {
  // A circled text uses the same editor as a plain text, but is not moved to the insert point.
  InsertWithEditor(std::make_unique<TCDCircledText>(FLabel->CurrentSide()), false, false);
}

void TfrmDoc::AInsertShapeExecute() {
  InsertWithEditor(std::make_unique<TCDShape>(FLabel->CurrentSide()), true, true);
}

void TfrmDoc::AInsertPictureExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.ChoosePictureFile) return;
  const QString fileName = hooks.ChoosePictureFile(this);
  // An empty name means the dialog was cancelled.
  if (!fileName.isEmpty()) InsertPictureFile(fileName);
}

// Shared last stage for pictures from files, the clipboard and the scanner. It takes ownership,
// and the undo step comes last so that it records the final place and size.
void TfrmDoc::InsertNewPicture(std::unique_ptr<TCDImage> picture, bool centre) {
  TCDSide* side = FLabel->CurrentSide();
  side->DeselectAll();
  const TDocCommandHooks& hooks = DocCommandHooks();
  bool asked = false;
  // The question is put while the picture is still outside the part's object list. When it was
  // asked it has already placed the picture, so the centring below is skipped.
  if (IsPartLarger(*picture, *side) && hooks.AskLargePicture)
    asked = hooks.AskLargePicture(*this, *picture, *side);
  TCDImage* p = picture.get();
  p->SetSelected(true);
  // The list takes over the object here; p remains valid for the centring that follows.
  side->FObjects->Add(picture.release());
  if (centre && !asked && doccmd::InsertPointSet(FInsertPoint)) doccmd::CentreOnPoint(*p, FInsertPoint);
  ResizeCanvas();
  Redraw();
  SetModified(true);
  RefreshToolbox();
}

// Returns false after showing the error. The picture joins the part only once it is loaded, so a
// failed load leaves the design and the selection untouched.
bool TfrmDoc::InsertPictureFile(const QString& fileName) {
  auto picture = std::make_unique<TCDImage>(FLabel->CurrentSide());
  try {
    picture->LoadFromFile(fileName);
  } catch (const EPictureLoadError& e) {
    // This handler stands first so that the load error's own message is shown rather than the text
    // of what().
    dialogs::ShowError(e.Message(), this);
    return false;
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return false;
  }
  InsertNewPicture(std::move(picture), true);
  return true;
}

void TfrmDoc::AScanExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.Acquire) return;
  try {
    // Each picture handed to InsertScannedImage becomes an undo step of its own. If a later one
    // fails, those already inserted stay, which is why the toolbox is refreshed after an error
    // too.
    hooks.Acquire(*this);
  } catch (const std::exception&) {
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
  // The size is read before the move, because graphic is null afterwards. An image of 800 by 600
  // gets the bounds 0, 0, 800, 600.
  const QSize size(graphic->Width(), graphic->Height());
  picture->SetGraphic(std::move(graphic));
  picture->SetBounds(TRect{0, 0, size.width(), size.height()});
  // Scans are not centred on the insert point; they stay at the origin unless the large-picture
  // question places them.
  InsertNewPicture(std::move(picture), false);
}

// ---- changing objects --------------------------------------------------------------------------

void TfrmDoc::ADeleteExecute() {
  if (FLabel->SelectedCount() == 0) return;
  // Any answer other than Yes, closing the dialog included, keeps the objects.
  if (dialogs::MessageDlg(FormText(IDS_5), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
      dialogs::mrYes)
    return;
  doccmd::DeleteSelection(*FLabel);  // the design's notice redraws and refreshes the toolbox
  SetModified(true);
}

void TfrmDoc::APropertiesExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  // With nothing selected this is null, all three casts below fail and the last branch looks at
  // the spot last clicked. A selected object of another type ends up there too.
  TCDObject* o = FLabel->CurrentSide()->FirstSelected();
  if (auto* text = dynamic_cast<TCDText*>(o)) {
    if (hooks.EditTextObject) hooks.EditTextObject(*this, *text);
  } else if (auto* picture = dynamic_cast<TCDImage*>(o)) {
    if (hooks.EditPictureProperties) hooks.EditPictureProperties(*this, *picture);
  } else if (auto* shape = dynamic_cast<TCDShape*>(o)) {
    if (hooks.EditShapeObject) hooks.EditShapeObject(*this, *shape);
  } else {
    TGrabHandle handle = ghBody;
    // The hit decides in this order: a spine text opens the text editor, a part with a background
    // picture opens the background's properties, and everything else opens the label's properties.
    const TSideHit hit = FLabel->ObjectAt(FController->FLastDownPoint, handle);
    if (hit.Kind == TSideHit::hkSpine && dynamic_cast<TCDText*>(hit.Object)) {
      if (hooks.EditTextObject) hooks.EditTextObject(*this, *static_cast<TCDText*>(hit.Object));
    } else if (hit.Kind == TSideHit::hkSide && hit.Side && hit.Side->FBackground) {
      if (hooks.RunMainCommand) hooks.RunMainCommand(QStringLiteral("ABkProperties"));
    } else if (hooks.RunMainCommand) {
      hooks.RunMainCommand(QStringLiteral("ALabelProperties"));
    }
  }
  // No undo step is taken here, since the editors take their own; the views are refreshed whatever
  // the outcome.
  Redraw();
  RefreshCommands();
  RefreshToolbox();
}

void TfrmDoc::AChangeBkColorExecute() {
  TColor start = 0;
  // Ends here when nothing is selected or the first selected object has no such colour, as with a
  // circled text. Otherwise start receives the present colour for the chooser to open with.
  if (doccmd::ObjectColorOf(*FLabel, &start) == doccmd::TObjectColor::None) return;
  const TDocCommandHooks& hooks = DocCommandHooks();
  TColor chosen = start;
  // The conditions run left to right, so the colour is applied only after the chooser returned
  // true, and the undo step follows only if an object took it.
  if (hooks.ChooseColor && hooks.ChooseColor(start, chosen, this) &&
      doccmd::SetObjectColor(*FLabel, chosen))
    SetModified(true);
  Redraw();
}

void TfrmDoc::ARotate90Execute(int tag) {
  // False means a tag outside 1 to 3, no selection, an image object without a picture or a type
  // that cannot turn. No undo step is taken then.
  if (!doccmd::RotateSelection(*FLabel, tag)) return;
  ResizeCanvas();
  Redraw();
  SetModified(true);
}

void TfrmDoc::ALockExecute() {
  if (!doccmd::ToggleLock(*FLabel)) return;
  // One undo step, so that undo and redo keep the lock state the user saw.
  SetModified(true);
  Redraw();
}

// ---- the part's background ---------------------------------------------------------------------

void TfrmDoc::ASetAsBackgroundExecute() {
  // Tested before the question below, so the user is not asked about spines when there is no
  // picture to use.
  if (dynamic_cast<TCDImage*>(FLabel->CurrentSide()->FirstSelected()) == nullptr) return;
  bool leaveSpinesFree = false;
  // Only the back part raises the question. Yes lets the picture cover the spines; any other
  // answer leaves them free.
  if (FLabel->FCurrentSide == siBack)
    leaveSpinesFree = dialogs::MessageDlg(FormText(IDS_8), dialogs::mtConfirmation,
                                          dialogs::mbYesNo, this) != dialogs::mrYes;
  if (!doccmd::SetSelectionAsBackground(*FLabel, leaveSpinesFree)) return;
  RedrawCurrentPart();
  SetModified(true);
  RefreshToolbox();
}

void TfrmDoc::ASideBkColorExecute() {
  TCDSide* side = FLabel->CurrentSide();
  const TDocCommandHooks& hooks = DocCommandHooks();
  TColor chosen = side->FBackgroundColor;
  if (hooks.ChooseColor && hooks.ChooseColor(side->FBackgroundColor, chosen, this)) {
    // Reached only when the chooser returned true, so Cancel changes neither the colour nor the
    // history.
    side->SetBackgroundColor(chosen);  // the design's notice redraws
    SetModified(true);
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
    // The busy cursor lasts as long as this block. When loading throws, it is gone before the
    // error dialog opens.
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
  // The dialog edits the picture while only this function owns it, so Cancel just drops it. With
  // no dialog installed, the picture is used as loaded.
  if (hooks.EditPictureProperties && !hooks.EditPictureProperties(*this, *picture)) return;
  doccmd::ReplaceBackground(*side, std::move(picture), skipsSpines);
  RedrawCurrentPart();
  SetModified(true);
}

void TfrmDoc::AClearBackgroundExecute() {
  // A part without a background gives false, and no empty undo step is recorded.
  if (!doccmd::ClearBackground(*FLabel->CurrentSide())) return;
  RedrawCurrentPart();
  SetModified(true);
}

// ---- contents list -----------------------------------------------------------------------------

void TfrmDoc::AColIncExecute(int delta) {
  // At the smallest or largest column count a further step changes nothing, so none is recorded
  // for undo.
  if (!doccmd::ChangeColumns(*FLabel, delta)) return;
  Redraw();
  SetModified(true);
}

void TfrmDoc::AReadDriveExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.SelectDrive) return;
  // The dialog works on copies, so Cancel leaves the label's own values alone.
  QString drive = FLabel->FDrive;
  bool onlyFolders = FLabel->FOnlyFolders;
  int maxLevels = FLabel->FMaxLevels;
  if (!hooks.SelectDrive(*this, drive, onlyFolders, maxLevels)) return;
  FLabel->FDrive = drive;
  FLabel->FOnlyFolders = onlyFolders;
  // Clamped before narrowing to eight bits: 300 becomes 255, where a plain cast would give 44. All
  // three values must be stored before ReadDrive, which takes its scan options from the label.
  FLabel->FMaxLevels = static_cast<uint8_t>(std::clamp(maxLevels, 0, 255));
  ReadDrive(drive);
}

bool TfrmDoc::ReadDrive(const QString& drive) {
  // The drive is remembered before it is read, so the choice stays even if reading fails. It is
  // written only when the settings already hold that name.
  if (TRegistryCenter* store = GetSettings(); store && store->ValueExists(QStringLiteral("CDDrive")))
    store->Values().SetValue(QStringLiteral("CDDrive"), drive);
  const TLabelHost& settings = LabelHost();
  // An audio CD has no folder to read: it is recognised on its device (or disc image) first.
  const bool audio = !drive.isEmpty() && !QFileInfo(drive).isDir() && IsAudioCD(drive);
  // With lookup switched off, an audio disc falls through to the next branch and gets the error
  // message, because it is not a folder.
  if (audio && settings.BoolSetting(QStringLiteral("Enabled"), true)) {
    const TDocCommandHooks& hooks = DocCommandHooks();
    if (!hooks.CddbLookup) return false;
    CddbSettings cddb;
    cddb.drive = drive;
    // The server already in the structure serves as the fallback, so its default survives when
    // none is stored.
    cddb.server = SettingString(QStringLiteral("Server"), cddb.server);
    cddb.useProxy = settings.BoolSetting(QStringLiteral("UseProxy"), false);
    cddb.proxyServer = SettingString(QStringLiteral("ProxyServer"));
    // Clamped to the port range before the cast: 70000 gives 65535 instead of wrapping to 4464.
    cddb.proxyPort = static_cast<quint16>(
        std::clamp(settings.IntSetting(QStringLiteral("ProxyPort"), 8080), 0, 65535));
    QStringList lines;
    // An empty answer counts as a failed lookup, so the label's present contents are kept.
    if (!hooks.CddbLookup(lines, cddb, this) || lines.isEmpty()) return false;
    doccmd::ApplyCddbLines(*FLabel, lines, settings.BoolSetting(QStringLiteral("Numerate"), false),
                           settings.BoolSetting(QStringLiteral("TitleOnSpine"), true));
  } else if (drive.isEmpty() || !QFileInfo(drive).isDir()) {
    dialogs::MessageDlg(FormatS(FormText(IDS_10), drive), dialogs::mtError, dialogs::mbOK, this);
    return false;
  } else {
    const TBusyCursor busy;
    core::TFolderScanOptions options;
    // The options come from the label, not from parameters, so a direct call to ReadDrive uses
    // whatever the label holds.
    options.OnlyFolders = FLabel->FOnlyFolders;
    options.MaxLevels = FLabel->FMaxLevels;
    core::ReadFileList(drive, options, FLabel->FFileList);
  }
  // Both successful routes meet here; every failure has returned earlier without an undo step.
  RedrawCurrentPart();
  SetModified(true);
  return true;
}

// ---- spines and views --------------------------------------------------------------------------

void TfrmDoc::AEditSpineExecute() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.EditTextObject) return;
  // Only the back part and the DVD box lead to a spine text here. The part keeps ownership, and a
  // null pointer, as on all other parts, ends the command.
  TCDText* spine = nullptr;
  if (FLabel->FCurrentSide == siBack) spine = FLabel->FBack->FSpine.get();
  else if (FLabel->FCurrentSide == siDVDBox) spine = FLabel->FDVDBox->FSpine.get();
  if (spine == nullptr) return;
  hooks.EditTextObject(*this, *spine);
  Redraw();
  RefreshCommands();
}

void TfrmDoc::AViewFrontExecute(const QString& actionName) {
  // Changing the view takes no undo step. The canvas is resized before drawing, since parts can
  // differ in size.
  doccmd::ShowSide(*FLabel, doccmd::SideOfViewAction(actionName));
  ResizeCanvas();
  RedrawCurrentPart();
  RefreshCommands();
  RefreshToolbox();
}

// ---- clipboard ---------------------------------------------------------------------------------

void TfrmDoc::EditCut1Execute(bool cut) {
  const std::vector<TCDObject*> objects = doccmd::SelectedObjects(*FLabel);
  if (objects.empty()) return;
  QMimeData* data = nullptr;
  try {
    // Built before anything is removed, so if this fails both the clipboard and the selection stay
    // as they were.
    data = clipboard::BuildMimeData(objects);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    return;
  }
  // The clipboard takes ownership of data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  if (cut) {
    doccmd::DeleteSelection(*FLabel);  // the design's notice redraws and refreshes the toolbox
    SetModified(true);
  }
  RefreshCommands();
}

// The data still belongs to the clipboard and is used only during this call.
void TfrmDoc::EditPaste1Execute() { PasteMimeData(QGuiApplication::clipboard()->mimeData()); }

// Returns true only when something was added. Each successful branch takes exactly one undo step,
// the picture branch through InsertNewPicture.
bool TfrmDoc::PasteMimeData(const QMimeData* data) {
  TCDSide* side = FLabel->CurrentSide();
  switch (clipboard::KindOf(data)) {
    case clipboard::TPasteKind::Objects: {
      std::vector<std::unique_ptr<TCDObject>> objects;
      try {
        // The whole block is decoded before the first object is added, so a fault halfway through
        // leaves the part unchanged.
        objects = clipboard::DecodeLabelObjects(clipboard::LabelObjectsOf(data), side);
      } catch (const TStreamError&) {
        return false;  // a damaged or foreign block pastes nothing
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (objects.empty()) return false;
      // The old selection is dropped only once there is something to paste; the pasted objects
      // then form the new one.
      side->DeselectAll();
      for (auto& o : objects) {
        o->SetSelected(true);
        side->FObjects->Add(o.release());
      }
      ResizeCanvas();
      Redraw();
      SetModified(true);
      RefreshToolbox();
      return true;
    }
    case clipboard::TPasteKind::Picture: {
      const QImage image = clipboard::PictureOf(data);
      if (image.isNull()) return false;
      auto graphic = std::make_unique<imaging::TBitmapGraphic>();
      graphic->SetImage(image);
      auto picture = std::make_unique<TCDImage>(side);
      // Read before the move below, which leaves graphic null.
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
      // Rich text that is absent or cannot be loaded falls back to the plain text of the same
      // data. If that is empty too, the unplaced object is simply dropped.
      if (rtf.isEmpty() || !text->GetRichEdit().LoadRtf(rtf)) {
        const QString plain = clipboard::PlainTextOf(data);
        if (plain.isEmpty()) return false;
        text->SetText(plain);
      }
      // Auto size must be on for the first Redraw, which fits the box, and off afterwards so that
      // the box keeps that size. The canvas is resized again because the box may have changed.
      text->SetAutoSize(true);
      TCDObject* o = doccmd::PlaceNewObject(*FLabel, std::move(text), FInsertPoint, true);
      ResizeCanvas();
      Redraw();  // the first drawing fits the box to the text
      static_cast<TCDText*>(o)->SetAutoSize(false);
      ResizeCanvas();
      Redraw();
      // The snapshot holds the design as it is shown (auto size off again).
      SetModified(true);
      RefreshToolbox();
      return true;
    }
    case clipboard::TPasteKind::None: break;
  }
  return false;
}
