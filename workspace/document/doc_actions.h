#pragma once
// The document window's commands, one row each. The main window makes its commands of the
// same names from these rows too and forwards them to the active document, so a caption, key
// or tag is declared once. Captions are the main window's shared texts (lang::kCommonForm).
#include <QList>

#include "controls/action_rows.h"

class TfrmDoc;

const QList<TActionRow<TfrmDoc>>& DocActionRows();
// Registers the captions of the document's commands in English and Serbian (once).
void RegisterDocActionTexts();
