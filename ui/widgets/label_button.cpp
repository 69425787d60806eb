#include "ui/widgets/label_button.h"

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel {
namespace {

// Whether every shown pixel of the picture has the same colour (a drawing
// in one ink, such as a 1-bit picture).
bool IsOneInk(const gui::GuiBitmap& picture) {
  int ink = -1;
  for (uint8_t pixel : picture.pixels) {
    if (int(pixel) == picture.transparent) continue;
    if (ink >= 0 && pixel != ink) return false;
    ink = pixel;
  }
  return true;
}

}  // namespace

LabelButton::LabelButton(const gui::GuiRect& rect, const gui::GuiBitmap* picture, uint16_t id, uint16_t userValue)
    : FramedTextButton(rect, "", id, userValue), picture_(picture) {
  type_ = kTypeLabelButton;
}

void LabelButton::Draw() {
  if (style_ & gui::kStyleTransparent) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  DrawButtonFace();
  if (picture_) {
    gui::GuiDisplay& display = scope.Display();
    display.BeginDraw(scope.Clip().Intersect(client_));
    const int x = client_.left + (client_.Width() - picture_->width) / 2;
    const int y = client_.top + (client_.Height() - picture_->height) / 2;
    // A one-ink picture is inverted with the face; a colour picture keeps
    // its colours on the focused face, which shows the focus around it.
    display.Bitmap(x, y, *picture_, HasFocus() && IsOneInk(*picture_));
    display.EndDraw();
  }
  DrawChildren();
}

namespace {
std::unique_ptr<gui::GuiBitmap> CopyOf(const gui::GuiBitmap* picture) {
  return picture ? std::make_unique<gui::GuiBitmap>(*picture) : nullptr;
}
}  // namespace

LabelButtonAlt::LabelButtonAlt(const gui::GuiRect& rect, const gui::GuiBitmap* picture, uint16_t id,
                               uint16_t userValue)
    : LabelButton(rect, nullptr, id, userValue), ownPicture_(CopyOf(picture)) {
  picture_ = ownPicture_.get();
}

}  // namespace ostrel
