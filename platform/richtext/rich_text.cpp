#include "platform/richtext/rich_text.h"
#include "platform/richtext/render_cache.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <unordered_map>

#include "platform/base/delphi_math.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

namespace richtext {

TextAttributes AttributesOf(const RunFormat& f) {
  TextAttributes a;
  a.name = f.family;
  a.size = f.halfPoints / 2.0;
  a.charset = f.charset;
  a.color = f.hasColor ? ToTColor(f.color) : 0;
  a.style = f.style;
  a.backColor = f.hasBack ? ToTColor(f.back) : 0xFFFFFF;
  return a;
}

static int HalfPointsOf(double points) {
  if (!std::isfinite(points)) return kDefaultHalfPoints;
  const double hp = std::clamp(points * 2.0, double{kMinHalfPoints}, double{kMaxHalfPoints});
  return static_cast<int>(qmath::RoundHalfEven(hp));
}

RunFormat FormatOf(const TextAttributes& a) {
  RunFormat f;
  if (!a.name.isEmpty()) f.family = a.name;
  f.halfPoints = HalfPointsOf(a.size);
  f.charset = std::clamp(a.charset, 0, 255);
  f.hasColor = true;
  f.color = FromTColor(a.color);
  f.style = a.style & (kBold | kItalic | kUnderline | kStrikeOut);
  f.hasBack = true;
  f.back = FromTColor(a.backColor);
  return f;
}

int ScaleHalfPoints(int halfPoints, int percent) {
  const long long prod = static_cast<long long>(halfPoints) * percent;
  long long q = prod / 100;
  const long long r = prod % 100;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return static_cast<int>(std::clamp<long long>(q, 0, 1 << 24));
}

// A parsed text kept for reuse: its content, and the document made from it when something
// first needs one (never changed while kept). While `direct`, the texts that share it read
// their text, formats and layout from the content alone: the content then holds no character
// that a document would take as a paragraph break, so it reads exactly as the document would.
struct TRichText::SharedDoc {
  // (What every text that takes it reads first, together.)
  mutable std::unique_ptr<QTextDocument> doc;
  bool direct = false;
  int length = 0;          // character positions, paragraph breaks included
  RtfContent content;
  mutable QByteArray source;  // the RTF it was read from, until saving it is known
  // What saving it gives for the default format `savedDefault`: valid while hasSaved.
  mutable bool hasSaved = false;
  mutable RunFormat savedDefault;
  mutable QByteArray saved;
  // The format at the start for the default format `startDefault` (every new text asks it of
  // the same kept document): valid while hasStart.
  mutable bool hasStart = false;
  mutable RunFormat startDefault, start;

  QTextDocument* Doc() const;
  const QByteArray& Saved(const RunFormat& defaultFormat) const;
};

namespace {

// The kept parsed texts of one thread (documents belong to the thread that made them), the
// least recently used dropped beyond a total of the memory they hold, however many they are
// (an undo step in a design of many texts finds every one of them again). A dropped entry
// lives on in the texts that share it.
class ParsedCache {
 public:
  static constexpr qsizetype kMaxBytes = qsizetype{192} << 20;
  // What one kept text holds besides its bytes: its parsed paragraphs and runs (about 2 KB
  // for a short text of two lines), a document when it has one (about 12 KB more), and per byte
  // of the key (the text and its formats) the parsed copy and formats.
  static constexpr qsizetype kEntryBytes = 2 << 10;
  static constexpr qsizetype kDocumentBytes = 12 << 10;
  static constexpr qsizetype kBytesPerKeyByte = 4;

  static qsizetype Cost(const QByteArray& key, const TRichText::SharedDoc& value) {
    return kEntryBytes + (value.doc ? kDocumentBytes : 0) + key.size() * (1 + kBytesPerKeyByte) +
           value.source.size();
  }

