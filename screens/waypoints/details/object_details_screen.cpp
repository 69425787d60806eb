/*
 * Shows the name, position and details text of a stored waypoint or a map object, with buttons to
 * act on it. A waypoint is read from its stores in the constructor, while the two factories put up
 * a wait popup and read a map object through ReadMapObject. Both paths use BuildDetailsText for
 * the text and BuildWidgets for the layout, and a failed read shows a single prompt instead. Map
 * text is in single bytes and the rest in the language's encoding, so flags and scopes travel with
 * the strings. Positions are held in WGS 84 radians, and BuildWidgets derives the primary datum
 * pair that GotoObject later needs.
 */
#include "screens/waypoints/details/object_details_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/entry/position_entry.h"
#include "geodesy/grids/grid_types.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_code_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/search/record_search.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/view/map_set.h"
#include "screens/common/please_wait.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/goto_question.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/core/gui_window.h"
#include "mapview/screen/map_highlight.h"
#include "screens/nav/profile/elevation_profile.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "screens/waypoints/details/waypoint_delete.h"
#include "screens/waypoints/edit/waypoint_edit_screen.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "mapdb/search/map_object.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/widgets/text_panel.h"
#include "ui/screen/titled_list_screen.h"
#include "platform/gui/text/text_codec.h"
#include "ui/entry/upper_case_latin1.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {


constexpr size_t kShortNameChars = 16, kLongNameChars = 40, kSubcategoryChars = 16;
constexpr size_t kValueChars = 94, kCodeTextChars = 52, kBlockChars = 16;
// A descriptor's label takes up the bytes before its presence byte.
constexpr size_t kLabelBytes = PartDescriptor::kPresenceOffset;
constexpr uint8_t kNoRestriction = 255;
constexpr uint32_t kRecordSlotMask = 0xFFFFFF;

const gui::GuiRect kSearchingRect(23, 40, 218, 162);
const gui::GuiRect kNothingFoundRect(6, 60, 233, 100);
constexpr int kNameX = 6, kBoxHeight = 54, kLineX = 9, kLine1Dy = 4, kLine2Dy = 28;
constexpr int kPanelBottom = 278, kButtonTop = 282, kButtonBottom = 319;
constexpr uint16_t kPanelStyle = gui::kFrameThin | gui::kStyleWordWrap | gui::kStyleOwnText;
constexpr uint16_t kPromptStyle = gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText;

// The clicked signals of the buttons.
consteval gui::MessageType Clicked(uint16_t id) { return gui::SignalType(id, gui::kSignalClicked); }

// Appends pieces within the text's bytes, never splitting a character.
class BoundedText {
 public:
  explicit BoundedText(size_t capacity) : capacity_(capacity) {}
  void Add(const char* text, size_t maxChars = kDetailsTextBytes) {
    if (text == nullptr) return;
    // Comparing first keeps the unsigned subtraction from wrapping. With a capacity of 100 and 90
    // used, 10 are left; a full text leaves 0, and later pieces are dropped.
    const size_t room = capacity_ > text_.size() ? capacity_ - text_.size() : 0;
    text_.append(text, CutLength(text, std::min(room, maxChars)));
  }
  void Add(const std::string& text) { Add(text.c_str()); }
  void Line() { Add("\r\n"); }
  const std::string& Text() const { return text_; }

 private:
  size_t capacity_;
  std::string text_;
};

// Null becomes an empty string, so callers can test a missing attribute and an empty one alike.
std::string Bounded(const char* text, size_t maxChars) {
  if (text == nullptr) return {};
  return std::string(text, CutLength(text, maxChars));
}

// The leading number of a text (as far as it has digits), 0 without one;
// 64 bits on every build (a 32-bit long would stop a map's numbers at 2^31).
int64_t NumberOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }
// Needed beside NumberOf, which gives 0 both for "0" and for a text without digits.
bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// BuildDetailsText ends the name line even when the name is empty, so a test for an empty string
// would miss a text made of line breaks alone.
bool HasVisibleText(const std::string& text) {
  return text.find_first_not_of("\r\n ") != std::string::npos;
}

