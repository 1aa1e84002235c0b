#include "disc/ui/choose_album.h"

#include "disc/cddb.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
// The window's texts, in one place for the language layer.
struct Texts {
  static constexpr const char* kCaption = "Choose Album";
  static constexpr const char* kLabel1 = "Please, choose desired album from list";
  static constexpr const char* kButton3 = "&Ok";
  static constexpr const char* kButton4 = "&Cancel";
};
}  // namespace

TfrmChooseAlbum::TfrmChooseAlbum(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmChooseAlbum"));
  setWindowTitle(QString::fromLatin1(Texts::kCaption));
  setFixedSize(258, 90);
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  Label1 = new QLabel(QString::fromLatin1(Texts::kLabel1), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(10, 8, 237, 16);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  ComboBox1->setGeometry(10, 28, 237, 21);

  Button3 = new QPushButton(QString::fromLatin1(Texts::kButton3), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(94, 60, 75, 21);
  Button3->setDefault(true);
  Button3->setAutoDefault(true);

  Button4 = new QPushButton(QString::fromLatin1(Texts::kButton4), this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setGeometry(172, 60, 75, 21);
  Button4->setAutoDefault(false);

  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChooseAlbum::SetReply(const QString& reply) {
  ComboBox1->clear();
  ComboBox1->addItems(AlbumChoices(reply));
  ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
  Button3->setEnabled(ComboBox1->count() > 0);
}

QString TfrmChooseAlbum::SelectedLine() const { return ComboBox1->currentText(); }

QString ChooseAlbum(const QString& reply, QWidget* parent) {
  TfrmChooseAlbum dlg(parent);
  dlg.SetReply(reply);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.SelectedLine();
}
