#pragma once
// The document commands: what each command of a document window does to the design, as free
// functions on the label that tests call without a window. The dialogs they reach go through
// doc_command_hooks.h.
#include <QString>
#include <QStringList>
#include <vector>
#include <memory>

#include "core/common/globals.h"

class TCDImage;
class TCDLabel;
class TCDObject;
class TCDShape;
class TCDSide;
class TCDText;

namespace doccmd {

// An insert point counts as set when both of its coordinates are non-zero.
bool InsertPointSet(TPoint p);
// Moves an object so that its centre lies on the canvas point p (kept inside its part unless
// moving outside is allowed).
void CentreOnPoint(TCDObject& object, TPoint p);
// Puts a new object at the top of the current part's list, deselects everything else and
// selects it; centred on insertPoint when centre is set and the point is set.
TCDObject* PlaceNewObject(TCDLabel& label, std::unique_ptr<TCDObject> object, TPoint insertPoint,
                          bool centre);
// The current part's selected objects in list order (back to front).
std::vector<TCDObject*> SelectedObjects(const TCDLabel& label);

// Deletes the selection of the current part; false when nothing was selected.
bool DeleteSelection(TCDLabel& label);

// The rotation a command tag gives a picture: pictures turn the way the captions say, like
// texts: tag 1 ("Rotate left for 90°") a quarter turn counter-clockwise, tag 2 a half turn,
// tag 3 ("Rotate right for 90°") a quarter turn clockwise. Answers TCDImage::Rotate's kind
// (0 = 90° clockwise, 1 = 180°, 2 = 270° clockwise); -1 for another tag.
int PictureRotationForTag(int tag);
// Rotates the first selected picture or text by the tag; false when nothing changed (no
// selection, a shape or a group, an unknown tag).
bool RotateSelection(TCDLabel& label, int tag);

// Inverts the first selected object's lock and gives every selected object that state; false
// without a selection.
bool ToggleLock(TCDLabel& label);

// What the object colour command changes on the first selected object.
enum class TObjectColor { None, TextBack, PictureTransparent, ShapeFill };
// The kind of colour and its present value (start) for the first selected object.
TObjectColor ObjectColorOf(const TCDLabel& label, TColor* start = nullptr);
// Gives the first selected object the colour; false when it takes none.
bool SetObjectColor(TCDLabel& label, TColor color);

// Makes the first selected picture the part's background; false when it is not a picture.
bool SetSelectionAsBackground(TCDLabel& label, bool leaveSpinesFree);
// Loads a picture file into a new background picture for the side (not yet its background).
// Throws EPictureLoadError.
std::unique_ptr<TCDImage> LoadBackgroundPicture(TCDSide& side, const QString& fileName);
// Makes picture the side's background with the spine choice; the previous one is freed.
void ReplaceBackground(TCDSide& side, std::unique_ptr<TCDImage> picture, bool skipsSpines);
// Frees the side's background picture; false when it had none.
bool ClearBackground(TCDSide& side);

// Contents-list columns + delta, kept within 1..5; false when nothing changed.
bool ChangeColumns(TCDLabel& label, int delta);
constexpr int kMinColumns = 1;
constexpr int kMaxColumns = 5;

// The part index of a view command's name (any other name gives the disc).
int SideOfViewAction(const QString& name);
// The view command's name of a part index.
QString ViewActionOfSide(int side);
// Makes the part current (nothing outside 0..7).
void ShowSide(TCDLabel& label, int side);

}  // namespace doccmd