// A code's text when the code lies in the map set's range and the text is
// longer than one character.
void AddCodeText(BoundedText& out, const char* attribute) {
  // A missing code adds no line at all, not even a break. The code is read as a decimal number and
  // looked up in the map set's table.
  if (attribute == nullptr || *attribute == 0) return;
  const char* text = MapAttributeCodes().Text(std::strtoll(attribute, nullptr, 10));
  if (text == nullptr || std::strlen(text) <= 1) return;
  out.Add(text, kCodeTextChars);
  out.Line();
}

// Walks the attributes from number 1 and holds each heading back until a field with a value
// follows. A heading "Services" followed by "Fuel" with the value "Yes" gives the heading line and
// then "Fuel:  Yes"; with no filled field after it, the heading is not shown.
void AddPointOfInterest(BoundedText& out, const DetailsRecord& record) {
  const uint32_t count = record.AttributeCount();
  if (count < 3) return;
  std::string heading;
  bool pending = false;
  for (uint32_t n = 1; n < count; ++n) {
    const PartDescriptor* descriptor = record.AttributeDescriptor(n);
    // A missing descriptor ends the list, whereas an attribute of another kind is only skipped.
    if (descriptor == nullptr) break;
    const char* raw = reinterpret_cast<const char*>(descriptor->bytes);
    // The label may fill its bytes without a terminating zero, hence the bounded length.
    const std::string label(raw, strnlen(raw, kLabelBytes));
    const uint8_t kind = descriptor->bytes[PartDescriptor::kPresenceOffset];
    if (kind == kAttributeKindHeading) {
      heading.assign(1, TextPanel::kHeadingUnderlined);
      for (char c : label)
        if (c != '@') heading += c;
      // A second heading before any value replaces the first, so only the nearest one is printed.
      pending = true;
      continue;
    }
    if (kind != kAttributeKindField) continue;
    std::string value = Bounded(record.AttributeText(n), kValueChars);
    if (value.empty() || value[0] == '\r') continue;
    if (pending) {
      out.Add(heading);
      out.Line();
      pending = false;
    }
    // A lone x marks a field that has no text of its own: the label is printed without the colon,
    // followed by a space.
    const bool blank = value == "x" || value == "X";
    if (blank) value = " ";
    if (label != "NONAME") {
      out.Add(label);
      if (!blank) out.Add(":  ");
    }
    out.Add(value);
    out.Line();
  }
}

// A simple table's lines name its values with the language's words: the
// map's values go into the language's text (gui::SingleByteTextIn).
bool IsMapText(uint8_t typeCode, const DetailsRecord& record) {
  // The exact opposite of the condition that selects AddSimpleTable in BuildDetailsText. The two
  // must change together, or text would be drawn in the wrong encoding.
  return typeCode == kDetailsPointOfInterest || record.HasSearchCursor() || record.AddressFieldIndex() != kNoField;
}

// The number of attributes alone decides the layout: one is a code, two are a population and a
// code, four are zip, city and the two ends of a block. Other counts add nothing.
void AddSimpleTable(BoundedText& out, const DetailsRecord& record) {
  const uint32_t count = record.AttributeCount();
  auto attribute = [&](uint32_t n) { return Bounded(record.AttributeText(n), kBlockChars); };
  switch (count) {
    case 1:
      AddCodeText(out, record.AttributeText(0));
      break;
    case 2: {
      AddCodeText(out, record.AttributeText(1));
      const std::string population = Bounded(record.AttributeText(0), kValueChars);
      // Zero, or a text that does not start with a number, leaves the line out.
      if (NumberOf(population) > 0) {
        out.Add(GetUiMessage(text::kPopulation));
        out.Add(gui::SingleByteTextIn(population));
        out.Line();
      }
      break;
    }
    case 4: {
      const std::string a = attribute(3), b = attribute(2);
      // Both ends must be numbers and must differ. "250" and "200" give the block from 200 to 250
      // whichever comes first; "200" twice gives no line.
      if (StartsWithDigit(a) && StartsWithDigit(b) && NumberOf(a) != NumberOf(b)) {
        const int64_t low = std::min(NumberOf(a), NumberOf(b)), high = std::max(NumberOf(a), NumberOf(b));
        out.Add(GetUiMessage(text::kBlock));
        out.Add(std::to_string(low));
        out.Add(GetUiMessage(text::kToPadded));
        out.Add(std::to_string(high));
        out.Line();
      }
      const std::string city = Bounded(record.AttributeText(1), kValueChars);
      if (!city.empty()) {
        out.Add(GetUiMessage(text::kCity));
        out.Add(": ");
        out.Add(gui::SingleByteTextIn(city));
        out.Line();
      }
      const std::string zip = Bounded(record.AttributeText(0), kValueChars);
      // The number serves only as a test, and the text itself is printed, so "02134" passes as
      // 2134 and keeps its leading zero. Values of 0 and 1 are left out.
      if (NumberOf(zip) > 1) {
        out.Add(GetUiMessage(text::kZip));
        out.Add(gui::SingleByteTextIn(zip));
        out.Line();
      }
      break;
    }
    default:
      break;
  }
}

