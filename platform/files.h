#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writing an author's files so that nothing is ever half written: a new file
// written whole beside the old, then moved over it in one step. Each answers
// an empty text when it succeeded, or else why not, in an author's words
// ("the folder cannot be written", "the disk is full"), and leaves the file
// it was to replace as it was.
namespace platform {

// Writes a file that must not exist yet, and makes sure its bytes are on the
// disk before answering.
std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

// Moves from over to, replacing to at once: any reader sees either the old
// file or the new one whole.
std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames from to a name that must be free; a file there already is kept.
std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
