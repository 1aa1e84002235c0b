#pragma once
// A plain object for the object tests, and a label without a view whose parts sit at (0, 0).
#include <QString>

#include "core/document/cd_label.h"
#include "core/objects/cd_object.h"
#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_side.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/sleeve.h"

// An object with bounds and a name; with text it takes part in merge-field renames.
class Box : public TCDObject {
 public:
  Box(TCDSide* side, TRect bounds, QString name = {}) : TCDObject(side), name(std::move(name)) {
    FBounds = bounds;
  }
  void RewriteRichText(const TRichTextRewrite& rewrite) override {
    if (!text.isEmpty()) text = rewrite(text);
  }

  QString name;
  QString text;
};

// Adds a Box to the side's current list and returns it.
inline Box* AddBox(TCDSide* side, TRect bounds, QString name = {}, bool selected = false) {
  auto* box = new Box(side, bounds, std::move(name));
  box->FSelected = selected;
  side->FObjects->Add(box);
  return box;
}

// The names of the boxes of a list in list order ("?" for other objects), e.g. "ABCD".
inline QString Order(const TCDObjectList& list) {
  QString out;
  for (const TCDObject* obj : list.FList) {
    const auto* box = dynamic_cast<const Box*>(obj);
    out += box && !box->name.isEmpty() ? box->name : QStringLiteral("?");
  }
  return out;
}