// Prints label, colon and value with no space between them; a value without a label stands alone,
// and a field with neither adds no line.
void AddFields(BoundedText& out, const DetailsRecord& record) {
  const uint32_t count = record.AttributeCount();
  for (uint32_t n = 0; n < count; ++n) {
    const char* label = record.FieldLabel(n);
    const char* value = record.FieldValue(n);
    const bool hasLabel = label != nullptr && *label != 0, hasValue = value != nullptr && *value != 0;
    if (hasLabel) {
      out.Add(label, kValueChars);
      out.Add(":");
    }
    if (hasValue) out.Add(value, kValueChars);
    // A label without a value ends its line too, so labels never run on.
    if (hasValue || hasLabel) out.Line();
  }
}

// The details source over an attribute table's current record.
class TableRecord : public DetailsRecord {
 public:
  // Borrows the table and reads it live, so the object is of use only while the table stays on the
  // record that was read.
  explicit TableRecord(const AttributeTable* table) : table_(table) {}
  bool HasSearchCursor() const override { return table_->Search != nullptr; }
  uint16_t AddressFieldIndex() const override { return table_->MarineField; }
  uint32_t AttributeCount() const override { return MapObject::GetAttributeCount(table_); }
  const char* AttributeText(uint32_t n) const override { return MapObject::GetAttributeText(table_, n); }
  const PartDescriptor* AttributeDescriptor(uint32_t n) const override {
    return MapObject::GetAttributeValue(table_->Search.get(), n);
  }
  const char* FieldLabel(uint32_t n) const override { return table_->GetFieldLabel(n); }
  const char* FieldValue(uint32_t n) const override { return table_->GetFieldValueText(n); }

 private:
  const AttributeTable* table_;
};

// The group is an index into the set's name tables, and the entry there gives the number of the
// attribute table. A group equal to NameTableCount is already out of range.
AttributeTable* TableOfGroup(uint8_t group) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->AttributeDb == nullptr || !set->NameTables || group >= set->NameTableCount)
    return nullptr;
  return set->AttributeDb->Table(set->NameTables[group].TableIndex);
}

// The record a map object's record address (database address: the slot,
// from 1, in the low 24 bits) names, when that record refers to the object.
bool RecordOfAddress(AttributeTable& table, uint32_t address, const uint32_t (&reference)[3], uint32_t& record) {
  // Slots count from 1 and records from 0: the address 0x05000012 has slot 18 and names record 17.
  // Slot 0 names none, and without the test below slot - 1 would wrap.
  const uint32_t slot = address & kRecordSlotMask;
  if (slot == 0) return false;
  SearchResult entry;
  std::vector<RecordObjectRef> refs;
  if (!table.ReadEntry(slot - 1, entry, &refs, false)) return false;
  for (const RecordObjectRef& ref : refs) {
    // The number may be a name id rather than an address, so the record counts only if it refers
    // back to the same object. Otherwise ReadMapObject tries the other lookup.
    if (ref.objectId == reference[1] && ref.subId == uint16_t(reference[2])) {
      record = slot - 1;
      return true;
    }
  }
  return false;
}