  std::shared_ptr<const TRichText::SharedDoc>* Find(const QByteArray& key) {
    auto it = map_.find(Key{key, qHash(key)});
    if (it == map_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return &it->second.value;
  }
  void Insert(const QByteArray& key, std::shared_ptr<const TRichText::SharedDoc> value) {
    const qsizetype cost = Cost(key, *value);
    if (cost > kMaxBytes / 16) return;  // a huge text is not worth keeping
    const Key k{key, qHash(key)};
    auto it = map_.find(k);
    if (it != map_.end()) {
      bytes_ -= it->second.cost;
      map_.erase(it);
    }
    map_[k] = Entry{std::move(value), ++clock_, cost};
    bytes_ += cost;
    if (bytes_ > kMaxBytes) Trim();
  }
  void Clear() {
    map_.clear();
    bytes_ = 0;
  }

 private:
  // A key with its hash: a lookup compares the hashes of the entries it passes, and reads the
  // bytes of none but an entry of the same hash.
  struct Key {
    QByteArray bytes;
    size_t hash = 0;
    bool operator==(const Key& o) const { return hash == o.hash && bytes == o.bytes; }
  };
  struct Hash {
    size_t operator()(const Key& k) const noexcept { return k.hash; }
  };
  // When it was last found or kept (a count of uses, not a list: finding an entry touches
  // nothing but the entry).
  struct Entry {
    std::shared_ptr<const TRichText::SharedDoc> value;
    uint64_t lastUse = 0;
    qsizetype cost = 0;
  };
  using Map = std::unordered_map<Key, Entry, Hash>;
  // Drops the least recently used entries until an eighth of the store is free again, so that
  // a long run of new texts trims now and then, not at every text.
  void Trim() {
    std::vector<std::pair<uint64_t, Map::iterator>> byUse;
    byUse.reserve(map_.size());
    for (auto it = map_.begin(); it != map_.end(); ++it) byUse.emplace_back(it->second.lastUse, it);
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [use, it] : byUse) {
      if (bytes_ <= kMaxBytes - kMaxBytes / 8) break;
      bytes_ -= it->second.cost;
      map_.erase(it);
    }
  }
  Map map_;
  uint64_t clock_ = 0;
  qsizetype bytes_ = 0;
};

// The thread the program started on: its store lives until the process ends (dropping
// thousands of kept texts one by one at exit costs time and gives nothing back); the store of
// any other thread goes with the thread.
const std::thread::id kFirstThread = std::this_thread::get_id();
ParsedCache* firstThreadCache = nullptr;  // reachable to the end

class CacheHolder {
 public:
  ~CacheHolder() {
    if (cache_ != firstThreadCache) delete cache_;
  }
  ParsedCache& Get() {
    if (cache_ == nullptr) {
      cache_ = new ParsedCache;
      if (std::this_thread::get_id() == kFirstThread) firstThreadCache = cache_;
    }
    return *cache_;
  }

 private:
  ParsedCache* cache_ = nullptr;
};

ParsedCache& Cache() {
  thread_local CacheHolder holder;
  return holder.Get();
}

// Everything of a format that parsing or filling depends on, as bytes (the face name counted,
// so that no two formats give the same bytes).
void AppendFormatKey(QByteArray& key, const RunFormat& f) {
  const QByteArray family = f.family.toUtf8();
  const int32_t values[] = {static_cast<int32_t>(family.size()), f.charset, f.halfPoints, f.style,
                            f.hasColor, static_cast<int32_t>(f.color), f.hasBack,
                            static_cast<int32_t>(f.back), f.vertical, f.raise};
  key.append(reinterpret_cast<const char*>(values), sizeof values);
  key += family;
}

std::unique_ptr<QTextDocument> NewDocument() {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  return doc;
}

// Whether a document holds the content's characters as they are: the characters a document
// takes as the end of a paragraph (or of a frame) are not.
bool ReadsAsDocument(const RtfContent& content) {
  for (const RtfParagraph& p : content.paragraphs)
    for (const RtfRun& r : p.runs) {
      if (r.picture && r.text != QString(QChar(0xFFFC))) return false;
      for (const QChar c : r.text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) return false;
      }
    }
  return !content.paragraphs.empty();
}

std::shared_ptr<TRichText::SharedDoc> MakeShared(RtfContent content) {
  auto shared = std::make_shared<TRichText::SharedDoc>();
  shared->content = std::move(content);
  shared->direct = ReadsAsDocument(shared->content);
  int length = -1;
  for (const RtfParagraph& p : shared->content.paragraphs) {
    length += 1;
    for (const RtfRun& r : p.runs) length += static_cast<int>(r.text.size());
  }
  shared->length = std::max(0, length);
  // Content that a document would read otherwise gets its document at once.
  if (!shared->direct) shared->Doc();
  return shared;
}

}  // namespace

