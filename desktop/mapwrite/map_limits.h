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
