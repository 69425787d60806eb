// The limits the map files set, and how the writers refuse to pass them.
//
// A writer asked for a file its format cannot hold (a line of more points
// than its count field takes, a block of more slots, an index deeper than
// its node numbers reach, a subfile name longer than its field) refuses
// with a WriteRefusal that says which limit and by how much; it never cuts
// the value to fit. The checked forms (Write(), or any step run through
// CheckLimits) hand the refusal back as a Checked result that the caller
// must look at; the map builder uses those and splits or leaves out what
// does not fit. The plain forms (Build(), Bytes()) throw, as the tests'
// fixtures expect.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace ostrel::mapwrite {

// Containers: the directory's used count is 1..299; subfile names are 8.3
// (the name and extension fields hold 8 and 3 characters and their
// terminator); offsets and sizes are 32-bit.
inline constexpr int kContainerMaxSubfiles = 299;
inline constexpr size_t kSubfileNameMax = 8, kSubfileExtensionMax = 3;
inline constexpr uint64_t kContainerMaxBytes = 0xFFFFFFFFull;

// A subfile name of a container: 1 to 8 characters, then optionally a dot
// and up to 3 more, none of them a dot or a NUL.
inline bool IsSubfileName(const std::string& name) {
  const size_t dot = name.find('.');
  const size_t base = dot == std::string::npos ? name.size() : dot;
  const size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
  return base >= 1 && base <= kSubfileNameMax && extension <= kSubfileExtensionMax &&
         name.find('.', base + 1) == std::string::npos && name.find('\0') == std::string::npos;
}

// Databases: the engine opens a database by a name of at most 7
// characters; its dictionary counts each table in 16 bits.
inline constexpr size_t kDatabaseNameMax = 7;
inline constexpr size_t kDictionaryTableMax = 0x7FFF;

// Layer files.
inline constexpr size_t kLinePointsMax = 0x1FFF;      // the point count's 13 bits
inline constexpr size_t kAreaRingsMax = 0x3FFF;       // the ring count's 14 bits
inline constexpr size_t kAreaRingStartMax = 0x3FFF;   // a ring's start index, 14 bits
inline constexpr size_t kAreaVerticesMax = 0xFFFF;    // the vertex count, 16 bits
// A record's length word counts 2 + 16 + payload, and its in-memory size
// (the length + 2) is 16 bits too.
inline constexpr size_t kRecordPayloadMax = 0xFFFF - 20;
inline constexpr size_t kBlockSlotsMax = 0xFFFF;      // records (and free slots) of one index node
inline constexpr uint16_t kIndexDepthMax = 15;        // the deepest index whose node numbers are 32-bit
inline constexpr uint64_t kLayerFileMaxBytes = 0xFFFFFFFFull;  // block offsets and sizes are 32-bit

// Name indexes: a main record numbers its range and its category in one
// byte each (from 1); a range's and a category's kept names take 24
// characters; a name id keeps its text record's number in 24 bits.
inline constexpr size_t kNameIndexRangesMax = 255;
inline constexpr size_t kNameIndexCategoriesMax = 255;
inline constexpr size_t kNameIndexKeptNameMax = 24;
inline constexpr uint32_t kNameTextRecordsMax = 0xFFFFFF;
// A map object refers to its table's main record by an address that keeps
// the record's number in 24 bits.
inline constexpr uint32_t kTableRecordsMax = 0xFFFFFF;

// Street address tables: a short range word keeps the first number in 16
// bits and the difference's size in 12 (its sign apart); a long range keeps
// the difference's size in 29 bits; a parity is 0..3. A name link keeps
// the text record in 23 bits. An address's names are read as at most 42
// characters.
inline constexpr uint32_t kParityMax = 3;
inline constexpr uint32_t kShortRangeFirstMax = 0xFFFF;
inline constexpr uint32_t kShortRangeDifferenceMax = 0xFFF;
inline constexpr uint32_t kLongRangeDifferenceMax = 0x1FFFFFFF;
inline constexpr uint32_t kNameLinkRecordMax = 0x7FFFFF;
inline constexpr size_t kAddressNameMax = 42;

// A record file's slots are numbered in the 24 bits of a record address.
inline constexpr uint32_t kFileRecordsMax = 0xFFFFFF;

