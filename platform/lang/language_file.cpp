#include "platform/lang/language_file.h"

#include <QFile>
#include <QFileInfo>

#include "platform/lang/lang.h"

namespace lang {
namespace {

// "\n", "\t" and "\\" in a text; false for any other backslash sequence.
bool Unescape(const QString& in, QString& out) {
  out.clear();
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar c = in[i];
    if (c != QLatin1Char('\\')) {
      out += c;
      continue;
    }
    if (++i >= in.size()) return false;
    switch (in[i].unicode()) {
      case 'n': out += QLatin1Char('\n'); break;
      case 't': out += QLatin1Char('\t'); break;
      case '\\': out += QLatin1Char('\\'); break;
      default: return false;
    }
  }
  return true;
}

bool IsValidName(const QString& name) {
  if (name.isEmpty() || name.size() > 128) return false;
  for (QChar c : name)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))) return false;
  return true;
}

}  // namespace

bool IsValidLanguageName(const QString& name) {
  if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.'))) return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1String("..")))
    return false;
  for (QChar c : name)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

TLanguageLoad LoadLanguageBytes(const QByteArray& bytes, const QString& language) {
  TLanguageLoad result;
  if (!IsValidLanguageName(language)) {
    result.error = QStringLiteral("\"%1\" is not a language name.").arg(language);
    return result;
  }
  if (bytes.size() > kMaxLanguageFileBytes) {
    result.error = QStringLiteral("The language file is too large.");
    return result;
  }
  struct Entry {
    QString form;
    bool caption;
    int id;
    QString name;
    QString text;
  };
  std::vector<Entry> entries;
  QString form;
  int lineNumber = 0;
  const auto warn = [&](const QString& why) {
    if (result.warnings.size() < 100)
      result.warnings << QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
  };
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
    ++lineNumber;
    if (raw.size() > kMaxLanguageLineLength) {
      warn(QStringLiteral("the line is too long"));
      continue;
    }
    const QString line = raw.toString().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      const QString name = line.endsWith(QLatin1Char(']')) ? line.mid(1, line.size() - 2).trimmed() : QString();
      if (!IsValidName(name)) {
        warn(QStringLiteral("not a form name"));
        form.clear();
      } else {
        form = name;
      }
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) {
      warn(QStringLiteral("no \"=\""));
      continue;
    }
    if (form.isEmpty()) {
      warn(QStringLiteral("no form above the line"));
      continue;
    }
    const QString key = line.left(eq).trimmed();
    Entry e{form, false, 0, QString(), QString()};
    if (!Unescape(line.mid(eq + 1), e.text)) {
      warn(QStringLiteral("an unknown \"\\\" sequence"));
      continue;
    }
    bool isNumber = false;
    const int id = key.toInt(&isNumber);
    if (isNumber && id >= 0 && id < 100000) {
      e.id = id;
    } else if (key.endsWith(QLatin1String(".Caption")) &&
               IsValidName(key.left(key.size() - 8))) {
      e.caption = true;
      e.name = key.left(key.size() - 8);
    } else {
      warn(QStringLiteral("neither a text number nor a caption"));
      continue;
    }
    if (int(entries.size()) >= kMaxLanguageEntries) {
      warn(QStringLiteral("too many entries"));
      break;
    }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    result.error = QStringLiteral("The language file holds no text.");
    return result;
  }
  result.language = AddLanguage(language);
  for (const Entry& e : entries) {
    if (e.caption)
      SetCaption(e.form, e.name, result.language, e.text);
    else
      SetText(e.form, e.id, result.language, e.text);
  }
  result.entries = int(entries.size());
  return result;
}

TLanguageLoad LoadLanguageFile(const QString& path, const QString& language) {
  TLanguageLoad result;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("The language file \"%1\" cannot be read.").arg(path);
    return result;
  }
  if (file.size() > kMaxLanguageFileBytes) {
    result.error = QStringLiteral("The language file is too large.");
    return result;
  }
  return LoadLanguageBytes(file.read(kMaxLanguageFileBytes + 1), language);
}

QString LocaleLanguageName(const QString& localeName) {
  const QString code = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
  if (code == QLatin1String("de")) return QStringLiteral("German");
  if (code == QLatin1String("es")) return QStringLiteral("Spanish");
  if (code == QLatin1String("fr")) return QStringLiteral("French");
  if (code == QLatin1String("it")) return QStringLiteral("Italian");
  if (code == QLatin1String("nl")) return QStringLiteral("Dutch");
  if (code == QLatin1String("pt")) return QStringLiteral("Portuguese");
  if (code == QLatin1String("sr")) return QStringLiteral("Serbian");
  return QStringLiteral("English");
}

namespace {

// The locale language of an English language name ("German"); AnyLanguage when none has it.
QLocale::Language LocaleLanguageOf(const QString& language) {
  for (int l = QLocale::C + 1; l <= int(QLocale::LastLanguage); ++l)
    if (QLocale::languageToString(QLocale::Language(l)).compare(language, Qt::CaseInsensitive) == 0)
      return QLocale::Language(l);
  return QLocale::AnyLanguage;
}

// The locale for a language: the system's own when it speaks it, Serbian in Latin letters.
QLocale LocaleOf(QLocale::Language l, const QLocale& system) {
  if (l == QLocale::AnyLanguage) return system;
  // The plain "C" locale is English already.
  if (l == QLocale::English && system.language() == QLocale::C) return system;
  if (l == QLocale::Serbian)
    return QLocale(QLocale::Serbian, QLocale::LatinScript,
                   system.language() == QLocale::Serbian ? system.territory() : QLocale::Serbia);
  return system.language() == l ? system : QLocale(l);
}

}  // namespace

QString OwnLanguageName(const QString& language) {
  const QLocale::Language l = LocaleLanguageOf(language);
  if (l == QLocale::AnyLanguage) return language;
  // English names itself plainly, not by a country's variety ("American English").
  if (l == QLocale::English) return QStringLiteral("English");
  const QLocale locale = LocaleOf(l, QLocale::c());
  const QString own = locale.nativeLanguageName();
  if (own.isEmpty()) return language;
  return locale.toUpper(own.left(1)) + own.mid(1);
}

QLocale LanguageLocale(const QString& language, const QLocale& system) {
  return LocaleOf(LocaleLanguageOf(language), system);
}

QString ApplyLanguage(const QString& name, const QString& programFolder, const QString& localeName,
                      bool* derived, TLanguageLoad* load) {
  QString chosen = name;
  if (derived) *derived = chosen.isEmpty();
  if (chosen.isEmpty()) chosen = LocaleLanguageName(localeName);
  const auto select = [](const QString& language) {
    const int index = int(Languages().indexOf(language));
    SetCurrentLanguage(index >= 0 ? index : kEnglish);
  };
  if (!IsValidLanguageName(chosen)) {
    select(QStringLiteral("English"));
    return QStringLiteral("English");
  }
  const QString file = programFolder + chosen + QStringLiteral(".sil");
  if (QFileInfo(file).isFile()) {
    const TLanguageLoad loaded = LoadLanguageFile(file, chosen);
    if (load) *load = loaded;
    if (loaded.language >= 0) {
      SetCurrentLanguage(loaded.language);
      return chosen;
    }
  }
  // The built-in languages need no file.
  if (chosen.compare(QLatin1String("Serbian"), Qt::CaseInsensitive) == 0) {
    SetCurrentLanguage(kSerbian);
    return QStringLiteral("Serbian");
  }
  select(QStringLiteral("English"));
  return QStringLiteral("English");
}

}  // namespace lang
