/*
 * Maps a table and field number to a slot with an interpreter kind and a visibility flag, and
 * rewrites field text through the one interpreter object shared by all fields of that kind. The
 * constructor prepares default slots, SetKind then assigns kinds and creates their interpreter on
 * first use, and Interpret leaves the text alone where the lookup finds none. The state list is
 * read through a file-wide pointer, not through the set, so it must stay alive while it is
 * published.
 */
#include "mapdb/config/mapset/field_interpreter_set.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>

#include "mapdb/config/mapset/state_list.h"

namespace ostrel {
namespace {

const StateList* gStateList = nullptr;
FieldInterpreterSet* gCurrentSet = nullptr;

void CopyText(char* out, size_t size, const std::string& text) {
  // Needs a size of at least 1, or the subtraction would wrap; StateIndexInterpreter::Interpret
  // returns early on 0.
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

FieldInterpreterSet* CurrentFieldInterpreterSet() { return gCurrentSet; }
void SetCurrentFieldInterpreterSet(FieldInterpreterSet* set) { gCurrentSet = set; }

const StateList* PublishedStateList() { return gStateList; }
void PublishStateList(const StateList* states) { gStateList = states; }

void StateIndexInterpreter::Interpret(char* text, size_t size) {
  if (text == nullptr || size == 0) return;
  // The code is parsed before the buffer is cleared because the result goes into the same buffer.
  // Text that does not start with a number gives 0, and larger values wrap to 16 bits, so 65537
  // looks up 1.
  auto code = uint16_t(std::strtol(text, nullptr, 10));
  text[0] = '\0';
  const std::string* abbreviation = gStateList != nullptr ? gStateList->Find(code) : nullptr;
  if (abbreviation != nullptr) CopyText(text, size, *abbreviation);
}

FieldInterpreterSet::FieldInterpreterSet(std::span<const uint16_t> fieldCounts, const StateList* states) {
  tables_.resize(fieldCounts.size());
  for (size_t t = 0; t < fieldCounts.size(); ++t) {
    // After a failed allocation the remaining tables keep a FieldCount of 0, so Slot answers null
    // for them.
    if (!InitTable(uint16_t(t), fieldCounts[t])) break;
  }
  states_ = states;
  PublishStateList(states);
}

bool FieldInterpreterSet::InitTable(uint16_t table, uint16_t fieldCount) {
  if (table >= tables_.size()) return false;
  TableFieldSlots& slots = tables_[table];
  slots.Slots.reset();
  // The count stays 0 until the new slots exist, so a failed allocation leaves no count without an
  // array.
  slots.FieldCount = 0;
  if (fieldCount == 0) return true;
  slots.Slots.reset(new (std::nothrow) FieldSlot[fieldCount]);
  if (slots.Slots == nullptr) return false;
  for (uint16_t f = 0; f < fieldCount; ++f) slots.Slots[f] = {kNoInterpreter, 1};
  slots.FieldCount = fieldCount;
  return true;
}

const FieldSlot* FieldInterpreterSet::Slot(uint16_t table, uint16_t field) const {
  if (table >= tables_.size() || field >= tables_[table].FieldCount) return nullptr;
  return &tables_[table].Slots[field];
}

bool FieldInterpreterSet::SetKind(uint16_t table, uint16_t field, uint8_t kind) {
  // kNoInterpreter (255) is refused as well, so SetKind cannot take a kind off a field again;
  // InitTable does that for the whole table.
  if (kind >= kKindCount || Slot(table, field) == nullptr) return false;
  tables_[table].Slots[field].Kind = kind;
  if (kinds_[kind] == nullptr) kinds_[kind] = CreateFieldValueInterpreter(kind);
  return true;
}

bool FieldInterpreterSet::SetVisible(uint16_t table, uint16_t field, uint8_t visible) {
  if (Slot(table, field) == nullptr) return false;
  tables_[table].Slots[field].Visible = visible;
  return true;
}

FieldValueInterpreter* FieldInterpreterSet::GetInterpreter(uint16_t table, uint16_t field) const {
  const FieldSlot* slot = Slot(table, field);
  // A fresh slot holds 255, which would index past kinds_ without this test.
  if (slot == nullptr || slot->Kind >= kKindCount) return nullptr;
  return kinds_[slot->Kind].get();
}

void FieldInterpreterSet::Interpret(uint16_t table, uint16_t field, char* text, size_t size) const {
  FieldValueInterpreter* interpreter = GetInterpreter(table, field);
  if (interpreter != nullptr) interpreter->Interpret(text, size);
}

// May run twice, by an explicit call and again from the destructor: the second time tables_ is
// empty and states_ is null, so nothing changes.
void FieldInterpreterSet::Destroy() {
  for (auto& kind : kinds_) kind.reset();
  tables_.clear();
  // The list belongs to the map set; a set that is gone stops publishing it.
  if (states_ != nullptr && gStateList == states_) PublishStateList(nullptr);
  states_ = nullptr;
}

uint8_t FieldInterpreterKindFromName(std::string_view name) {
  return name == "STATE_IND_FLD" ? kStateIndexInterpreter : kNoInterpreter;
}

std::unique_ptr<FieldValueInterpreter> CreateFieldValueInterpreter(uint8_t kind) {
  if (kind != kStateIndexInterpreter) return nullptr;
  return std::unique_ptr<FieldValueInterpreter>(new (std::nothrow) StateIndexInterpreter());
}

}  // namespace ostrel