std::string TrimmedWaypointName(const WaypointRecord& record) {
  // A name that fills the whole field has no terminating zero, so the length is bounded by the
  // field.
  std::string name(record.name, strnlen(record.name, kWaypointNameLength));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

// A waypoint uses only its message, and a map object only its name and record; either may be null.
// The result is not empty for want of data, because a standard phrase takes its place.
std::string ObjectDetailsScreen::BuildDetailsText(uint8_t typeCode, const char* waypointMessage,
                                                  const char* longName, const DetailsRecord* record) {
  BoundedText out(kDetailsTextBytes - 1);
  if (typeCode == kDetailsWaypoint) {
    std::string message = Bounded(waypointMessage, kWaypointMessageLength);
    while (!message.empty() && message.back() == ' ') message.pop_back();
    out.Add(message);
    // Trailing spaces are gone by now, so a message of nothing but spaces also counts as none.
    if (out.Text().empty()) out.Add(GetUiMessage(text::kNoMessages));
    return out.Text();
  }
  // A point of interest's and a field table's details are the map's text
  // (the panel draws them so); the others' lines are the language's, the
  // map's name among them.
  const bool mapText = record != nullptr && IsMapText(typeCode, *record);
  const std::string name = Bounded(longName, kLongNameChars);
  out.Add(mapText ? name : gui::SingleByteTextIn(name));
  out.Line();
  if (record != nullptr) {
    if (typeCode == kDetailsPointOfInterest) {
      AddPointOfInterest(out, *record);
    } else if (!record->HasSearchCursor() && record->AddressFieldIndex() == kNoField) {
      AddSimpleTable(out, *record);
    } else {
      AddFields(out, *record);
    }
  }
  // Tested after the record's lines are added, so the phrase appears only when the name and all
  // the details are blank.
  if (!HasVisibleText(out.Text())) return GetUiMessage(text::kNoInformation);
  return out.Text();
}

// Takes degrees with longitude first, unlike the members, which are radians; callers convert.
bool ObjectDetailsScreen::HasElevationAt(double longitude, double latitude) {
  float metres = 0;
  return GetElevationAtMapPoint(longitude, latitude, metres) != 0;
}

// ---- Construction ------------------------------------------------------------

ObjectDetailsScreen::ObjectDetailsScreen(const char* title, int waypoint, double, double, uint8_t gotoFlag,
                                         uint8_t layerFlag)
    : CaptionedScreen(title) {
  isWaypoint_ = 1;
  waypoint_ = int16_t(waypoint);
  gotoFlag_ = gotoFlag;
  layerFlag_ = layerFlag;
  typeCode_ = kDetailsWaypoint;
  WaypointRecord record{};
  // The negative test comes first, so the store is never asked for such a slot. On failure found_
  // is not set, and no details or buttons are built.
  if (waypoint < 0 || WaypointStore::Get(record, waypoint) == 0) {
    ShowNothingFound();
    return;
  }
  found_ = 1;
  latitude_ = record.latitude;
  longitude_ = record.longitude;
  shortName_ = TrimmedWaypointName(record);
  char message[kWaypointMessageLength] = {};
  const bool hasMessage = WaypointMessageStore::Get(waypoint, message) != 0;
  // The message may fill the buffer to its last byte. The string adds the terminating zero that
  // c_str() needs, and is empty when there was no message.
  const std::string text(message, hasMessage ? kWaypointMessageLength : 0);
  details_ = BuildDetailsText(kDetailsWaypoint, text.c_str(), nullptr, nullptr);
  BuildWidgets();
}

ObjectDetailsScreen::ObjectDetailsScreen(const char* title, MapObjectTag) : CaptionedScreen(title) {}

// Returns null only when memory runs out. If the object cannot be read, the caller still gets a
// screen, which then shows the prompt.
ObjectDetailsScreen* ObjectDetailsScreen::ObjectDetailsScreenForResult(const char* title, uint32_t recordId,
                                                                       uint8_t group, double latitude,
                                                                       double longitude, uint8_t gotoFlag,
                                                                       const uint32_t (&reference)[3],
                                                                       uint8_t typeCode, uint8_t layerFlag,
                                                                       int16_t layerIndex) {
  auto* screen = new (std::nothrow) ObjectDetailsScreen(title, MapObjectTag{});
  if (screen == nullptr) return nullptr;
  // Goes up before the database is read, so that the user sees it during the search.
  screen->ShowSearchingPopup();
  screen->latitude_ = latitude;
  screen->longitude_ = longitude;
  screen->group_ = group;
  screen->gotoFlag_ = gotoFlag;
  // The group, reference and type must be in place before ReadMapObject, which uses them to find
  // the table and the record and to build the text.
  std::copy(reference, reference + 3, screen->reference_);
  screen->typeCode_ = typeCode;
  screen->layerFlag_ = layerFlag;
  screen->layerIndex_ = layerIndex;
  if (!screen->ReadMapObject(recordId, true, 0)) {
    screen->ShowNothingFound();
    return screen;
  }
  // Needs the category and subcategory that ReadMapObject has just stored.
  if (typeCode == kDetailsPointOfInterest && gotoFlag != 0) screen->CaptionFromSubcategory();
  // Must come before BuildWidgets, because AddButtons looks at roadProfile_ to decide on the
  // profile button.
  if (typeCode == kDetailsLineObject) screen->HighlightRoad();
  screen->BuildWidgets();
  return screen;
}

// The record number is already known here, so no lookup takes place; ReadMapObject takes the
// object reference from the record instead.
ObjectDetailsScreen* ObjectDetailsScreen::ObjectDetailsScreenForRecord(const char* title, double latitude,
                                                                       double longitude, uint8_t group,
                                                                       uint32_t record) {
  auto* screen = new (std::nothrow) ObjectDetailsScreen(title, MapObjectTag{});
  if (screen == nullptr) return nullptr;
  screen->ShowSearchingPopup();
  screen->latitude_ = latitude;
  screen->longitude_ = longitude;
  screen->group_ = group;
  screen->typeCode_ = kDetailsPointOfInterest;
  if (!screen->ReadMapObject(0, false, record)) {
    screen->ShowNothingFound();
    return screen;
  }
  screen->BuildWidgets();
  return screen;
}

ObjectDetailsScreen::~ObjectDetailsScreen() {
  // Covers a screen that ends before it ever gained the focus, which is the other place where the
  // popup is removed.
  RemoveSearchingPopup();
  if (highlighted_ != 0) {
    // Clears the highlight only if this screen set it, so a highlight made elsewhere is left
    // alone.
    const uint32_t none[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    SetHighlightedObject(none, "");
  }
}

// Finds the record either by object reference or directly by number. For a reference, recordId is
// first tried as a record address and then as a name id, and the record parameter is overwritten
// with the result.
bool ObjectDetailsScreen::ReadMapObject(uint32_t recordId, bool byReference, uint32_t record) {
  table_ = TableOfGroup(group_);
  if (table_ == nullptr) return false;
  SearchResult entry;
  std::vector<RecordObjectRef> refs;
  if (byReference && !RecordOfAddress(*table_, recordId, reference_, record)) {
    // Maps whose objects carry the record's name id instead.
    uint32_t index = 0;
    if (!table_->FindRecordForObject(NameId{recordId}, uint16_t(reference_[0]), reference_[1],
                                     uint16_t(reference_[2]), index, kNoRestriction, kNoRestriction))
      return false;
    record = index;
  }
  // The chosen record is read last, after any lookup, because the details below come from the
  // table's current record.
  if (!table_->ReadEntry(record, entry, &refs, true)) return false;
  record_ = record;
  found_ = 1;
  category_ = entry.RangeNumber();
  subcategory_ = entry.CategoryNumber();
  const char* name = entry.name;
  // The name may fill its field without a terminating zero.
  const size_t length = strnlen(name, sizeof entry.name);
  const std::string whole(name, length);
  shortName_ = CutText(whole, kShortNameChars);
  longName_ = CutText(whole, kLongNameChars);
  // Opened by record number, the object is known only through the record's first reference; opened
  // by reference, the caller's values stay.
  if (!byReference && !refs.empty()) {
    reference_[0] = refs[0].layer;
    reference_[1] = refs[0].objectId;
    reference_[2] = refs[0].subId;
  }
  const TableRecord source(table_);
  details_ = BuildDetailsText(typeCode_, nullptr, longName_.c_str(), &source);
  // A point of interest's and a field table's details are the map's names,
  // labels and values; a simple table's lines name their values with the
  // language's words, and a text without information is the language's.
  detailsMapText_ = IsMapText(typeCode_, source) && details_ != GetUiMessage(text::kNoInformation);
  return true;
}

void ObjectDetailsScreen::CaptionFromSubcategory() {
  RecordSearch* search = table_ != nullptr ? table_->Search.get() : nullptr;
  // Categories count from 1, so category 3 is Ranges[2]. 0 means none, and a number past the range
  // count leaves the caption as it was.
  if (search == nullptr || category_ == 0 || uint32_t(category_ - 1) >= search->RangeCount()) return;
  const SearchRange& range = search->Ranges[size_t(category_ - 1)];
  const SearchCategory* entry = MapObject::GetAddressPart(range, subcategory_);
  if (entry == nullptr) return;
  CategoryRecord record;
  search->ReadResultRecord(*entry, record);
  char name[CategoryRecord::kNameBytes];
  record.Name(name);
  // One byte more than the longest cut, zeroed, so the text ends properly.
  char shown[kSubcategoryChars + 1] = {};
  CopyCut(shown, sizeof shown, name, kSubcategoryChars);
  {
    // Each byte must count as one character while upper-casing. The inner block ends that mode at
    // once, and the comparisons after it rely on the upper case: "All" matches "ALL".
    const gui::SingleByteTextScope singleByte;  // a name of the map
    UpperCaseLatin1(shown);
  }
  // These subcategory names say nothing about the object, so the name of the category itself takes
  // their place.
  if (std::strcmp(shown, "ALL") == 0 || std::strncmp(shown, "NOSUB", 5) == 0) {
    const char* own = reinterpret_cast<const char*>(range.keptBytes);
    const std::string category(own, strnlen(own, sizeof range.keptBytes));
    CopyCut(shown, sizeof shown, category.c_str(), kSubcategoryChars);
  }
  // With an empty name the caption keeps the title given at construction.
  if (caption_ != nullptr && shown[0] != 0) {
    caption_->SetText(shown);
    caption_->SetSingleByteText(true);
  }
}

void ObjectDetailsScreen::HighlightRoad() {
  SetHighlightedObject(reference_, shortName_.c_str());
  highlighted_ = 1;
  // The highlight must be set before it can be selected, and the elevation is asked for only if
  // the selection works. The profile is offered only when both succeed.
  roadProfile_ = SelectHighlightedObject() && HasElevationAt(longitude_ * kRadToDeg, latitude_ * kRadToDeg) ? 1 : 0;
}

void ObjectDetailsScreen::ShowSearchingPopup() {
  TitledListScreen* popup = NewTitledWaitPopup(kSearchingRect, text::kSearching);
  if (popup == nullptr) return;
  // Without a desktop the popup cannot be opened, so it is deleted here and searching_ stays null.
  if (gui::GuiDesktop::Instance() == nullptr) {
    delete popup;
    return;
  }
  searching_ = popup;
  OpenScreen(popup, true);
}

void ObjectDetailsScreen::RemoveSearchingPopup() {
  if (searching_ == nullptr) return;
  gui::GuiWidget* popup = searching_;
  // Cleared before Destroy, so that a later call, such as the destructor's, finds nothing to
  // remove.
  searching_ = nullptr;
  popup->Destroy();
}

// Stands in for BuildWidgets, so panel_ is not created; the key handling tests for that.
void ObjectDetailsScreen::ShowNothingFound() {
  auto* prompt = new gui::GuiPrompt(kNothingFoundRect, GetUiMessage(text::kNoObjects), kDetailsNothingFoundId,
                                    kPromptStyle | gui::kStyleEnabled, DefaultTextFont());
  Add(prompt, false);
}

void ObjectDetailsScreen::BuildWidgets() {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  // The layout hangs on the text height. With 19, top is 2 * 21 = 42, the position box ends at 96
  // and the details panel starts at 100.
  const int h = display != nullptr ? display->TextHeight(DefaultTextFont()) : 19;

  // The position in the primary format, converted into its datum.
  shownLatitude_ = latitude_;
  // The converted pair is kept apart from latitude_ and longitude_, because Save and View need the
  // WGS 84 position and the Goto needs this one.
  shownLongitude_ = longitude_;
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, shownLatitude_, shownLongitude_);
  GridLine text1 = {}, text2 = {}, mask1 = {}, mask2 = {};
  uint16_t lines = 1;
  // The formatter gets copies, so the pair kept for the Goto stays as converted.
  double lat = shownLatitude_, lon = shownLongitude_;
  BuildGridEntryFields(lat, lon, text1, text2, mask1, mask2, lines, kEntryFormat1);
  const int top = 2 * (h + 2);
  auto* name = new gui::GuiPrompt(kNameX, h + 10, shortName_.c_str(), 0, kPromptStyle, DefaultTextFont());
  name->SetSingleByteText(isWaypoint_ == 0);  // a map object's name, from the map
  Add(name, false);
  position_[0] = text1;
  // Some formats need one line only; the second is then empty and gets no prompt.
  position_[1] = lines >= 2 ? text2 : "";
  Add(new gui::GuiPrompt(kLineX, top + kLine1Dy, position_[0].c_str(), 0, kPromptStyle, DefaultTextFont()), false);
  if (!position_[1].empty())
    Add(new gui::GuiPrompt(kLineX, top + kLine2Dy, position_[1].c_str(), 0, kPromptStyle, DefaultTextFont()),
        false);
  // The box behind the name and the position lines.
  AddToEnd(new gui::GuiWindow(gui::GuiRect(0, top, 239, top + kBoxHeight), 0, gui::kFrameThin), false);

  {
    // The mode must match the text while it is cut and handed to the panel, or a cut could be made
    // at the wrong place. The panel is then told the same for its later drawing.
    const gui::SingleByteTextScope singleByte(detailsMapText_);
    const std::string shown = CutText(details_, kDetailsPanelLimit);
    panel_ = new TextPanel(gui::GuiRect(0, top + kBoxHeight + 4, 239, kPanelBottom), kDetailsTextId, kPanelStyle,
                           shown.c_str(), kDetailsPanelLimit);
  }
  panel_->SetSingleByteText(detailsMapText_);
  panel_->SetFont(ListRowFont());
  panel_->SetScrollMode(gui::kScrollVertical);
  Add(panel_, false);
  AddButtons();
}

// The Goto flag chooses the set: a waypoint with it offers editing, Goto and deletion, a map
// object with it saving and Goto, and without it either kind offers saving and the map view.
void ObjectDetailsScreen::AddButtons() {
  struct Button {
    TextId message;
    uint16_t id;
  };
  std::vector<Button> buttons;
  if (isWaypoint_ != 0 && gotoFlag_ != 0) {
    buttons = {{text::kEdit, kDetailsEditId}, {text::kGoto, kDetailsGotoId}, {text::kDeleteShort, kDetailsDeleteId}};
  } else if (gotoFlag_ != 0) {
    buttons = {{text::kSave, kDetailsSaveId}, {text::kGoto, kDetailsGotoId}};
  } else {
    buttons = {{text::kSave, kDetailsSaveId}, {text::kView, kDetailsViewId}};
  }
  // Joins only the sets of two, so there are never more than three buttons, which is all the
  // column tables hold.
  if (roadProfile_ != 0 && !(isWaypoint_ != 0 && gotoFlag_ != 0)) buttons.push_back({text::kProfile, kDetailsProfileId});
  // Left edges with the screen width at the end; each button stops one pixel before the next edge.
  // Three buttons span 0 to 75, 76 to 152 and 153 to 239, two span 0 to 118 and 119 to 239.
  static constexpr int kThree[4] = {0, 76, 153, 240}, kTwo[3] = {0, 119, 240};
  const gui::GuiFont* font = RoleFontOf(UnnamedFontRole::kStoredEntry);
  for (size_t k = 0; k < buttons.size(); ++k) {
    const int left = buttons.size() == 3 ? kThree[k] : kTwo[k];
    const int right = (buttons.size() == 3 ? kThree[k + 1] : kTwo[k + 1]) - 1;
    Add(new gui::GuiTextButton(gui::GuiRect(left, kButtonTop, right, kButtonBottom),
                               GetUiMessage(buttons[k].message), buttons[k].id, gui::kStyleEnabled, font),
        false);
  }
}

// ---- Messages ----------------------------------------------------------------

int ObjectDetailsScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
      // The popup has done its work once this screen has the focus.
      RemoveSearchingPopup();
      break;
    case Clicked(kDetailsSaveId):
      SaveClicked();
      return 0;
    case Clicked(kDetailsViewId):
      ViewClicked();
      return 0;
    case Clicked(kDetailsDeleteId):
      DeleteWaypoint();
      return 0;
    case Clicked(kDetailsEditId):
      EditClicked();
      return 0;
    case Clicked(kDetailsProfileId):
      ProfileClicked();
      return 0;
    case Clicked(kDetailsGotoId):
      GotoObject();
      return 0;
    case gui::kMsgKeyDown:
      // Typed characters go to the base class before the key codes are compared.
      if (gui::IsTypedCharacter(message)) break;
      switch (message.parameter) {
        case gui::kKeyUp:
        case gui::kKeyDown:
          if (panel_ != nullptr) {
            if (message.parameter == gui::kKeyUp) panel_->LineUp();
            else panel_->LineDown();
          }
          // The arrows are used up here even without a panel, as are the menu and enter keys
          // below, so the base class does not act on them.
          return 0;
        case gui::kKeyMenu:
        case gui::kKeyEnter:
          return 0;
        case gui::kKeyEsc: {
          // The window beneath hears it once this screen is gone: result
          // lists restore their place in the database.
          Destroy();
          // Uses no member, since Destroy has already ended this screen.
          DeliverToTopWindow(gui::GuiMessage(kMsgWaypointStored, gui::kKeyEsc));
          return 0;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  return CaptionedScreen::Message(message);
}

std::string ObjectDetailsScreen::NameInLanguage() const {
  // Waypoint names are already in the language's encoding, whereas a map object's are single bytes
  // and must be converted before another screen or a question shows them.
  return isWaypoint_ != 0 ? shortName_ : gui::SingleByteTextIn(shortName_);
}

void ObjectDetailsScreen::SaveClicked() {
  if (found_ == 0) return;
  // Degrees, longitude first, still in WGS 84.
  const MapPointDegrees point{longitude_ * kRadToDeg, latitude_ * kRadToDeg};
  OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), &point));
}

