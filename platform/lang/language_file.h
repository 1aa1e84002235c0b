#pragma once
// Language files: further languages beside the two built-in ones, one ".sil" file per language
// in the program folder, named after the language ("German.sil"). A file is UTF-8 text:
//
//   ; a comment
//   [frmVeltraneMain]        the form the lines below belong to
//   122=&Inhalt              a numbered text (IDS_122)
//   Button1.Caption=&OK      a caption, by the control's object name
//
// In a text "\n" stands for a line break, "\t" for a tab and "\\" for a backslash. A file is
// untrusted: it is read with caps on its size, its lines and its entries, and a damaged line is
// skipped (and reported) while the rest is loaded.
#include <QLocale>
#include <QString>
#include <QStringList>

namespace lang {

inline constexpr qint64 kMaxLanguageFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxLanguageLineLength = 8192;
inline constexpr int kMaxLanguageEntries = 100000;

// A language name may name a file of the program folder: not empty, at most 64 characters, no
// path separator, no "..", no leading dot, no control character.
bool IsValidLanguageName(const QString& name);

struct TLanguageLoad {
  int language = -1;     // index of the language filled; -1 when nothing was loaded
  int entries = 0;       // texts and captions taken
  QStringList warnings;  // "line 12: ..." for every line skipped
  QString error;         // why nothing was loaded
};

// Loads the file's texts and captions into the language of that name (added when new; the
// built-in "English" and "Serbian" are overridden where the file says so).
TLanguageLoad LoadLanguageFile(const QString& path, const QString& language);
// The same for the file's bytes.
TLanguageLoad LoadLanguageBytes(const QByteArray& bytes, const QString& language);

// The language of the user's locale as the program names it: German, Spanish, French,
// Italian, Dutch, Portuguese, Serbian, else English.
QString LocaleLanguageName(const QString& localeName);

// A language as it names itself, for lists of languages: "English", "Srpski", "Deutsch" for
// "German"; a name no locale knows stays as it is.
QString OwnLanguageName(const QString& language);

// The locale of a language as the program names it ("Serbian": Serbian in Latin script, as
// the program's texts are): dates, month names and numbers in that language. The system's
// locale where it is of that language (or the plain "C" locale, for English), so that its
// regional formats stay; the system's locale for a language no locale knows.
QLocale LanguageLocale(const QString& language, const QLocale& system);

// Chooses and applies a language as the program does at start and after the language choice:
// an empty name is first taken from the locale; a built-in language is applied at once; another
// one is loaded from programFolder + name + ".sil", and a missing or unreadable file (or an
// invalid name) falls back to English. Answers the name applied; *derived tells whether the
// name came from the locale.
QString ApplyLanguage(const QString& name, const QString& programFolder, const QString& localeName,
                      bool* derived = nullptr, TLanguageLoad* load = nullptr);

}  // namespace lang
