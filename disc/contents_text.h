#pragma once
// The contents list as plain text, and the list an audio CD's lookup gives.
#include <QString>
#include <QStringList>

namespace core {
class TFileList;
}

// Appends every entry of list as a line: level x two blanks, the entry's text, CR LF; a
// folder's sub-list follows its line one level deeper. Works without recursion, so any depth
// of nesting is safe.
void ListToText(QString& text, const core::TFileList& list, int level);

// Replaces list by a lookup's lines (artist " / " album, then one title per line): one entry
// with the first line, whose sub-list holds an empty entry and then the titles, numbered
// "1. ", "2. ", ... when numerate. Nothing changes for no lines.
void ListFromCddbLines(core::TFileList& list, const QStringList& lines, bool numerate = false);