void ObjectDetailsScreen::ViewClicked() {
  if (found_ == 0) return;
  // The position goes over in radians, as it is held here, and the 1 makes the strip measure from
  // the map cursor.
  OpenScreen(new (std::nothrow) MapPositionScreen(NameInLanguage().c_str(), float(latitude_), float(longitude_), 1,
                                                  layerFlag_, layerIndex_));
}

void ObjectDetailsScreen::DeleteWaypoint() {
  WaypointRecord record{};
  // The slot is read again at the click, since the waypoint may have gone while the screen was
  // open.
  if (isWaypoint_ == 0 || waypoint_ < 0 || WaypointStore::Get(record, waypoint_) == 0) return;
  const std::string name(record.name, strnlen(record.name, kWaypointNameLength));
  std::string question;
  // A waypoint used in a route gets a question that says so, because deleting it affects the route
  // as well.
  if (IsWaypointInAnyRoute(waypoint_)) {
    question = name + GetUiMessage(text::kUsedInRouteContinue);
  } else {
    question = std::string(GetUiMessage(text::kDeleteWaypoint)) + "$" + name + "?";
  }
  auto* dialog = new YesNoDialog(question.c_str(), GetUiMessage(text::kWarning), this, 0);
  if (dialog->Run() != kAnswerYes) return;
  // Comes before Destroy, because it still needs waypoint_.
  DeleteWaypointEverywhere(waypoint_);
  Destroy();
}

