/*
 * Builds a QAction from a row and keeps its text table and numbers on it as dynamic properties, so
 * that one routine can set caption and tips both at creation and again after a language change.
 */
#include "controls/action_rows.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "controls/plain_text.h"
#include "platform/lang/lang.h"

namespace actions {

namespace {

void ApplyTexts(QAction* a) {
  const QString form = a->property("TextForm").toString();
  const QString caption = lang::Text(form, a->property("TextId").toInt());
  a->setText(caption);
  const int hintId = a->property("HintId").toInt();
  QString tip = hintId ? lang::Text(form, hintId)
                       : lang::Caption(form, a->objectName() + QStringLiteral(".Hint"));
  // Reached with an empty tip when neither the hint number nor the ".Hint" entry gave a text; a
  // caption "&Open..." then yields the tip "Open".
  if (tip.isEmpty()) {
    tip = caption;
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QLatin1String("..."))) tip.chop(3);
  }
  a->setStatusTip(tip);
  a->setToolTip(PlainToolTip(tip));
}

}  // namespace

QAction* NewAction(QObject* owner, const TActionSpec& spec, const TActionOptions& options) {
  auto* a = new QAction(owner);
  a->setObjectName(QLatin1String(spec.name));
  a->setProperty("TextForm", options.textForm);
  a->setProperty("TextId", spec.textId);
  a->setProperty("HintId", spec.hintId);
  a->setProperty("Tag", spec.tag);
  QList<QKeySequence> keys;
  // Order matters: the first key present becomes the primary shortcut, the one menus show.
  for (const char* key : {spec.key, spec.key2})
    if (key && *key) keys << QKeySequence(QLatin1String(key), QKeySequence::PortableText);
  a->setShortcuts(keys);
  if (options.widgetShortcuts) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  if (spec.icon && *spec.icon) a->setIcon(QIcon::fromTheme(QLatin1String(spec.icon)));
  a->setCheckable(spec.checkable);
  // Must follow the properties and the object name set above, since it reads them back.
  ApplyTexts(a);
  if (auto* w = qobject_cast<QWidget*>(owner); w && options.addToOwner) w->addAction(a);
  return a;
}

void TranslateActions(const QList<QAction*>& list) {
  // Actions that carry no TextId, such as separators, keep their texts.
  for (QAction* a : list)
    if (a->property("TextId").isValid()) ApplyTexts(a);
}

QAction* Find(const QList<QAction*>& list, const QString& name) {
  // Case matters, and the first of several equal names wins.
  for (QAction* a : list)
    if (a->objectName() == name) return a;
  return nullptr;
}

QAction* Find(const QList<QAction*>& list, const char* name) {
  return Find(list, QString::fromLatin1(name));
}

}  // namespace actions
