#pragma once
// The application object a fuzz program's readers need (fonts, pictures), made once before the
// first input on Qt's offscreen platform; included by the fuzz program's one source file.
#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
  }
  return 0;
}
