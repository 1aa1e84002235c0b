#pragma once
// Puts a form's captions from the language layer on the form and its controls.
class QWidget;

// Sets the window title from the caption registered under the form's object name, and the
// caption of every control below it (buttons, check boxes, radio buttons, labels, group boxes)
// from the caption registered under the control's object name, in the current language.
// Controls without a registered caption keep their text. Every label the form did not set to
// rich text is made plain text first. Runs again after a language change.
void ApplyFormTexts(QWidget* form);

// Switches the program to a language: every window is told (a language-change event), and every
// window whose captions the language layer holds takes them at once. False for an unknown index.
bool SwitchLanguage(int language);
