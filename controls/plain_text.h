#pragma once
// Text from outside (file and folder names, pages and replies from the network, language files)
// on a tool tip: Qt shows a tool tip that looks like HTML as rich text and loads the images it
// names, so such text is handed over already made safe.
#include <QString>

// The text as a tool tip that shows it as typed.
QString PlainToolTip(const QString& text);

// Rich text from a language file for a label that renders rich text: only bold, italic and line
// breaks stay markup; every other tag (an image, a table, a link) shows as typed, so nothing is
// ever loaded.
QString LimitedRichText(const QString& text);
