#pragma once
// The program's version: major, minor, release and build, and whether the build is a
// prerelease. It is set in one place (the project's CMakeLists.txt) and compiled into the
// program; the about box shows it and the update check compares it.
#include <QString>

struct TFileVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
  bool Prerelease = false;
};

// The version of the running program.
TFileVersion ProgramVersion();

// The version of a program file: the running program's when fileName names it. Throws
// std::runtime_error with the about box's text "Can't get file version information for "
// followed by the file name for any other file.
TFileVersion GetFileVersion(const QString& fileName);

// Major, minor, release and build of the running program joined by "." ("5.2.0.14").
QString GetVersionString();
QString VersionString(const TFileVersion& v);

// The about box's version line: "version 5.2 (build 14)", "version 5.2.1" (release shown when
// not 0, the build when not 0) in the current language.
QString AboutVersionLine(const TFileVersion& v);
