/*
 * Fills a page with its caption and data-field boxes, loading the walk's kinds first because they
 * select the value texts, and building each box on a row of the caller's array, which must
 * therefore outlive the boxes.
 */
#include "screens/nav/pages/field_page.h"

#include "navigation/format/nav_field_format.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

void BuildFieldPage(NavPageScreen& page, CustomizeWalk& walk, std::initializer_list<int> order, char* caption,
                    size_t captionSize, const gui::GuiRect* boxRects, char (*values)[kFieldTextSize], int count) {
  page.SetColor(gui::GuiWidget::kColorNormalBack, gui::kColorDarkGray);
  walk.SetOrder(order);
  walk.LoadKinds();
  FormatFieldValues(walk, values, count);
  FormatDestinationCaption(caption, captionSize);
  page.Add(new ShortCaption(caption, &page, CaptionBar::kStylePlain), false);
  // boxRects and values need at least count entries; field i has the same index in both and in the
  // walk.
  for (int i = 0; i < count; ++i) {
    auto* box = new DataFieldBox(boxRects[i], values[i], &page);
    page.Add(box, false);
    walk.SetBox(i, box);
  }
}

void FormatFieldValues(const CustomizeWalk& walk, char (*values)[kFieldTextSize], int count) {
  for (int i = 0; i < count; ++i) FormatNavField(walk.Kind(i), values[i]);
}

}  // namespace ostrel
