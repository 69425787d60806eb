/*
 * Turns a stored route into points in travel order, and a selected point into the three texts of
 * the leg that ends there. A screen calls CopyTravelPoints first, passes the points and the legs
 * count to MakeRouteLegTexts, and hands the result to a strip built on that screen. The text
 * functions keep no state; the strip only remembers its three value prompts.
 */
#include "screens/waypoints/routes/route_leg_strip.h"

#include <algorithm>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/nav_math.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/controls/gui_prompt.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr float kShortestShownLeg = 1.0f;  // metres
constexpr uint16_t kLabelStyle = gui::kStyleTransparent | gui::kStyleOwnText | gui::kJustifyLeft | gui::kFrameNone;
constexpr uint16_t kValueStyle = gui::kStyleOwnText | gui::kJustifyLeft | gui::kFrameSunk;

const gui::GuiRect kLegLabel(11, 234, 113, 262);
const gui::GuiRect kLegValue(127, 234, 208, 262);
const gui::GuiRect kBearingLabel(4, 264, 113, 288);
const gui::GuiRect kBearingValue(4, 290, 113, 316);
const gui::GuiRect kDistanceLabel(116, 264, 234, 288);
const gui::GuiRect kDistanceValue(116, 290, 234, 316);

gui::GuiPrompt* AddPrompt(gui::GuiWidget* screen, const gui::GuiRect& rect, const char* text, uint16_t style) {
  auto* prompt = new gui::GuiPrompt(rect, text, 0, style, ListRowFont());
  // Only the transparent labels are set to white; the sunk values keep their default text colour.
  if (style & gui::kStyleTransparent) prompt->SetColor(gui::GuiWidget::kColorNormalText, gui::kColorWhite);
  screen->AddToEnd(prompt, false);
  return prompt;
}

}  // namespace

int CopyTravelPoints(int route, RoutePoints& points) {
  // Entries past the route's last point keep waypoint -1, also when the function returns -1.
  points.fill(RoutePointRef{0, -1});
  if (route < 0 || route >= kRouteCount) return -1;
  // Held to the end of the copy, so that the count, the direction and the points belong to the
  // same state of the record.
  CriticalSectionGuard lock(GlobalDataLock());
  const RouteRecord& r = GetRouteRecords()[size_t(route)];
  if (!r.inUse) return -1;
  // The stored count is limited before it serves as an index.
  const int legs = std::clamp(int(r.legCount), 0, kRouteLegs);
  // With 3 legs and reversed set, k = 0 reads stored point 3 and k = 3 reads stored point 0.
  for (int k = 0; k <= legs; ++k) points[size_t(k)] = r.points[r.reversed ? legs - k : k];
  return legs;
}

RouteLegTexts MakeRouteLegTexts(const RoutePoints& points, int legs, int p) {
  RouteLegTexts texts{" - - ", " - - - ", "-.- -"};
  // Point 0 has no leg before it, so it keeps the dashes, as does a route without legs.
  if (legs <= 0 || p < 1 || p > legs || p >= kRoutePoints) return texts;
  texts.leg = std::to_string(p);
  WaypointRecord a{}, b{};
  WaypointStore::Get(a, points[size_t(p - 1)].waypoint);
  WaypointStore::Get(b, points[size_t(p)].waypoint);
  float back = 0, length = 0, bearing = 0;
  GreatCircle(a.latitude, a.longitude, b.latitude, b.longitude, back, length, bearing);
  // Written as a negation so that a length that is not a number also ends here instead of being
  // formatted.
  if (!(length >= kShortestShownLeg)) {
    texts.bearing = " - - - ";
    texts.distance = "0.00";
    return texts;
  }
  char text[kFieldTextSize] = {};
  FormatBearing(text, MagneticVariation(float(a.latitude), float(a.longitude)), bearing,
                ReadSetting(setting::NorthReference));
  texts.bearing = text;
  FormatDistanceValue(length, ReadSetting(setting::DistanceUnits), text);
  texts.distance = text;
  return texts;
}

// Must run before the setters can show anything. Only the value prompts are remembered, as the
// labels never change; the starting values stand until the first ShowLegNumber and ShowLegData.
void RouteLegStrip::Build(gui::GuiWidget* screen) {
  AddPrompt(screen, kLegLabel, GetUiMessage(text::kLeg), kLabelStyle);
  leg_ = AddPrompt(screen, kLegValue, " - - ", kValueStyle);
  AddPrompt(screen, kBearingLabel, GetUiMessage(text::kBearing), kLabelStyle);
  bearing_ = AddPrompt(screen, kBearingValue, " - - - ", kValueStyle);
  AddPrompt(screen, kDistanceLabel, GetUiMessage(text::kDistance), kLabelStyle);
  distance_ = AddPrompt(screen, kDistanceValue, "0.00", kValueStyle);
}

void RouteLegStrip::ShowLegNumber(const RouteLegTexts& texts) {
  if (leg_) leg_->SetText(texts.leg.c_str());
}

void RouteLegStrip::ShowLegData(const RouteLegTexts& texts) {
  if (bearing_) bearing_->SetText(texts.bearing.c_str());
  if (distance_) distance_->SetText(texts.distance.c_str());
}

// Before Build these three answer an empty string, not null.
const char* RouteLegStrip::LegText() const { return leg_ ? leg_->Text() : ""; }
const char* RouteLegStrip::BearingText() const { return bearing_ ? bearing_->Text() : ""; }
const char* RouteLegStrip::DistanceText() const { return distance_ ? distance_->Text() : ""; }

}  // namespace ostrel
