/*
 * Turns RTF or plain text bytes into paragraphs of runs, and lays such content into a
 * QTextDocument. ReadRtf finds the opening with RtfStart and hands the input from there to a
 * Parser, or reads it as plain text when there is none. In the Parser a stack of states follows
 * the groups, while text goes from Byte or Char through Deliver, which pairs surrogates, and Emit,
 * which looks at the destination, to Append, which builds the runs. Code-page bytes wait in
 * pending_ and are delivered under the state in force at the flush, so FlushBytes has to come
 * before a change of state that must not reach them.
 */
#include "platform/richtext/rtf_reader.h"

#include <QTextBlock>
#include <QTextImageFormat>
#include <QUrl>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/codepage/codepage.h"

namespace richtext {

namespace {

// Groups deeper than this share the state of the deepest one; only their count is kept.
constexpr int kMaxStateDepth = 256;
constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 4096;
constexpr int kMaxUc = 16;
// A text holds at most this many characters and paragraphs; the rest of a larger input is
// left out (a label's text is far smaller; a rich edit holds 32767 characters by default).
constexpr int kMaxChars = 1 << 21;
constexpr int kMaxParagraphs = 100000;
// Leading bytes searched for "{\rtf" when the input does not start with it.
constexpr int kHeaderSearch = 64;
// Embedded pictures: bytes of one picture, of all pictures of a text, and their number.
constexpr qsizetype kMaxPictureBytes = 32 << 20;
constexpr qsizetype kMaxAllPictureBytes = 64 << 20;
constexpr int kMaxPictures = 256;
// Paragraph lengths (indents, spacing) stay within 22 inches either way; tab stops per paragraph.
constexpr int kMaxTwips = 31680;
constexpr int kMaxTabs = 64;

// Where the text of a group goes. Skip drops it, the two tables and Pict collect it for their own
// entries, and Text alone reaches the paragraphs.
enum class Dest : uint8_t { Text, Skip, FontTable, ColorTable, Pict };

// Character formatting as the control words leave it, with font and colours still as table
// numbers. Format() resolves them and uses the equality below to tell whether its cached result
// still fits.
struct CharState {
  int font = -1;   // -1: the default font (\deff)
  int halfPoints = kDefaultHalfPoints;
  int style = 0;
  int fg = 0;      // colour table index, 0 = automatic
  int bg = 0;
  bool hidden = false;
  int vertical = kOnLine;
  // Half-points above the line, negative below it.
  int raise = 0;
  bool operator==(const CharState&) const = default;
};

// What a group inherits and gives back: OpenGroup pushes a copy, CloseGroup pops it, so a change
// made inside braces ends with them.
struct State {
  CharState chr;
  ParaAlignment align = ParaAlignment::Left;
  ParaFormat para;
  // Kind for the next \tx; the \tq words set it and \tx puts it back to Left.
  TabKind nextTab = TabKind::Left;
  Dest dest = Dest::Text;
  int uc = 1;
};

struct FontEntry {
  QString name;
  int charset = -1;   // -1: not given
  int codePage = 0;   // \cpg, 0: not given
};

// Meaning of a control word. Spellings that are treated alike share one value, so Handle needs no
// case for each of them.
enum class Word {
  Unknown, Rtf, Ansi, AnsiCpg, Mac, Pc, Pca, Deff, FontTable, ColorTable, SkipDest, Transparent,
  KeepAfterStar, F, FCharset, Cpg, Red, Green, Blue, Plain, Pard, Ql, Qc, Qr, Qj, Fs, Cf,
  Highlight, Cb, B, I, Ul, UlNone, Strike, V, Par, Line, Tab, Cell, Row, Page, U, Uc, Bin,
  Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote, Rquote, Ldblquote, Rdblquote,
  Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tqr, Tqc, Tqdec, Super, Sub, NoSuperSub, Up, Dn,
  Pict, PngBlip, JpegBlip, EmfBlip, WMetafile, DiBitmap, PicW, PicH, PicWGoal, PicHGoal,
  PicScaleX, PicScaleY,
};

// Built once, on first use. The keys are views of string literals, which live as long as the
// program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Word>& WordTable() {
  static const std::unordered_map<std::string_view, Word> table = [] {
    std::unordered_map<std::string_view, Word> t{
        {"rtf", Word::Rtf}, {"ansi", Word::Ansi}, {"ansicpg", Word::AnsiCpg}, {"mac", Word::Mac},
        {"pc", Word::Pc}, {"pca", Word::Pca}, {"deff", Word::Deff}, {"fonttbl", Word::FontTable},
        {"colortbl", Word::ColorTable}, {"f", Word::F}, {"fcharset", Word::FCharset},
        {"cpg", Word::Cpg}, {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
        {"plain", Word::Plain}, {"pard", Word::Pard}, {"ql", Word::Ql}, {"qc", Word::Qc},
        {"qr", Word::Qr}, {"qj", Word::Qj}, {"qd", Word::Qj}, {"fs", Word::Fs}, {"cf", Word::Cf},
        {"highlight", Word::Highlight}, {"cb", Word::Cb}, {"b", Word::B}, {"i", Word::I},
        {"strike", Word::Strike}, {"striked", Word::Strike}, {"v", Word::V},
        {"par", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"cell", Word::Cell},
        {"nestcell", Word::Cell}, {"row", Word::Row}, {"nestrow", Word::Row}, {"page", Word::Page},
        {"u", Word::U}, {"uc", Word::Uc}, {"bin", Word::Bin}, {"emdash", Word::Emdash},
        {"endash", Word::Endash}, {"emspace", Word::Emspace}, {"enspace", Word::Enspace},
        {"qmspace", Word::Qmspace}, {"bullet", Word::Bullet}, {"lquote", Word::Lquote},
        {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote}, {"rdblquote", Word::Rdblquote},
        {"ulnone", Word::UlNone}, {"upr", Word::Transparent}, {"field", Word::Transparent},
        {"fldrslt", Word::Transparent}, {"nesttableprops", Word::KeepAfterStar},
        {"shppict", Word::KeepAfterStar},
        {"li", Word::Li}, {"lin", Word::Li}, {"ri", Word::Ri}, {"rin", Word::Ri}, {"fi", Word::Fi},
        {"sb", Word::Sb}, {"sa", Word::Sa}, {"sl", Word::Sl}, {"slmult", Word::SlMult},
        {"tx", Word::Tx}, {"tqr", Word::Tqr}, {"tqc", Word::Tqc}, {"tqdec", Word::Tqdec},
        {"super", Word::Super}, {"sub", Word::Sub}, {"nosupersub", Word::NoSuperSub},
        {"up", Word::Up}, {"dn", Word::Dn}, {"pict", Word::Pict}, {"pngblip", Word::PngBlip},
        {"jpegblip", Word::JpegBlip}, {"emfblip", Word::EmfBlip}, {"wmetafile", Word::WMetafile},
        {"dibitmap", Word::DiBitmap}, {"picw", Word::PicW}, {"pich", Word::PicH},
        {"picwgoal", Word::PicWGoal}, {"pichgoal", Word::PicHGoal},
        {"picscalex", Word::PicScaleX}, {"picscaley", Word::PicScaleY},
    };
    // The underline variants all become the plain underline, as the style has a single bit for it.
    for (std::string_view u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                               "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                               "ulthldash", "ululdbwave", "ulw", "ulwave"})
      t.emplace(u, Word::Ul);
    // Destinations whose text is not part of the body. Skipping nonshppict while shppict is kept
    // means a picture written in both forms is read once.
    for (std::string_view d :
         {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
          "footerr", "footerf", "object", "fldinst", "themedata", "colorschememapping",
          "datastore", "latentstyles", "listtable", "listoverridetable", "revtbl", "rsidtbl",
          "xmlnstbl", "generator", "footnote", "annotation", "atnid", "atnauthor", "atrfstart",
          "atrfend", "private", "userprops", "docvar", "template", "comment", "xe", "tc", "fchars",
          "lchars", "filetbl", "pn", "nonshppict", "shp", "shpinst", "shprslt", "bkmkstart",
          "bkmkend", "pgdsctbl", "listpicture", "mmathPr", "ftnsep", "ftnsepc", "aftnsep",
          "aftnsepc", "fname", "falt", "panose", "ud", "wgrffmtfilter", "pgptbl", "protusertbl",
          "password", "passwordhash", "objdata", "blipuid", "factoidname"})
      t.emplace(d, Word::SkipDest);
    return t;
  }();
  return table;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Value of a hex digit in either case, or -1, which the callers take as "not a digit".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a Windows character set has a code page of its own in the table.
bool KnownCharset(int charset) {
  if (charset < 0 || charset == codepage::DEFAULT_CHARSET) return false;
  // A round trip: a set without a page of its own comes back from the page as another number.
  return codepage::CharsetOfCodePage(codepage::CodePageOfCharset(charset)) == charset;
}

// Reads one document in a single pass. Run moves the result out at the end, so a Parser serves for
// one call.
class Parser {
 public:
  Parser(const char* begin, const char* end, const RunFormat& def) : p_(begin), end_(end), def_(def) {}

  // Dispatches on the next byte until the document group closes or the input ends. Finish runs in
  // both cases, so input cut off in the middle still yields the text read so far.
  RtfContent Run() {
    content_.isRtf = true;
    // The first '{' opens the document group.
    while (p_ < end_) {
      const char c = *p_++;
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        CloseGroup();
        if (depth_ == 0) break;   // the document group has ended: what follows is ignored
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        continue;
      } else if (depth_ == 0) {
        continue;   // nothing outside the document group counts
      } else {
        PlainByte(static_cast<uint8_t>(c));
      }
    }
    Finish();
    return std::move(content_);
  }

 private:
  State& St() { return stack_.back(); }
  const State& St() const { return stack_.back(); }

  // Bytes still waiting belong to the outer group and are flushed before the new state goes on the
  // stack. Fallback skipping and a pending \* do not carry over a brace.
  void OpenGroup() {
    FlushBytes();
    ucSkip_ = 0;
    starPending_ = false;
    ++depth_;
    // The stack starts with one base state, so 255 nested groups get a state of their own. Beyond
    // that overflow_ counts, and the stack size plus overflow_ stays equal to depth_ + 1.
    if (static_cast<int>(stack_.size()) < kMaxStateDepth) {
      stack_.push_back(stack_.empty() ? State() : stack_.back());
    } else {
      ++overflow_;
    }
    groupStart_ = true;
  }

  void CloseGroup() {
    FlushBytes();
    ucSkip_ = 0;
    starPending_ = false;
    if (depth_ == 0) return;
    --depth_;
    // Groups without a state are the innermost ones, so they are the first to close; nothing may
    // be popped for them.
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.empty()) return;
    const Dest closing = stack_.back().dest;
    stack_.pop_back();
    // A font entry written as its own group may leave out the closing ';'.
    if (closing == Dest::FontTable) FinishFont();
    if (stack_.empty()) stack_.push_back(State());
    // Checked after the pop, with the outer state on top. A group nested in a picture inherits
    // Pict, and its end must not finish the picture; the end of the outermost Pict group does.
    if (closing == Dest::Pict && stack_.back().dest != Dest::Pict) FinishPicture();
  }

  // Reads the name and parameter behind a backslash.
  void ControlWord() {
    // A backslash as the last byte of the input has nothing to escape.
    if (p_ >= end_) return;
    const char c = *p_;
    if (!IsAsciiLetter(c)) {
      ++p_;
      ControlSymbol(c);
      // \* leaves the mark set, so in "{\*\name" the word behind it still counts as the start of
      // the group.
      if (c != '*') groupStart_ = false;
      return;
    }
    char name[33];
    int len = 0;
    while (p_ < end_ && IsAsciiLetter(*p_)) {
      // Letters past the 32nd are consumed but not stored, so an overlong name is passed over
      // whole and its tail does not become text.
      if (len < 32) name[len++] = *p_;
      ++p_;
    }
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    // A minus sign belongs to the word only with a digit behind it; in "\b-x" it stays in the
    // input as text.
    if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1])) {
      negative = true;
      ++p_;
    }
    while (p_ < end_ && IsDigit(*p_)) {
      hasParam = true;
      // Stops growing once INT_MAX is reached, so the product fits a long long. For 99999999999
      // the value stops at 9999999999 and is cut to 2147483647 below, while the loop still
      // consumes the last digit.
      if (value < INT_MAX) value = value * 10 + (*p_ - '0');
      ++p_;
    }
    // One space ends the word and is part of it; a second one is text, so "\b  x" gives " x".
    if (p_ < end_ && *p_ == ' ') ++p_;
    if (value > INT_MAX) value = INT_MAX;
    const int param = static_cast<int>(negative ? -value : value);
    const bool wasGroupStart = groupStart_;
    groupStart_ = false;
    Handle(std::string_view(name, static_cast<size_t>(len)), hasParam, param, wasGroupStart);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\': case '{': case '}':
        if (SkipFallback()) return;
        Char(static_cast<char16_t>(static_cast<uint8_t>(c)));
        return;
      case '\'': {
        const int hi = p_ < end_ ? HexValue(*p_) : -1;
        const int lo = p_ + 1 < end_ ? HexValue(p_[1]) : -1;
        if (hi < 0 || lo < 0) {
          // With one valid digit just that digit is dropped; the character behind it is read again
          // as ordinary input.
          if (hi >= 0) ++p_;
          return;
        }
        p_ += 2;
        if (SkipFallback()) return;
        Byte(static_cast<uint8_t>(hi * 16 + lo));
        return;
      }
      case '~': if (!SkipFallback()) Char(0x00A0); return;
      case '_': if (!SkipFallback()) Char(0x2011); return;
      case '-': if (!SkipFallback()) Char(0x00AD); return;   // optional hyphen
      case '*':
        // Takes effect at the next control word, where Handle reads and clears it; a brace clears
        // it too.
        starPending_ = true;
        return;
      case '\r': case '\n':
        // A backslash in front of a line break means the same as \par.
        Paragraph();
        return;
      case '\t':
        if (!SkipFallback()) Char('\t');
        return;
      default:
        return;   // \| \: and unknown symbols
    }
  }

  // Consumes one fallback character behind \u; true when the character was skipped.
  bool SkipFallback() {
    if (ucSkip_ > 0) {
      --ucSkip_;
      return true;
    }
    return false;
  }

  // Carries out one control word. The order of the tests matters: ignorable groups first, then
  // skipped and picture groups, which take nearly no words, then words that hold for the whole
  // document, then the tables, and last the formatting of text.
  void Handle(std::string_view name, bool hasParam, int param, bool groupStart) {
    const auto& table = WordTable();
    const auto it = table.find(name);
    const Word w = it == table.end() ? Word::Unknown : it->second;
    State& st = St();
    const bool star = starPending_;
    starPending_ = false;
    if (star && groupStart && w != Word::KeepAfterStar && w != Word::Transparent) {
      // An ignorable destination that is not read: the whole group is skipped.
      FlushBytes();
      // Set in the group's own state, so the closing brace ends the skipping without further work.
      st.dest = Dest::Skip;
      return;
    }
    if (st.dest == Dest::Skip) {
      // Raw bytes have to be jumped over even in a skipped group: they may contain braces or
      // backslashes, which would upset the count of groups.
      if (w == Word::Bin) SkipBinary(hasParam ? param : 0);
      return;
    }
    if (st.dest == Dest::Pict) {
      PictWord(w, hasParam, param);
      return;
    }
    // For switches: "\b" and "\b1" turn on, "\b0" turns off.
    const bool on = !hasParam || param != 0;
    switch (w) {
      case Word::Unknown: case Word::Rtf: case Word::Ansi: case Word::Transparent:
      case Word::KeepAfterStar:
        return;
      case Word::AnsiCpg:
        // An unsupported page number leaves the one in force.
        if (hasParam && param > 0 && codepage::IsSupported(param)) content_.codePage = param;
        return;
      case Word::Mac: content_.codePage = 10000; return;
      case Word::Pc: content_.codePage = 437; return;
      case Word::Pca: content_.codePage = 850; return;
      // Font number -1 resolves through deff_, so the cached format may now name the wrong font.
      case Word::Deff: deff_ = param; formatValid_ = false; return;
      case Word::SkipDest:
        // Such a word names a destination just at the start of a group; elsewhere it is ignored
        // and the text goes on.
        if (groupStart) {
          FlushBytes();
          st.dest = Dest::Skip;
        }
        return;
      case Word::FontTable:
        FlushBytes();
        st.dest = Dest::FontTable;
        return;
      case Word::ColorTable:
        FlushBytes();
        st.dest = Dest::ColorTable;
        colorStarted_ = false;
        return;
      case Word::Bin:
        SkipBinary(hasParam ? param : 0);
        return;
      case Word::Pict:
        // A picture is read when its group lies in the text; one inside a font or colour table is
        // skipped. The fields of the previous picture are cleared here, before any \pic word can
        // set them.
        if (groupStart && st.dest == Dest::Text) {
          FlushBytes();
          st.dest = Dest::Pict;
          pict_ = RtfPicture();
          pictKnown_ = false;
          pictNibble_ = -1;
        } else if (groupStart) {
          st.dest = Dest::Skip;
        }
        return;
      default:
        break;
    }
    if (st.dest == Dest::FontTable) {
      switch (w) {
        case Word::F:
          // The previous entry may have ended without ';', so it is stored before the new number
          // replaces fontNum_.
          FinishFont();
          fontNum_ = param;
          fontOpen_ = true;
          fontEntry_ = FontEntry();
          return;
        case Word::FCharset: fontEntry_.charset = std::clamp(param, 0, 255); return;
        case Word::Cpg: fontEntry_.codePage = param; return;
        case Word::U: Unicode(param); return;
        case Word::Uc: st.uc = std::clamp(param, 0, kMaxUc); return;
        default: return;
      }
    }
    if (st.dest == Dest::ColorTable) {
      const int v = std::clamp(param, 0, 255);
      switch (w) {
        case Word::Red: colorR_ = v; colorStarted_ = true; return;
        case Word::Green: colorG_ = v; colorStarted_ = true; return;
        case Word::Blue: colorB_ = v; colorStarted_ = true; return;
        default: return;
      }
    }
    // From here on the destination is Text, as the other ones have returned above.
    CharState& ch = st.chr;
    switch (w) {
      // The flush comes first, as waiting bytes get their run format when they are delivered and
      // would otherwise take the new font.
      case Word::F: FlushBytes(); ch.font = param; return;
      case Word::Plain: FlushBytes(); ch = CharState(); return;
      // Resets the paragraph alone; character formatting is left to \plain.
      case Word::Pard:
        st.align = ParaAlignment::Left;
        st.para = ParaFormat();
        st.nextTab = TabKind::Left;
        return;
      case Word::Li: st.para.leftIndent = Twips(param); return;
      case Word::Ri: st.para.rightIndent = Twips(param); return;
      case Word::Fi: st.para.firstIndent = Twips(param); return;
      case Word::Sb: st.para.spaceBefore = std::clamp(param, 0, kMaxTwips); return;
      case Word::Sa: st.para.spaceAfter = std::clamp(param, 0, kMaxTwips); return;
      case Word::Sl: st.para.lineSpacing = Twips(param); return;
      case Word::SlMult: st.para.lineMultiple = on; return;
      case Word::Tqr: st.nextTab = TabKind::Right; return;
      case Word::Tqc: st.nextTab = TabKind::Center; return;
      case Word::Tqdec: st.nextTab = TabKind::Decimal; return;
      case Word::Tx:
        // A stop past the limit is dropped, but the kind goes back to Left all the same.
        // "\tqr\tx1440\tx2880" gives a right tab at 1440 and a left one at 2880.
        if (hasParam && param >= 0 && static_cast<int>(st.para.tabs.size()) < kMaxTabs)
          st.para.tabs.push_back(TabStop{std::min(param, kMaxTwips), st.nextTab});
        st.nextTab = TabKind::Left;
        return;
      case Word::Super: FlushBytes(); ch.vertical = on ? kSuperscript : kOnLine; return;
      case Word::Sub: FlushBytes(); ch.vertical = on ? kSubscript : kOnLine; return;
      case Word::NoSuperSub: FlushBytes(); ch.vertical = kOnLine; ch.raise = 0; return;
      // Without a number the shift is 6 half-points, that is 3 points. \dn stores the same range
      // negated, and a negative number counts as 0 in both.
      case Word::Up: FlushBytes(); ch.raise = std::clamp(hasParam ? param : 6, 0, kMaxHalfPoints); return;
      case Word::Dn: FlushBytes(); ch.raise = -std::clamp(hasParam ? param : 6, 0, kMaxHalfPoints); return;
      case Word::Ql: st.align = ParaAlignment::Left; return;
      case Word::Qc: st.align = ParaAlignment::Center; return;
      case Word::Qr: st.align = ParaAlignment::Right; return;
      case Word::Qj: st.align = ParaAlignment::Justify; return;
      case Word::Fs:
        ch.halfPoints = hasParam ? std::clamp(param, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
        return;
      // 0 stands for the automatic colour, so a negative index falls back to it.
      case Word::Cf: ch.fg = std::max(param, 0); return;
      case Word::Highlight: case Word::Cb: ch.bg = std::max(param, 0); return;
      case Word::B: SetStyle(ch, kBold, on); return;
      case Word::I: SetStyle(ch, kItalic, on); return;
      case Word::Ul: SetStyle(ch, kUnderline, on); return;
      case Word::UlNone: SetStyle(ch, kUnderline, false); return;
      case Word::Strike: SetStyle(ch, kStrikeOut, on); return;
      case Word::V: FlushBytes(); ch.hidden = on; return;
      case Word::Par: Paragraph(); return;
      case Word::Row: cellPending_ = false; Paragraph(); return;
      case Word::Page: Paragraph(); return;
      // A line separator breaks the line inside the paragraph; PlainTextContent uses the same
      // character.
      case Word::Line: Char(0x2028); return;
      case Word::Tab: Char('\t'); return;
      // The tab between cells is owed, not written: it is added when more content follows. "a\cell
      // b\cell\row" becomes "a", a tab and "b", with no tab after the last cell.
      case Word::Cell: FlushBytes(); cellPending_ = true; return;
      case Word::U: Unicode(param); return;
      case Word::Uc: st.uc = std::clamp(param, 0, kMaxUc); return;
      case Word::Emdash: Char(0x2014); return;
      case Word::Endash: Char(0x2013); return;
      case Word::Emspace: Char(0x2003); return;
      case Word::Enspace: Char(0x2002); return;
      case Word::Qmspace: Char(0x2005); return;
      case Word::Bullet: Char(0x2022); return;
      case Word::Lquote: Char(0x2018); return;
      case Word::Rquote: Char(0x2019); return;
      case Word::Ldblquote: Char(0x201C); return;
      case Word::Rdblquote: Char(0x201D); return;
      default: return;
    }
  }

  static int Twips(int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); }

  // A line-spacing multiple means nothing without a line spacing.
  static ParaFormat NormalParaFormat(ParaFormat f) {
    // The flag is cleared in the copy that goes into the paragraph; the state keeps it, so a \sl
    // that comes later still finds its \slmult.
    if (f.lineSpacing == 0) f.lineMultiple = false;
    return f;
  }

  // A control word inside a picture group.
  void PictWord(Word w, bool hasParam, int param) {
    // Sizes are cut to the range 0 to 1048576; a negative one counts as not given.
    const int v = std::clamp(param, 0, 1 << 20);
    switch (w) {
      case Word::PngBlip: pict_.kind = RtfPicture::Png; pictKnown_ = true; return;
      case Word::JpegBlip: pict_.kind = RtfPicture::Jpeg; pictKnown_ = true; return;
      case Word::EmfBlip: pict_.kind = RtfPicture::Emf; pictKnown_ = true; return;
      case Word::WMetafile: pict_.kind = RtfPicture::Wmf; pict_.kindParam = hasParam ? v : 1; pictKnown_ = true; return;
      case Word::DiBitmap: pict_.kind = RtfPicture::Dib; pict_.kindParam = v; pictKnown_ = true; return;
      case Word::PicW: pict_.picw = v; return;
      case Word::PicH: pict_.pich = v; return;
      // The wanted size is held to 144000 twips, 100 inches.
      case Word::PicWGoal: pict_.goalw = std::min(v, 1440 * 100); return;
      case Word::PicHGoal: pict_.goalh = std::min(v, 1440 * 100); return;
      // Uses param, not v, and never ends at 0, so a scale cannot make the picture vanish.
      case Word::PicScaleX: pict_.scalex = std::clamp(param, 1, 1000); return;
      case Word::PicScaleY: pict_.scaley = std::clamp(param, 1, 1000); return;
      case Word::Bin: {
        // Raw bytes in place of the hex digits; never beyond the input.
        const long long left = end_ - p_;
        const long long n = std::clamp<long long>(hasParam ? param : 0, 0, left);
        const qsizetype room = std::max<qsizetype>(0, kMaxPictureBytes - pict_.data.size());
        // Data over the limit is not stored, yet p_ moves past all n bytes below; otherwise the
        // rest of the raw bytes would be read as RTF.
        pict_.data.append(p_, static_cast<qsizetype>(std::min<long long>(n, room)));
        p_ += n;
        return;
      }
      default: return;
    }
  }

  // One byte of hex picture data; anything else (line breaks, blanks) is passed over.
  void PictByte(uint8_t b) {
    const int v = HexValue(static_cast<char>(b));
    if (v < 0) return;
    if (pictNibble_ < 0) {
      pictNibble_ = v;
      return;
    }
    if (pict_.data.size() < kMaxPictureBytes) pict_.data.append(static_cast<char>(pictNibble_ * 16 + v));
    pictNibble_ = -1;
  }

  // The picture group has ended: a picture of a known kind with data becomes a run of its own.
  void FinishPicture() {
    pictNibble_ = -1;   // a lone last digit is no byte
    // Taken out and reset before the checks, so a rejected picture leaves no data behind.
    RtfPicture pict = std::move(pict_);
    pict_ = RtfPicture();
    if (!pictKnown_ || pict.data.isEmpty() || pictures_ >= kMaxPictures) return;
    // A picture that would exceed the total is left out whole; a smaller one later may still fit.
    if (pictureBytes_ + pict.data.size() > kMaxAllPictureBytes) return;
    const State& st = St();
    if (st.dest != Dest::Text || st.chr.hidden || chars_ >= kMaxChars) return;
    ++pictures_;
    pictureBytes_ += pict.data.size();
    // Decoding comes after the checks, so pictures that are left out cost no decoding.
    DecodePicture(pict);
    if (cellPending_) {
      cellPending_ = false;
      Append('\t');
    }
    ++chars_;
    // The run holds one U+FFFC in place of the picture. Emit drops that character from ordinary
    // text, so in the runs it stands for a picture and nothing else.
    cur_.runs.push_back(RtfRun{QString(QChar(0xFFFC)), Format(), std::make_shared<const RtfPicture>(std::move(pict))});
  }

  void SetStyle(CharState& ch, int bit, bool on) {
    FlushBytes();
    ch.style = on ? (ch.style | bit) : (ch.style & ~bit);
  }

  void SkipBinary(int count) {
    FlushBytes();
    const long long left = end_ - p_;
    // A negative count moves nothing and a too large one stops at the end of the input.
    p_ += std::clamp<long long>(count, 0, left);
  }

  void Unicode(int value) {
    if (value < 0) value += 65536;
    const char16_t unit = (value >= 0 && value <= 0xFFFF) ? static_cast<char16_t>(value) : 0xFFFD;
    Char(unit);
    ucSkip_ = St().uc;
  }

  void PlainByte(uint8_t b) {
    // Comes before the fallback test, so hex digits of a picture are not taken for replacement
    // text.
    if (St().dest == Dest::Pict) {
      PictByte(b);
      return;
    }
    if (SkipFallback()) return;
    if (b == '\t') { Char('\t'); return; }
    // Other control bytes are no text, though one of them may have used up a fallback character
    // above.
    if (b < 0x20) return;
    if (St().dest == Dest::FontTable && b == ';') {
      FinishFont();
      return;
    }
    if (St().dest == Dest::ColorTable) {
      // Between colour words just the ';' counts: it closes an entry, even an empty one.
      if (b == ';') FinishColor();
      return;
    }
    if (b < 0x80) {
      Char(b);
    } else {
      Byte(b);
    }
  }

  // ANSI bytes wait until the run of bytes ends, so that double-byte pages decode in pairs.
  void Byte(uint8_t b) {
    const Dest d = St().dest;
    if (d == Dest::Skip || d == Dest::ColorTable || d == Dest::Pict) return;
    const int cp = d == Dest::FontTable ? FontEntryCodePage() : CurrentCodePage();
    // Bytes of two code pages cannot be decoded together, so a change of page ends the waiting
    // run.
    if (!pending_.isEmpty() && cp != pendingCp_) FlushBytes();
    pendingCp_ = cp;
    // At most 1048576 bytes wait at a time; more of the same run are dropped.
    if (pending_.size() < (1 << 20)) pending_.append(static_cast<char>(b));
  }

  // Decodes the waiting bytes with the page noted when they came in, but delivers them to the
  // destination and format of the current state. Callers that are about to change either call it
  // beforehand.
  void FlushBytes() {
    if (pending_.isEmpty()) return;
    const QString s = codepage::Decode(pending_, pendingCp_);
    pending_.clear();
    for (QChar c : s) Deliver(c.unicode());
  }

  void Char(char16_t c) {
    // Keeps the order of the text: bytes that came earlier go out before this character.
    FlushBytes();
    Deliver(c);
  }

  // One UTF-16 unit to the current destination. Lone surrogates become U+FFFD.
  void Deliver(char16_t c) {
    if (QChar::isHighSurrogate(c)) {
      // A second high surrogate shows that the first has no partner.
      if (highPending_) Emit(0xFFFD);
      highPending_ = c;
      return;
    }
    if (QChar::isLowSurrogate(c)) {
      if (highPending_) {
        const char16_t hi = highPending_;
        highPending_ = 0;
        Emit(hi);
        Emit(c);
      } else {
        Emit(0xFFFD);
      }
      return;
    }
    if (highPending_) {
      highPending_ = 0;
      Emit(0xFFFD);
    }
    Emit(c);
  }

  // Drops or stores one unit according to the destination. For a font table it goes to the open
  // entry's name, of at most 256 units; for text it passes on unless hidden.
  void Emit(char16_t c) {
    const State& st = St();
    if (st.dest == Dest::FontTable) {
      // Names keep no control characters and no ';' (it could not be written back).
      if (fontOpen_ && fontEntry_.name.size() < 256 && c >= 0x20 && c != ';' && c != 0xFFFC)
        fontEntry_.name.append(QChar(c));
      return;
    }
    if (st.dest != Dest::Text || st.chr.hidden) return;
    if ((c < 0x20 && c != '\t') || c == 0xFFFC) return;   // control characters and objects are not kept
    // Now that visible content follows, the tab owed by \cell is written.
    if (cellPending_) {
      cellPending_ = false;
      Append('\t');
    }
    Append(c);
  }

  // Adds one unit to the paragraph being built. It extends the last run when the format is equal,
  // and starts a new one otherwise; a picture's run is never extended, as it has to keep its
  // single placeholder.
  void Append(char16_t c) {
    if (chars_ >= kMaxChars) return;
    ++chars_;
    const RunFormat& f = Format();
    if (cur_.runs.empty() || cur_.runs.back().picture || !(cur_.runs.back().format == f))
      cur_.runs.push_back(RtfRun{QString(), f, nullptr});
    cur_.runs.back().text.append(QChar(c));
  }

  void Paragraph() {
    FlushBytes();
    if (highPending_) {
      highPending_ = 0;
      Emit(0xFFFD);
    }
    // A \par inside a table or a skipped group ends no paragraph of the text.
    if (St().dest != Dest::Text) return;
    cellPending_ = false;
    // One place stays free for the paragraph that Finish adds. Once the limit is reached, further
    // marks do nothing and the text runs on in the last paragraph.
    if (static_cast<int>(content_.paragraphs.size()) >= kMaxParagraphs - 1) return;
    // The paragraph settings in force at the mark count for the whole paragraph, also for text
    // read before they were set.
    cur_.alignment = St().align;
    cur_.format = NormalParaFormat(St().para);
    cur_.markFormat = Format();
    content_.paragraphs.push_back(std::move(cur_));
    cur_ = RtfParagraph();
  }

  // Brings out what is still waiting at the end: bytes, half a surrogate pair, an open font entry
  // and the text behind the last paragraph mark.
  void Finish() {
    FlushBytes();
    if (highPending_) {
      highPending_ = 0;
      Emit(0xFFFD);
    }
    FinishFont();
    if (stack_.empty()) stack_.push_back(State());
    // The last paragraph mark of the text is the document's own: a \par just before the end
    // adds no empty paragraph.
    if (cur_.runs.empty() && !content_.paragraphs.empty()) return;
    cur_.alignment = St().align;
    cur_.format = NormalParaFormat(St().para);
    cur_.markFormat = Format();
    content_.paragraphs.push_back(std::move(cur_));
  }

  // Stores the open font entry. Called at ';', at the next \f, at the end of a group and at the
  // end of the input; without an open entry it does nothing, so calling it twice is harmless.
  void FinishFont() {
    if (!fontOpen_) return;
    // Must precede the clearing of fontOpen_: Emit accepts characters of the name just while the
    // entry is open.
    FlushBytes();
    fontOpen_ = false;
    FontEntry e = std::move(fontEntry_);
    fontEntry_ = FontEntry();
    e.name = e.name.trimmed();
    // A full table takes no new numbers, but a known number may still be redefined.
    if (static_cast<int>(fonts_.size()) < kMaxFonts || fonts_.count(fontNum_)) fonts_[fontNum_] = e;
    formatValid_ = false;
  }

  // A colour's index is its place in the table. An entry without any colour word is stored empty
  // and means automatic: "\colortbl;\red255;" gives an empty entry 0 and red as entry 1, which
  // \cf1 selects.
  void FinishColor() {
    if (static_cast<int>(colors_.size()) < kMaxColors) {
      colors_.push_back(colorStarted_ ? std::optional<QRgb>(qRgb(colorR_, colorG_, colorB_))
                                      : std::optional<QRgb>());
    }
    colorR_ = colorG_ = colorB_ = 0;
    colorStarted_ = false;
    formatValid_ = false;
  }

  // Looks up a font number, with -1 standing for the default font. An unknown number also falls
  // back to the default; the result is null if that is not in the table either.
  const FontEntry* FindFont(int num) const {
    const auto it = fonts_.find(num < 0 ? deff_ : num);
    if (it != fonts_.end()) return &it->second;
    if (num >= 0) {
      const auto d = fonts_.find(deff_);
      if (d != fonts_.end()) return &d->second;
    }
    return nullptr;
  }

  // An explicit \cpg wins if it is supported, then the page of the character set, then the page of
  // the document.
  int CodePageOfEntry(const FontEntry& e) const {
    if (e.codePage > 0 && codepage::IsSupported(e.codePage)) return e.codePage;
    if (KnownCharset(e.charset)) return codepage::CodePageOfCharset(e.charset);
    return content_.codePage;
  }

  int FontEntryCodePage() const { return CodePageOfEntry(fontEntry_); }

  int CurrentCodePage() const {
    const FontEntry* e = FindFont(St().chr.font);
    return e ? CodePageOfEntry(*e) : content_.codePage;
  }

  // The run format for the current character state. It is called for each stored character, so the
  // last result is kept. The returned reference is to that cache, and a later call may overwrite
  // it.
  const RunFormat& Format() {
    const CharState& ch = St().chr;
    if (formatValid_ && ch == formatFor_) return format_;
    // Starts from the caller's format, so what the RTF does not settle, such as the family of an
    // unnamed font, stays as the caller gave it.
    RunFormat f = def_;
    if (const FontEntry* e = FindFont(ch.font)) {
      if (!e->name.isEmpty()) f.family = e->name;
      // Here the character set is asked before \cpg, the other way round than in CodePageOfEntry.
      if (e->charset >= 0 && e->charset != codepage::DEFAULT_CHARSET && KnownCharset(e->charset))
        f.charset = e->charset;
      else if (e->codePage > 0)
        f.charset = codepage::CharsetOfCodePage(e->codePage);
      else
        f.charset = codepage::CharsetOfCodePage(content_.codePage);
    }
    f.halfPoints = ch.halfPoints;
    f.style = ch.style;
    f.vertical = ch.vertical;
    f.raise = ch.raise;
    f.hasColor = false;
    // Index 0, an index past the table and an empty entry all leave the run without a colour of
    // its own.
    if (ch.fg > 0 && ch.fg < static_cast<int>(colors_.size()) && colors_[ch.fg]) {
      f.hasColor = true;
      f.color = *colors_[ch.fg];
    }
    f.hasBack = false;
    if (ch.bg > 0 && ch.bg < static_cast<int>(colors_.size()) && colors_[ch.bg]) {
      f.hasBack = true;
      f.back = *colors_[ch.bg];
    }
    format_ = f;
    formatFor_ = ch;
    formatValid_ = true;
    return format_;
  }

  const char* p_;
  const char* end_;
  RunFormat def_;
  RtfContent content_;
  RtfParagraph cur_;
  // Holds one base state from the start, so St() is valid before the first brace.
  std::vector<State> stack_{State()};
  int depth_ = 0;
  int overflow_ = 0;
  // Set by an opening brace, cleared by the next control word or by a symbol other than \*.
  bool groupStart_ = false;
  bool starPending_ = false;
  int ucSkip_ = 0;
  bool cellPending_ = false;
  int chars_ = 0;
  // A high surrogate waiting for its partner, 0 for none.
  char16_t highPending_ = 0;
  QByteArray pending_;
  int pendingCp_ = 1252;
  int deff_ = 0;
  std::map<int, FontEntry> fonts_;
  int fontNum_ = 0;
  bool fontOpen_ = false;
  FontEntry fontEntry_;
  std::vector<std::optional<QRgb>> colors_;
  int colorR_ = 0, colorG_ = 0, colorB_ = 0;
  bool colorStarted_ = false;
  RunFormat format_;
  CharState formatFor_;
  // Cleared when \deff changes or a font or colour entry is stored, as the same CharState may then
  // resolve differently.
  bool formatValid_ = false;
  RtfPicture pict_;
  bool pictKnown_ = false;
  int pictNibble_ = -1;
  int pictures_ = 0;
  qsizetype pictureBytes_ = 0;
};

}  // namespace

