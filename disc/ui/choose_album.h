#pragma once
// "Choose Album": the user picks one of several albums that match the disc.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmChooseAlbum : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChooseAlbum(QWidget* parent = nullptr);

  // Offers the match lines of a "210"/"211" reply, the first one selected.
  void SetReply(const QString& reply);
  QString SelectedLine() const;

  QLabel* Label1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button3 = nullptr;  // "&Ok"
  QPushButton* Button4 = nullptr;  // "&Cancel"
};

// Shows the chooser modally; the chosen line on OK, an empty string otherwise.
QString ChooseAlbum(const QString& reply, QWidget* parent = nullptr);
