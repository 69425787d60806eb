// The installer's resources as the program reads them: the numbered types and
// ids of the package, its files and its texts, and the string copy that every
// text goes through. The resources are reached through ResourceSource, so the
// same code reads the program's own module on Windows and an in-memory set in
// the native tests.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::installer {

// Resource types of the package (ids below).
inline constexpr int kFileContentType = 100;  // n: the bytes of file n, written unchanged
inline constexpr int kFileNameType = 101;     // n: the file name for kFileContentType n
inline constexpr int kPageTextType = 102;     // the texts of the wizard pages
inline constexpr int kProductTextType = 103;  // product name and version

inline constexpr int kIniFileIndex = 1;        // "install.ini", the file the manager is given
inline constexpr int kReadMeTextId = 4;        // 102/4
inline constexpr int kLicenceTextId = 5;       // 102/5
inline constexpr int kFolderProductId = 2;     // 103/2, names the install folder
inline constexpr int kTitleProductId = 6;      // 103/6, names the product in the title
inline constexpr int kVersionId = 7;           // 103/7

inline constexpr int kSideBitmapId = 104;
inline constexpr int kIconId = 103;

// Buffer sizes of the narrow texts, in characters without the terminator.
inline constexpr size_t kTextChars = 256;         // product name and version of the title
inline constexpr size_t kFileNameChars = 260;     // a file name of type 101
inline constexpr size_t kFolderProductChars = 80; // the product name of the folder

// Entries of the program's string table: the texts of the message boxes.
inline constexpr int kNoApplicationManagerMessage = 1;
inline constexpr int kSetupCaptionMessage = 2;
inline constexpr int kNoFolderMessage = 3;
inline constexpr int kWriteFailedMessage = 4;
inline constexpr int kMissingInformationMessage = 5;

// The longest path a Windows file call takes, terminator included.
inline constexpr size_t kMaxPath = 260;

class ResourceSource {
 public:
  virtual ~ResourceSource() = default;
  // The bytes of a resource of a numbered type, or nothing when it is absent.
  virtual std::optional<std::span<const unsigned char>> Find(int type, int id) const = 0;
  // A narrow text of the resources in wide characters (the ANSI code page on
  // Windows).
  virtual std::wstring Widen(std::string_view narrow) const = 0;
};

// Copies the zero-terminated narrow text of resource type/id into buffer:
// at most size - 1 characters, ending at the first zero byte or at the end of
// the resource, and always terminated. False (buffer untouched) when the
// resource does not exist or size is 0.
bool LoadResourceString(const ResourceSource& source, int type, int id, char* buffer, size_t size);

// The same text in wide characters, cut to at most chars characters; nothing
// when the resource does not exist.
std::optional<std::wstring> LoadResourceText(const ResourceSource& source, int type, int id,
                                             size_t chars);

// True when the text resource exists and holds no character.
bool ResourceTextIsEmpty(const ResourceSource& source, int type, int id);

}  // namespace ostrel::installer
