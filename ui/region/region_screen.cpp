/*
 * Lets the user pick a place in two stages, region then area, while a cross-hair marks the current
 * one on a world picture. FillList loads a range of table records as rows whose ids are the record
 * index plus one; that id, kept in currentId_, links list, cross-hair and choice. Message moves
 * the cross-hair on a selection, and Choose either refills the list or closes the screen and calls
 * the installed opener. Lines are drawn by XOR, so drawnRecord_ must match what is on the surface.
 */
#include "ui/region/region_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_item.h"
#include "ui/region/startup_region_table.h"

namespace ostrel {
namespace {

constexpr uint16_t kListId = 1;
constexpr int kWorldBand = 128;
constexpr int kRegionItems = 10;  // "Enter Coord" and the nine regions
constexpr uint32_t kCrossHairXor = 0x606060;
constexpr int kMaxLatitude = 85;
constexpr double kMercatorScale = 2.0062893;
constexpr double kMercatorFactor = 15.0;

PositionEntryOpener& Opener() {
  static PositionEntryOpener open = nullptr;
  return open;
}

void OpenPositionEntry(int latitude, int longitude, bool manual, gui::GuiWidget* owner) {
  if (Opener()) Opener()(latitude, longitude, manual, owner);
}

bool IsCancelKey(int key) {
  return key == gui::kKeyPage || key == gui::kKeyMenu || key == gui::kKeyLog || key == gui::kKeyMark ||
         key == gui::kKeyEsc;
}

std::string TrimmedName(const RegionRecord& record) {
  // strnlen stops at the 12 bytes of the field even without a NUL. Inner blanks stay, so "Mexico
  // N.  " becomes "Mexico N.".
  std::string name(record.name, strnlen(record.name, sizeof(record.name)));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The world picture: sea, the equator and the meridians every 30 degrees.
const gui::GuiBitmap& WorldBitmap() {
  static const gui::GuiBitmap bitmap = [] {
    gui::GuiBitmap b(kWorldBitmapWidth, kWorldBitmapHeight, gui::kColorPaleBlue);
    for (int x = 0; x < b.width; ++x) b.pixels[size_t(b.height / 2) * b.width + x] = gui::kColorSteelBlue;
    for (int lon = -180; lon < 180; lon += 30) {
      // The same column formula as in WorldBitmapPoint, so a place at longitude 30 falls on its
      // meridian: 78 + 30 * 157 / 360 = 91.
      const int x = (b.width + 1) / 2 + lon * (b.width + 1) / 360;
      for (int y = 0; y < b.height; ++y)
        if (x >= 0 && x < b.width) b.pixels[size_t(y) * b.width + x] = gui::kColorSteelBlue;
    }
    return b;
  }();
  return bitmap;
}

void XorPixel(gui::GuiDisplay& display, int x, int y) {
  if (x < 0 || x >= gui::kScreenWidth || y < 0 || y >= gui::kScreenHeight) return;
  display.MutableSurface()[size_t(y) * gui::kScreenWidth + x] ^= kCrossHairXor;
}

}  // namespace

void SetPositionEntryOpener(PositionEntryOpener open) { Opener() = open; }

// The USA record at 40, -100 lands 35 columns right of the corner (78 - 43, the division
// truncating toward zero) and 25 rows below it (48 - 22.96, truncated).
gui::GuiPoint WorldBitmapPoint(int left, int top, int latitude, int longitude) {
  // At -90 the tangent is 0 and its logarithm infinite, which cannot be converted to a pixel row.
  const int lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
  const int x = left + (kWorldBitmapWidth + 1) / 2 + longitude * (kWorldBitmapWidth + 1) / 360;
  const auto stretch =
      static_cast<float>(kMercatorFactor * std::log(std::tan(DegreesToRadians(lat + 90) / 2)));
  const int y = static_cast<int>(top + (kWorldBitmapHeight + 1) / 2 - kMercatorScale * stretch);
  gui::GuiPoint p;
  p.x = int16_t(std::clamp(x, left, left + kWorldBitmapWidth - 1));
  p.y = int16_t(std::clamp(y, top, top + kWorldBitmapHeight - 1));
  return p;
}

RegionScreen::RegionScreen(gui::GuiWidget* owner) : TitledScreen(GetUiMessage(text::kRegion), false), owner_(owner) {
  SetColor(kColorNormalBack, gui::kColorWhite);
  const int left = client_.left + (client_.Width() - kWorldBitmapWidth) / 2;
  const int top = client_.top + (kWorldBand - kWorldBitmapHeight) / 2;
  world_ = gui::GuiRect(left, top, left + kWorldBitmapWidth - 1, top + kWorldBitmapHeight - 1);
  list_ = new gui::GuiVerticalList(
      gui::GuiRect(client_.left, client_.top + kWorldBand, client_.right, client_.bottom), kListId);
  // The regions do not all fit below the map: the list scrolls and its bar
  // shows it.
  list_->SetScrollMode(gui::kScrollAutoVertical);
  Add(list_, false);
  FillList(0, kRegionItems);
}

// Replaces the rows and makes the first one current. The range must lie inside the table, as the
// record pointer is dereferenced unchecked; the USA range of 51 records from 10 gives row ids
// 11..61.
void RegionScreen::FillList(int firstRecord, int count) {
  for (gui::GuiWidget* row : list_->Rows()) delete list_->Remove(row, false);
  const gui::GuiFont* font = SlotFont(gui::BuiltInFontId::kArial15);
  const uint16_t style = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;
  for (int record = firstRecord; record < firstRecord + count; ++record) {
    const std::string name = TrimmedName(*GetRegionRecord(record));
    list_->AddToEnd(new gui::GuiTextItem(0, 0, name.c_str(), uint16_t(record + 1), style, font), false);
  }
  list_->SetSelected(0);
  previousId_ = currentId_;
  currentId_ = firstRecord + 1;
}

void RegionScreen::Draw() {
  TitledScreen::Draw();
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (!display) return;
  display->BeginDraw(VisibleRect());
  display->Bitmap(world_.left, world_.top, WorldBitmap());
  display->EndDraw();
  // The fresh picture has wiped the old lines; without this reset MoveCrossHair would XOR them
  // back in.
  drawnRecord_ = -1;
  MoveCrossHair();
}

int RegionScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    previousId_ = currentId_;
    currentId_ = message.parameter;
    MoveCrossHair();
    return 0;
  }
  const bool key = message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message);
  if (key && message.parameter == gui::kKeyEnter) {
    Choose();
    return 0;
  }
  // Posted before the base class sees the key, since that closes the screen. There is no return
  // here, so the key still reaches it.
  if (key && owner_ && IsCancelKey(message.parameter)) {
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
      queue->Push(gui::GuiMessage(kMsgPositionDone, 0, owner_));
  }
  const int result = TitledScreen::Message(message);
  if (message.type == gui::kMsgFocusGained) MoveCrossHair();
  return result;
}