QTextDocument* TRichText::SharedDoc::Doc() const {
  if (!doc) {
    doc = NewDocument();
    FillDocument(*doc, content);
  }
  return doc.get();
}

const QByteArray& TRichText::SharedDoc::Saved(const RunFormat& defaultFormat) const {
  if (!hasSaved || !(savedDefault == defaultFormat)) {
    hasSaved = false;
    saved = direct ? WriteRtf(DocumentContent(content, defaultFormat)) : WriteRtf(*Doc(), defaultFormat);
    // Our own output reads back to a text that saves as the same bytes: one copy of them.
    if (!source.isEmpty() && saved == source) saved = source;
    else source = QByteArray();
    savedDefault = defaultFormat;
    hasSaved = true;
  }
  return saved;
}

namespace {

// The last plain texts filled on this thread: every new text starts from the same two (an
// empty one, then the new text's words), which are then found without building a key.
struct RecentPlain {
  QString text;
  RunFormat format;
  ParaAlignment alignment = ParaAlignment::Left;
  std::shared_ptr<const TRichText::SharedDoc> doc;
};
std::array<RecentPlain, 2>& RecentPlainTexts() {
  thread_local std::array<RecentPlain, 2> recent;
  return recent;
}

}  // namespace

void TRichText::ClearParsedCache() {
  Cache().Clear();
  RecentPlainTexts() = {};
}

QTextDocument* TRichText::Doc() const {
  if (doc_ == nullptr && shared_) doc_ = shared_->Doc();
  return doc_;
}

bool TRichText::Direct() const { return shared_ && !own_ && shared_->direct; }

const RtfContent* TRichText::DirectContent() const { return Direct() ? &shared_->content : nullptr; }

QTextCursor& TRichText::Cursor() const {
  if (cursor_.isNull() || cursor_.document() != Doc()) cursor_ = QTextCursor(Doc());
  return cursor_;
}

TRichText::TRichText() { FillPlain(QString(), default_, ParaAlignment::Left); }

void TRichText::Adopt(std::shared_ptr<const SharedDoc> shared) {
  // A document handed out (an editor shows it) stays the one in use: it is filled instead.
  if (pinned_) {
    Fill(shared->content);
    return;
  }
  own_.reset();
  shared_ = std::move(shared);
  doc_ = shared_->doc.get();  // null until a document is needed
  // No cursor on the kept document until one is asked for: a design's texts loaded back by an
  // undo never touch the documents they share.
  cursor_ = QTextCursor();
  Changed();
}

void TRichText::Own(bool fresh) {
  if (own_ && !fresh) return;
  // A text whose selection was never asked for has it at the start.
  const bool hasCursor = !cursor_.isNull() && cursor_.document() == doc_;
  const int anchor = hasCursor ? cursor_.anchor() : 0, position = hasCursor ? cursor_.position() : 0;
  std::unique_ptr<QTextDocument> doc = NewDocument();
  if (!fresh && shared_) FillDocument(*doc, shared_->content);
  // Changes made through the document itself (an editor working on it) are noticed.
  QObject::connect(doc.get(), &QTextDocument::contentsChange, doc.get(),
                   [this](int, int, int) { Changed(); });
  own_ = std::move(doc);
  shared_.reset();
  doc_ = own_.get();
  cursor_ = QTextCursor(doc_);
  if (!fresh) {
    Cursor().setPosition(std::clamp(anchor, 0, Length()));
    Cursor().setPosition(std::clamp(position, 0, Length()), QTextCursor::KeepAnchor);
  }
}

QTextDocument* TRichText::Document() {
  Own();
  pinned_ = true;
  return doc_;
}

