#pragma once

#include <string>
#include <string_view>

// The SHA-256 digest of bytes, as 64 lower-case hexadecimal digits: the form
// of the package's SHA256SUMS.txt. Plain C++, for the check of the
// release's files before they are copied into an author's folder.
std::string Sha256Hex(std::string_view bytes);
