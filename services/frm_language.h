#pragma once
// Tools > Language: the built-in languages and every language file (".sil") of the program
// folder, sorted.
#include <QDialog>
#include <QStringList>

class QLabel;
class TmbTBXButton;
class TmbTBXComboBox;

// The built-in languages ("English", "Serbian") and the name (without extension) of every ".sil"
// file in folder, sorted.
QStringList AvailableLanguages(const QString& folder);

class TfrmLanguage : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmLanguage";

  explicit TfrmLanguage(QWidget* parent = nullptr);
  // Lists the languages, each by its own name, and selects name (none when it is not listed).
  void SetLanguages(const QStringList& languages, const QString& name);
  // The selected language; empty when none.
  QString Selected() const;

 private:
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  TmbTBXComboBox* ComboBox1 = nullptr;
  TmbTBXButton* Button3 = nullptr;
  TmbTBXButton* Button4 = nullptr;
};

// Shows the chooser with the program folder's languages; with OK and a language selected, name
// becomes it. True when closed with OK.
bool ChooseLanguage(QString& name, QWidget* parent = nullptr);
