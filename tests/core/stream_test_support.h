#pragma once
// Helpers of the document stream tests: stand-in object kinds that use the shared record
// helpers, and a byte builder that assembles streams field by field without the production
// writer.
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/objects/cd_group.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_object.h"
#include "core/document/custom_fields.h"
#include "core/stream/document_stream.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"

namespace streamtest {

// A text: the common part and the text fields; the old format's text record turned into them.
class FakeText : public TCDObject {
 public:
  using TCDObject::TCDObject;
  TObjectTypeTag TypeTag() const override { return otText; }
  void SaveToStream(TStreamWriter& w) override {
    TCDObject::SaveToStream(w);
    Text.Save(w);
  }
  // Reads in the order SaveToStream writes: the common part first, then the text fields.
  void LoadFromStream(TStreamReader& r) override {
    TCDObject::LoadFromStream(r);
    Text.Load(r);
  }
  void LoadFromOldStream(TStreamReader& r) override {
    TCDObject::LoadFromOldStream(r);
    TOldTextRecord old;
    old.Load(r);
    // Keeps the record as it was read beside the converted one, so both the raw fields and the
    // result of the conversion can be examined.
    Old = old;
    Text = old.ToTextRecord();
  }
  TTextRecord Text;
  TOldTextRecord Old;
};

// Its record is a complete text record followed by one byte for InsideOut, in both directions.
class FakeCircled : public FakeText {
 public:
  using FakeText::FakeText;
  TObjectTypeTag TypeTag() const override { return otCircledText; }
  void SaveToStream(TStreamWriter& w) override {
    FakeText::SaveToStream(w);
    w.WriteBool(InsideOut);
  }
  void LoadFromStream(TStreamReader& r) override {
    FakeText::LoadFromStream(r);
    InsideOut = r.ReadBool("inside out");
  }
  void LoadFromOldStream(TStreamReader& r) override {
    FakeText::LoadFromOldStream(r);
    // Must come after the text part is loaded, because it uses the old bounds and angle as input.
    // The same fields then receive the new bounds and angle, worked out from the rectangle of the
    // side.
    FBounds = ConvertOldCircledBounds(FSide->FRect, FBounds, Text.Angle, InsideOut, Text.Angle);
  }
  bool InsideOut = false;
};

// Derives from TCDImage so that it can serve as a side's background as well as an object. The
// stream methods call those of TCDObject directly and pass over TCDImage, so the picture stays a
// plain record and test bytes need not be a real image.
class FakePicture : public TCDImage {
 public:
  using TCDImage::TCDImage;
  TObjectTypeTag TypeTag() const override { return otImage; }
  void SaveToStream(TStreamWriter& w) override {
    TCDObject::SaveToStream(w);
    Picture.Save(w);
  }
  void LoadFromStream(TStreamReader& r) override {
    TCDObject::LoadFromStream(r);
    Picture.Load(r);
  }
  void LoadFromOldStream(TStreamReader& r) override {
    TCDObject::LoadFromOldStream(r);
    Picture.LoadOld(r);
  }
  // Only marks the record as modified and resets its cache index.
  void InvalidateImageCache() override {
    Picture.Modified = true;
    Picture.CacheIndex = 0;
  }
  TPictureRecord Picture;
};

class FakeShape : public TCDObject {
 public:
  using TCDObject::TCDObject;
  TObjectTypeTag TypeTag() const override { return otShape; }
  void SaveToStream(TStreamWriter& w) override {
    TCDObject::SaveToStream(w);
    Shape.Save(w);
  }
  void LoadFromStream(TStreamReader& r) override {
    TCDObject::LoadFromStream(r);
    Shape.Load(r);
  }
  TShapeRecord Shape;
};

// Registers the stand-in kinds for the lifetime of a test and puts the previous ones back.
class FakeKinds {
 public:
  // A false argument leaves that kind alone, so whatever factory was registered before stays in
  // force. The text flag covers both plain and circled texts.
  FakeKinds(bool text = true, bool picture = true, bool shape = true) {
    if (text) {
      Put(otText, MakeObjectFactory<FakeText>());
      Put(otCircledText, MakeObjectFactory<FakeCircled>());
    }
    if (picture) Put(otImage, MakeObjectFactory<FakePicture>());
    if (shape) Put(otShape, MakeObjectFactory<FakeShape>());
  }
  ~FakeKinds() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) RegisterObjectKind(it->first, it->second);
  }
  // Removes a kind for the lifetime of this object.
  void Remove(TObjectTypeTag tag) { Put(tag, {}); }

 private:
  // RegisterObjectKind hands back the factory it replaces, and that is stored with its tag for the
  // destructor. Remove comes through here with an empty factory.
  void Put(TObjectTypeTag tag, TObjectFactory f) {
    saved_.emplace_back(tag, RegisterObjectKind(tag, std::move(f)));
  }
  std::vector<std::pair<TObjectTypeTag, TObjectFactory>> saved_;
};

