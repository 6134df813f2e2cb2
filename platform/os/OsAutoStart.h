#pragma once

#include <string>

// Start at logon: an XDG autostart entry "<name>.desktop" in $XDG_CONFIG_HOME/autostart
// ($HOME/.config/autostart when the variable is unset or empty).
namespace OsAutoStart {
std::string EntryPath(const char *name);
// Writes the entry that starts `programPath` (no arguments); false when it cannot be written.
bool Set(const char *name, const char *programPath);
// Removes the entry; an absent entry is no failure.
bool Remove(const char *name);
bool IsSet(const char *name);
}