// Offset of the RTF opening, or -1. Blanks of any number may precede it; behind other bytes it has
// to lie wholly within the first 64. A zero byte ends the search.
qsizetype RtfStart(const QByteArray& input) {
  qsizetype n = input.indexOf('\0');
  if (n < 0) n = input.size();
  const char* begin = input.constData();
  qsizetype i = 0;
  while (i < n && (begin[i] == ' ' || begin[i] == '\t' || begin[i] == '\r' || begin[i] == '\n')) ++i;
  if (n - i >= 5 && std::string_view(begin + i, 5) == "{\\rtf") return i;
  const std::string_view head(begin, static_cast<size_t>(std::min<qsizetype>(n, kHeaderSearch)));
  const size_t at = head.find("{\\rtf");
  return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

// Splits plain text into paragraphs at CR, LF, CR LF or a paragraph separator. Control characters
// other than tab and vertical tab are dropped.
RtfContent PlainTextContent(const QString& text, const RunFormat& format, ParaAlignment alignment) {
  RtfContent c;
  RtfParagraph para;
  para.alignment = alignment;
  para.markFormat = format;
  QString line;
  // Adds the collected line as a paragraph. An empty line gives a paragraph without runs, which
  // keeps its height through markFormat.
  auto endPara = [&] {
    if (!line.isEmpty()) para.runs.push_back(RtfRun{line, format, {}});
    line.clear();
    c.paragraphs.push_back(para);
    para.runs.clear();
  };
  const qsizetype n = std::min<qsizetype>(text.size(), kMaxChars);
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = text[i];
    // At the limit breaks are dropped and the remaining lines join into the last paragraph, which
    // endPara adds after the loop.
    if (static_cast<int>(c.paragraphs.size()) >= kMaxParagraphs - 1 &&
        (ch == u'\r' || ch == u'\n' || ch == QChar::ParagraphSeparator)) {
      continue;
    }
    if (ch == u'\r') {
      // CR LF is one break, so the LF is stepped over.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endPara();
    } else if (ch == u'\n' || ch == QChar::ParagraphSeparator) {
      endPara();
    } else if (ch == u'\v' || ch == QChar::LineSeparator) {
      line.append(QChar::LineSeparator);
    } else if (ch == u'\t' || ch.unicode() >= 0x20) {
      line.append(ch);
    }
  }
  // Runs for an empty text too, which so gives one empty paragraph. "a" with a line break gives
  // two, unlike a closing \par in RTF.
  endPara();
  return c;
}