// Little-endian bytes, field by field.
class Bytes {
 public:
  // Keeps the low eight bits, so 255 and -1 give the same byte.
  Bytes& u8(int v) { b_.append(static_cast<char>(v)); return *this; }
  // Takes 64 bits so that sizes, unsigned colours and negative numbers can be passed without
  // casts, then keeps the low 32. Shifting an unsigned value makes the byte order independent of
  // the machine: -2 gives FE FF FF FF.
  Bytes& i32(int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& i64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) b_.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& f64(double v) {
    int64_t u;
    // Copies the bit pattern instead of converting the value, so infinities and NaN reach the
    // stream unchanged.
    std::memcpy(&u, &v, 8);
    return i64(u);
  }
  // The length counts bytes, and no terminator is added; a zero inside the text is written like
  // any other byte.
  Bytes& str(const QByteArray& s) { i32(s.size()); b_.append(s); return *this; }
  Bytes& raw(const QByteArray& s) { b_.append(s); return *this; }
  Bytes& zeros(int n) { b_.append(QByteArray(n, '\0')); return *this; }
  // The 64-byte header.
  Bytes& header(const QByteArray& magic, const QByteArray& version) {
    // Byte 0 is the length of the magic, with its text from 1 to 50; byte 51 is the length of the
    // version, with its text from 52 to 63. The magic may therefore have at most 50 bytes and the
    // version at most 12. Unused bytes stay zero.
    QByteArray h(64, '\0');
    h[0] = static_cast<char>(magic.size());
    std::memcpy(h.data() + 1, magic.constData(), static_cast<size_t>(magic.size()));
    h[51] = static_cast<char>(version.size());
    std::memcpy(h.data() + 52, version.constData(), static_cast<size_t>(version.size()));
    b_.append(h);
    return *this;
  }
  // A font record: name, size, charset, colour, style.
  Bytes& font(const QByteArray& name, int size, int charset = 0, uint32_t color = 0, int style = 0) {
    QByteArray f(68, '\0');
    f[0] = static_cast<char>(name.size());
    std::memcpy(f.data() + 1, name.constData(), static_cast<size_t>(name.size()));
    // Only the first 52 bytes of the buffer are used: the length byte and up to 51 bytes of name.
    // Size, charset, colour and style follow at 4 bytes each, the two single bytes padded by three
    // zeros, which makes 68 in total.
    b_.append(f.left(52));
    i32(size);
    u8(charset).zeros(3);
    i32(color);
    u8(style).zeros(3);
    return *this;
  }
  // The common part of an object record (lock always; transparency and shadow from v4).
  Bytes& common(int l, int t, int r, int b, bool v4, bool locked = false) {
    i32(l).i32(t).i32(r).i32(b).u8(locked ? 1 : 0);
    // The common part is 17 bytes before version 4 and 37 from then on, because these fields add
    // 20. Each caller must pass the same v4 for all pieces of a stream, or the fields after this
    // point shift.
    if (v4) i32(0).u8(0).zeros(3).i32(5).i32(5).i32(50);
    return *this;
  }
  // An empty side record.
  Bytes& emptySide(int color = 0xFFFFFF) { return u8(1).u8(1).i32(color).u8(0).i32(0); }
  // A text record without the common part.
  Bytes& textFields(const QByteArray& rtf, bool v4) {
    str(rtf).i32(0xFFFFFF).u8(1).u8(0).u8(0);
    // Version 4 adds one byte here, before the three closing integers and not at the end.
    if (v4) u8(0);
    return i32(0).i32(0).i32(0);
  }
  const QByteArray& data() const { return b_; }
  int size() const { return static_cast<int>(b_.size()); }