// An area count above 0 marks a region and swaps in its areas. The manual entry and the areas
// themselves have a count of 0 and go on to the position entry.
void RegionScreen::Choose() {
  if (gui::GuiWidget* current = list_->Current()) currentId_ = current->Id();
  const int record = currentId_ - 1;
  const RegionRecord* chosen = GetRegionRecord(record);
  if (!chosen) return;
  const RegionAreas areas = GetRegionAreas(record);
  if (areas.count > 0) {
    FillList(areas.first, areas.count);
    if (caption_) caption_->SetText(GetUiMessage(text::kArea));
    Redraw();
    return;
  }
  // Copied before Destroy so that the opener call reads no member of the closed screen.
  gui::GuiWidget* owner = owner_;
  const bool manual = record == 0;
  Destroy();
  OpenPositionEntry(manual ? 0 : chosen->latitude, manual ? 0 : chosen->longitude, manual, owner);
}

// XORs the old lines away, then draws the new ones. While the screen is hidden or detached it
// returns before changing drawnRecord_, which therefore still names the lines last drawn.
void RegionScreen::MoveCrossHair() {
  if (!IsVisible() || !IsAttached()) return;
  if (drawnRecord_ >= 0) XorCrossHair(drawnRecord_);
  drawnRecord_ = currentId_ - 1;
  XorCrossHair(drawnRecord_);
}

void RegionScreen::XorCrossHair(int record) {
  const RegionRecord* place = GetRegionRecord(record);
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (!place || !display) return;
  const gui::GuiPoint p = WorldBitmapPoint(world_.left, world_.top, place->latitude, place->longitude);
  for (int x = world_.left; x <= world_.right; ++x) XorPixel(*display, x, p.y);
  // The crossing pixel is skipped because a second XOR would undo the first and leave a hole.
  for (int y = world_.top; y <= world_.bottom; ++y)
    if (y != p.y) XorPixel(*display, p.x, y);
  display->MarkChanged();
}

}  // namespace ostrel
