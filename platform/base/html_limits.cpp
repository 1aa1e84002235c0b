#include "platform/base/html_limits.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace html {
namespace {

// The elements whose name changes where the parser puts them.
enum class TKind { Other, Table, Row, Cell, HeaderCell, Section, Caption, List, ListTerm, Paragraph, Item, Empty };

TKind KindOf(const QString& name) {
  static const struct {
    const char* name;
    TKind kind;
  } kinds[] = {
      {"table", TKind::Table}, {"tr", TKind::Row},        {"td", TKind::Cell},         {"th", TKind::HeaderCell},
      {"thead", TKind::Section}, {"tbody", TKind::Section}, {"tfoot", TKind::Section},   {"caption", TKind::Caption},
      {"dl", TKind::List},     {"dd", TKind::ListTerm},   {"dt", TKind::ListTerm},     {"p", TKind::Paragraph},
      {"li", TKind::Item},     {"img", TKind::Empty},     {"br", TKind::Empty},        {"hr", TKind::Empty},
      {"meta", TKind::Empty},
  };
  for (const auto& k : kinds)
    if (name == QLatin1String(k.name)) return k.kind;
  return TKind::Other;
}

// Whether an element of kind child may stand directly in one of kind parent; the parser
// closes elements until it may.
bool AllowedIn(TKind child, TKind parent) {
  switch (child) {
    case TKind::ListTerm:
      return parent == TKind::List;
    case TKind::Row:
      return parent == TKind::Table || parent == TKind::Section;
    case TKind::Cell:
    case TKind::HeaderCell:
      return parent == TKind::Row;
    case TKind::Section:
    case TKind::Caption:
      return parent == TKind::Table;
    default:
      return true;
  }
}

struct TOpen {
  QString name;
  TKind kind;
};

class TMeasure {
 public:
  TMeasure(QStringView text, const TPageLimits& limits) : txt_(text), limits_(limits) {}

  bool Run() {
    qsizetype textRun = 0;
    while (pos_ < txt_.size()) {
      if (txt_[pos_++] != QLatin1Char('<')) {
        ++textRun;
        continue;
      }
      if (!AddText(textRun)) return false;
      textRun = 0;
      if (!Tag()) return false;
    }
    return AddText(textRun);
  }

 private:
  bool Space(qsizetype at) const {
    return at < txt_.size() && txt_[at].isSpace() && txt_[at] != QChar::ParagraphSeparator;
  }
  bool At(qsizetype at, char c) const { return at < txt_.size() && txt_[at] == QLatin1Char(c); }
  void EatSpace() {
    while (Space(pos_)) ++pos_;
  }

  // One word as the parser reads a tag name or an attribute: quoted, or up to a blank, '<',
  // '=', '>' or "/>". *entity is set when it holds a '&', which the parser may decode.
  QString Word(bool* entity) {
    QString word;
    if (At(pos_, '"')) {
      ++pos_;
      while (pos_ < txt_.size()) {
        const QChar c = txt_[pos_++];
        if (c == QLatin1Char('"')) break;
        word += c;
      }
    } else if (At(pos_, '\'')) {
      ++pos_;
      while (pos_ < txt_.size()) {
        const QChar c = txt_[pos_++];
        if (c == QLatin1Char('\'') && txt_[pos_ - 2] != QLatin1Char('\\')) break;
        word += c;
      }
      return word;  // no entities between single quotes
    } else {
      while (pos_ < txt_.size()) {
        const QChar c = txt_[pos_];
        if (c == QLatin1Char('>') || (c == QLatin1Char('/') && At(pos_ + 1, '>')) || c == QLatin1Char('<') ||
            c == QLatin1Char('=') || c.isSpace())
          break;
        word += c;
        ++pos_;
      }
    }
    if (word.contains(QLatin1Char('&'))) *entity = true;
    return word;
  }

  void Attributes() {
    bool entity = false;
    while (pos_ < txt_.size()) {
      EatSpace();
      if (At(pos_, '>') || At(pos_, '/')) break;
      if (Word(&entity).isEmpty()) break;
      EatSpace();
      if (At(pos_, '=')) {
        ++pos_;
        EatSpace();
        Word(&entity);
      }
    }
  }