 private:
  QByteArray b_;
};


// ---- designs and streams shared by the tests and the fuzz corpus ----

template <class T>
inline T* AddTo(TCDSide* side, TCDObjectList& list, TRect bounds) {
  // The side goes to the object and the list is given separately, so an object can belong to a
  // side while lying in a group or on a booklet page. The returned pointer lets the caller fill in
  // further fields.
  auto* obj = new T(side);
  obj->FBounds = bounds;
  list.Add(obj);
  return obj;
}

inline FakeShape* AddShape(TCDSide* side, TCDObjectList& list, TRect bounds, int type) {
  auto* s = AddTo<FakeShape>(side, list, bounds);
  s->Shape.ShapeType = static_cast<uint8_t>(type);
  s->Shape.PenColor = 0x123456;
  s->Shape.Sides = 7;
  return s;
}

// The bytes are size copies of one character, not a real image. Callers also set the format in
// their own picture record, because that field is separate from this one.
inline std::shared_ptr<const TStoredPicture> Picture(uint8_t format, int size, char fill) {
  auto p = std::make_shared<TStoredPicture>();
  p->Format = format;
  p->Bytes = QByteArray(size, fill);
  return p;
}

// A design that uses every record: all parts, a background, nested groups, booklet pages,
// a nested contents list and merge fields.
inline void BuildRichDesign(TCDLabel& l) {
  l.SetOnlyFolders(true);
  l.SetMaxLevels(5);
  l.SetColumns(2);
  l.SetColumnSeparators(true);
  TFont groupFont = l.FGroupFont;
  groupFont.Name = QStringLiteral("Times New Roman");
  groupFont.Size = 14;
  l.SetGroupFont(groupFont);
  TFont item = l.FItemFont;
  item.Style = canvas::fsItalic;
  l.SetItemFont(item);
  l.SetSizeValue(svFrontWidth, 4.5);
  l.SetSizeValue(svDVDHeight, 7.5);
  l.SetSizeValue(svCardWidth, 3.0);
  l.SetSizeValue(svSleeveHeight, 5.0);
  // Applies the changed sizes before objects are placed; the background further down copies the
  // rectangle of the back side.
  l.UpdateSideSizes();

  TCDSide* front = l.FFront;
  auto* text = AddTo<FakeText>(front, *front->FObjects, {10, 20, 110, 60});
  text->Text.Rtf = "{\\rtf1 Hello}";
  text->Text.Angle = 90;
  text->FLocked = true;
  text->FTransparency = 40;
  text->FShadow = {true, 3, -4, 20};
  AddShape(front, *front->FObjects, {5, 5, 50, 50}, 4);
  auto* group = new TCDObjectGroup(front);
  AddShape(front, group->FObjects, {30, 30, 60, 60}, 2);
  auto* inner = new TCDObjectGroup(front);
  auto* circled = AddTo<FakeCircled>(front, inner->FObjects, {70, 70, 170, 170});
  circled->InsideOut = true;
  // The inner group gets its bounds before it joins the outer one, so the outer group's own update
  // works with a finished rectangle.
  inner->UpdateBounds();
  group->FObjects.Add(inner);
  group->UpdateBounds();
  front->FObjects->Add(group);

  l.FInside->SetVisible(false);
  l.FInside->SetDrawList(false);
  l.FInside->FBackgroundColor = 0x00FF00;

  l.FBack->SetBackgroundSkipsSpines(true);
  auto bg = std::make_unique<FakePicture>(l.FBack);
  bg->FBounds = l.FBack->FRect;
  bg->Picture.Picture = Picture(ifJpeg, 300, 'j');
  bg->Picture.Format = ifJpeg;
  bg->Picture.Tile = true;
  // The side owns the background from here on, and bg is empty afterwards.
  l.FBack->FBackground = std::move(bg);
  l.FBack->FSpine->GetRichEdit().LoadRtf("{\\rtf1 Spine}");
  l.FDVDBox->FSpine->GetRichEdit().LoadRtf("{\\rtf1 DVD spine}");
  l.FDVDBox->FSpine->SetAngle(270);

  auto* pic = AddTo<FakePicture>(l.FDisc, *l.FDisc->FObjects, {20, 20, 80, 80});
  pic->Picture.Picture = Picture(ifPng, 1000, 'p');
  pic->Picture.Format = ifPng;
  pic->Picture.TransparentColor = 0xFFFFFF;

  l.FBooklet->AddPage();
  l.FBooklet->AddPage();
  AddShape(l.FBooklet, *l.FBooklet->FPages[0], {1, 2, 3, 4}, 1);
  // Index 2 exists after two AddPage calls because the booklet starts with one page. The page in
  // the middle stays empty and is the one selected below.
  AddShape(l.FBooklet, *l.FBooklet->FPages[2], {5, 6, 7, 8}, 5);
  l.FBooklet->SetPageIndex(1);
  l.FBooklet->SetDrawList(false);

  l.FBusinessCard->SetCardShape(1);
  AddShape(l.FBusinessCard, *l.FBusinessCard->FObjects, {12, 12, 40, 40}, 6);
  AddTo<FakeText>(l.FSleeve, *l.FSleeve->FObjects, {0, 0, 10, 10})->Text.Rtf = "sleeve";
  l.FSleeve->SetVisible(false);

  // Covers a folder with an entry, an empty folder inside it, a name outside ASCII and an entry at
  // the top level after the folder.
  core::TFileList* folder = l.FFileList.AddFolder(QStringLiteral("Disc 1"));
  folder->Add(QStringLiteral("Caf\u00e9 song"));
  folder->AddFolder(QStringLiteral("Empty folder"));
  l.FFileList.Add(QStringLiteral("Track"));

  l.FCustomFields->SetFieldCount(2);
  // The first record fills only field 0 and the second only field 1, so each also has a field that
  // was never set.
  l.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("first"));
  TCustomRecord* second = l.FCustomFields->AddRecord();
  second->SetValue(1, QStringLiteral("second"));
  second->SetPrinted(true);
}

