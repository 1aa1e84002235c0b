#pragma once
// The export command of the main window: one part of a design to a picture file, at the
// resolution and with the bleed the export resolution dialog asks for.

class QWidget;
class TDocContext;

// Exports part partIndex (0..7) of the design: the resolution dialog with the settings
// "DefaultDPI" and "ExportBleed" of the program's settings store (its bleed box enabled only
// when the part has bleed), the program's save-picture chooser ("Export side graphic to file";
// a name without an extension gets the chosen type's), a question
// before the files of further booklet pages replace existing ones, the export with its
// progress window, then the part is redrawn, the settings keep the answers and the written
// file opens in the desktop's program for it. Errors are shown; nothing is written when the
// name has no picture writer. Returns true when a file was written.
bool ExportPart(TDocContext& doc, int partIndex, QWidget* parent);
