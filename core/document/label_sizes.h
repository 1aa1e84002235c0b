#pragma once
// The label's eighteen size values (inches), in their stored order, as one table: the document
// stream writes, reads, primes and takes them over through it, and anything else that walks
// all of them (a properties page, a layout) uses it too instead of naming each value.
#include <array>

#include "core/document/cd_label.h"

struct TLabelSizeValue {
  // What a value may hold: a size shapes a part (above 0, at most kMaxSideInches); an extent is
  // a hole, a spine or a corner (0 allowed, at most kMaxSideInches).
  enum TLimit { lmSize, lmExtent };

  const char* Name;  // how messages name it ("front width")
  TLabelSize Index;  // TCDLabel::SizeValue, SetSizeValue
  double Default;
  TLimit Limit;
  double FromVersion;  // the first document stream version that stores it

  // Whether the value may be held.
  bool Allows(double inches) const;
};

inline constexpr std::array<TLabelSizeValue, kLabelSizeCount> kLabelSizeValues{{
    {"front width", svFrontWidth, label_defaults::FrontWidth, TLabelSizeValue::lmSize, 0},
    {"front height", svFrontHeight, label_defaults::FrontHeight, TLabelSizeValue::lmSize, 0},
    {"back width", svBackWidth, label_defaults::BackWidth, TLabelSizeValue::lmSize, 0},
    {"back height", svBackHeight, label_defaults::BackHeight, TLabelSizeValue::lmSize, 0},
    {"back spine width", svBackSpineWidth, label_defaults::BackSpineWidth,
     TLabelSizeValue::lmExtent, 0},
    {"disc diameter", svDiscDiameter, label_defaults::DiscDiameter,
     TLabelSizeValue::lmSize, 0},
    {"disc hole diameter", svDiscHoleDiameter, label_defaults::DiscHoleDiameter,
     TLabelSizeValue::lmExtent, 0},
    {"DVD height", svDVDHeight, label_defaults::DVDHeight, TLabelSizeValue::lmSize, 0},
    {"DVD width", svDVDWidth, label_defaults::DVDWidth, TLabelSizeValue::lmSize, 0},
    {"DVD spine width", svDVDSpineWidth, label_defaults::DVDSpineWidth,
     TLabelSizeValue::lmExtent, 0},
    {"booklet width", svBookletWidth, label_defaults::BookletWidth,
     TLabelSizeValue::lmSize, 0},
    {"booklet height", svBookletHeight, label_defaults::BookletHeight,
     TLabelSizeValue::lmSize, 0},
    {"card width", svCardWidth, label_defaults::CardWidth, TLabelSizeValue::lmSize, 3.3},
    {"card height", svCardHeight, label_defaults::CardHeight, TLabelSizeValue::lmSize,
     3.3},
    {"card hole diameter", svCardHoleDiameter, label_defaults::CardHoleDiameter,
     TLabelSizeValue::lmExtent, 3.3},
    {"card corner diameter", svCardCornerDiameter, label_defaults::CardCornerDiameter,
     TLabelSizeValue::lmExtent, 3.3},
    {"sleeve width", svSleeveWidth, label_defaults::SleeveWidth, TLabelSizeValue::lmSize,
     5},
    {"sleeve height", svSleeveHeight, label_defaults::SleeveHeight,
     TLabelSizeValue::lmSize, 5},
}};

// Copies every size value of one label into another.
void CopyLabelSizes(const TCDLabel& from, TCDLabel& to);
