// The PC link's file commands (CMD "FIL"): list the data storage root, show
// one file, send and receive files by XMODEM, delete a file. File names from
// the PC are plain names (no folders, no drive, no ".."), resolved inside
// the storage roots only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// Longest file name the PC may give.
inline constexpr size_t kPcLinkMaxFileName = 120;

// Copies the text up to ',', '*', CR, LF or the end into out (terminated)
// and appends a '.' when it holds no dot. Returns the length, or -1 when it
// does not fit out or is not a plain file name.
int CopyFileName(const char* text, std::span<char> out);
// A plain file name: 1 to kPcLinkMaxFileName characters of letters, digits,
// blanks and "!#&'()+-.@_~", not "." or "..", no "..".
bool IsPlainFileName(const char* name);

// The root the DataStorage setting chooses: 2 (card) when non-zero, else 0.
int PcLinkDataStorageRoot();

// The attribute bits 5 down to 1 as five '0'/'1' characters and a NUL.
void FormatAttributeBits(uint8_t attributes, char (&out)[6]);

// Fields after "CMD,": "FIL,FIRST,", "FIL,NEXT", "FIL,INFO,", "FIL,DOWNLOAD,",
// "FIL,UPLOAD,", "FIL,DELETE,". After a transfer both cursors of the port are
// emptied and the framer starts afresh, so no byte of a file is ever read as
// a sentence.
int HandleFileCommand(PcLinkState& state, const char* fields);

// The FileListCounter of the listing.
int GetFileListCounter();

}  // namespace ostrel
