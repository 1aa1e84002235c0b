#pragma once
// The spine texts of the back inlay and the DVD box. They belong to their side, lie in no
// object list and are never selected, moved or resized; their bounds follow the side's size
// values. Only the base is here: the text they carry is drawn by the text kind.
#include "core/cd_object.h"
#include "core/cd_side.h"
#include "core/document_stream.h"

class TCDSpine : public TCDObject {
 public:
  explicit TCDSpine(TCDSide* side) : TCDObject(side) {}

  // The spine's record: the common part and the text fields, untagged.
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;
  // The old format's text record, turned into the current text fields.
  void LoadFromOldStream(TStreamReader& reader) override;

  // The text fields as stored, kept whole so that nothing read is lost.
  TTextRecord FTextRecord;
};

class TDVDSpine : public TCDSpine {
 public:
  using TCDSpine::TCDSpine;
};

// What a click inside a spine strip reaches, given what the side's common hit test found
// there: empty space gives the spine; a selected object stays; an object wider (design
// pixels) than twice the strip gives the spine; any other object stays. Handle becomes
// ghBody when the spine is returned.
TSideHit SpineZoneHit(const TSideHit& hit, TCDSpine* spine, int stripWidth, TGrabHandle& handle);
