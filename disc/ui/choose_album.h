#pragma once
// "Choose Album": the user picks one of several albums that match the disc.
#include <QDialog>
#include <QString>

class QLabel;
class TmbTBXButton;
class TmbTBXComboBox;

class TfrmChooseAlbum : public QDialog {
  Q_OBJECT
 public:
  // The form's name in the language layer.
  static constexpr char kForm[] = "frmChooseAlbum";

  explicit TfrmChooseAlbum(QWidget* parent = nullptr);

  // Offers the match lines of a "210"/"211" reply, the first one selected.
  void SetReply(const QString& reply);
  QString SelectedLine() const;

 private:
  QLabel* Label1 = nullptr;
  TmbTBXComboBox* ComboBox1 = nullptr;
  TmbTBXButton* Button3 = nullptr;  // "&Ok"
  TmbTBXButton* Button4 = nullptr;  // "&Cancel"
};

// Shows the chooser modally; the chosen line on OK, an empty string otherwise.
QString ChooseAlbum(const QString& reply, QWidget* parent = nullptr);
