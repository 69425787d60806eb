// Per-field interpreters of the attribute database: each field of each
// attribute table may name an interpreter kind that rewrites its value text
// for display, and may be hidden. The set is built when the attribute
// database opens and published for the attribute readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace ostrel {

struct StateList;

inline constexpr uint8_t kNoInterpreter = 255;
inline constexpr uint8_t kStateIndexInterpreter = 0;

class FieldValueInterpreter {
 public:
  virtual ~FieldValueInterpreter() = default;
  // Rewrites the NUL-terminated value text in a buffer of size bytes; the
  // base interpreter leaves it unchanged.
  virtual void Interpret(char* /*text*/, size_t /*size*/) {}
};

// Turns a state code into the abbreviation of the published state list;
// a code outside the list (or no list) gives an empty text.
class StateIndexInterpreter : public FieldValueInterpreter {
 public:
  void Interpret(char* text, size_t size) override;
};

struct FieldSlot {
  uint8_t Kind;
  uint8_t Visible;
};
static_assert(sizeof(FieldSlot) == 2);

struct TableFieldSlots {
  std::unique_ptr<FieldSlot[]> Slots;
  uint16_t FieldCount = 0;
};

class FieldInterpreterSet {
 public:
  // One slot array per attribute table, sized by its field count; publishes
  // the map set's state list for the state-index interpreter.
  FieldInterpreterSet(std::span<const uint16_t> fieldCounts, const StateList* states);
  ~FieldInterpreterSet() { Destroy(); }
  FieldInterpreterSet(const FieldInterpreterSet&) = delete;
  FieldInterpreterSet& operator=(const FieldInterpreterSet&) = delete;

  bool InitTable(uint16_t table, uint16_t fieldCount);
  bool SetKind(uint16_t table, uint16_t field, uint8_t kind);
  bool SetVisible(uint16_t table, uint16_t field, uint8_t visible);
  FieldValueInterpreter* GetInterpreter(uint16_t table, uint16_t field) const;
  void Interpret(uint16_t table, uint16_t field, char* text, size_t size) const;
  void Destroy();

  uint16_t TableCount() const { return uint16_t(tables_.size()); }
  uint16_t KindCount() const { return kKindCount; }
  const FieldSlot* Slot(uint16_t table, uint16_t field) const;

 private:
  static constexpr uint16_t kKindCount = 1;
  std::vector<TableFieldSlots> tables_;
  std::unique_ptr<FieldValueInterpreter> kinds_[kKindCount];
  const StateList* states_ = nullptr;
};

// 0 for "STATE_IND_FLD", kNoInterpreter for any other name.
uint8_t FieldInterpreterKindFromName(std::string_view name);
// A new interpreter of the kind, or null for a kind without one.
std::unique_ptr<FieldValueInterpreter> CreateFieldValueInterpreter(uint8_t kind);

// The interpreter set of the open map set, which the attribute tables apply
// to a record's field texts (AttributeTable::InterpretFields,
// mapdb/search/attribute_fields.cpp). The map view's map set owns it: it
// sets it when it opens (MapSet::FinishOpen, mapview/screen/map_set_open.cpp)
// and clears it when it closes (MapSet::Close, mapview/view/map_set.cpp).
// Null while no map set is open, and when the open set has no attribute
// database or its interpreters could not be made or read: the field texts
// stay as stored. Set from above like a hook, but nothing is called up
// through it: the set and its interpreters are this folder's.
FieldInterpreterSet* CurrentFieldInterpreterSet();
void SetCurrentFieldInterpreterSet(FieldInterpreterSet* set);

// The state list the state-index interpreter reads (null when none): the
// interpreter set publishes the map set's list when it is made and withdraws
// it when it is destroyed; the map set's close withdraws it too
// (MapSet::Close, mapview/view/map_set.cpp).
const StateList* PublishedStateList();
void PublishStateList(const StateList* states);

}  // namespace ostrel
