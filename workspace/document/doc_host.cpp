/*
 * Supplies the shared do-nothing host and hands out a host's active window as a TDocContext.
 */
#include "workspace/document/doc_host.h"

#include "workspace/document/frm_doc.h"

TDocHost& NullDocHost() {
  static TDocHost host;
  return host;
}

TDocContext* ActiveContext(const TDocHost& host) { return host.ActiveDocument(); }
