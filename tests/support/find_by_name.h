#pragma once
// Finds a window, or a window's control, by its object name, as the language layer and the
// users of the window know it; one that is missing or of another kind ends the test with the
// name. The one finder of the tests.
#include <QApplication>
#include <QObject>
#include <QWidget>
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

template <class T>
T* FindByName(const QObject& root, const char* name) {
  return FindByName<T>(root, QString::fromLatin1(name));
}

// The shown top-level window of class T with the object name.
template <class T>
T* FindWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<T*>(w); window && window->isVisible() && w->objectName() == QLatin1String(name))
      return window;
  throw std::runtime_error("no shown window named \"" + std::string(name) + "\"");
}

}  // namespace testsupport
