/*
 * Lets the user pick the program's language from two fixed names plus one for each .sil file in
 * the program folder. ChooseLanguage ties the steps together: it collects the names, fills the
 * dialog through SetLanguages, runs it modally and writes the choice back to the caller's string.
 * It neither loads nor applies the language; that is left to the caller.
 */
#include "services/frm_language.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"
#include "platform/lang/language_file.h"
#include "platform/shell/folders.h"

namespace {

const QString kForm = QString::fromLatin1(TfrmLanguage::kForm);

void RegisterLanguageTexts() {
  // Runs once, however many dialogs are created; the captions must be known before the constructor
  // calls ApplyFormTexts.
  static const bool registered = [] {
    lang::RegisterCaptions(
        kForm, {{TfrmLanguage::kForm, "Choose language", "Izbor jezika"},
                {"Label1", "Please select language", "Izaberite jezik"},
                {"Label2",
                 "Some languages may be translated only in part. The help pages are in English.",
                 "Neki jezici mogu biti prevedeni samo delimično. Stranice pomoći su na engleskom."},
                {"Button3", "&Ok", "&U redu"},
                {"Button4", "&Cancel", "&Otkaži"}});
    return true;
  }();
  (void)registered;
}

}  // namespace

QStringList AvailableLanguages(const QString& folder) {
  // These two are offered even when the folder is missing or holds no language file.
  QStringList names{QStringLiteral("English"), QStringLiteral("Serbian")};
  // Hidden and system files are asked for explicitly, since QDir leaves them out otherwise. The
  // name is everything before the last dot. With German.sil and Serbian.sil the result is English,
  // German, Serbian: the second file adds no duplicate.
  for (const QFileInfo& f :
       QDir(folder).entryInfoList({QStringLiteral("*.sil")}, QDir::Files | QDir::Hidden | QDir::System))
    if (f.suffix().compare(QLatin1String("sil"), Qt::CaseInsensitive) == 0 &&
        !names.contains(f.completeBaseName()))
      names << f.completeBaseName();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), collator);
  return names;
}

TfrmLanguage::TfrmLanguage(QWidget* parent) : QDialog(parent) {
  RegisterLanguageTexts();
  setObjectName(kForm);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  ComboBox1 = new TmbTBXComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setDefault(true);
  Button4 = new TmbTBXButton(this);
  Button4->setObjectName(QStringLiteral("Button4"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button3);
  buttons->addWidget(Button4);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ComboBox1);
  layout->addWidget(Label2);
  layout->addLayout(buttons);
  setMinimumWidth(320);

  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
  ApplyFormTexts(this);
}

// Can be called again, as the old items are cleared first. Languages whose own names compare equal
// stay in the order they were passed in.
void TfrmLanguage::SetLanguages(const QStringList& languages, const QString& name) {
  // Each language by its own name ("Srpski"), in the order of those names; the item keeps the
  // name the program knows it by.
  QList<QPair<QString, QString>> items;
  for (const QString& l : languages) items.append({lang::OwnLanguageName(l), l});
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(items.begin(), items.end(),
                   [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
  ComboBox1->clear();
  for (const auto& [own, known] : items) ComboBox1->addItem(own, known);
  // The search goes by the stored name, not the displayed one. An unknown name gives index -1,
  // which also removes the selection the box made by itself when its first item was added.
  ComboBox1->setCurrentIndex(ComboBox1->findData(name));
}

QString TfrmLanguage::Selected() const {
  // Empty when nothing is selected, which ChooseLanguage relies on.
  return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toString() : QString();
}

bool ChooseLanguage(QString& name, QWidget* parent) {
  TfrmLanguage dlg(parent);
  dlg.SetLanguages(AvailableLanguages(shell::ProgramFolder()), name);
  if (RunModal(dlg) != QDialog::Accepted) return false;
  // With no selection the caller's name stays as it was, yet the result is still true. True
  // therefore means the dialog was accepted, not that the language changed.
  if (!dlg.Selected().isEmpty()) name = dlg.Selected();
  return true;
}
