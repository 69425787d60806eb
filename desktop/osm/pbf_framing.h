// The blob framing of a PBF file, checked before libosmium parses it: each
// blob is a 4-byte big-endian length (at most 64 KiB), a BlobHeader of that
// length with its type ("OSMHeader" first, "OSMData" after) and its data
// size (1 byte to 32 MiB), and that many bytes of data; the file ends where
// a blob ends. A truncated file, or a blob header whose fields are missing
// or damaged, is found here with its place in the file, before the parser
// meets it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ostrel::desktop {

// Reads n bytes at offset into out; false when it cannot.
using PbfByteReader = std::function<bool(uint64_t offset, size_t n, std::string& out)>;

// What is wrong with the framing of a file of `size` bytes, or "" when
// every blob is whole.
std::string PbfFramingProblem(uint64_t size, const PbfByteReader& read);

}  // namespace ostrel::desktop