void TRichText::FillPlain(const QString& text, const RunFormat& format, ParaAlignment a) {
  std::array<RecentPlain, 2>& recent = RecentPlainTexts();
  for (const RecentPlain& r : recent)
    if (r.doc && r.alignment == a && r.text == text && r.format == format) {
      Adopt(r.doc);
      return;
    }
  const auto remember = [&](std::shared_ptr<const SharedDoc> doc) {
    recent[1] = std::move(recent[0]);
    recent[0] = RecentPlain{text, format, a, std::move(doc)};
  };
  QByteArray key;
  key.reserve(64 + text.size() * 2);
  key += 'P';
  AppendFormatKey(key, format);
  key += static_cast<char>(a);
  key.append(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
  ParsedCache& cache = Cache();
  if (auto* found = cache.Find(key)) {
    remember(*found);
    Adopt(*found);
    return;
  }
  auto shared = MakeShared(PlainTextContent(text, format, a));
  cache.Insert(key, shared);
  remember(shared);
  Adopt(std::move(shared));
}

TRichText::~TRichText() = default;

void TRichText::SetDefaultAttributes(const TextAttributes& a) {
  default_ = FormatOf(a);
  default_.hasBack = false;
  if (a.color == 0) default_.hasColor = false;
  Changed();
  // An empty text takes the new format at once.
  if (Length() == 0) FillPlain(QString(), default_, Alignment());
}

TextAttributes TRichText::DefaultAttributes() const { return AttributesOf(default_); }

void TRichText::Fill(const RtfContent& content) {
  if (!own_) Own(true);
  FillDocument(*doc_, content);
  cursor_ = QTextCursor(doc_);
  Changed();
}

bool TRichText::LoadRtf(const QByteArray& rtf) {
  if (savedGeneration_ == generation_ && rtf == savedRtf_) {
    cursor_ = own_ ? QTextCursor(doc_) : QTextCursor();
    return true;
  }
  QByteArray key;
  key.reserve(64 + rtf.size());
  key += 'R';
  AppendFormatKey(key, default_);
  key += rtf;
  ParsedCache& cache = Cache();
  std::shared_ptr<const SharedDoc> shared;
  if (auto* found = cache.Find(key)) {
    shared = *found;
  } else {
    // Saved when first asked for, once for every text loaded from these bytes.
    auto made = MakeShared(ReadRtf(rtf, default_));
    made->source = rtf;
    shared = made;
    cache.Insert(key, shared);
  }
  loadedCodePage_ = shared->content.codePage;
  const bool isRtf = shared->content.isRtf;
  // The same kept text again: nothing changes.
  if (shared == shared_ && !own_) {
    cursor_ = QTextCursor();
    return isRtf;
  }
  Adopt(std::move(shared));
  return isRtf;
}

QByteArray TRichText::SaveRtf() const {
  if (savedGeneration_ != generation_) {
    savedRtf_ = shared_ && !own_ ? shared_->Saved(default_) : WriteRtf(*Doc(), default_);
    savedGeneration_ = generation_;
  }
  return savedRtf_;
}

void TRichText::Assign(const TRichText& source) {
  if (&source == this) return;
  Fill(source.Direct() ? DocumentContent(source.shared_->content, source.default_)
                       : ContentOfDocument(*source.Doc(), source.default_));
}

void TRichText::AssignDocument(const QTextDocument& source) {
  if (&source == doc_) return;
  Fill(ContentOfDocument(source, default_));
}

void TRichText::SetText(const QString& text) {
  const RunFormat f = FormatAt(0);
  FillPlain(text, f, FirstAlignment());
}

void TRichText::SetPlainText(const QString& text, ParaAlignment a) { FillPlain(text, FormatAt(0), a); }

QString TRichText::Text() const {
  QString out;
  if (Direct()) {
    bool first = true;
    for (const RtfParagraph& p : shared_->content.paragraphs) {
      if (!first) out += QStringLiteral("\r\n");
      first = false;
      for (const RtfRun& r : p.runs) {
        QString t = r.text;
        t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        out += t;
      }
    }
    return out;
  }
  const QTextDocument* doc = Doc();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin()) out += QStringLiteral("\r\n");
    QString t = b.text();
    t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    out += t;
  }
  return out;
}

void TRichText::BuildFlat() const {
  if (flatGeneration_ == generation_) return;
  flatText_.clear();
  flatPositions_.clear();
  const auto skipped = [](QChar c) {
    return c == QChar::LineSeparator || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
  };
  if (Direct()) {
    int position = 0;
    for (const RtfParagraph& p : shared_->content.paragraphs) {
      for (const RtfRun& r : p.runs)
        for (const QChar c : r.text) {
          if (!skipped(c)) {
            flatText_.append(c);
            flatPositions_.push_back(position);
          }
          ++position;
        }
      ++position;  // the paragraph break
    }
    flatGeneration_ = generation_;
    return;
  }
  for (QTextBlock b = Doc()->begin(); b.isValid(); b = b.next()) {
    const QString t = b.text();
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t[i];
      if (c == QChar::LineSeparator || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) continue;
      flatText_.append(c);
      flatPositions_.push_back(b.position() + static_cast<int>(i));
    }
  }
  flatGeneration_ = generation_;
}

