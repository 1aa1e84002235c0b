#pragma once
// The rich text behind every text object: paragraphs with an alignment, runs of characters
// with face name, size, character set, colour, style and background colour. It loads and saves
// RTF, gives and takes plain text, edits the formats of a selection and renders the whole text
// into a rectangle of a picture at a zoom. The parsed text is kept, and the layout of the last
// rendering is cached, so drawing the same text again costs only the painting.
//
// Parsed texts are kept, keyed by what they were made from (the RTF bytes, or the plain text
// and its format, with the default format): a text loaded again from the same bytes, as every
// undo step loads every text of the design, shares the parsed text read-only and takes a
// document of its own (made again from the parsed content) only when it is changed. A shared
// text is read, laid out, drawn and saved from the parsed content itself; its document is made
// only when something asks for one (a selection, an editor).
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/richtext/rich_format.h"

class QTextBlock;
class QTextDocument;

namespace richtext {

struct RtfContent;
struct RtfParagraph;

// What a selection reports and takes: the attributes of one character.
struct TextAttributes {
  QString name = QStringLiteral("Arial");
  double size = 12.0;          // points, in steps of half a point
  int charset = 0;             // Windows character set
  TColor color = 0;            // 0x00BBGGRR; the automatic colour reads as black
  int style = 0;               // StyleBits: 1 bold, 2 italic, 4 underline, 8 strike-out
  TColor backColor = 0xFFFFFF; // background colour attribute; none reads as white
  bool operator==(const TextAttributes&) const = default;
};

TextAttributes AttributesOf(const RunFormat& f);
RunFormat FormatOf(const TextAttributes& a);

// Half points scaled by a percentage, rounded half to even (as \fs values are scaled).
int ScaleHalfPoints(int halfPoints, int percent);

class TRichText {
 public:
  TRichText();
  ~TRichText();
  TRichText(const TRichText&) = delete;
  TRichText& operator=(const TRichText&) = delete;

  // The format of new text and of plain-text loads.
  void SetDefaultAttributes(const TextAttributes& a);
  TextAttributes DefaultAttributes() const;

  // --- RTF ---------------------------------------------------------------------------------
  // Replaces the whole text. Input that is not RTF is taken as plain text (code page 1252) in
  // the default format; the result says whether it was RTF. Never fails on bad input.
  // Loading back what SaveRtf gave for the current text changes nothing and costs nothing;
  // the selection goes to the start either way.
  bool LoadRtf(const QByteArray& rtf);
  QByteArray SaveRtf() const;
  // The ANSI code page the last loaded RTF declared (\ansicpg), 1252 otherwise.
  int LoadedCodePage() const { return loadedCodePage_; }
  // Copies the whole text of another rich text (formats and paragraphs).
  void Assign(const TRichText& source);
  // Takes the whole text of a document, such as an editor's copy (Document()->clone()) after
  // the user edited it. Formats the document lacks come from the default format.
  void AssignDocument(const QTextDocument& source);

  // --- plain text ----------------------------------------------------------------------------
  // Replaces the whole text; line ends (CR LF, CR, LF) end paragraphs. The text takes the format
  // of the first character and the alignment of the first paragraph.
  void SetText(const QString& text);
  // Paragraphs joined with CR LF; a line break inside a paragraph gives CR LF too.
  QString Text() const;
  // The characters without paragraph and line breaks, as circled text draws them.
  QString TextWithoutBreaks() const;
  // The attributes of character `index` of TextWithoutBreaks() (the last one's when beyond).
  TextAttributes CharAttributes(int index) const;
  // Number of character positions, paragraph breaks included (as selections count them).
  int Length() const;

  // --- selection -----------------------------------------------------------------------------
  void SelectAll();
  void SetSelection(int start, int length);
  int SelStart() const;
  int SelLength() const;
  // Replaces the selection by text in the typing format; the caret ends behind it.
  void InsertText(const QString& text);

  // The selection's attributes: the first character's when they are mixed; the typing format
  // when nothing is selected.
  TextAttributes SelAttributes() const;
  void SetSelAttributes(const TextAttributes& a);
  void SetSelName(const QString& name);
  void SetSelSize(double points);
  void SetSelCharset(int charset);
  void SetSelColor(TColor color);
  void SetSelStyle(int style);
  void SetSelBackColor(TColor color);
  // Every selected character grows (or shrinks) by deltaPoints on its own, so mixed sizes keep
  // their differences. Sizes stay between 1 and 1638 points.
  void ChangeSelSizeEach(int deltaPoints);

  // The alignment of the first selected paragraph; setting changes every selected paragraph.
  ParaAlignment Alignment() const;
  void SetAlignment(ParaAlignment a);
  // Every paragraph at once.
  void SetAllAlignment(ParaAlignment a);

