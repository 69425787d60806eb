// The waypoint screen kit over the demonstration town (tests/support
// demo_map_writer): the set installed on a device root and opened as the
// program opens it at start-up, made current for the search screens.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/demo/demo_map_writer.h"
#include "mapview/view/map_set.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

class DemoSearchTest : public WaypointScreenTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  DemoSearchTest();
  ~DemoSearchTest() override;

  static const demo::DemoTown& Town() { return writer_->Town(); }
  MapSet& Set() { return *set_; }
  // The search group (name table) of the set with the name; -1 without.
  int GroupNamed(const std::string& name) const;
  // The search group whose attribute table serves the layer.
  int GroupOfLayer(uint16_t layerId) const;
  // A demonstration position as WGS 84 radians.
  static void Radians(demo::DemoPosition p, double& latitude, double& longitude);
  // The key pressed, the loop run until it is idle.
  void Press(int key);
  // Moves the selection of the Find By list on top to the row of the text
  // and presses ENTER; false when the list has no such row.
  bool Choose(const std::string& text);

  TestRoot root_;
  std::unique_ptr<MapSet> set_;
  static demo::DemoMapWriter* writer_;
  static demo::DemoMapFiles* files_;
};

}  // namespace ostrel::testing