// Plain attribute tables: a record's name is read (and searched) as at
// most 41 characters, a hidden tail included; a main record refers to its
// first link record (31 bits, within a file's 24-bit slot numbers); a main
// record fills at most one page's slot room.
inline constexpr size_t kPlainNameMax = 41;
inline constexpr uint32_t kLinkRecordsMax = kFileRecordsMax;
inline constexpr size_t kPlainRecordBytesMax = 1024 - 4;

// Icon sets: a pixel block is at most 512 bytes; 1, 2, 4 or 8 bits a
// pixel.
inline constexpr size_t kIconBlockMax = 512;
inline bool IsIconBitsPerPixel(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// Configuration files. The text form's section index keeps names of at
// most 19 characters; the binary form's name fields hold 23 and their NUL;
// the map set's readers take a value of at most 2000 characters; the
// program reads a configuration file of at most 1 MiB.
inline constexpr size_t kIniSectionNameMax = 19;
inline constexpr size_t kDatNameMax = 23;
inline constexpr size_t kConfigValueMax = 2000;
inline constexpr size_t kConfigFileMaxBytes = size_t(1) << 20;

// Map sets: a layer's name takes 29 characters and its file word is a
// subfile name's base (".lay" and ".clt" are put after it); a map's name
// 18, its version text and identifier 8; at most 9 notice lines of 23
// characters; a name table's name 29 and its words 63 characters; at most
// 255 category numbers a name table; added field and interpreter names 29; "add_maps.cfg" is read as one line of
// at most 2000 bytes naming at most 254 maps; the set's layers are
// numbered in 16 bits (65535 is none).
inline constexpr size_t kLayerNameMax = 29;
// A layer line's zoom numbers index the 18-entry level table.
inline constexpr uint32_t kZoomNumberMax = 17;
inline constexpr size_t kMapNameMax = 18;
inline constexpr size_t kMapVersionMax = 8;
inline constexpr size_t kMapIdMax = 8;
inline constexpr size_t kNoticeLinesMax = 9;
inline constexpr size_t kNoticeLineMax = 23;
inline constexpr size_t kNameTableNameMax = 29;
inline constexpr size_t kNameTableWordMax = 63;
inline constexpr size_t kNameTableCategoriesMax = 255;
// Attribute colour lists keep the entries of attribute values 0 to 1023.
inline constexpr uint32_t kColourListValueMax = 1023;
// POI layers' category icons: categories 0 to 255, at most 256 pairs.
inline constexpr size_t kPoiCategoriesMax = 256;
// Names between two '!' (added fields, field interpreter kinds): 29.
inline constexpr size_t kMarkedNameMax = 29;
inline constexpr size_t kAddMapsLineMax = 2000;
inline constexpr size_t kAdditionalMapsMax = 254;
inline constexpr size_t kMapSetLayersMax = 0xFFFE;

// Elevation tile files: a tile's symbol stream and stored data have 16-bit
// lengths; columns, rows and the global tile numbers are 16-bit; the
// index's offsets are 32-bit; files below version 4 are not read.
inline constexpr size_t kTileStreamMax = 0xFFFF;
inline constexpr int kTileGridMax = 0xFFFF;
inline constexpr uint64_t kElevationFileMaxBytes = 0xFFFFFFFFull;
inline constexpr uint16_t kElevationFileMinVersion = 4;

// A text as a refusal shows it: a NUL (which would end the message) as
// "\0".
inline std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

// A writer's refusal to write past a limit or a rule of its format.
class WriteRefusal : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// What a writer made, or why it refused.
template <class T>
class [[nodiscard]] Checked {
 public:
  Checked(T value) : state_(std::move(value)) {}  // NOLINT: a made value converts
  static Checked Refused(std::string why) { return Checked(Why{std::move(why)}); }

  bool Ok() const { return state_.index() == 0; }
  const T& Value() const& { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  // Empty when Ok().
  std::string Error() const { return Ok() ? std::string() : std::get<1>(state_).text; }

 private:
  struct Why {
    std::string text;
  };
  explicit Checked(Why why) : state_(std::move(why)) {}
  std::variant<T, Why> state_;
};

// Runs one step of a writer (an Add, a Build, a Bytes); its refusal becomes
// the result's error.
template <class Step>
Checked<std::invoke_result_t<Step>> CheckLimits(Step&& step) {
  using Result = Checked<std::invoke_result_t<Step>>;
  try {
    return Result(std::forward<Step>(step)());
  } catch (const WriteRefusal& refusal) {
    return Result::Refused(refusal.what());
  }
}

}  // namespace ostrel::mapwrite