// A whole stream of a version, made field by field; front and disc hold the given bytes as
// their object lists (count included).
struct CurrentStream {
  QByteArray version = "5.02";
  QByteArray frontObjects = Bytes().i32(0).data();
  QByteArray discObjects = Bytes().i32(0).data();
  QByteArray cardObjects = Bytes().i32(0).data();
  QByteArray list = Bytes().i32(0).data();
  QByteArray trailer;
  uint8_t bookletDrawList = 0;
  double frontWidth = 4.75;

  QByteArray Build() const {
    // Uses Qt's conversion and its own limits rather than the production gates, so an error there
    // is not copied into the expected bytes. The limits lie a thousandth below the version, as
    // 3.999 for 4. A text that is no number gives 0 and so the oldest layout.
    const double v = version.toDouble();
    const bool v4 = v >= 3.999;
    Bytes b;
    b.header("Quillora", version).u8(0).u8(3).u8(3).u8(0);
    b.font("Arial", 10, 1, 0, 1).font("Arial", 10, 1, 0, 0);
    // Twelve sizes are written for all versions; four more follow from 3.3 and another two from
    // 5.0, always appended in this order.
    for (double s : {frontWidth, 4.7, 5.95, 4.625, 0.25, 4.6, 1.6, 7.205, 10.433, 0.315, 4.75, 4.7})
      b.f64(s);
    if (v >= 3.299) b.f64(3.0).f64(2.0).f64(0.5).f64(0.3);
    if (v >= 4.999) b.f64(5.5).f64(5.25);
    // Has the same fields as emptySide, except that the object list, with its count, comes from
    // the caller.
    const auto side = [&](const QByteArray& objects) { b.u8(1).u8(1).i32(0xFFFFFF).u8(0).raw(objects); };
    side(frontObjects);                                          // front
    b.emptySide();                                               // inside
    b.emptySide().common(0, 0, 24, 444, v4).textFields("", v4);  // back + spine
    side(discObjects);                                           // disc
    b.emptySide().common(0, 0, 30, 692, v4).textFields("", v4);  // DVD box + spine
    b.u8(1);
    // This byte exists only from 5.01 on, so a 5.0 stream goes straight from the preceding byte to
    // the colour.
    if (v >= 5.009) b.u8(bookletDrawList);
    b.i32(0xFFFFFF).u8(0).i32(1).i32(0);  // booklet: one empty page
    if (v >= 3.299) {
      side(cardObjects);
      b.i32(1);
    }
    if (v >= 4.999) b.emptySide();
    b.raw(list).raw(trailer);
    return b.data();
  }
};

