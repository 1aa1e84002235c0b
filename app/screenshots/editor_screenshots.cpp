/*
 * Builds a document in memory with a two-line text and a gradient star, photographs the toolbox
 * with each of them selected in turn, then opens the text and shape editors on the same objects.
 * The toolbox reaches the document through a small host, so host, document and toolbox have to be
 * connected before anything is refreshed. Each window is given time in Settle() to lay out and
 * paint before it is grabbed.
 */
#include "app/screenshots/shot_support.h"
#include "app/screenshots/editor_screenshots.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QEventLoop>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/custom_fields.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "platform/richtext/rich_text.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/frm_doc.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/editors/toolbox_host.h"

namespace {

// A main window as far as the toolbox needs one.
class TShotHost : public TToolboxHost<> {
 public:
  TfrmDoc* ActiveDocument() const override { return doc; }
  QList<TfrmDoc*> Documents() const override { return {doc}; }
  // Not owned. It is null until the caller sets it, and both methods above answer from it.
  TfrmDoc* doc = nullptr;
};

using shots::Settle;

// Turns the result of SavePixmap() into a bool, so each call adds 0 or 1 to the caller's count.
bool Save(QWidget* w, const QString& folder, const QString& name) {
  return shots::SavePixmap(w->grab(), folder, name) != 0;
}

// "Summer Mix 2026" over a smaller second line, in two fonts and colours.
void FormatSample(TCDText& text) {
  text.SetText(QStringLiteral("Summer Mix 2026\nRoad trip songs – %%ARTIST%%"));
  richtext::TRichText& r = text.GetRichEdit();
  // Selections count characters from 0: "Summer Mix 2026" takes 0 to 14, so 15 covers the first
  // line. A change of the sample text needs new numbers here.
  r.SetSelection(0, 15);
  r.SetSelName(QStringLiteral("Liberation Serif"));
  r.SetSelSize(28);
  r.SetSelStyle(richtext::kBold);
  // Colours are written blue, green, red from the high byte down: 0x8B3A1E is blue 0x8B, green
  // 0x3A, red 0x1E.
  r.SetSelColor(0x8B3A1E);  // a deep blue
  // The line break is character 15, so the second line starts at 16. It has 28 characters, and 100
  // reaches past its end.
  r.SetSelection(16, 100);
  r.SetSelName(QStringLiteral("Liberation Sans"));
  r.SetSelSize(14);
  r.SetSelStyle(richtext::kItalic);
  r.SetSelColor(0x1E69D2);  // orange
  r.SetAllAlignment(richtext::ParaAlignment::Center);
}

}  // namespace

int WriteEditorScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  int written = 0;
  TShotHost host;
  TfrmDoc doc(&host);
  // The document is a local variable; with this attribute on, closing it would make Qt delete an
  // object that was never allocated with new.
  doc.setAttribute(Qt::WA_DeleteOnClose, false);
  // Set before the toolbox is built, since the toolbox finds its document through the host.
  host.doc = &doc;
  TfrmToolbox toolbox(&host);
  host.toolbox = &toolbox;
  toolbox.setWindowTitle(QStringLiteral("Toolbox"));

  TCDLabel& label = doc.Label();
  label.FCustomFields->SetFieldCount(2);
  label.FCustomFields->RenameField(0, QStringLiteral("Artist"));
  label.FCustomFields->RenameField(1, QStringLiteral("Year"));
  TCDSide* side = label.CurrentSide();
  auto* text = new TCDText(side);
  text->SetBounds(TRect{40, 40, 420, 150});
  FormatSample(*text);
  text->SetShadow({true, 5, 5, 60});
  // The object goes into the side's list and is not deleted here. The plain pointer is used again
  // below, so the object has to stay in the list until the end.
  side->FObjects->Add(text);
  auto* shape = new TCDShape(side);
  shape->SetBounds(TRect{60, 200, 260, 380});
  shape->SetShapeType(stStar);
  shape->SetSides(7);
  shape->SetBrushStyle(kGradientBrushStyle);
  shape->SetBrushColor(0x00D7FF);  // gold
  shape->SetSecondColor(0x0045FF);  // orange red
  shape->SetGradType(1);
  shape->SetPenColor(0x2F2F2F);
  shape->SetPenWidth(4);
  side->FObjects->Add(shape);
  doc.StartUndoHistory();

  toolbox.resize(250, 1060);
  toolbox.show();
  Settle(200);
  // Tall enough that nothing scrolls: every panel shows whole.
  for (int height = 1060; height <= 2000; height += 40) {
    // A visible scroll area whose scroll bar has a range means that something is cut off, and the
    // toolbox then grows by 40. Heights run 1060, 1100 and so on up to 1980; if that still
    // scrolls, the toolbox is left at 2020 without another look.
    bool scrolled = false;
    for (QScrollArea* area : toolbox.findChildren<QScrollArea*>())
      if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) scrolled = true;
    if (!scrolled) break;
    toolbox.resize(250, height + 40);
    Settle(100);
  }
  // Clearing the selection first leaves exactly one object selected when the toolbox is refreshed.
  side->DeselectAll();
  text->SetSelected(true);
  doc.RefreshToolbox();
  doc.RefreshCommands();
  Settle(300);
  written += Save(&toolbox, folder, QStringLiteral("toolbox_text"));
  side->DeselectAll();
  shape->SetSelected(true);
  doc.RefreshToolbox();
  Settle(200);
  written += Save(&toolbox, folder, QStringLiteral("toolbox_shape"));
  toolbox.hide();

  {
    TfrmTextEdit editor(*text, &doc);
    editor.resize(900, 400);
    editor.show();
    Settle(300);
    // textCursor() answers a copy, so the selection shows only once the cursor is handed back with
    // setTextCursor(). Moving from 0 to 15 with the anchor kept selects the first line.
    QTextCursor c = editor.Memo()->textCursor();
    c.setPosition(0);
    c.setPosition(15, QTextCursor::KeepAnchor);
    editor.Memo()->setTextCursor(c);
    Settle(200);
    written += Save(&editor, folder, QStringLiteral("text_editor"));
  }
  {
    auto* circled = new TCDCircledText(side);
    circled->SetText(QStringLiteral("Greatest hits of the summer * live"));
    side->FObjects->Add(circled);
    TfrmTextEdit editor(*circled, &doc);
    editor.resize(900, 300);
    editor.show();
    Settle(300);
    written += Save(&editor, folder, QStringLiteral("text_editor_circled"));
  }
  {
    TfrmEditShape editor(*shape, &doc);
    editor.show();
    Settle(300);
    written += Save(&editor, folder, QStringLiteral("shape_editor"));
  }
  return written;
}
