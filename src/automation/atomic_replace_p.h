#pragma once
// Replaces a file as a whole: its new contents are written to a staging file
// beside it and renamed over it only when complete, so a reader or a crash
// sees the old file or the new one, never a part. The caller holds the
// writers' lock (registry_lock_p.h).

#include <filesystem>
#include <functional>
#include <string_view>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

// Throws Error 75 naming `target` when the new file cannot be made, and
// leaves no staging file behind. The staging file is unnamed while it is
// written where the file system allows it, and its name, given only when it
// is complete, is chosen at random and made with O_EXCL, so no other user
// can guess it in advance or make it for us.
// When `stillOurs` is given it is asked last, the new file complete, just
// before the rename; when it says no, nothing is replaced, the staging file
// goes and the answer is false; so too when the staging file was removed
// before the rename.
HALMORET_AUTOMATION_EXPORT bool replaceFile(const std::filesystem::path& target, std::string_view text,
                 const std::function<bool()>& stillOurs = {});

// Removes the staging files that writers killed before their rename left
// beside `target`: no live writer has one, as none but the caller holds the lock.
void removeDeadWritersFiles(const std::filesystem::path& target);

}  // namespace halmoret::automation
