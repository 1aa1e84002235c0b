// The shipped layouts fit label sheets that users can buy: each is checked against the sheet
// definitions of the label-sheet database that Debian's glabels-data installs. Layouts for
// plain paper (booklets, sleeves, box covers, inserts to cut out) have no sheet to fit.
#include "layout_test_util.h"
#include "platform/shell/folders.h"
#include "printing/print_layout.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QPointF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kSheetFolder = QStringLiteral("/usr/share/libglabels-3.0/templates");

// A length of the database ("12.5mm", "165.827pt", "4.625in") in millimetres.
double Millimetres(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*([-+0-9.eE]+)\\s*([a-z]*)\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return 0;
  const double value = m.captured(1).toDouble();
  const QString unit = m.captured(2);
  if (unit == "mm") return value;
  if (unit == "cm") return value * 10;
  if (unit == "in") return value * 25.4;
  return value * 25.4 / 72;  // points, the database's default unit
}

// One label position of a sheet, in millimetres from the sheet's top-left corner.
struct SheetLabel {
  QPointF centre;
  double width = 0, height = 0;
  double hole = 0;  // diameter; 0 for a label without a hole
};

class SheetDatabase {
 public:
  bool Load() {
    const QStringList files =
        QDir(kSheetFolder).entryList({QStringLiteral("*-templates.xml")}, QDir::Files);
    for (const QString& name : files) {
      QFile f(kSheetFolder + "/" + name);
      if (!f.open(QIODevice::ReadOnly)) continue;
      auto doc = std::make_shared<QDomDocument>();
      if (!doc->setContent(&f)) continue;
      docs_.push_back(doc);
      for (QDomElement t = doc->documentElement().firstChildElement("Template"); !t.isNull();
           t = t.nextSiblingElement("Template"))
        templates_.insert(Key(t.attribute("brand"), t.attribute("part")), t);
    }
    return !templates_.isEmpty();
  }

  // Every label position of the sheet; with a portion, only that part of each label counts
  // (a front insert whose label also carries the folded flap).
  std::vector<SheetLabel> Labels(const QString& brand, const QString& part, double portionLeft,
                                 double portionWidth) const {
    QDomElement t = templates_.value(Key(brand, part));
    for (int hops = 0; !t.isNull() && t.hasAttribute("equiv") && hops < 8; ++hops)
      t = templates_.value(Key(brand, t.attribute("equiv")));
    std::vector<SheetLabel> labels;
    if (t.isNull()) return labels;
    for (QDomElement l = t.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
      double w = 0, h = 0, hole = 0;
      if (l.tagName() == "Label-cd") {
        const double r = Millimetres(l.attribute("radius"));
        w = l.hasAttribute("width") ? Millimetres(l.attribute("width")) : 2 * r;
        h = l.hasAttribute("height") ? Millimetres(l.attribute("height")) : 2 * r;
        hole = 2 * Millimetres(l.attribute("hole"));  // the database gives the hole's radius
      } else if (l.tagName() == "Label-rectangle") {
        w = Millimetres(l.attribute("width"));
        h = Millimetres(l.attribute("height"));
      } else {
        continue;
      }
      const double left = portionWidth > 0 ? portionLeft : 0;
      const double width = portionWidth > 0 ? portionWidth : w;
      for (QDomElement g = l.firstChildElement("Layout"); !g.isNull();
           g = g.nextSiblingElement("Layout")) {
        const int nx = g.attribute("nx").toInt(), ny = g.attribute("ny").toInt();
        const double x0 = Millimetres(g.attribute("x0")), y0 = Millimetres(g.attribute("y0"));
        const double dx = Millimetres(g.attribute("dx")), dy = Millimetres(g.attribute("dy"));
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i)
            labels.push_back({QPointF(x0 + i * dx + left + width / 2, y0 + j * dy + h / 2), width, h, hole});
      }
    }
    return labels;
  }

 private:
  static QString Key(const QString& brand, const QString& part) { return brand + "\n" + part; }
  std::vector<std::shared_ptr<QDomDocument>> docs_;
  QHash<QString, QDomElement> templates_;
};

struct Sheet {
  const char* brand;
  const char* part;
  double portionLeft = 0, portionWidth = 0;
};

// Which sheet each shipped layout is made for: one sheet per layout, named in its name (the
// maker and part code of the database) so that a user can pick the layout for the stock at hand.
struct Fit {
  const char* layout;
  Sheet sheet;
};

