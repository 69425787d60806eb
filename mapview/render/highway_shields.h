// Highway shields: a road number drawn on a shield or number plate in
// place of plain label text. A map group's HIGHWAY_SHIELDS list (or, for a
// street-and-route map of version 1.000 without one, the built-in list)
// names per line semantic code a shield kind; without a list, the text's
// form decides (I-95, S-5, US1, A1, 12 ...).
//
// Shield kinds and their text rules (mapdb/config/map/shield_text_rules.h): a
// shield holds 1 to 7 characters; a longer text stays plain text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapdb/config/map/shield_text_rules.h"

namespace ostrel {

struct LabelRecord;
struct MapGroup;

// The point-symbol entry of a shield kind for a text of that length
// (1..7), or -1 when there is none.
int ShieldSymbolForKind(uint32_t kind, size_t length);
// The kind the built-in list gives a line code (5, no shield, for a code
// it does not hold).
uint32_t BuiltInShieldKind(uint16_t code);

// Decides the record's drawer (the label text drawer, or a shield symbol)
// and shortens its text for the shield; a deferred text is read first.
// Non-zero when a shield was chosen. Code 0 (none) leaves the choice to
// the text's form. The group is the map group whose list applies (the
// current one of the render when none is given).
int ApplyHighwayShield(LabelRecord& record, uint16_t code);
int ApplyHighwayShieldOfGroup(const MapGroup* group, LabelRecord& record, uint16_t code);

}  // namespace ostrel