QString TRichText::TextWithoutBreaks() const {
  BuildFlat();
  return flatText_;
}

TextAttributes TRichText::CharAttributes(int index) const {
  BuildFlat();
  if (flatPositions_.empty()) return AttributesOf(FormatAt(0));
  index = std::clamp(index, 0, static_cast<int>(flatPositions_.size()) - 1);
  return AttributesOf(FormatAt(flatPositions_[static_cast<size_t>(index)]));
}

int TRichText::Length() const {
  if (Direct()) return shared_->length;
  return std::max(0, Doc()->characterCount() - 1);
}

RunFormat TRichText::FormatAt(int position) const {
  if (position == 0 && shared_ && !own_) {
    // A kept document never changes: its first format is worked out once per default.
    if (!shared_->hasStart || !(shared_->startDefault == default_)) {
      shared_->hasStart = false;
      shared_->start = FormatAtUncached(0);
      shared_->startDefault = default_;
      shared_->hasStart = true;
    }
    return shared_->start;
  }
  return FormatAtUncached(position);
}

RunFormat TRichText::FormatAtUncached(int position) const {
  if (Direct()) {
    // The run that holds the position; a paragraph's break (or an empty paragraph) has the
    // format of its mark, as has any position beyond the text.
    const std::vector<RtfParagraph>& paragraphs = shared_->content.paragraphs;
    int start = 0;
    for (const RtfParagraph& p : paragraphs) {
      int at = start;
      for (const RtfRun& r : p.runs) {
        const int n = static_cast<int>(r.text.size());
        if (position >= at && position < at + n) return ResolveFormat(r.format, default_);
        at += n;
      }
      if (position >= start && position <= at) return ResolveFormat(p.markFormat, default_);
      start = at + 1;
    }
    return ResolveFormat(paragraphs.back().markFormat, default_);
  }
  const QTextDocument* doc = Doc();
  const QTextBlock b = doc->findBlock(position);
  if (!b.isValid()) return FromCharFormat(doc->lastBlock().charFormat(), default_);
  for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (position >= f.position() && position < f.position() + f.length())
      return FromCharFormat(f.charFormat(), default_);
  }
  return FromCharFormat(b.charFormat(), default_);
}

void TRichText::SelectAll() {
  Cursor().setPosition(0);
  Cursor().setPosition(Length(), QTextCursor::KeepAnchor);
}

void TRichText::SetSelection(int start, int length) {
  const int n = Length();
  start = std::clamp(start, 0, n);
  const int end = length < 0 ? n : static_cast<int>(std::clamp<long long>(static_cast<long long>(start) + length, start, n));
  Cursor().setPosition(start);
  Cursor().setPosition(end, QTextCursor::KeepAnchor);
}

int TRichText::SelStart() const { return Cursor().selectionStart(); }
int TRichText::SelLength() const { return Cursor().selectionEnd() - Cursor().selectionStart(); }

void TRichText::InsertText(const QString& text) {
  Own();
  const QTextCharFormat f = Cursor().hasSelection()
                                ? ToCharFormat(FormatAt(Cursor().selectionStart()))
                                : Cursor().charFormat();
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  Cursor().insertText(t, f);
  Changed();
}

TextAttributes TRichText::SelAttributes() const {
  if (!Cursor().hasSelection()) return AttributesOf(FromCharFormat(Cursor().charFormat(), default_));
  return AttributesOf(FormatAt(Cursor().selectionStart()));
}

void TRichText::MergeSelection(const QTextCharFormat& f) {
  Own();
  Cursor().mergeCharFormat(f);
  if (!Cursor().hasSelection()) return;
  Changed();
  // A paragraph whose text is wholly selected takes the format for its mark too, so that
  // an empty paragraph keeps the size it was given.
  const int s = Cursor().selectionStart(), e = Cursor().selectionEnd();
  for (QTextBlock b = doc_->findBlock(s); b.isValid() && b.position() <= e; b = b.next()) {
    if (b.position() >= s && b.position() + b.length() - 1 <= e) {
      QTextCursor c(b);
      c.mergeBlockCharFormat(f);
    }
  }
}

