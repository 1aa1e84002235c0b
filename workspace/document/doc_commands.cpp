/*
 * Changes the design on behalf of the document window, without dialogs, drawing or undo steps. The
 * functions work on the label's current part, or on a part passed in, and those returning bool say
 * whether something was done, which the window uses to decide on an undo step. Objects go in as
 * unique_ptr and come back as plain pointers owned by the part. The commands for a single object
 * act on the first selected one, found anew on each call.
 */
#include "workspace/document/doc_commands.h"

#include <QFileInfo>
#include <algorithm>

#include "core/common/globals.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/document/label_host.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/settings/registry_center.h"
#include "disc/cd_audio.h"
#include "disc/cddb.h"
#include "platform/canvas/color.h"
#include "platform/imaging/dib_graphic.h"

// ---- what the commands do to the design --------------------------------------------------------

namespace doccmd {

// A zero in either coordinate counts as not set: (0, 50) is unset, (1, 1) is set.
bool InsertPointSet(TPoint p) { return p.X != 0 && p.Y != 0; }

void CentreOnPoint(TCDObject& object, TPoint p) { object.CentreOn(p); }

TCDObject* PlaceNewObject(TCDLabel& label, std::unique_ptr<TCDObject> object, TPoint insertPoint,
                          bool centre) {
  TCDObject* o = label.CurrentSide()->AddSelected(std::move(object));
  if (centre && InsertPointSet(insertPoint)) CentreOnPoint(*o, insertPoint);
  return o;
}

// The pointers are borrowed, in list order, and stop being valid once the objects are deleted.
std::vector<TCDObject*> SelectedObjects(const TCDLabel& label) {
  std::vector<TCDObject*> out;
  const TCDSide* side = label.CurrentSide();
  if (side->FObjects == nullptr) return out;
  for (TCDObject* o : side->FObjects->FList)
    if (o->FSelected) out.push_back(o);
  return out;
}

bool DeleteSelection(TCDLabel& label) {
  TCDSide* side = label.CurrentSide();
  if (side->SelectedCount() == 0) return false;
  side->DeleteSelected();
  return true;
}

// Picture codes count clockwise quarter turns starting from 0 for one turn, so they run against
// the tags: 1, 2, 3 become 2, 1, 0.
int PictureRotationForTag(int tag) {
  switch (tag) {
    case 1: return 2;  // a quarter turn to the left is three quarters clockwise
    case 2: return 1;
    case 3: return 0;
    default: return -1;
  }
}

bool RotateSelection(TCDLabel& label, int tag) {
  if (tag < 1 || tag > 3) return false;
  TCDObject* o = label.CurrentSide()->FirstSelected();
  if (auto* picture = dynamic_cast<TCDImage*>(o)) {
    if (!picture->HasPicture()) return false;
    picture->Rotate(static_cast<uint8_t>(PictureRotationForTag(tag)));
    return true;
  }
  if (auto* text = dynamic_cast<TCDText*>(o)) {
    // Text angles grow to the left, so the tag is a plain factor: 300 with tag 3 hands 570 to
    // NormalizeAngle. The sum is 64 bits wide so that it cannot overflow first.
    text->SetAngle(TCDText::NormalizeAngle(int64_t{text->FAngle} + 90 * tag));
    return true;
  }
  return false;
}

bool ToggleLock(TCDLabel& label) {
  TCDSide* side = label.CurrentSide();
  TCDObject* o = side->FirstSelected();
  if (o == nullptr) return false;
  // The first selected object decides for all: if it is unlocked and a second one is locked, both
  // end up locked.
  side->LockSelected(!o->FLocked);
  return true;
}

TObjectColor ObjectColorOf(const TCDLabel& label, TColor* start) {
  TCDObject* o = label.CurrentSide()->FirstSelected();
  TColor c = 0;
  TObjectColor kind = TObjectColor::None;
  // Must come before the TCDText test, which would accept a circled text as well.
  if (dynamic_cast<TCDCircledText*>(o) != nullptr) {
    kind = TObjectColor::None;
  } else if (auto* text = dynamic_cast<TCDText*>(o)) {
    kind = TObjectColor::TextBack;
    c = text->FBackColor;
  } else if (auto* picture = dynamic_cast<TCDImage*>(o)) {
    kind = TObjectColor::PictureTransparent;
    // The marker for no transparent colour is not a usable colour, so the chooser starts at white.
    c = picture->FTransparentColor == TCDImage::kNoTransparentColor ? canvas::clWhite
                                                                     : picture->FTransparentColor;
  } else if (auto* shape = dynamic_cast<TCDShape*>(o)) {
    kind = TObjectColor::ShapeFill;
    c = shape->FBrushColor;
  }
  if (start) *start = c;
  return kind;
}

bool SetObjectColor(TCDLabel& label, TColor color) {
  TCDObject* o = label.CurrentSide()->FirstSelected();
  // The returned kind has already proved the object's type, which is what makes the static casts
  // below valid.
  switch (ObjectColorOf(label)) {
    case TObjectColor::TextBack: {
      auto* text = static_cast<TCDText*>(o);
      text->SetBackColor(color);
      // A transparent text would not show the colour just chosen.
      text->SetTransparent(false);
      return true;
    }
    case TObjectColor::PictureTransparent:
      static_cast<TCDImage*>(o)->SetTransparentColor(color);
      return true;
    case TObjectColor::ShapeFill:
      static_cast<TCDShape*>(o)->SetBrushColor(color);
      return true;
    case TObjectColor::None: break;
  }
  return false;
}

bool SetSelectionAsBackground(TCDLabel& label, bool leaveSpinesFree) {
  auto* picture = dynamic_cast<TCDImage*>(label.CurrentSide()->FirstSelected());
  if (picture == nullptr) return false;
  return picture->SetAsBackground(leaveSpinesFree);
}

// The picture knows its part but is not attached to it, and load errors pass to the caller.
std::unique_ptr<TCDImage> LoadBackgroundPicture(TCDSide& side, const QString& fileName) {
  auto picture = std::make_unique<TCDImage>(&side);
  picture->LoadFromFile(fileName);
  return picture;
}

void ReplaceBackground(TCDSide& side, std::unique_ptr<TCDImage> picture, bool skipsSpines) {
  side.SetBackground(std::move(picture));  // the previous one is freed here
  side.SetBackgroundSkipsSpines(skipsSpines);
}

bool ClearBackground(TCDSide& side) {
  if (side.FBackground == nullptr) return false;
  side.SetBackground(nullptr);
  // Reset along with the picture, so that the setting does not carry over to a later background.
  side.SetBackgroundSkipsSpines(false);
  return true;
}

bool ChangeColumns(TCDLabel& label, int delta) {
  // At kMaxColumns a delta of 1 is clamped back to the same value, and the function reports no
  // change.
  const int value = std::clamp(int{label.FColumns} + delta, kMinColumns, kMaxColumns);
  if (value == label.FColumns) return false;
  label.SetColumns(value);
  return true;
}

namespace {
struct TViewName {
  const char* name;
  int side;
};
// One table serves both directions, so each name and each part may appear only once. The names
// must match the view actions' object names.
constexpr TViewName kViews[] = {
    {"AViewFront", siFront},   {"AViewInside", siInside},   {"AViewBack", siBack},
    {"AViewSleeve", siSleeve}, {"AViewDVD", siDVDBox},      {"AViewBooklet", siBooklet},
    {"AViewLabel", siDisc},    {"AViewBus", siBusinessCard},
};
}  // namespace

// An unknown name gives the disc, and ViewActionOfSide falls back to the disc's action in the same
// way.
int SideOfViewAction(const QString& name) {
  for (const TViewName& v : kViews)
    if (name == QLatin1String(v.name)) return v.side;
  return siDisc;
}

QString ViewActionOfSide(int side) {
  for (const TViewName& v : kViews)
    if (v.side == side) return QLatin1String(v.name);
  return QStringLiteral("AViewLabel");
}

void ShowSide(TCDLabel& label, int side) {
  label.SetCurrentSide(side);
}

}  // namespace doccmd
