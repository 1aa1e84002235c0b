#pragma once
// The hooks through which the document commands reach the dialogs of other windows (the text
// and shape editors, the picture properties, the large-picture question, the scanner). The
// main window installs the hooks it has; a command whose dialog is missing stays present but
// disabled.
#include <QString>
#include <functional>

#include "core/common/globals.h"
#include "core/document/doc_edit.h"

class QWidget;
class TCDImage;
class TCDShape;
class TCDSide;
class TCDText;
class TfrmDoc;

struct TDocCommandHooks {
  // The text editor on a text, circled text or spine text.
  std::function<TEditorResult(TfrmDoc& doc, TCDText& text)> EditTextObject;
  // The shape editor on a shape.
  std::function<TEditorResult(TfrmDoc& doc, TCDShape& shape)> EditShapeObject;
  // The picture properties dialog on a picture object or a background picture; true on OK.
  std::function<bool(TfrmDoc& doc, TCDImage& picture)> EditPictureProperties;
  // The large-picture question for a picture larger than its part: it places and fits the
  // picture itself. True when it was asked.
  std::function<bool(TfrmDoc& doc, TCDImage& picture, TCDSide& side)> AskLargePicture;
  // The open-picture dialog; an empty name on Cancel.
  std::function<QString(QWidget* parent)> ChoosePictureFile;
  // Runs one of the main window's commands by name ("ABkProperties", "ALabelProperties").
  std::function<void(const QString& name)> RunMainCommand;
  // Acquires pictures from a scanner, handing each to doc.InsertScannedImage.
  std::function<void(TfrmDoc& doc)> Acquire;
};

// The hooks every document window uses. The default covers the picture chooser; the editors, the
// picture properties, the large-picture question and scanning stay empty until the main window
// fills them.
TDocCommandHooks& DocCommandHooks();
// Replaces the hooks for the lifetime of the guard and puts back those before it when it goes:
// the main window holds one while it lives, so that no hook outlives the window it calls.
class TScopedDocCommandHooks {
 public:
  explicit TScopedDocCommandHooks(TDocCommandHooks hooks);
  ~TScopedDocCommandHooks();
  TScopedDocCommandHooks(const TScopedDocCommandHooks&) = delete;
  TScopedDocCommandHooks& operator=(const TScopedDocCommandHooks&) = delete;

 private:
  TDocCommandHooks saved_;
};
