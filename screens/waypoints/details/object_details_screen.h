// The details of one thing on the map: a stored waypoint, a point of
// interest or another map object (a road, a city, an area) of the map
// database. It shows the name, the position in the primary position format,
// a scrollable details text and a row of buttons by the kind of object and
// the caller's Goto flag:
//
//   waypoint, Goto flag              "Edit" "Goto" "Del"
//   map object, Goto flag            "Save" "Goto" ["Profile"]
//   any object, no Goto flag         "Save" "View" ["Profile"]
//
// ("Profile" only for a road that is highlighted and has elevation data at
// the object's position). Positions come in WGS 84 and are shown in the
// primary datum; Save, View and Goto hand on the WGS 84 position (Goto and
// the stored waypoints convert as the waypoint services expect).
//
// A map object's screen shows the "Searching" popup until it first gains
// the focus; a record that cannot be found or read leaves only "No Objects
// Found". ESC tells the window then on top (message 16389, parameter 27),
// so result lists beneath restore their place in the database. Leaving the
// screen removes the road highlight.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
}
class AttributeTable;
class TextPanel;
struct PartDescriptor;

// What the details text reads of a map object's attribute record (the
// current record of its attribute table); the screen's source reads an
// AttributeTable through the MapObject accessors.
class DetailsRecord {
 public:
  virtual ~DetailsRecord() = default;
  // A categorised table (points of interest) with its search cursor.
  virtual bool HasSearchCursor() const = 0;
  // The address (range) field of the table, 0xFFFF without one.
  virtual uint16_t AddressFieldIndex() const = 0;
  virtual uint32_t AttributeCount() const = 0;
  virtual const char* AttributeText(uint32_t n) const = 0;
  // Descriptor n of the cursor's current category (label, kind at byte 25).
  virtual const PartDescriptor* AttributeDescriptor(uint32_t n) const = 0;
  virtual const char* FieldLabel(uint32_t n) const = 0;
  virtual const char* FieldValue(uint32_t n) const = 0;
};

// The object type codes of the details (the map draw kinds).
inline constexpr uint8_t kDetailsLineObject = 13;
inline constexpr uint8_t kDetailsPointOfInterest = 16;
inline constexpr uint8_t kDetailsWaypoint = 255;

// The button ids.
inline constexpr uint16_t kDetailsSaveId = 2, kDetailsViewId = 3, kDetailsDeleteId = 4, kDetailsEditId = 5,
                          kDetailsProfileId = 6, kDetailsGotoId = 7;
// The prompt of a record that cannot be read.
inline constexpr uint16_t kDetailsNothingFoundId = 64;
inline constexpr uint16_t kDetailsTextId = 1;
// The bytes of the details text, and what the panel takes of it.
inline constexpr size_t kDetailsTextBytes = 2000;
inline constexpr uint16_t kDetailsPanelLimit = 1000;

class ObjectDetailsScreen : public CaptionedScreen {
 public:
  // A stored waypoint (its own position and 8-character name are shown;
  // the position arguments are not used).
  ObjectDetailsScreen(const char* title, int waypoint, double latitude, double longitude, uint8_t gotoFlag,
                      uint8_t layerFlag);
  // A map object by its attribute record id and object reference (layer,
  // object id, sub-id) in a search group; latitude and longitude in
  // radians, WGS 84. The layer flag and index go to the map position
  // screen ("View"), which chooses its zoom by them.
  static ObjectDetailsScreen* ObjectDetailsScreenForResult(const char* title, uint32_t recordId, uint8_t group,
                                                           double latitude, double longitude, uint8_t gotoFlag,
                                                           const uint32_t (&reference)[3], uint8_t typeCode,
                                                           uint8_t layerFlag, int16_t layerIndex);
  // A point of interest by its record number in the search group's table
  // (no Goto, no subcategory caption).
  static ObjectDetailsScreen* ObjectDetailsScreenForRecord(const char* title, double latitude, double longitude,
                                                           uint8_t group, uint32_t record);
  ~ObjectDetailsScreen() override;

  int Message(const gui::GuiMessage& message) override;

  // The details text of a waypoint (its message), of a point of interest or
  // of another map object (by the shape of its table), built within the
  // text's bytes; "No Messages" or "No Additional information" when empty.
  // Lines end with "\r\n"; a heading line starts with byte 8.
  static std::string BuildDetailsText(uint8_t typeCode, const char* waypointMessage, const char* longName,
                                      const DetailsRecord* record);
  // The elevation layer has data at the point (degrees).
  static bool HasElevationAt(double longitude, double latitude);

  // What the screen shows and holds (for its callers and tests).
  const std::string& ShortName() const { return shortName_; }
  const std::string& DetailsText() const { return details_; }
  bool RecordFound() const { return found_ != 0; }
  uint8_t RoadProfile() const { return roadProfile_; }
  uint8_t TypeCode() const { return typeCode_; }
  // The position shown (primary datum, radians) and the WGS 84 one.
  double ShownLatitude() const { return shownLatitude_; }
  double ShownLongitude() const { return shownLongitude_; }
  double Latitude() const { return latitude_; }
  double Longitude() const { return longitude_; }
  bool SearchingShown() const { return searching_ != nullptr; }

 private:
  // The name as a text of the language (a map object's name is the map's
  // single-byte text): for the question, the waypoint and the map position.
  std::string NameInLanguage() const;
  struct MapObjectTag {};
  ObjectDetailsScreen(const char* title, MapObjectTag);

  // Reads the record of a map object; false when it cannot be found or read.
  bool ReadMapObject(uint32_t recordId, bool byReference, uint32_t record);
  void CaptionFromSubcategory();
  void HighlightRoad();
  void ShowSearchingPopup();
  void RemoveSearchingPopup();
  void BuildWidgets();
  void ShowNothingFound();
  void AddButtons();

  void SaveClicked();
  void ViewClicked();
  void DeleteWaypoint();
  void EditClicked();
  void ProfileClicked();
  void GotoObject();

  uint8_t isWaypoint_ = 0;
  int16_t waypoint_ = -1;
  double latitude_ = 0, longitude_ = 0;            // WGS 84
  double shownLatitude_ = 0, shownLongitude_ = 0;  // primary datum
  uint8_t typeCode_ = kDetailsWaypoint;
  uint8_t gotoFlag_ = 0;
  uint8_t layerFlag_ = 0;
  int16_t layerIndex_ = 0;
  uint8_t roadProfile_ = 0;
  uint8_t found_ = 0;
  uint8_t highlighted_ = 0;
  uint8_t group_ = 0;
  AttributeTable* table_ = nullptr;
  uint32_t reference_[3] = {0xFFFF, 0xFFFFFFFF, 0xFFFF};
  uint32_t record_ = 0;
  uint8_t category_ = 0, subcategory_ = 0;
  std::string shortName_, longName_;
  std::string details_;
  bool detailsMapText_ = false;  // details_ is the map's text alone (single-byte)
  std::string position_[2];
  gui::GuiWidget* searching_ = nullptr;
  TextPanel* panel_ = nullptr;
};

}  // namespace ostrel
