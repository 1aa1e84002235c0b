#pragma once
// The about box's texts in English and Serbian: its captions, and the numbered texts the
// version lines are made of. The version code reads them without a box open, so they live
// apart from the box.
namespace abouttext {

// The form's name in the language layer (the about box's object name).
inline constexpr const char* kForm = "frmAbout";
// "Can't get file version information for " (a file name follows).
inline constexpr int IDS_0 = 0;
// "(build %d)".
inline constexpr int IDS_2 = 2;

}  // namespace abouttext

// Registers the about box's texts with the language layer (once; later calls do nothing).
void RegisterAboutTexts();
