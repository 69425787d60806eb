// Street names into the stored composite form (base, type, prefix, suffix)
// and the street table's word lists, made from the extract's names.
//
// The split is the one the program applies to an entered name, so that a
// name typed as the map shows it finds its record: a prefix is a direction
// word at the start followed by a blank (or ". ") and more; then a suffix,
// then a type, is the last blank-separated word when it is in its list.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The words a list may hold, in the order the lists keep them.
const std::vector<std::string>& StreetTypeVocabulary();       // "St", "Street", "Ave", ...
const std::vector<std::string>& StreetDirectionVocabulary();  // "N", "S", "E", "W", ...

// The word lists that the names use: a type word that ends a name of more
// than one word, a direction word that begins one (prefixes) or ends one
// (suffixes). Letter case is ignored; the vocabulary's spelling is kept.
StreetWordLists MakeStreetWordLists(const std::vector<std::string>& names);

// The name's parts by the lists (the lists' own spellings for the words).
StreetName SplitStreetName(std::string_view name, const StreetWordLists& words);

}  // namespace ostrel::desktop