const std::vector<Fit>& Fits() {
  static const std::vector<Fit> fits = {
      {"A4 2 CD labels 116 mm, 41 mm hole (Herma 4093)", {"Herma", "4093"}},
      {"A4 2 CD labels 117 mm full face, 17 mm hole (Avery L7676)", {"Avery", "L7676"}},
      {"A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)", {"Avery", "L6043"}},
      {"A4 2 CD labels 118 mm full face, 17 mm hole (Rayfilm CD07)", {"Rayfilm", "CD07"}},
      {"A4 2 CD labels 118 mm, 41 mm hole (Rayfilm CD04 (medium))", {"Rayfilm", "CD04 (medium)"}},
      {"A4 8 business card CD labels (Rayfilm CRD1)", {"Rayfilm", "CRD1"}},
      // The sheet's label carries a 30 mm flap left of the fold; the front is the rest.
      {"A4 CD front insert (Hama 50432-1)", {"Hama", "50432-1", 30, 121}},
      {"A4 CD back inlay (Hama 50432-2)", {"Hama", "50432-2"}},
      {"Letter 2 CD labels 117 mm full face, 17 mm hole (Avery 8960)", {"Avery", "8960"}},
      {"Letter 2 CD labels 117 mm, 41 mm hole (Avery 5691-Disc)", {"Avery", "5691-Disc"}},
      {"Letter 2 CD labels 118 mm full face, 17 mm hole (Avery 8960)", {"Avery", "8960"}},
      {"Letter 2 CD labels 118 mm, 41 mm hole (Avery 5691-Disc)", {"Avery", "5691-Disc"}},
  };
  return fits;
}

constexpr double kTolerance = 0.75;  // millimetres, strictly below one
constexpr double kFullFaceHole = 20.0;     // holes below this are "full face" stock

QString ShippedFolder() { return shell::ProgramFolder() + QStringLiteral("Layouts/"); }

TEST(StockSheets, EveryShippedLayoutFitsItsSheetOrIsForPlainPaper) {
  SheetDatabase db;
  if (!db.Load()) GTEST_SKIP() << "the label-sheet database (glabels-data) is not installed";
  const auto kinds = layouttest::DefaultKinds();
  const QStringList files =
      QDir(ShippedFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    auto layout = TPrintLayout::Create(ShippedFolder() + file, kinds);
    const std::string name = layout->FName.toStdString();
    SCOPED_TRACE(name);
    const auto fit = std::find_if(Fits().begin(), Fits().end(),
                                  [&](const Fit& f) { return layout->FName == f.layout; });
    if (fit == Fits().end()) {
      EXPECT_TRUE(layout->FName.endsWith("(plain paper)"))
          << "no label sheet is named for this layout, and it is not for plain paper";
      continue;
    }
    const Sheet& s = fit->sheet;
    EXPECT_TRUE(layout->FName.contains(QStringLiteral("(%1 %2)").arg(s.brand, s.part)))
        << "the name does not say which sheet the layout fits";
    const double toMm = layout->ToInches(1.0) * 25.4;
    for (size_t i = 0; i < layout->FPlacedItems.size(); ++i) {
      const TPlacedPrintItem& p = *layout->FPlacedItems[i];
      const auto labels = db.Labels(s.brand, s.part, s.portionLeft, s.portionWidth);
      ASSERT_FALSE(labels.empty()) << "sheet " << s.brand << " " << s.part << " not in the database";
      const bool disc = p.FItem->FKind == 4;
      const double w = p.Width() * toMm, h = (disc ? p.Width() : p.Height()) * toMm;
      const QPointF centre(p.GetLeft() * toMm + w / 2, p.GetTop() * toMm + h / 2);
      const SheetLabel* nearest = nullptr;
      double distance = std::numeric_limits<double>::max();
      for (const auto& l : labels) {
        const double d = std::hypot(l.centre.x() - centre.x(), l.centre.y() - centre.y());
        if (d < distance) distance = d, nearest = &l;
      }
      SCOPED_TRACE("label " + std::to_string(i) + " on " + s.brand + " " + s.part);
      EXPECT_LE(std::abs(nearest->centre.x() - centre.x()), kTolerance)
          << "centre x is off by " << centre.x() - nearest->centre.x() << " mm";
      EXPECT_LE(std::abs(nearest->centre.y() - centre.y()), kTolerance)
          << "centre y is off by " << centre.y() - nearest->centre.y() << " mm";
      EXPECT_LE(std::abs(nearest->width - w), kTolerance) << "width " << w << " mm, sheet " << nearest->width;
      EXPECT_LE(std::abs(nearest->height - h), kTolerance) << "height " << h << " mm, sheet " << nearest->height;
      if (disc) {
        const double hole = p.Height() * toMm;
        const bool bothFullFace = hole < kFullFaceHole && nearest->hole < kFullFaceHole;
        EXPECT_TRUE(bothFullFace || std::abs(nearest->hole - hole) <= kTolerance)
            << "hole " << hole << " mm, sheet " << nearest->hole << " mm";
      }
    }
    // Every label of the sheet is used once.
    EXPECT_EQ(layout->FPlacedItems.size(), db.Labels(s.brand, s.part, s.portionLeft, s.portionWidth).size());
  }
}

}  // namespace
