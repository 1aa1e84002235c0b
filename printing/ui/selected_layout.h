#pragma once
// What every room of the print dialog asks of the dialog first: the layout selected there.
class TPrintLayout;

class TSelectedLayoutHost {
 public:
  virtual ~TSelectedLayoutHost() = default;
  // The layout the room works on; nullptr when none is selected.
  virtual TPrintLayout* SelectedLayout() const = 0;
};
