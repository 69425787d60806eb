/*
 * Answers every request with null, without looking at the sources.
 */
#include "mapdb/attributes/attribute_database.h"

namespace ostrel {

AttributeDatabase* CreateAttributeDatabase(const AttributeDatabaseSources& /*sources*/) { return nullptr; }

}  // namespace ostrel
