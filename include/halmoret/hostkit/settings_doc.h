#pragma once
/// @file
/// The settings table (hostkit/settings.h) written out for people: a
/// host's --help text, its manual page and a Markdown table, so that every
/// one of them says what the table says. A host gives the kit's rows
/// (settingsTable()) and any rows of its own options.

#include <span>
#include <string>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/settings.h>

namespace halmoret::hostkit {

/// The rows as --help lines, wrapped at 79 columns:
/// "  --interval MS      each scan step stays this long; 100 to 60000 ms (default 1200)".
HALMORET_HOSTKIT_EXPORT std::string settingsHelp(std::span<const SettingInfo> rows);
/// The rows as the paragraphs of a manual page's OPTIONS section (roff).
HALMORET_HOSTKIT_EXPORT std::string settingsManual(std::span<const SettingInfo> rows);
/// The rows as a Markdown table: option, settings-file key, default, range, what it does.
HALMORET_HOSTKIT_EXPORT std::string settingsMarkdown(std::span<const SettingInfo> rows);

}  // namespace halmoret::hostkit