  // --- rendering -----------------------------------------------------------------------------
  // Draws the whole text into rect of target at the design resolution (96 pixels per inch),
  // every font size scaled by percent: lines wrapped to the rectangle's width with each
  // paragraph's alignment, only the lines that fit wholly in the rectangle, no antialiasing.
  // A background colour attribute is painted unless it is white, or unless backgrounds is
  // Backgrounds::Leave (a text object paints its box's background itself): then the text draws
  // as if every background colour attribute were white. Nothing outside rect changes.
  enum class Backgrounds { Paint, Leave };
  void Render(QImage& target, const QRect& rect, int percent,
              Backgrounds backgrounds = Backgrounds::Paint) const;
  // A rendering of only some rows (output drawn in bands): the row, at or above `first`, from
  // which a picture must be rendered (Render with its rect moved up by that row) for its rows
  // first..last-1 to be those of the whole rendering of a rect of width x height at (0, 0).
  // Every line that draws into those rows is then drawn whole below the picture's top edge: a
  // glyph cut by that edge may be drawn a pixel apart from the whole rendering.
  int RenderTop(int width, int height, int percent, Backgrounds backgrounds, int first,
                int last) const;
  // Height in pixels of the whole text laid out at width and percent (0 for a text beyond the
  // layout's limits).
  int LayoutHeight(int width, int percent) const;
  // Whether the text stays within what its layout may be asked for: fonts of at most
  // kMaxLayoutFonts names, and at most kMaxLayoutHeight pixels high at 100 % even with every
  // character on a line of its own. Sizes alone cannot bound it (a long text at the largest
  // size runs to millions of pixels, past what Qt's text layout handles in bounded time), and
  // every new font name costs a font lookup. A text beyond them draws nothing; its content and
  // the RTF it saves stay as they are.
  static constexpr int kMaxLayoutFonts = 64;
  static constexpr double kMaxLayoutHeight = 4'000'000;
  bool WithinLayoutLimits() const;
  // The alignment of the first paragraph (wherever the selection is).
  ParaAlignment FirstAlignment() const;

  // The underlying document (an editor may work on it; changes are noticed).
  QTextDocument* Document();
  const QTextDocument* Document() const { return Doc(); }
  // Grows with every change of the text or its formats.
  uint64_t Generation() const { return generation_; }
  // Replaces the whole text by plain text in the format of the first character, every
  // paragraph with the alignment a (as SetText, then SetAllAlignment(a)).
  void SetPlainText(const QString& text, ParaAlignment a);
  // Whether the document is shared with other texts loaded from the same bytes (tests).
  bool SharesDocument() const { return shared_ != nullptr; }
  // Whether the text is read from the shared parsed content, without a document (tests).
  bool ReadsSharedContent() const { return Direct(); }
  // Drops the kept parsed texts of this thread (tests, and callers that want memory back).
  static void ClearParsedCache();
  // A kept parsed text (defined with the cache).
  struct SharedDoc;

 private:
  struct RenderCache;
  void Changed() { ++generation_; }
  // Uses a kept parsed document, read-only, as the whole text.
  void Adopt(std::shared_ptr<const SharedDoc> shared);
  // Plain text in a format and an alignment, through the kept parsed texts.
  void FillPlain(const QString& text, const RunFormat& format, ParaAlignment a);
  // Makes the document the text's own before it changes (a shared one is made again from its
  // parsed content; selection kept). With fresh, a new empty document instead.
  void Own(bool fresh = false);
  void MergeSelection(const QTextCharFormat& f);
  void Fill(const RtfContent& content);
  RunFormat FormatAt(int position) const;
  RunFormat FormatAtUncached(int position) const;
  const RenderCache& Layout(int width, int percent, int neededHeight, Backgrounds backgrounds) const;
  void ExtendLayout(RenderCache& c, int neededHeight) const;
  // One paragraph as layout reads it, from a document's block or from shared content.
  struct ParaRun { int start, length; RunFormat format; RtfPicturePtr picture; };
  struct ParaView {
    QString text;
    ParaAlignment alignment = ParaAlignment::Left;
    ParaFormat para;
    RunFormat mark;   // the first run's format, or the paragraph mark's when it has none
    std::vector<ParaRun> runs;
  };
  void ViewOf(const QTextBlock& block, ParaView& view) const;
  void ViewOf(const RtfParagraph& paragraph, ParaView& view) const;
  void BuildFlat() const;

  std::unique_ptr<QTextDocument> own_;       // the text's own document, or null while shared
  std::shared_ptr<const SharedDoc> shared_;  // a kept parsed document, read-only
  // The one in use: own_ or the shared one (null while the shared text has made none yet).
  mutable QTextDocument* doc_ = nullptr;
  // The document in use, made from the shared content when there is none yet.
  QTextDocument* Doc() const;
  // Whether the text is read from the shared content (no document needed).
  bool Direct() const;
  // The shared content while Direct(), else null.
  const RtfContent* DirectContent() const;
  bool pinned_ = false;                      // own_ was handed out: it stays the one in use
  // The cursor on doc_, made when first asked for (Cursor()).
  QTextCursor& Cursor() const;
  mutable QTextCursor cursor_;
  RunFormat default_;
  int loadedCodePage_ = 1252;
  uint64_t generation_ = 0;
  // Layouts of the last few renderings, found by the RTF of the text they show: a text that
  // goes through edits and back (a merge round, a background colour set for the drawing and
  // set back) finds its layout again.
  mutable std::vector<std::unique_ptr<RenderCache>> caches_;
  mutable uint64_t cacheClock_ = 0;
  mutable QByteArray savedRtf_;                // the last save, valid at savedGeneration_
  mutable uint64_t savedGeneration_ = ~uint64_t{0};
  mutable uint64_t flatGeneration_ = ~uint64_t{0};
  mutable uint64_t limitsGeneration_ = ~uint64_t{0};  // WithinLayoutLimits was found at it
  mutable bool withinLimits_ = true;
  mutable QString flatText_;
  mutable std::vector<int> flatPositions_;   // document position of each flat character
};

}  // namespace richtext
