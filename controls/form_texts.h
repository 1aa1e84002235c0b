#pragma once
// Puts a form's captions from the language layer on the form and its controls.
class QString;
class QWidget;

// Sets the window title from the caption registered under the form's object name, and the
// caption of every control below it (buttons, check boxes, radio buttons, labels, group boxes)
// from the caption registered under the control's object name, in the current language.
// Controls without a registered caption keep their text. Every label the form did not set to
// rich text is made plain text first. Runs again after a language change.
void ApplyFormTexts(QWidget* form);

// Sets the tool tip (the hint) of every control below form that has one registered under its
// object name + ".Hint" in the form's table, in the current language.
void ApplyFormHints(QWidget* form);
// The same from the named table, for a form whose texts are registered under another name.
void ApplyFormHints(QWidget* form, const QString& table);

// Switches the program to a language: every window is told (a language-change event), and every
// window whose captions the language layer holds takes them at once; Qt's own dialogs and menus
// follow (Serbian through the program's translation of them). False for an unknown index.
bool SwitchLanguage(int language);

// Qt's own dialogs and menus (the file, folder, colour and font choosers, the standard buttons,
// the edit and scroll bar menus) in a language: Serbian through the program's translation of
// them, English otherwise; Qt's default locale (dates, month names, numbers) becomes the
// language's. SwitchLanguage calls it; a language applied before any window exists calls it
// directly.
void FollowQtTexts(int language);
