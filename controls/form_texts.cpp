/*
 * Looks captions and hints up by object name and puts them on live widgets. SwitchLanguage sets
 * the language first, then Qt's own texts through FollowQtTexts, and last sends each top-level
 * window a LanguageChange event. An application-wide filter catches that event and runs
 * ApplyFormTexts on the window, so forms need no code of their own for a switch.
 */
#include "controls/form_texts.h"

#include "controls/plain_text.h"
#include "platform/lang/lang.h"
#include "platform/lang/language_file.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

void ApplyFormTexts(QWidget* form) {
  if (!form) return;
  // A label shows its text as typed unless its form asked for rich text: captions come from
  // language files, and other texts from files and the network.
  for (QLabel* label : form->findChildren<QLabel*>())
    if (label->textFormat() == Qt::AutoText) label->setTextFormat(Qt::PlainText);
  const QString formName = form->objectName();
  if (formName.isEmpty()) return;
  // The form's name serves as both table and key, since the title is stored beside the captions of
  // its controls.
  const QString title = lang::Caption(formName, formName);
  if (!title.isEmpty()) form->setWindowTitle(title);
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty()) continue;
    const QString caption = lang::Caption(formName, name);
    if (caption.isEmpty()) continue;
    // Check boxes and radio buttons are QAbstractButtons too, so this branch covers them.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(w))
      label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
      group->setTitle(caption);
  }
}

void ApplyFormHints(QWidget* form) {
  if (form) ApplyFormHints(form, form->objectName());
}

void ApplyFormHints(QWidget* form, const QString& table) {
  if (!form || table.isEmpty()) return;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty()) continue;
    const QString hint = lang::Caption(table, w->objectName() + QStringLiteral(".Hint"));
    if (!hint.isEmpty()) w->setToolTip(PlainToolTip(hint));
  }
}

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// Puts a window's captions on it whenever the language changes.
class TLanguageFollower : public QObject {
 public:
  // Child widgets receive the event as well; the isWindow test keeps the captions from being
  // applied again for each of them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LanguageChange && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) ApplyFormTexts(w);
    }
    return false;
  }
};

}  // namespace

void FollowQtTexts(int language) {
  // Dates, month names and numbers in the language too.
  const QLocale locale = lang::LanguageLocale(lang::Languages().value(language), QLocale::system());
  if (locale != QLocale()) {
    QLocale::setDefault(locale);
    // The windows that exist take it as well.
    if (QCoreApplication::instance()) {
      QEvent change(QEvent::LocaleChange);
      QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
  }
  static QPointer<QTranslator> serbian;
  const bool wanted = language == lang::kSerbian;
  // Nothing to do when the translator is already in the wanted state, such as Serbian chosen
  // twice.
  if (wanted == !serbian.isNull()) return;
  if (!wanted) {
    // Removed before it is deleted, so Qt never holds a dead translator; the QPointer then turns
    // null by itself.
    QCoreApplication::removeTranslator(serbian);
    delete serbian;
    return;
  }
  auto* translator = new QTranslator(QCoreApplication::instance());
  // A failed load leaves serbian null, so the next call for Serbian tries again.
  if (!QCoreApplication::instance() || !translator->load(QStringLiteral(":/translations/qt_sr.qm"))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  serbian = translator;
}

bool SwitchLanguage(int language) {
  if (!lang::SetCurrentLanguage(language)) return false;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return true;
  FollowQtTexts(language);
  // The static initialiser runs once, so repeated switches install one filter. It must be in place
  // before the events below are sent.
  static TLanguageFollower* follower = [app] {
    auto* f = new TLanguageFollower;
    f->setParent(app);
    app->installEventFilter(f);
    return f;
  }();
  (void)follower;
  // A window passes the event on to every widget inside it.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(w, &change);
  }
  return true;
}
