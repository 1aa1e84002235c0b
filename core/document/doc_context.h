#pragma once
// What a form needs of one open design: the label it edits and the calls that tell the design's
// window what changed. The document window implements it; every editor and dialog takes it
// instead of the whole window, and tests hand forms a small fake (tests/support).
// A form changes the design inside a TDocEdit (core/document/doc_edit.h), which takes the undo
// step and tells the view once.
#include <QString>

class QAction;
class QWidget;
class TCDLabel;

// The kinds of change an edit of the design makes; the view decides from them what to do.
enum class TDocChange : unsigned {
  None = 0,
  Drawing = 1u << 0,    // how the current part looks: drawn again
  Selection = 1u << 1,  // which objects are selected: drawn again, the toolbox follows (no step)
  Objects = 1u << 2,    // objects added or removed: drawn again, the toolbox follows
  Sizes = 1u << 3,      // part sizes, shapes or which parts are shown: canvas and masks again,
                        // the part commands follow
  PartShown = 1u << 4,  // the part in the view: canvas and mask again, commands (no step)
  Contents = 1u << 5,   // the contents list or its settings: drawn again, commands follow
  Extent = 1u << 6,     // objects may reach further (rotated, grown, a shadow): canvas sized
                        // again (no step of its own)
};

// A set of TDocChange kinds.
class TDocChanges {
 public:
  constexpr TDocChanges() = default;
  constexpr TDocChanges(TDocChange kind) : bits_(static_cast<unsigned>(kind)) {}  // NOLINT
  constexpr bool Has(TDocChange kind) const { return (bits_ & static_cast<unsigned>(kind)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  // True when the kinds change the design itself (not only the selection, the part shown or
  // the canvas's extent):
  // such an edit takes an undo step.
  constexpr bool ChangeDesign() const {
    return (bits_ & ~(static_cast<unsigned>(TDocChange::Selection) |
                      static_cast<unsigned>(TDocChange::PartShown) |
                      static_cast<unsigned>(TDocChange::Extent))) != 0;
  }
  constexpr TDocChanges operator|(TDocChanges other) const { return FromBits(bits_ | other.bits_); }
  TDocChanges& operator|=(TDocChanges other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(const TDocChanges&) const = default;
  constexpr unsigned Bits() const { return bits_; }
  static constexpr TDocChanges FromBits(unsigned bits) {
    TDocChanges c;
    c.bits_ = bits;
    return c;
  }
  // Every kind (a design replaced as a whole).
  static constexpr TDocChanges All() { return FromBits((1u << 7) - 1); }

 private:
  unsigned bits_ = 0;
};

constexpr TDocChanges operator|(TDocChange a, TDocChange b) { return TDocChanges(a) | b; }

class TDocContext {
 public:
  virtual ~TDocContext() = default;

  // The design, owned by the document; lives as long as the context.
  virtual TCDLabel& Label() = 0;
  // The design's file name; empty while untitled.
  virtual QString FileName() const = 0;
  // Marks the design modified (true: one undo step of the design as it is now) or saved.
  // A TDocEdit calls it; a form opens an edit instead.
  virtual void SetModified(bool value) = 0;
  // The one notice of an edit that changed the design, when it ends: the view resizes the
  // canvas, rebuilds the mask, redraws and refreshes the commands and the toolbox as the kinds
  // ask.
  virtual void DesignChanged(TDocChanges changes) = 0;
  // Rebuilds the current part's mask, redraws and repaints it.
  virtual void RedrawCurrentPart() = 0;
  // Sizes the canvas to the current part at the current zoom.
  virtual void ResizeCanvas() = 0;
  // Enables, checks and labels the design's commands.
  virtual void RefreshCommands() = 0;
  // The toolbox follows the selection again.
  virtual void RefreshToolbox() = 0;
  // The window a dialog on this design is shown over; nullptr for none.
  virtual QWidget* DialogParent() const = 0;
  // The design's command of that name (AReadDrive, ASetAsBackground, ...); nullptr when none.
  virtual QAction* FindAction(const QString& name) const = 0;
};
