// The table of the label's size values: complete, matching a new label, and driving the document
// stream's writing, reading and checking of every value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "core/document/label_sizes.h"
#include "core/stream/document_stream.h"

namespace {

// Where the size values start in a current stream: header, list settings, two font records.
constexpr int kSizesOffset = kDocumentHeaderSize + 4 + 2 * TFontRecord::kSize;

void PutDouble(QByteArray& data, qsizetype at, double v) {
  std::memcpy(data.data() + at, &v, sizeof v);  // little-endian machine
}

}  // namespace

TEST(LabelSizes, TheTableNamesEveryValueOnceWithANewLabelsDefault) {
  const TCDLabel label;
  std::set<const double*> members;  // where each value lives in the label
  std::set<std::string> names;
  for (const TLabelSizeValue& size : kLabelSizeValues) {
    SCOPED_TRACE(size.Name);
    members.insert(&(label.*size.Member));
    names.insert(size.Name);
    EXPECT_DOUBLE_EQ(label.*size.Member, size.Default);
    EXPECT_TRUE(size.Allows(size.Default));
  }
  EXPECT_EQ(members.size(), 18u);
  EXPECT_EQ(names.size(), 18u);
}

TEST(LabelSizes, EveryValueTravelsThroughTheStreamInItsPlace) {
  TCDLabel original;
  double step = 0.125;
  for (const TLabelSizeValue& size : kLabelSizeValues) {
    original.*size.Member = size.Default + step;
    step += 0.125;
  }
  const QByteArray bytes = original.SaveToBytes(false);
  for (int i = 0; i < kLabelSizeCount; ++i) {
    double stored = 0;
    std::memcpy(&stored, bytes.constData() + kSizesOffset + 8 * i, sizeof stored);
    EXPECT_DOUBLE_EQ(stored, original.*kLabelSizeValues[i].Member) << kLabelSizeValues[i].Name;
  }
  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  for (const TLabelSizeValue& size : kLabelSizeValues)
    EXPECT_DOUBLE_EQ(copy.*size.Member, original.*size.Member) << size.Name;
}

TEST(LabelSizes, AnImpossibleValueIsRefusedByItsNameAndLeavesTheDesignAlone) {
  const QByteArray good = TCDLabel().SaveToBytes(false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < kLabelSizeCount; ++i) {
    const TLabelSizeValue& size = kLabelSizeValues[i];
    SCOPED_TRACE(size.Name);
    for (double bad : {nan, -0.5, kMaxSideInches + 1, 0.0}) {
      QByteArray data = good;
      PutDouble(data, kSizesOffset + 8 * i, bad);
      TCDLabel l;
      const QByteArray before = l.SaveToBytes(false);
      if (bad == 0.0 && size.Limit == TLabelSizeValue::lmExtent) {
        // A hole, spine or corner may be 0.
        l.LoadFromStream(data, false);
        EXPECT_EQ(l.*size.Member, 0.0);
        continue;
      }
      try {
        l.LoadFromStream(data, false);
        ADD_FAILURE() << "read " << bad;
      } catch (const TStreamError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(std::string(size.Name) + ": ", 0), 0u) << e.what();
      }
      EXPECT_EQ(l.SaveToBytes(false), before);
    }
  }
}
