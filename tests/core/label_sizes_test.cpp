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

// Overwrites eight bytes in place, leaving the length alone; at + 8 must lie within the data. The
// write detaches the array, so the one it was copied from keeps its values.
void PutDouble(QByteArray& data, qsizetype at, double v) {
  std::memcpy(data.data() + at, &v, sizeof v);  // little-endian machine
}

}  // namespace

// The sets drop duplicates: 18 distinct entries in both means that no two rows of the table share
// an index or a name.
TEST(LabelSizes, TheTableNamesEveryValueOnceWithANewLabelsDefault) {
  const TCDLabel label;
  std::set<int> indexes;  // where each value lives in the label
  std::set<std::string> names;
  for (const TLabelSizeValue& size : kLabelSizeValues) {
    SCOPED_TRACE(size.Name);
    indexes.insert(size.Index);
    names.insert(size.Name);
    EXPECT_DOUBLE_EQ(label.SizeValue(size.Index), size.Default);
    // A default outside its own limits would make a new label's saved design unreadable.
    EXPECT_TRUE(size.Allows(size.Default));
  }
  EXPECT_EQ(indexes.size(), 18u);
  EXPECT_EQ(names.size(), 18u);
}

TEST(LabelSizes, EachNamedValueIsTheValueOfItsIndex) {
  TCDLabel label;
  // Gives each index its own value, from 1.0 up to 3.125 for index 17, so two swapped members are
  // noticed. Multiples of 0.125 are exact in binary, which allows plain equality below.
  for (int i = 0; i < kLabelSizeCount; ++i) label.SetSizeValue(i, 1.0 + 0.125 * i);
  const std::pair<const double&, TLabelSize> named[] = {
      {label.FFrontWidth, svFrontWidth},         {label.FFrontHeight, svFrontHeight},
      {label.FBackWidth, svBackWidth},           {label.FBackHeight, svBackHeight},
      {label.FBackSpineWidth, svBackSpineWidth}, {label.FDiscDiameter, svDiscDiameter},
      {label.FDiscHoleDiameter, svDiscHoleDiameter}, {label.FDVDHeight, svDVDHeight},
      {label.FDVDWidth, svDVDWidth},             {label.FDVDSpineWidth, svDVDSpineWidth},
      {label.FBookletWidth, svBookletWidth},     {label.FBookletHeight, svBookletHeight},
      {label.FCardWidth, svCardWidth},           {label.FCardHeight, svCardHeight},
      {label.FCardHoleDiameter, svCardHoleDiameter},
      {label.FCardCornerDiameter, svCardCornerDiameter},
      {label.FSleeveWidth, svSleeveWidth},       {label.FSleeveHeight, svSleeveHeight},
  };
  for (const auto& [value, index] : named) EXPECT_EQ(value, 1.0 + 0.125 * int{index}) << index;
  // An index outside the values reads 0 and stores nothing.
  label.SetSizeValue(kLabelSizeCount, 9.0);
  // The index is a signed int, so both ends need the check. The loop at the end shows that neither
  // write landed on a real value.
  label.SetSizeValue(-1, 9.0);
  EXPECT_EQ(label.SizeValue(kLabelSizeCount), 0.0);
  EXPECT_EQ(label.SizeValue(-1), 0.0);
  for (int i = 0; i < kLabelSizeCount; ++i) EXPECT_EQ(label.SizeValue(i), 1.0 + 0.125 * i);
}

TEST(LabelSizes, EveryValueTravelsThroughTheStreamInItsPlace) {
  TCDLabel original;
  double step = 0.125;
  // The added step grows from 0.125 to 2.25, so values with equal defaults still differ from each
  // other in the stream.
  for (const TLabelSizeValue& size : kLabelSizeValues) {
    original.SetSizeValue(size.Index, size.Default + step);
    step += 0.125;
  }
  const QByteArray bytes = original.SaveToBytes(false);
  // The stream follows the order of the table rows, not the index numbers: row 3 lies 24 bytes
  // past kSizesOffset, whatever its Index is.
  for (int i = 0; i < kLabelSizeCount; ++i) {
    double stored = 0;
    // Copied out byte by byte, since the offset need not be aligned for a double.
    std::memcpy(&stored, bytes.constData() + kSizesOffset + 8 * i, sizeof stored);
    EXPECT_DOUBLE_EQ(stored, original.SizeValue(kLabelSizeValues[i].Index)) << kLabelSizeValues[i].Name;
  }
  TCDLabel copy;
  copy.LoadFromStream(bytes, false);
  for (const TLabelSizeValue& size : kLabelSizeValues)
    EXPECT_DOUBLE_EQ(copy.SizeValue(size.Index), original.SizeValue(size.Index)) << size.Name;
}

TEST(LabelSizes, AnImpossibleValueIsRefusedByItsNameAndLeavesTheDesignAlone) {
  const QByteArray good = TCDLabel().SaveToBytes(false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < kLabelSizeCount; ++i) {
    const TLabelSizeValue& size = kLabelSizeValues[i];
    SCOPED_TRACE(size.Name);
    // NaN needs its own case because comparisons with it are false, so a check written as "below
    // or above the limit" lets it through. Zero is refused or accepted depending on the row's
    // Limit.
    for (double bad : {nan, -0.5, kMaxSideInches + 1, 0.0}) {
      QByteArray data = good;
      PutDouble(data, kSizesOffset + 8 * i, bad);
      TCDLabel l;
      const QByteArray before = l.SaveToBytes(false);
      if (bad == 0.0 && size.Limit == TLabelSizeValue::lmExtent) {
        // A hole, spine or corner may be 0.
        l.LoadFromStream(data, false);
        EXPECT_EQ(l.SizeValue(size.Index), 0.0);
        continue;
      }
      // Caught by hand and not with EXPECT_THROW, because the message is examined too.
      try {
        l.LoadFromStream(data, false);
        ADD_FAILURE() << "read " << bad;
      } catch (const TStreamError& e) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the value's name and a colon.
        EXPECT_EQ(std::string(e.what()).rfind(std::string(size.Name) + ": ", 0), 0u) << e.what();
      }
      // Reached after a refusal: the label must still write what it wrote before the load.
      EXPECT_EQ(l.SaveToBytes(false), before);
    }
  }
}
