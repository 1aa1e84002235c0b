#pragma once
// The block that carries label objects through the clipboard, between windows and between
// running programs. Little-endian:
//   Int32 ByteCount   number of bytes that follow
//   Int32 Count       number of objects
//   Count times       Int32 type tag, then the object's record in file form (pictures with
//                     their full data, groups with their children)
// Objects are written back to front, as the part lists them, so a paste rebuilds the stacking.
//
// The block may come from any other program: it is read as untrusted input. ByteCount must
// fit the data, every record is read through the bounds-checked stream reader, and a block
// that does not read completely gives no objects at all (a paste adds nothing).
#include <QByteArray>
#include <memory>
#include <vector>

class TCDObject;
class TCDSide;

namespace clipboard {

// The MIME type of the block on the clipboard.
inline constexpr char kLabelObjectsMime[] = "application/x-mirefoldsoftware-veltrane";
// The largest block a paste reads.
constexpr qsizetype kMaxBlockBytes = qsizetype{1} << 30;

// The block of the objects, in the order given (the part's list order).
QByteArray EncodeLabelObjects(const std::vector<TCDObject*>& objects);

// Reads a block into new objects of the side (not added to any list). Throws TStreamError
// when ByteCount does not fit the data or any record does not read within ByteCount; then
// nothing is returned. Bytes after ByteCount are ignored.
std::vector<std::unique_ptr<TCDObject>> DecodeLabelObjects(const QByteArray& block, TCDSide* side);

}  // namespace clipboard
