#pragma once
// Connects the picture dialogs to the windows that open them: the toolbox's "Image effects" and
// "Resize picture" buttons, and the document commands' large-picture question.
#include <functional>

class QWidget;
class TDocContext;
class TfrmToolbox;

// activeDoc gives the active design (nullptr: none); parent is the window the dialogs are shown
// over when the design names none.
void InstallPictureDialogs(TfrmToolbox& toolbox, std::function<TDocContext*()> activeDoc, QWidget* parent);
