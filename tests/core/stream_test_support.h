#pragma once
// Helpers of the document stream tests: stand-in object kinds that use the shared record
// helpers, and a byte builder that assembles streams field by field without the production
// writer.
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/cd_object.h"
#include "core/document_stream.h"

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
  void LoadFromStream(TStreamReader& r) override {
    TCDObject::LoadFromStream(r);
    Text.Load(r);
  }
  void LoadFromOldStream(TStreamReader& r) override {
    TCDObject::LoadFromOldStream(r);
    TOldTextRecord old;
    old.Load(r);
    Old = old;
    Text = old.ToTextRecord();
  }
  TTextRecord Text;
  TOldTextRecord Old;
};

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
    FBounds = ConvertOldCircledBounds(FSide->FRect, FBounds, Text.Angle, InsideOut, Text.Angle);
  }
  bool InsideOut = false;
};

class FakePicture : public TCDObject {
 public:
  using TCDObject::TCDObject;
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
  void Put(TObjectTypeTag tag, TObjectFactory f) {
    saved_.emplace_back(tag, RegisterObjectKind(tag, std::move(f)));
  }
  std::vector<std::pair<TObjectTypeTag, TObjectFactory>> saved_;
};

// Little-endian bytes, field by field.
class Bytes {
 public:
  Bytes& u8(int v) { b_.append(static_cast<char>(v)); return *this; }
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
    std::memcpy(&u, &v, 8);
    return i64(u);
  }
  Bytes& str(const QByteArray& s) { i32(s.size()); b_.append(s); return *this; }
  Bytes& raw(const QByteArray& s) { b_.append(s); return *this; }
  Bytes& zeros(int n) { b_.append(QByteArray(n, '\0')); return *this; }
  // The 64-byte header.
  Bytes& header(const QByteArray& magic, const QByteArray& version) {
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
    if (v4) i32(0).u8(0).zeros(3).i32(5).i32(5).i32(50);
    return *this;
  }
  // An empty side record.
  Bytes& emptySide(int color = 0xFFFFFF) { return u8(1).u8(1).i32(color).u8(0).i32(0); }
  // A text record without the common part.
  Bytes& textFields(const QByteArray& rtf, bool v4) {
    str(rtf).i32(0xFFFFFF).u8(1).u8(0).u8(0);
    if (v4) u8(0);
    return i32(0).i32(0).i32(0);
  }
  const QByteArray& data() const { return b_; }
  int size() const { return static_cast<int>(b_.size()); }

 private:
  QByteArray b_;
};

}  // namespace streamtest
