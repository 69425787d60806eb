/*
 * Gives callers one shared, changeable table, built on the first call.
 */
#include "mapdb/search/attribute_code_table.h"

namespace ostrel {

AttributeCodeTable& MapAttributeCodes() {
  static AttributeCodeTable table;
  return table;
}

}  // namespace ostrel
