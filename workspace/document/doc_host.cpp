#include "workspace/document/doc_host.h"

TDocHost& NullDocHost() {
  static TDocHost host;
  return host;
}
