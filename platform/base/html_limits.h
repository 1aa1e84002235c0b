#pragma once
// What an HTML page asks of Qt's rich-text layout, measured before the page is shown.
//
// Qt's HTML parser builds a tree of its own: it ignores a closing tag whose element is not
// open, closes every element between a closing tag and the element it names, lets a new
// paragraph or list item close the one it stands in, and adds the table and row around a cell
// written without them. The measure follows those rules, so that a closing tag the parser
// ignores lowers no count. Where a rule is not followed exactly, the measure errs deeper.
#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

namespace html {

struct TPageLimits {
  int Depth;            // elements inside one another, the page's own html and body included
  int Tables;           // tables inside one another
  qint64 TableWork;     // the layout's work for the tables, see below
};

// The layout lays a table's cells out again for each table around them, so every element
// and every 256 characters of text inside tables counts 2^(tables around it).
inline constexpr TPageLimits kDefaultPageLimits{48, 8, qint64(1) << 15};

// True when the page's tree stays within the limits. A page whose tag names are written with
// character entities (which the parser decodes) is outside them.
bool PageWithinLimits(QStringView page, const TPageLimits& limits = kDefaultPageLimits);
// The same for a page of UTF-8 bytes, which must also be at most maxBytes long.
bool PageWithinLimits(const QByteArray& page, qsizetype maxBytes);

}  // namespace html
