/*
 * Holds the program's texts and captions in one process-wide store, keyed by form and then by id
 * or object name, with one entry per language index. The public functions that touch the store
 * lock its mutex and then use helpers that rely on the lock being held. Lookups in a language
 * without a text fall back to English. Text changes and language switches also move a generation
 * number, which callers can read without the lock to learn that texts they hold may be stale.
 */
#include "platform/lang/lang.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace lang {
namespace {

// Grows with every change of a text or of the current language.
std::atomic<uint64_t> textsGeneration{1};

struct Store {
  QMutex mutex;
  // A language's index is its place here. The list only grows at the end, so an index once given
  // out stays valid.
  QStringList languages{QStringLiteral("English"), QStringLiteral("Serbian")};
  int current = kEnglish;
  // form -> id -> text per language index
  QHash<QString, QHash<int, QStringList>> texts;
  // form -> object name -> caption per language index
  QHash<QString, QHash<QString, QStringList>> captions;
};

void RegisterCommonTexts(Store& s);

// The static is set up once even when threads race for it, so the common texts go in without the
// lock. They are put in through the store itself because RegisterTexts would call back into this
// function during its setup. The store is never deleted, so it can still be used while the program
// shuts down.
Store& TheStore() {
  static Store* store = [] {
    auto* s = new Store;
    RegisterCommonTexts(*s);
    return s;
  }();
  return *store;
}

// Gaps are filled with empty strings: setting index 3 in an empty list makes four entries, the
// first three empty. The index must not be negative.
void PutIn(QStringList& per, int language, const QString& text) {
  while (per.size() <= language) per.append(QString());
  per[language] = text;
}

void Put(Store& s, const QString& form, int id, int language, const QString& text) {
  // The number moves before the text does, but both happen under the lock once the store is set
  // up. A reader that sees the new number and then asks for the text has to wait for the change.
  textsGeneration.fetch_add(1, std::memory_order_relaxed);
  PutIn(s.texts[form][id], language, text);
}

// A text in the language, else in English.
QString InLanguage(const QStringList& per, int language) {
  // An empty entry and an index outside the list both count as missing, so a text cannot be
  // blanked in one language only.
  const QString text = per.value(language);
  return text.isEmpty() ? per.value(kEnglish) : text;
}

// A form's text in the language (the store locked).
QString TextOf(const Store& s, const QString& form, int id, int language) {
  const auto f = s.texts.constFind(form);
  if (f == s.texts.constEnd()) return QString();
  const auto t = f->constFind(id);
  return t == f->constEnd() ? QString() : InLanguage(*t, language);
}

// The texts of the main window's container that the label model uses: a new text's text, the
// part captions and the booklet's page suffix.
void RegisterCommonTexts(Store& s) {
  const BuiltInText common[] = {
      {0, "Text...", "Tekst..."},
      {19, "Front", "Prednja"},
      {20, "Inside", "Unutrašnja"},
      {21, "Back", "Zadnja"},
      {22, "Disk", "Disk"},
      {23, "DVD Box", "DVD kutija"},
      {24, "Booklet", "Knjižica"},
      {25, "Business Card", "Vizitkarta"},
      {26, "Sleeve", "Omot"},
      {27, "(Page %d)", "(Strana %d)"},
  };
  for (const BuiltInText& t : common) {
    Put(s, kCommonForm, t.id, kEnglish, QString::fromUtf8(t.english));
    Put(s, kCommonForm, t.id, kSerbian, QString::fromUtf8(t.serbian));
  }
}

}  // namespace

void RegisterTexts(const QString& form, std::initializer_list<BuiltInText> texts) {
  Store& s = TheStore();
  // Held for the whole set, so readers never see half of it. Registering an id again replaces its
  // English and Serbian texts and leaves other languages alone.
  QMutexLocker lock(&s.mutex);
  for (const BuiltInText& t : texts) {
    Put(s, form, t.id, kEnglish, QString::fromUtf8(t.english));
    Put(s, form, t.id, kSerbian, QString::fromUtf8(t.serbian));
  }
}

void RegisterCaptions(const QString& form, std::initializer_list<BuiltInCaption> captions) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  for (const BuiltInCaption& c : captions) {
    QStringList& per = s.captions[form][QString::fromUtf8(c.name)];
    PutIn(per, kEnglish, QString::fromUtf8(c.english));
    PutIn(per, kSerbian, QString::fromUtf8(c.serbian));
  }
}

void SetCaption(const QString& form, const QString& name, int language, const QString& text) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  if (language < 0 || language >= s.languages.size()) return;
  PutIn(s.captions[form][name], language, text);
}

QString Caption(const QString& form, const QString& name) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  const auto f = s.captions.constFind(form);
  if (f == s.captions.constEnd()) return QString();
  const auto c = f->constFind(name);
  return c == f->constEnd() ? QString() : InLanguage(*c, s.current);
}

QStringList CaptionNames(const QString& form) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  // The hash has no fixed order, so the names are sorted; an unknown form gives an empty list.
  QStringList names = s.captions.value(form).keys();
  names.sort();
  return names;
}

QStringList Languages() {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  return s.languages;
}

int AddLanguage(const QString& name) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  // A known name in any letter case returns its existing index; the first new language gets 2.
  for (int i = 0; i < s.languages.size(); ++i)
    if (s.languages[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  s.languages.append(name);
  return s.languages.size() - 1;
}

void SetText(const QString& form, int id, int language, const QString& text) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  // Checked under the lock because AddLanguage may lengthen the list; an unknown index is ignored
  // silently.
  if (language < 0 || language >= s.languages.size()) return;
  Put(s, form, id, language, text);
}

int CurrentLanguage() {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  return s.current;
}

QString CurrentLanguageName() {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  return s.languages.value(s.current);
}

bool SetCurrentLanguage(int language) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  if (language < 0 || language >= s.languages.size()) return false;
  s.current = language;
  textsGeneration.fetch_add(1, std::memory_order_relaxed);
  return true;
}

uint64_t TextsGeneration() { return textsGeneration.load(std::memory_order_relaxed); }

QString Text(const QString& form, int id) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  // The current language is read under the same lock as the text, so a switch cannot fall between
  // the two.
  return TextOf(s, form, id, s.current);
}

QString TextIn(const QString& form, int id, int language) {
  Store& s = TheStore();
  QMutexLocker lock(&s.mutex);
  return TextOf(s, form, id, language);
}

}  // namespace lang
