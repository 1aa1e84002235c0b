// The stream primitives: byte order, bounds checks, lengths and counts, the header fields and
// the version text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/stream/document_stream.h"
#include "core/stream/stream_io.h"
#include "tests/core/stream_test_support.h"

using streamtest::Bytes;

namespace {

// Runs fn on a fresh reader over data and returns the kind of the TStreamError it throws. When fn
// returns normally, the failure is recorded without ending the test, and ekRefused only gives the
// function a value; the table below expects that kind in no case.
template <class Fn>
TStreamError::TKind ErrorOf(const QByteArray& data, Fn fn) {
  TStreamReader r(data);
  try {
    fn(r);
  } catch (const TStreamError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no error";
  return TStreamError::ekRefused;
}

}  // namespace

TEST(StreamIo, WritesLittleEndianAndReadsItBack) {
  TStreamWriter w;
  w.WriteInt32(0x01020304);
  w.WriteInt32(-2);
  w.WriteInt64(int64_t{0x0102030405060708});
  w.WriteDouble(5.02);
  w.WriteStr("ab");
  w.WriteBool(true);
  // Low byte first, so 0x01020304 starts with 04, and -2 in two's complement gives FE FF FF FF.
  // The first eight bytes hold both 32-bit values.
  EXPECT_EQ(w.Data().left(8), QByteArray("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
  EXPECT_EQ(w.Data().mid(8, 8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  TStreamReader r(w.Data());
  EXPECT_EQ(r.ReadInt32("a"), 0x01020304);
  EXPECT_EQ(r.ReadInt32("b"), -2);
  EXPECT_EQ(r.ReadInt64("c"), int64_t{0x0102030405060708});
  EXPECT_DOUBLE_EQ(r.ReadDouble("d"), 5.02);
  EXPECT_EQ(r.ReadStr("e"), "ab");
  EXPECT_TRUE(r.ReadBool("f"));
  EXPECT_TRUE(r.AtEnd());
}

TEST(StreamIo, ReadsPastTheEndOrOfImpossibleSizesFail) {
  using K = TStreamError;
  struct Case {
    const char* name;
    QByteArray data;
    std::function<void(TStreamReader&)> read;
    TStreamError::TKind kind;
  };
  // Each case sits just outside one rule. The 11-byte text is wholly present, so only the cap of
  // 10 can reject it. A count of 3 with records of at least 9 bytes needs 27 bytes and finds 26.
  // With a record size of 0 the bytes left set no limit, so the huge count has to fail on its own
  // value.
  const Case cases[] = {
      {"byte of nothing", "", [](TStreamReader& r) { r.ReadByte("x"); }, K::ekTruncated},
      {"int32 of 3 bytes", "abc", [](TStreamReader& r) { r.ReadInt32("x"); }, K::ekTruncated},
      {"int64 of 7 bytes", "abcdefg", [](TStreamReader& r) { r.ReadInt64("x"); }, K::ekTruncated},
      {"negative length", Bytes().i32(-1).data(), [](TStreamReader& r) { r.ReadStr("x"); }, K::ekBadValue},
      {"length past the end", Bytes().i32(5).raw("abcd").data(), [](TStreamReader& r) { r.ReadStr("x"); },
       K::ekTruncated},
      {"length over the cap", Bytes().i32(11).raw(QByteArray(11, 'a')).data(),
       [](TStreamReader& r) { r.ReadStr("x", 10); }, K::ekBadValue},
      {"negative count", Bytes().i32(-1).data(), [](TStreamReader& r) { r.ReadCount("x", 1); }, K::ekBadValue},
      {"count over the cap", Bytes().i32(0x7FFFFFFF).data(), [](TStreamReader& r) { r.ReadCount("x", 0); },
       K::ekBadValue},
      {"more records than bytes", Bytes().i32(3).raw(QByteArray(26, 0)).data(),
       [](TStreamReader& r) { r.ReadCount("x", 9); }, K::ekTruncated},
      {"not a number", Bytes().f64(std::nan("")).data(), [](TStreamReader& r) { r.ReadDouble("x"); },
       K::ekBadValue},
      {"infinity", Bytes().f64(-std::numeric_limits<double>::infinity()).data(),
       [](TStreamReader& r) { r.ReadDouble("x"); }, K::ekBadValue},
      {"out of range", Bytes().i32(11).data(), [](TStreamReader& r) { r.ReadInt32InRange("x", 0, 10); },
       K::ekBadValue},
      {"header of 63 bytes", QByteArray(63, 0), [](TStreamReader& r) { TDocumentHeader::Read(r); },
       K::ekTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.data, c.read), c.kind);
  }
  // A count that fits exactly is accepted.
  TStreamReader r(Bytes().i32(3).raw(QByteArray(27, 0)).data());
  // 3 records of 9 bytes fill the 27 bytes left exactly; with the 26-byte case above this fixes
  // the boundary.
  EXPECT_EQ(r.ReadCount("x", 9), 3);
}

TEST(StreamIo, TextEndsAtAZeroByteAndTheWholeLengthIsConsumed) {
  // The length written is 5, although the text ends after two characters. Reading 7 next shows
  // that the reader moved past all five bytes and did not stop at the zero.
  TStreamReader r(Bytes().str(QByteArray("ab\0cd", 5)).i32(7).data());
  EXPECT_EQ(r.ReadStr("x"), "ab");
  EXPECT_EQ(r.ReadInt32("y"), 7);
}

TEST(StreamIo, HeaderFieldsStayInsideTheHeader) {
  QByteArray h(64, 'Z');
  // Both length bytes claim more than their fields hold: 255 against 50 bytes at offsets 1 to 50,
  // and 200 against 12 bytes at offsets 52 to 63. The lengths must be cut to the field, and the
  // position must still end at 64.
  h[0] = static_cast<char>(255);
  h[51] = static_cast<char>(200);
  TStreamReader r(h);
  const TDocumentHeader header = TDocumentHeader::Read(r);
  EXPECT_EQ(header.Magic, QByteArray(50, 'Z'));
  EXPECT_EQ(header.VersionText, QByteArray(12, 'Z'));
  EXPECT_EQ(r.Position(), 64);
  const TDocumentHeader written{"Quillora", "5.02"};
  EXPECT_EQ(written.ToBytes(), Bytes().header("Quillora", "5.02").data());
}

TEST(StreamIo, VersionTextsAreNumbersWithADotOrNothing) {
  // Digits with at most one dot are a number; signs, blanks, commas, exponents and hex are not,
  // and give 9999. That value lies above the real versions, so "at least" gates pass and "at most"
  // gates fail, as the last case of the next test shows.
  const std::pair<const char*, double> cases[] = {
      {"5.02", 5.02}, {"3", 3.0},       {"5.", 5.0},       {".5", 0.5},     {"", 9999.0},
      {".", 9999.0},  {"5,02", 9999.0}, {" 5", 9999.0},    {"5.0.2", 9999.0}, {"1e3", 9999.0},
      {"+5", 9999.0}, {"-1", 9999.0},   {"inf", 9999.0},   {"nan", 9999.0}, {"0x5", 9999.0},
  };
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(ParseVersionText(text), value) << text;
}

TEST(StreamIo, VersionGatesAllowAThousandth) {
  struct Case {
    double v, x;
    bool atLeast, atMost;
  };
  // 4.9995 is 0.0005 below 5.0 and counts as equal both ways, while 4.998 is 0.002 below and fails
  // "at least". On the other side 5.0205 still passes "at most 5.02", and 5.03 does not.
  const Case cases[] = {
      {5.0, 5.0, true, true},    {4.9995, 5.0, true, true}, {4.998, 5.0, false, true},
      {5.0205, 5.02, true, true}, {5.03, 5.02, true, false}, {9999.0, 5.02, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionAtLeast(c.v, c.x), c.atLeast) << c.v << " " << c.x;
    EXPECT_EQ(VersionAtMost(c.v, c.x), c.atMost) << c.v << " " << c.x;
  }
}
