#pragma once
// The document context lives with the label model, so that the windows of every subsystem
// (the print dialog among them) can take it without depending on the workspace.
#include "core/document/doc_context.h"
