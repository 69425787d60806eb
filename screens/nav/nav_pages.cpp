/*
 * Gives the captioned pages their heading and lets the hardware keys see the map page's messages
 * before the common page handling.
 */
#include "screens/nav/nav_pages.h"

#include "frame/window/hardware_keys.h"
#include "screens/waypoints/destination_caption.h"
#include "ui/short_caption.h"

namespace ostrel {

CaptionedNavPage::CaptionedNavPage() {
  FormatDestinationCaption(caption_, sizeof caption_);
  Add(new ShortCaption(caption_, this, CaptionBar::kStylePlain), false);
}

int MapPage::Message(const gui::GuiMessage& message) {
  // The key handler does not end the handling: the base class gets the message as well.
  if (!gui::IsTypedCharacter(message)) HandleHardwareKey(message);
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
