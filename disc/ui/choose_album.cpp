/*
 * Shows the match lines of a server reply in a modal dialog and returns the line the user picked.
 * ChooseAlbum fills the combo box through SetReply before the dialog runs and reads the text only
 * after acceptance, so cancelling or closing the window gives an empty string.
 */
#include "disc/ui/choose_album.h"

#include "disc/cddb.h"

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The window's texts in English and Serbian.
void RegisterFormTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(QString::fromLatin1(TfrmChooseAlbum::kForm),
                           {{TfrmChooseAlbum::kForm, "Choose Album", "Izbor albuma"},
                            {"Label1", "Please, choose desired album from list",
                             "Izaberite željeni album sa liste"},
                            {"Button3", "&Ok", "&U redu"},
                            {"Button4", "&Cancel", "&Otkaži"}});
    return true;
  }();
  (void)registered;
}
}  // namespace

TfrmChooseAlbum::TfrmChooseAlbum(QWidget* parent) : QDialog(parent) {
  RegisterFormTexts();
  setObjectName(QString::fromLatin1(kForm));

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));

  ComboBox1 = new TmbTBXComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The box takes no typed text, so SelectedLine can only be an offered line, or empty when
  // nothing is offered.
  ComboBox1->setEditable(false);
  // A match line ("rock 7a0b1c2d Artist / Album") shows whole.
  ComboBox1->setMinimumContentsLength(40);
  ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setDefault(true);
  Button3->setAutoDefault(true);

  Button4 = new TmbTBXButton(this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ComboBox1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  buttons->addWidget(Button4);
  layout->addLayout(buttons);
  // The window keeps the size its layout asks for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
  ApplyFormTexts(this);
}

void TfrmChooseAlbum::SetReply(const QString& reply) {
  // Clearing first drops the lines of an earlier reply. Three match lines select index 0; with no
  // match line the index is -1 and OK is disabled, which leaves only cancelling.
  ComboBox1->clear();
  ComboBox1->addItems(AlbumChoices(reply));
  ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
  Button3->setEnabled(ComboBox1->count() > 0);
}

QString TfrmChooseAlbum::SelectedLine() const { return ComboBox1->currentText(); }

QString ChooseAlbum(const QString& reply, QWidget* parent) {
  TfrmChooseAlbum dlg(parent);
  dlg.SetReply(reply);
  if (RunModal(dlg) != QDialog::Accepted) return {};
  return dlg.SelectedLine();
}
