#pragma once
// The colour dialog as the program's windows run it, on a design's colour.
#include <optional>

#include "platform/canvas/color.h"

class QWidget;

// Runs the colour chooser starting at start; the chosen colour, or nothing when the user
// cancelled.
std::optional<canvas::TColor> RunColorDialog(canvas::TColor start, QWidget* parent);
