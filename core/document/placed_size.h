#pragma once
// The size of one label placed on a print layout's sheet, as the label document takes it: the
// label kind (side index + 1), width and height in the layout's unit, and that unit (the codes
// of the setting "MeasUnit": 0 inches, 1 centimetres, 2 millimetres).
struct TPlacedSize {
  int Kind = 0;
  double Width = 0.0;
  double Height = 0.0;
  int Unit = 0;
};
