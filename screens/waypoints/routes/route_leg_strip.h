// What the route legs and route edit screens share: the route's points in
// travel order, the room for a point's name in their rows, and the strip
// under their lists with the number, bearing and length of the leg that
// ends at the selected point.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "navigation/stores/route_store.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiWidget;
}  // namespace gui

using RoutePoints = std::array<RoutePointRef, kRoutePoints>;

// The bytes of a point's name in the rows of the lists.
inline constexpr size_t kRoutePointNameBytes = 30;

// Copies a route's points in travel order (point k of a reversed route is
// stored point legs - k); the legs count, -1 for a free route or one outside
// 0..19.
int CopyTravelPoints(int route, RoutePoints& points);

struct RouteLegTexts {
  std::string leg;
  std::string bearing;
  std::string distance;
};

// The texts for selected point p of a route of `legs` legs: for 1 <= p <=
// legs the leg number p and the great-circle leg from point p - 1 to point
// p between the stored waypoints (bearing in the user's unit and north
// reference, with the magnetic variation at the leg's start; distance in the
// user's units), " - - - " and "0.00" for a leg under 1 m; otherwise
// " - - ", " - - - " and "-.- -".
RouteLegTexts MakeRouteLegTexts(const RoutePoints& points, int legs, int p);

class RouteLegStrip {
 public:
  // Adds the labels "Leg", "Bearing" and "Distance" and their values to the
  // screen (below y 234).
  void Build(gui::GuiWidget* screen);
  void ShowLegNumber(const RouteLegTexts& texts);
  void ShowLegData(const RouteLegTexts& texts);

  const char* LegText() const;
  const char* BearingText() const;
  const char* DistanceText() const;

 private:
  gui::GuiPrompt* leg_ = nullptr;
  gui::GuiPrompt* bearing_ = nullptr;
  gui::GuiPrompt* distance_ = nullptr;
};

}  // namespace ostrel