void ObjectDetailsScreen::EditClicked() {
  // The screen ends first: only the copied slot is used afterwards.
  const int slot = waypoint_;
  Destroy();
  OpenScreen(new (std::nothrow) WaypointEditScreen(0, slot, 1, GetUiMessage(text::kEditWaypoint), true));
}

void ObjectDetailsScreen::ProfileClicked() {
  // The highlight is shared, so it is checked again at the click: another screen may have cleared
  // it since this one set it.
  if (roadProfile_ == 0 || GetHighlightedObject().IsNone()) return;
  OpenScreen(new (std::nothrow) ElevationProfileScreen(0, ProfileSource{kProfileSourceRoad, 0}));
}

void ObjectDetailsScreen::GotoObject() {
  if (found_ == 0) return;
  // A map object goes in as waypoint 1003, stored from the primary datum's
  // position, which the store turns back into the object's WGS 84 one.
  const int w = isWaypoint_ != 0 ? waypoint_ : kSearchResultWaypoint;
  // After a yes the page key has been handed to this screen, which may end it, so the path for a
  // started Goto returns without touching a member.
  const int started = AskGotoFromList(this, w, NameInLanguage().c_str(), shownLatitude_, shownLongitude_, false, false);
  if (started != 0) return;
  // The question's key 5 is not to close the screen as well.
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
    gui::GuiMessage next;
    // One waiting message is taken out. A press of the page key is dropped, and anything else goes
    // back to the front so that the order of input is kept.
    if (queue->Take(next) && !gui::IsKeyPressed(next, gui::kKeyPage))
      queue->PushFront(next);
  }
  // Paints over the place where the question stood.
  Invalidate();
  Redraw();
}

}  // namespace ostrel