  bool Tag() {
    EatSpace();
    if (At(pos_, '!')) {
      ++pos_;
      if (At(pos_, '-') && At(pos_ + 1, '-')) {
        const qsizetype end = txt_.indexOf(QLatin1String("-->"), pos_ + 2);
        pos_ = end < 0 ? txt_.size() : end + 3;
      } else {
        SkipPastEnd(nullptr);
      }
      return true;
    }
    bool entity = false;
    if (At(pos_, '/')) {
      ++pos_;
      const QString name = Word(&entity).toLower().trimmed();
      SkipPastEnd(nullptr);
      if (entity) return false;
      Close(name);
      return true;
    }
    const QString name = Word(&entity).toLower();
    if (Space(pos_)) Attributes();
    bool selfClosed = false;
    SkipPastEnd(&selfClosed);
    if (entity) return false;
    if (name.isEmpty()) return true;
    return Open(name, selfClosed);
  }

  // Moves past the tag's '>'; *slash tells whether a '/' came before it.
  void SkipPastEnd(bool* slash) {
    while (pos_ < txt_.size() && txt_[pos_] != QLatin1Char('>')) {
      if (slash && txt_[pos_] == QLatin1Char('/')) *slash = true;
      ++pos_;
    }
    ++pos_;
  }

  // A closing tag closes the innermost open element of its name and everything inside it; one
  // whose element is not open is ignored.
  void Close(const QString& name) {
    if (name.isEmpty()) return;
    for (auto at = open_.size(); at-- > 0;) {
      if (open_[at].name == name) {
        while (open_.size() > at) Pop();
        return;
      }
    }
  }

  bool Open(const QString& name, bool selfClosed) {
    const TKind kind = KindOf(name);
    // A cell outside any row gets a table and a row around it; a row outside any table, a table.
    if (kind == TKind::Cell && rows_ == 0) {
      if (!Push(QStringLiteral("table"), TKind::Table) || !Push(QStringLiteral("tr"), TKind::Row)) return false;
    }
    if (kind == TKind::Row && tables_ == 0) {
      if (!Push(QStringLiteral("table"), TKind::Table)) return false;
    }
    // A paragraph or a list item directly in one of its own kind closes that one.
    if ((kind == TKind::Paragraph || kind == TKind::Item) && !open_.empty() && open_.back().kind == kind) Pop();
    while (!open_.empty() && !AllowedIn(kind, open_.back().kind)) Pop();
    if (kind == TKind::Empty || selfClosed) return AddWork(1);
    return Push(name, kind);
  }

  bool Push(const QString& name, TKind kind) {
    if (!AddWork(1)) return false;
    open_.push_back({name, kind});
    if (kind == TKind::Table) ++tables_;
    if (kind == TKind::Row) ++rows_;
    return int(open_.size()) <= limits_.Depth && tables_ <= limits_.Tables;
  }

  void Pop() {
    if (open_.back().kind == TKind::Table) --tables_;
    if (open_.back().kind == TKind::Row) --rows_;
    open_.pop_back();
  }

  bool AddText(qsizetype chars) { return chars == 0 || AddWork((chars + 255) / 256); }

  // Work inside tables: each unit counts once for every table around it, doubled.
  bool AddWork(qint64 units) {
    if (tables_ == 0) return true;
    const qint64 factor = qint64(1) << std::min(tables_, 40);
    if (units > (limits_.TableWork - work_) / factor) return false;
    work_ += units * factor;
    return true;
  }

  QStringView txt_;
  const TPageLimits limits_;
  qsizetype pos_ = 0;
  std::vector<TOpen> open_;
  int tables_ = 0;
  int rows_ = 0;
  qint64 work_ = 0;
};

}  // namespace

bool PageWithinLimits(QStringView page, const TPageLimits& limits) { return TMeasure(page, limits).Run(); }

bool PageWithinLimits(const QByteArray& page, qsizetype maxBytes) {
  return page.size() <= maxBytes && PageWithinLimits(QString::fromUtf8(page));
}

}  // namespace html
