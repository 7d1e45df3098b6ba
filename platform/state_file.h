// Small files the reader keeps between runs in its state folder,
// $XDG_STATE_HOME/kelmo (else ~/.local/state/kelmo): read without following
// links or waiting on anything that is not a regular file, and written whole
// or not at all (a new file renamed over the old one). The window keeps its
// scaling here, the reader its reading position in each issue.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The state folder; "" when neither variable gives an absolute path.
std::string stateFolder();
// The file `name` of the state folder, at most maxBytes of it; false when it
// is missing, not a regular file, larger, or cannot be read.
bool readStateFile(const std::string& name, std::string& text, size_t maxBytes);
// Writes the file `name` of the state folder (made when missing, with the
// folders above it) with text, under a temporary name renamed into place;
// false, the old file as it was and no temporary file left, when that cannot
// be done. error, when given, gets the errno of the step that failed
// (ENOTDIR where a file stands at the folder's place, ENOENT without a
// folder, EIO for a write that took nothing).
bool writeStateFile(const std::string& name, const std::string& text, int* error = nullptr);

}  // namespace platform
