/*
 * Walks all descendants; a null form is ignored.
 */
#include "controls/form_teardown.h"

#include <QObject>

void DisconnectChildren(QObject* form) {
  if (!form) return;
  for (QObject* child : form->findChildren<QObject*>())
    QObject::disconnect(child, nullptr, form, nullptr);
}
