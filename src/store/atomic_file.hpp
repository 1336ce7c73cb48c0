#pragma once
// Replaces a file's whole content so that a reader (or the next start-up) sees either the old
// content or the new one, never a part: a temporary file in the same directory is written and
// flushed, renamed over the target, and the directory entry flushed. Every step that can
// refuse (opening the directory, writing, flushing the file) comes before the rename.

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quorvel_lib::store {

// The step that refused, so that the caller can say what could not be done to which file.
enum class ReplaceStep {
    open_directory, // the directory could not be opened (to flush the rename later)
    write,          // the temporary could not be created, written or flushed
    rename,         // the temporary could not take the target's place
};

struct ReplaceFailure {
    ReplaceStep step;
    std::string system_text; // "Permission denied (os error 13)"
};

// The new file has mode 0600. On failure the target is untouched and the temporary is removed;
// success means the target holds the new content.
Result<void, ReplaceFailure> replace_file_atomically(std::filesystem::path const& target, std::string_view content);

} // namespace quorvel_lib::store
