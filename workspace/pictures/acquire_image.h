#pragma once
// The design's scan command: one page from a scanner, for the document to insert as a picture.
#include <optional>

#include "platform/scanner/scanner.h"

class QWidget;

// Scans one page as the request asks (when it names no scanner: the only one, or the one the
// user chooses of several; choosing none is a cancel). The page comes in on a worker thread
// while the progress window shows how far it is; its Cancel stops the scan. A failure shows
// "Unable to acquire an image" with its reason and gives nothing, as does a cancel. The document inserts the page with its resolution:
//   if (auto page = AcquireImage(this)) InsertScannedImage(page->Image, page->XDpi, page->YDpi);
std::optional<scanner::TScannedImage> AcquireImage(QWidget* parent,
                                                   const scanner::TScanRequest& request = {});