inline QByteArray ShapeObject(int type, bool v4, int l = 100, int t = 100) {
  Bytes b;
  // Starts with the tag but has no count, so a caller puts the number of objects in front. The box
  // is always 50 by 50, with its corner at l and t.
  b.i32(otShape).common(l, t, l + 50, t + 50, v4).u8(type).u8(0).i32(0).i32(1).u8(0).i32(0xFFFFFF)
      .i32(0).u8(1).i32(0);
  if (v4) b.i32(8);
  return b.data();
}

// The old-format builders parse and compare versions with the production functions, so their gates
// share the tolerance of a thousandth, unlike CurrentStream.
inline double V(const QByteArray& version) { return ParseVersionText(version); }

// An old text record after the tag: common part and text fields.
inline QByteArray OldText(const QByteArray& version, TRect b, const QByteArray& text, int align,
                   int angle = 0, bool locked = true, int valign = 1) {
  Bytes r;
  r.i32(b.Left).i32(b.Top).i32(b.Right).i32(b.Bottom);
  // Before 1.5 the text follows the bounds directly; the builder must leave the byte out, not
  // write a zero.
  if (VersionAtLeast(V(version), 1.5)) r.u8(locked ? 1 : 0);
  r.str(text).font("Courier New", 12, 0, 0x0000FF, canvas::fsBold).i32(0xFFFFFF).u8(1).u8(align)
      .u8(valign).u8(0x55).i32(angle);
  // The last two fields exist from 2.0 on. The 3 is the frame width that the version test expects,
  // where older streams give 0.
  if (VersionAtLeast(V(version), 2)) r.i32(0xFF0000).i32(3);
  return r.data();
}

inline QByteArray OldPicture(const QByteArray& version, int kind, const QByteArray& bytes) {
  Bytes r;
  r.i32(10).i32(10).i32(60).i32(60);
  if (VersionAtLeast(V(version), 1.5)) r.u8(0);
  // The length takes eight bytes here, while a text or a background has a length of four.
  r.i32(0x1FFFFFFF).u8(kind).i64(bytes.size()).raw(bytes);
  return r.data();
}

struct OldStream {
  QByteArray magic = "Veltrane";
  QByteArray version = "2.1";
  QByteArray frontObjects = Bytes().i32(0).data();
  QByteArray discObjects = Bytes().i32(0).data();
  QByteArray frontBackground;  // after the has-picture byte; empty: none
  int holeByte = 0;
  double holeValue = 1.6;
  QByteArray list = Bytes().i32(0).data();

  QByteArray Build() const {
    const double v = V(version);
    Bytes b;
    // The four bytes after the header are 1, 4, 2 and 1; the 2 is the number of columns that the
    // version test checks.
    b.header(magic, version).u8(1).u8(4).u8(2).u8(1);
    b.u8(0);                                // front draw list
    if (VersionAtLeast(v, 2)) b.u8(0);      // inside draw list
    b.u8(1);                                // back draw list
    b.font("Verdana", 11).font("Tahoma", 9);
    b.i32(0x0000FF);  // front
    // An empty frontBackground means no picture, so a single 0 is written; otherwise 1 is followed
    // by the given bytes, which must form the whole background record.
    if (frontBackground.isEmpty()) b.u8(0); else b.u8(1).raw(frontBackground);
    b.raw(frontObjects);
    if (VersionAtLeast(v, 2)) b.i32(0x00FF00).u8(0).i32(0);  // inside
    b.i32(0x808080).u8(0).i32(0);                             // back
    // The spine text follows the back side without a tag or a count, and exists only from 1.4 on.
    if (VersionAtLeast(v, 1.4)) b.raw(OldText(version, {0, 0, 24, 444}, "Spine", 0));
    b.i32(0xFFFFFF).u8(0).raw(discObjects);  // disc
    // The newer gate has to be asked first, because 2.1 also passes the gate for 2.0. A 2.1 stream
    // gets eight bytes, a 2.0 stream one, and an older one none, so the list follows the disc
    // directly.
    if (VersionAtLeast(v, 2.1)) b.f64(holeValue);
    else if (VersionAtLeast(v, 2)) b.u8(holeByte);
    b.raw(list);
    return b.data();
  }
};

}  // namespace streamtest
