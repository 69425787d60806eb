// What decides the map's dynamic labels, kept with the view: whether they
// are on (the zoom model turns them on at exactly the low-zoom levels, and
// the renderer turns them off for a render without a label frame) and the
// open map set's table of semantic types that never get one. The renderer
// reads both; it only keeps the table's pointer. GUI thread only.
#pragma once

namespace ostrel {

struct ForbiddenSemTypeTable;

// Dynamic labels and street names are on at exactly the low-zoom levels.
void SetLabelsEnabled(int enabled);
bool AreLabelsEnabled();
// The semantic types that never get a dynamic label (null: none).
void SetForbiddenSemTypeTable(const ForbiddenSemTypeTable* table);
const ForbiddenSemTypeTable* GetForbiddenSemTypeTable();

}  // namespace ostrel
