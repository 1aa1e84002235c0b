#pragma once
// Finds a window's control by its object name, as the language layer and the users of the
// window know it; a control that is missing or of another kind ends the test with the name.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace testsupport {

template <class T>
T* FindByName(const QObject& root, const QString& name) {
  T* found = root.findChild<T*>(name);
  if (!found)
    throw std::runtime_error("no " + std::string(T::staticMetaObject.className()) + " named \"" +
                             name.toStdString() + "\" in " + root.objectName().toStdString());
  return found;
}

template <class T>
T* FindByName(const QObject* root, const char* name) {
  if (!root) throw std::runtime_error("no window to look in for \"" + std::string(name) + "\"");
  return FindByName<T>(*root, QString::fromLatin1(name));
}

}  // namespace testsupport
