/*
 * Checks the conversions between text and Windows code pages, and how the default page is chosen.
 * The first tests cover charset numbers, single-byte and multi-byte pages and UTF-8, including the
 * flag that tells whether encoding lost anything. The others map locale names to pages, then set
 * the environment variables themselves to see which one decides and how an override takes over.
 */
#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, CharsetTable) {
  EXPECT_EQ(codepage::CodePageOfCharset(0), 1252);
  EXPECT_EQ(codepage::CodePageOfCharset(1), 1252);
  EXPECT_EQ(codepage::CodePageOfCharset(204), 1251);
  EXPECT_EQ(codepage::CodePageOfCharset(238), 1250);
  EXPECT_EQ(codepage::CharsetOfCodePage(1251), 204);
}

TEST(CodePage, DecodesAndEncodesSerbianPages) {
  // "Čačak" in 1250 and "Ђорђе" in 1251.
  const QByteArray latin("\xC8" "a\xE8" "ak");
  // The literal is split after \xC8 because "a" is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(codepage::Decode(latin, 1250), QString::fromUtf8("Čačak"));
  const QByteArray cyr("\x80\xEE\xF0\x90\xE5");
  EXPECT_EQ(codepage::Decode(cyr, 1251), QString::fromUtf8("Ђорђе"));
  bool exact = false;
  EXPECT_EQ(codepage::Encode(QString::fromUtf8("Ђорђе"), 1251, &exact), cyr);
  EXPECT_TRUE(exact);
  // 1252 has no Ж, so it becomes "?" and the flag, true from the call before, must be set back to
  // false.
  EXPECT_EQ(codepage::Encode(QString::fromUtf8("aЖb"), 1252, &exact), QByteArray("a?b"));
  EXPECT_FALSE(exact);
  // The euro sign lives at 0x80 in 1252.
  EXPECT_EQ(codepage::Decode(QByteArray("\x80"), 1252), QString(QChar(0x20AC)));
}

TEST(CodePage, MultiBytePageSkipsBrokenSequences) {
  const QByteArray sjis("\x82\xA0\x82");  // "あ" then a lone lead byte
  const QString s = codepage::Decode(sjis, 932);
  // Stops here if the text is too short, since the checks below index its first two characters.
  ASSERT_GE(s.size(), 2);
  EXPECT_EQ(s[0], QChar(0x3042));
  EXPECT_EQ(s[1], QChar(0xFFFD));
}

struct LocaleCase {
  const char* locale;
  int codePage;
};

TEST(AnsiCodePage, FollowsTheLanguageOfTheLocale) {
  // The script modifier outranks the language (sr_RS is 1251, sr_RS@latin 1250), and so can the
  // country: sr_ME is 1250. The encoding in the name does not count, so ru_RU.KOI8-R is still
  // 1251. Case is ignored, and unknown or empty names give 1252.
  const LocaleCase cases[] = {
      {"sr_RS.UTF-8@latin", 1250}, {"sr_RS@latin", 1250},  {"sr_RS.UTF-8", 1251},
      {"sr_RS", 1251},             {"sr_ME.UTF-8", 1250},  {"sr@cyrillic", 1251},
      {"en_US.UTF-8", 1252},       {"de_DE.ISO-8859-1", 1252}, {"fr_FR@euro", 1252},
      {"cs_CZ.UTF-8", 1250},       {"pl_PL", 1250},        {"hu_HU.UTF-8", 1250},
      {"hr_HR.UTF-8", 1250},       {"sl_SI", 1250},        {"sk_SK", 1250},
      {"ru_RU.KOI8-R", 1251},      {"uk_UA.UTF-8", 1251},  {"bg_BG", 1251},
      {"be_BY.UTF-8", 1251},       {"mk_MK", 1251},        {"el_GR.UTF-8", 1253},
      {"tr_TR.UTF-8", 1254},       {"he_IL", 1255},        {"ar_EG.UTF-8", 1256},
      {"lt_LT", 1257},             {"lv_LV", 1257},        {"et_EE", 1257},
      {"vi_VN", 1258},             {"th_TH.UTF-8", 874},   {"ja_JP.eucJP", 932},
      {"zh_CN.GB18030", 936},      {"zh_SG", 936},         {"zh_TW.UTF-8", 950},
      {"zh_HK.Big5-HKSCS", 950},   {"ko_KR.EUC-KR", 949},  {"C", 1252},
      {"POSIX", 1252},             {"C.UTF-8", 1252},      {"", 1252},
      {"xx_YY", 1252},             {"SR_rs@Latin", 1250},  {"uz_UZ.UTF-8", 1254},
      {"uz_UZ@cyrillic", 1251},    {"bs_BA.UTF-8", 1250},
  };
  for (const LocaleCase& c : cases)
    EXPECT_EQ(codepage::AnsiCodePageOfLocale(c.locale), c.codePage) << c.locale;
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // qgetenv gives an empty value both for an unset variable and for an empty one, so had_
  // remembers which it was. Only the pointer to the name is kept, so the name must outlive the
  // object.
  explicit ScopedEnv(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  void Set(const char* value) { qputenv(name_, value); }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(AnsiCodePage, TakesTheFirstLocaleVariableThatIsSetAndCanBeOverridden) {
  // With 0 the locale variables decide; the non-zero pages further down override them until their
  // scope ends.
  codepage::ScopedAnsiCodePage fromLocale(0);
  ScopedEnv all("LC_ALL"), ctype("LC_CTYPE"), lang("LANG");
  all.Set("");
  ctype.Set("sr_RS.UTF-8@latin");
  lang.Set("ru_RU.UTF-8");
  EXPECT_EQ(codepage::AnsiCodePage(), 1250);  // LC_CTYPE before LANG; an empty LC_ALL is not set
  all.Set("el_GR.UTF-8");
  EXPECT_EQ(codepage::AnsiCodePage(), 1253);
  all.Set("");
  ctype.Set("");
  EXPECT_EQ(codepage::AnsiCodePage(), 1251);
  lang.Set("");
  EXPECT_EQ(codepage::AnsiCodePage(), 1252);
  {
    codepage::ScopedAnsiCodePage cyrillic(1251);
    EXPECT_EQ(codepage::AnsiCodePage(), 1251);
    {
      // Overrides nest: when this one ends, the outer 1251 is back, and after that the locale's
      // 1252.
      codepage::ScopedAnsiCodePage latin(1250);
      EXPECT_EQ(codepage::AnsiCodePage(), 1250);
    }
    EXPECT_EQ(codepage::AnsiCodePage(), 1251);
  }
  EXPECT_EQ(codepage::AnsiCodePage(), 1252);
}

TEST(CodePage, Utf8HoldsEveryTextButALoneSurrogate) {
  // The last character takes four bytes in UTF-8 and a surrogate pair in QString, so a valid pair
  // must survive the round trip.
  const QString text = QString::fromUtf8("Čačak Ђорђе 日本 \xF0\x9F\x8E\xB5");
  bool exact = false;
  const QByteArray bytes = codepage::Encode(text, codepage::kUtf8CodePage, &exact);
  EXPECT_TRUE(exact);
  EXPECT_EQ(codepage::Decode(bytes, codepage::kUtf8CodePage), text);
  QString broken = QStringLiteral("a");
  broken += QChar(0xD800);
  codepage::Encode(broken, codepage::kUtf8CodePage, &exact);
  EXPECT_FALSE(exact);
}
