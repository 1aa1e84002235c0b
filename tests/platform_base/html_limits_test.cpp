// Pages measured as the rich-text layout's HTML parser builds them: closing tags it ignores
// close nothing, and tables nested or side by side are bounded by the layout's work.
#include "platform/base/html_limits.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

QString Repeated(const char* piece, int times) {
  // An empty piece adds nothing however often it is repeated, which is how cases below leave their
  // elements unclosed.
  QString s;
  for (int i = 0; i < times; ++i) s += QLatin1String(piece);
  return s;
}

QString Page(const QString& body) { return "<html><body>" + body + "</body></html>"; }

QString Nested(const char* open, const char* close, int depth) {
  // Depth 2 with "<div>" and "</div>" gives <div><div>deep</div></div> inside the body; an empty
  // close leaves both open.
  return Page(Repeated(open, depth) + "deep" + Repeated(close, depth));
}

// The cases work largely in pairs around a limit. Eight nested tables pass and nine fail; a
// thousand single tables side by side pass, but two hundred stacks of seven fail although no stack
// is too deep by itself. Eight tables deep also fails once they hold 200 KB of text.
TEST(HtmlLimits, NestingIsCountedAsTheParserNestsTheElements) {
  // Repeated <p>, <li>, <tr> and <td> must not count as nesting, as a new one ends the one before.
  // Likewise </div> ends the <b>, <i> and <font> opened inside it, so 3000 such groups stay flat.
  const struct {
    const char* what;
    QString page;
    // False does not always mean too deep: the page with a character reference in its tag name is
    // refused for a single tag.
    bool within;
  } cases[] = {
      {"an ordinary page", Page("<h1>5.3</h1><p>New:<ul><li>one<li>two</ul><br><img src=x.png><p>end"), true},
      {"tables eight deep", Nested("<table><tr><td>", "</td></tr></table>", 8), true},
      {"tables nine deep", Nested("<table><tr><td>", "</td></tr></table>", 9), false},
      {"3000 tables, each followed by a closing tag of nothing open",
       Nested("<table></b>", "", 3000), false},
      {"3000 tables, each followed by the closing tag of another frame",
       Nested("<table></div><tr></ul><td></blockquote>", "", 3000), false},
      {"tables closed by a tag inside a quoted attribute", Nested("<table title=\"</table>\">", "", 300), false},
      {"tables named with a blank before the name", Nested("< table >", "", 300), false},
      {"tables named in quotes", Nested("<\"table\">", "", 300), false},
      {"a tag name written with a character reference", Page("<t&#97;ble>x"), false},
      {"divs a hundred deep", Nested("<div>", "</div>", 100), false},
      {"bold 3000 deep, each followed by a closing italic", Nested("<b></i>", "", 3000), false},
      {"closing an outer element closes those inside it", Page(Repeated("<div><b><i><font>x</div>", 3000)), true},
      {"a thousand paragraphs never closed", Page(Repeated("<p>x", 1000)), true},
      {"a thousand list items never closed", Page("<ul>" + Repeated("<li>x", 1000)), true},
      {"a thousand cells outside any table", Page(Repeated("<td>x", 1000)), true},
      {"a thousand rows and cells never closed", Page("<table>" + Repeated("<tr><td>x<td>y", 1000)), true},
      {"a thousand tables side by side", Page(Repeated("<table><tr><td>x</td></tr></table>", 1000)), true},
      {"tags inside comments", Page(Repeated("<!-- <table><tr><td> -->", 1000)), true},
      {"two hundred tables seven deep side by side",
       Page(Repeated("<table><tr><td><table><tr><td><table><tr><td><table><tr><td><table><tr><td><table><tr><td>"
                     "<table><tr><td>x</td></tr></table></td></tr></table></td></tr></table></td></tr></table>"
                     "</td></tr></table></td></tr></table></td></tr></table>",
                     200)),
       false},
      {"text of 200 KB eight tables deep", Page(Repeated("<table><tr><td>", 8) + QString(200 * 1024, 'x')), false},
  };
  // EXPECT rather than ASSERT lets the remaining pages run after a mismatch, and the description
  // tells which page failed.
  for (const auto& c : cases) EXPECT_EQ(html::PageWithinLimits(c.page), c.within) << c.what;
}

}  // namespace
