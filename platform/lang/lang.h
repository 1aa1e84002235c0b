#pragma once
#include <cstdint>
// Per-form texts in several languages. Every form names its numbered texts (IDS_0, IDS_1, ...)
// by number; the two built-in languages are English (index 0, active at start) and Serbian
// (index 1). Further languages can be added and filled (for instance from a language file).
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace lang {

constexpr int kEnglish = 0;
constexpr int kSerbian = 1;

// The form whose numbered texts are shared by several forms (the main window's string
// container).
inline const QString kCommonForm = QStringLiteral("frmVeltraneMain");

struct BuiltInText {
  int id;
  const char* english;  // UTF-8
  const char* serbian;  // UTF-8
};

// Registers a form's built-in texts in both built-in languages (replacing earlier ones of the
// same numbers).
void RegisterTexts(const QString& form, std::initializer_list<BuiltInText> texts);

// A caption of a form, by object name: a control's caption under the control's object name, the
// window's own caption under the form's object name.
struct BuiltInCaption {
  const char* name;
  const char* english;  // UTF-8
  const char* serbian;  // UTF-8
};

// Registers a form's built-in captions in both built-in languages (replacing earlier ones of
// the same names).
void RegisterCaptions(const QString& form, std::initializer_list<BuiltInCaption> captions);
// Sets one caption of a form in a language.
void SetCaption(const QString& form, const QString& name, int language, const QString& text);
// A caption in the current language; the English one when the current language has none;
// empty when the form has no caption of that name.
QString Caption(const QString& form, const QString& name);
// The object names the form has captions for.
QStringList CaptionNames(const QString& form);

// The known languages, by index.
QStringList Languages();
// Adds a language (or finds it by name, case-insensitively) and returns its index.
int AddLanguage(const QString& name);
// Sets one text of a form in a language.
void SetText(const QString& form, int id, int language, const QString& text);

int CurrentLanguage();
QString CurrentLanguageName();
// Switches to a known language; false (and no change) for an unknown index.
bool SetCurrentLanguage(int language);

// A form's numbered text in the current language; the English text when the current language
// has none; empty when the form has no such text.
QString Text(const QString& form, int id);
// The same in a given language.
QString TextIn(const QString& form, int id, int language);

// Grows with every change of a numbered text and of the current language: a text looked up
// again and again may be kept while it stays the same.
uint64_t TextsGeneration();

// A numbered text of the main window's shared container.
inline QString CommonText(int id) { return Text(kCommonForm, id); }

}  // namespace lang
