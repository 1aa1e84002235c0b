#pragma once
// What the toolbox and editor tests share: a main window fake that hands the document
// window's toolbox calls to a real toolbox (as the main window does), the program's settings
// in a temporary store, and a document window with objects on its current part.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_group.h"
#include "core/settings/registry_center.h"
#include "tests/support/scoped_program_settings.h"
#include "tests/workspace/doc_support.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/editors/toolbox_host.h"

namespace edtest {

// The main window's toolbox calls, as the lead wires them: EnableToolboxPanel,
// LoadToolboxFrom and CheckToolboxLabelItem go to the toolbox.
using ToolboxDocHost = TToolboxHost<doctest::FakeDocHost>;

using testsupport::ScopedProgramSettings;

struct EditorFixture : ::testing::Test {
  ScopedProgramSettings program;
  ToolboxDocHost host;
  doctest::TestLabelHost labelHost;
  TfrmDoc* doc = nullptr;

  void SetUp() override {
    doc = new TfrmDoc(&host);
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    host.docs << doc;
    host.active = doc;
    doc->SetModified(false);
    doc->StartUndoHistory();
  }
  void TearDown() override {
    host.active = nullptr;
    delete doc;
  }
  TCDSide* Side() const { return doc->Label().CurrentSide(); }
  // Selects exactly these objects and lets the document window refresh the toolbox.
  void Select(std::initializer_list<TCDObject*> objects) {
    Side()->DeselectAll();
    for (TCDObject* o : objects) o->SetSelected(true);
    doc->RefreshToolbox();
  }
};

}  // namespace edtest
