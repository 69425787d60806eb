#include "comm/sbas_data_table.h"

namespace ostrel {

void ClearSbasDataTable() {}

}  // namespace ostrel
