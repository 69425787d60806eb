// The attribute database of a map set: the databases its maps name, divided
// into attribute tables for names, addresses and search. Not built yet: the
// opener answers that no database opened, so the map set runs without
// attributes.
#pragma once

namespace ostrel {

struct AttributeDatabaseSources;

class AttributeDatabase;

// Opens the databases the sources name; null when none opened.
AttributeDatabase* CreateAttributeDatabase(const AttributeDatabaseSources& sources);

}  // namespace ostrel
