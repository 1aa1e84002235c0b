#include "controls/form_texts.h"

#include "platform/lang/lang.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

void ApplyFormTexts(QWidget* form) {
  if (!form) return;
  const QString formName = form->objectName();
  if (formName.isEmpty()) return;
  const QString title = lang::Caption(formName, formName);
  if (!title.isEmpty()) form->setWindowTitle(title);
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty()) continue;
    const QString caption = lang::Caption(formName, name);
    if (caption.isEmpty()) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(w))
      label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
      group->setTitle(caption);
  }
}