void TRichText::SetSelAttributes(const TextAttributes& a) { MergeSelection(ToCharFormat(FormatOf(a))); }

void TRichText::SetSelName(const QString& name) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{name});
  MergeSelection(f);
}

void TRichText::SetSelSize(double points) {
  QTextCharFormat f;
  f.setFontPointSize(HalfPointsOf(points) / 2.0);
  MergeSelection(f);
}

void TRichText::SetSelCharset(int charset) {
  QTextCharFormat f;
  f.setProperty(kCharsetProperty, std::clamp(charset, 0, 255));
  MergeSelection(f);
}

void TRichText::SetSelColor(TColor color) {
  QTextCharFormat f;
  f.setForeground(QColor::fromRgb(FromTColor(color)));
  MergeSelection(f);
}

void TRichText::SetSelStyle(int style) {
  QTextCharFormat f;
  f.setFontWeight((style & kBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic((style & kItalic) != 0);
  f.setFontUnderline((style & kUnderline) != 0);
  f.setFontStrikeOut((style & kStrikeOut) != 0);
  MergeSelection(f);
}

void TRichText::SetSelBackColor(TColor color) {
  QTextCharFormat f;
  f.setBackground(QColor::fromRgb(FromTColor(color)));
  MergeSelection(f);
}

void TRichText::ChangeSelSizeEach(int deltaPoints) {
  Own();
  auto resize = [&](const RunFormat& rf) {
    QTextCharFormat f;
    f.setFontPointSize(std::clamp(rf.halfPoints + 2 * deltaPoints, kMinHalfPoints, kMaxHalfPoints) / 2.0);
    return f;
  };
  if (!Cursor().hasSelection()) {
    Cursor().mergeCharFormat(resize(FromCharFormat(Cursor().charFormat(), default_)));
    return;
  }
  const int s = Cursor().selectionStart(), e = Cursor().selectionEnd();
  // Collect the pieces first: changing formats splits and merges fragments.
  struct Piece { int from, to; RunFormat format; bool mark; QTextBlock block; };
  std::vector<Piece> pieces;
  for (QTextBlock b = doc_->findBlock(s); b.isValid() && b.position() <= e; b = b.next()) {
    bool any = false;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int from = std::max(s, f.position()), to = std::min(e, f.position() + f.length());
      if (from < to) {
        pieces.push_back({from, to, FromCharFormat(f.charFormat(), default_), false, b});
        any = true;
      }
    }
    if (!any && b.position() >= s && b.position() <= e)
      pieces.push_back({0, 0, FromCharFormat(b.charFormat(), default_), true, b});
  }
  for (const Piece& p : pieces) {
    if (p.mark) {
      QTextCursor c(p.block);
      c.mergeBlockCharFormat(resize(p.format));
      continue;
    }
    QTextCursor c(doc_);
    c.setPosition(p.from);
    c.setPosition(p.to, QTextCursor::KeepAnchor);
    c.mergeCharFormat(resize(p.format));
  }
  Changed();
}

ParaAlignment TRichText::FirstAlignment() const {
  if (Direct()) return FromQtAlignment(ToQtAlignment(shared_->content.paragraphs.front().alignment));
  return FromQtAlignment(Doc()->begin().blockFormat().alignment());
}

ParaAlignment TRichText::Alignment() const {
  // A selection never asked for is at the start.
  if (Direct() && (cursor_.isNull() || cursor_.document() != doc_)) return FirstAlignment();
  return FromQtAlignment(Doc()->findBlock(Cursor().selectionStart()).blockFormat().alignment());
}

void TRichText::SetAlignment(ParaAlignment a) {
  Own();
  QTextBlockFormat f;
  f.setAlignment(ToQtAlignment(a));
  Cursor().mergeBlockFormat(f);
  Changed();
}

void TRichText::SetAllAlignment(ParaAlignment a) {
  Own();
  QTextCursor c(doc_);
  c.select(QTextCursor::Document);
  QTextBlockFormat f;
  f.setAlignment(ToQtAlignment(a));
  c.mergeBlockFormat(f);
  Changed();
}

}  // namespace richtext
