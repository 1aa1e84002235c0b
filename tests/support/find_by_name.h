#pragma once
// Finds a window, or a window's control, by its object name, as the language layer and the
// users of the window know it; one that is missing or of another kind ends the test with the
// name. The one finder of the tests: FindByName for a named control, FindByClass for one of
// Qt's own unnamed parts, TryFindByName where a control may rightly be absent (the test then
// asserts on what it found).
#include <QApplication>
#include <QObject>
#include <QWidget>
#include <QString>
#include <concepts>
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

template <class T>
T* FindByName(const QObject* root, const QString& name) {
  if (!root) throw std::runtime_error("no window to look in for \"" + name.toStdString() + "\"");
  return FindByName<T>(*root, name);
}

// The child of class T and that name, or nullptr when there is none: for a test that asserts a
// control is absent (an edit box that must not open) or acts only on one that is there.
template <class T>
T* TryFindByName(const QObject& root, const QString& name) {
  return root.findChild<T*>(name);
}

template <class T>
T* TryFindByName(const QObject* root, const QString& name) {
  return root ? root->findChild<T*>(name) : nullptr;
}

// The first child of class T, named or not: for Qt's own unnamed parts of a control or a
// window (a spin box's line edit, a dialog's button box, a scroll area's viewport).
template <class T>
T* FindByClass(const QObject& root) {
  T* found = root.findChild<T*>();
  if (!found)
    throw std::runtime_error("no " + std::string(T::staticMetaObject.className()) + " in " +
                             root.objectName().toStdString());
  return found;
}

template <class T>
T* FindByClass(const QObject* root) {
  if (!root) throw std::runtime_error("no window to look in for a " + std::string(T::staticMetaObject.className()));
  return FindByClass<T>(*root);
}

// The shown top-level window of class T with the object name.
template <class T>
T* FindWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<T*>(w); window && window->isVisible() && w->objectName() == QLatin1String(name))
      return window;
  throw std::runtime_error("no shown window named \"" + std::string(name) + "\"");
}

// The same for a window the test holds in a smart pointer (std::unique_ptr).
template <class P>
concept HeldWindow = requires(const P& p) {
  { p.get() } -> std::convertible_to<const QObject*>;
};

template <class T, HeldWindow P>
T* FindByName(const P& root, const char* name) {
  return FindByName<T>(root.get(), name);
}

template <class T, HeldWindow P>
T* FindByName(const P& root, const QString& name) {
  return FindByName<T>(root.get(), name);
}

template <class T, HeldWindow P>
T* TryFindByName(const P& root, const QString& name) {
  return TryFindByName<T>(root.get(), name);
}

template <class T, HeldWindow P>
T* FindByClass(const P& root) {
  return FindByClass<T>(root.get());
}

}  // namespace testsupport