// Never fails: input without an RTF opening is decoded as plain text in the default code page, and
// the result holds at least one paragraph.
RtfContent ReadRtf(const QByteArray& input, const RunFormat& defaultFormat) {
  // A zero byte ends the RTF.
  qsizetype n = input.indexOf('\0');
  if (n < 0) n = input.size();
  const char* begin = input.constData();
  const char* end = begin + n;
  const qsizetype start = RtfStart(input);
  if (start < 0) {
    RtfContent c = PlainTextContent(codepage::Decode(QByteArray(begin, n), codepage::kDefaultCodePage),
                                    defaultFormat, ParaAlignment::Left);
    return c;
  }
  Parser parser(begin + start, end, defaultFormat);
  RtfContent c = parser.Run();
  if (c.paragraphs.empty()) {
    RtfParagraph p;
    p.markFormat = defaultFormat;
    c.paragraphs.push_back(p);
  }
  return c;
}

// Replaces the document's content. The edit block groups the many insertions into one change.
void FillDocument(QTextDocument& doc, const RtfContent& content) {
  doc.clear();
  QTextCursor cur(&doc);
  cur.beginEditBlock();
  bool first = true;
  int serial = 0;
  for (const RtfParagraph& para : content.paragraphs) {
    QTextBlockFormat bf;
    bf.setAlignment(ToQtAlignment(para.alignment));
    ApplyParaFormat(bf, para.format);
    const QTextCharFormat mark = ToCharFormat(para.markFormat);
    if (first) {
      // A cleared document still has one empty block. The first paragraph takes it over; inserting
      // a block would leave an empty line at the top.
      cur.setBlockFormat(bf);
      cur.setBlockCharFormat(mark);
      first = false;
    } else {
      cur.insertBlock(bf, mark);
    }
    for (const RtfRun& run : para.runs) {
      if (run.picture) {
        QTextCharFormat cf = ToCharFormat(run.format);
        cf.setObjectType(QTextFormat::ImageObject);
        QTextImageFormat img = cf.toImageFormat();
        // Numbered within this call, so each picture has a resource name of its own.
        const QString name = QStringLiteral("quillora-picture:%1").arg(++serial);
        img.setName(name);
        // The size comes from the picture's own data, not from the decoded image, so a picture
        // that could not be decoded still takes up its room.
        img.setWidth(TwipsToPixels(run.picture->WidthTwips(), 100));
        img.setHeight(TwipsToPixels(run.picture->HeightTwips(), 100));
        // The picture itself travels with the format, so its original bytes can be reached from
        // the document.
        img.setProperty(kPictureProperty, QVariant::fromValue(run.picture));
        if (!run.picture->image.isNull())
          doc.addResource(QTextDocument::ImageResource, QUrl(name), run.picture->image);
        cur.insertImage(img);
      } else if (!run.text.isEmpty()) {
        cur.insertText(run.text, ToCharFormat(run.format));
      }
    }
  }
  cur.endEditBlock();
}

}  // namespace richtext
