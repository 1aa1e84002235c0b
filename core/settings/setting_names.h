#pragma once
// The names of the program's settings: made from the settings table (setting_table.h), so a
// misspelt name does not compile. Code reads and writes a setting through its typed accessor
// (settings::Get / settings::Set); the names serve what works by name: the tables that bind
// controls to settings, and the few values kept beside the table.
#include "core/settings/setting_table.h"

namespace settings::names {

#define QUILLORA_SETTING_NAME(name, type, value, folder) inline constexpr char k##name[] = #name;
QUILLORA_SETTINGS(QUILLORA_SETTING_NAME)
#undef QUILLORA_SETTING_NAME

// Binary values kept beside the table (TRegistryCenter::ReadBinary / WriteBinary), each read
// with its record's size.
inline constexpr char kDefaultTextFont[] = "DefaultTextFont";
inline constexpr char kNewWizardData[] = "NewWizardData";

}  // namespace settings::names
