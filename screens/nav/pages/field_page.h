// The top of the pages whose user-chosen navigation values stand in a grid
// of data-field boxes under the destination caption (compass card, road
// view, heading rose): the page's dark grey background, the walk order and
// the kinds, the values formatted, the caption, and one data-field box a
// field at its rectangle, showing its value and handed to the walk. The
// page adds what it draws below the boxes and loads the kinds again (the
// boxes' labels) itself.
#pragma once
#include <cstddef>
#include <initializer_list>

#include "navigation/format/unit_format_tables.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

class CustomizeWalk;
class NavPageScreen;

void BuildFieldPage(NavPageScreen& page, CustomizeWalk& walk, std::initializer_list<int> order, char* caption,
                    size_t captionSize, const gui::GuiRect* boxRects, char (*values)[kFieldTextSize], int count);

// The value texts of the first `count` fields of the walk, by their kinds.
void FormatFieldValues(const CustomizeWalk& walk, char (*values)[kFieldTextSize], int count);

}  // namespace ostrel
