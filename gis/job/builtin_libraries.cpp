/*
 * Builds two feature libraries in memory and saves each under its name when no file of that name
 * opens for reading. EnsureLibrary pairs a name with a builder and gives the builder a fresh
 * document. The builders add types through AddType and AddGrid, which return a reference to the
 * stored type, and the attribute helpers then append definitions to it. The order of these calls
 * is the order of the types and of their attributes.
 */
#include "gis/job/builtin_libraries.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "gis/job/job_file_stream.h"

namespace ostrel {
namespace {

FeatureTypeRecord& AddType(JobDocument& document, std::unique_ptr<FeatureTypeRecord> type,
                           std::string_view name, uint16_t kind) {
  type->SetName(name);
  type->geometryKind = kind;
  // The type lives on the heap and only its pointer moves into the document, so this reference
  // outlasts the move; type itself is empty afterwards.
  FeatureTypeRecord& added = *type;
  document.featureTypes.Append(std::move(type));
  return added;
}

FeatureTypeRecord& AddType(JobDocument& document, std::string_view name, uint16_t kind) {
  return AddType(document, std::make_unique<FeatureTypeRecord>(), name, kind);
}

FeatureTypeRecord& AddGrid(JobDocument& document, std::string_view name, uint16_t columns,
                           uint16_t rows, double spacing, double rotation) {
  // The grid fields are set while the pointer still has the grid type, since AddType takes it as a
  // plain FeatureTypeRecord.
  auto grid = std::make_unique<GridFeatureTypeRecord>();
  grid->columns = columns;
  grid->rows = rows;
  grid->spacing = spacing;
  grid->rotation = rotation;
  return AddType(document, std::move(grid), name, kFeatureGrid);
}

void AddText(FeatureTypeRecord& type, std::string_view name, std::string_view defaultText = {}) {
  auto text = std::make_unique<TextAttributeDefinition>();
  text->SetName(name);
  text->maxLength = 20;
  text->defaultText = defaultText;
  type.definitions.Append(std::move(text));
}

void AddMenu(FeatureTypeRecord& type, std::string_view name,
             std::initializer_list<std::string_view> items) {
  auto menu = std::make_unique<MenuAttributeDefinition>();
  menu->SetName(name);
  // Item order matters because a menu value stores an index: in "Condition", "Good" is 0 and
  // "Needs paint" is 2.
  for (std::string_view item : items) menu->AddItem(item);
  type.definitions.Append(std::move(menu));
}

void AddNumber(FeatureTypeRecord& type, std::string_view name, double minimum, double maximum,
               double defaultValue) {
  auto number = std::make_unique<NumericAttributeDefinition>();
  number->SetName(name);
  number->minimum = minimum;
  number->maximum = maximum;
  number->defaultValue = defaultValue;
  type.definitions.Append(std::move(number));
}

void EnsureLibrary(std::string_view name, void (*build)(JobDocument&)) {
  {
    // The inner scope ends the probe before SaveFile writes to the same name.
    JobFileStream probe;
    if (probe.Open(name, kJobFileRead)) return;
  }
  JobDocument library;
  build(library);
  library.SaveFile(name, false);
}

}  // namespace

void BuildGenericLibrary(JobDocument& document) {
  AddText(AddType(document, "Point", kFeaturePoint), "Comment");
  AddText(AddType(document, "Line", kFeatureLine), "Comment");
  FeatureTypeRecord& area = AddType(document, "Area", kFeatureArea);
  area.lineWidth = 2;
  AddText(area, "Comment");
  AddText(AddGrid(document, "Grid", 10, 10, 50.0, 0.0), "Comment");
}

void BuildTutorialLibrary(JobDocument& document) {
  FeatureTypeRecord& light = AddType(document, "Str Light", kFeaturePoint);
  light.pointSymbol = 19;
  AddMenu(light, "Condition", {"Good", "Needs repair", "Needs paint"});
  AddNumber(light, "# of bulbs", 0.0, 4.0, 1.0);
  AddText(light, "Closest Ad", "Unknown");

  FeatureTypeRecord& road = AddType(document, "Road", kFeatureLine);
  AddText(road, "Name", "Unknown");
  AddMenu(road, "Pavement", {"Asphalt", "Concrete", "Gravel", "Dirt"});
  AddNumber(road, "# of lanes", 0.0, 16.0, 2.0);

  FeatureTypeRecord& park = AddType(document, "Park", kFeatureArea);
  AddText(park, "Name", "Unknown");
  AddMenu(park, "Type", {"City", "County", "Regional", "State", "National"});
  AddText(park, "Str Addres");

  // 8 columns by 12 rows make 96 grid positions, spaced 20 apart and turned by 45.
  FeatureTypeRecord& soil = AddGrid(document, "Soil dpth", 8, 12, 20.0, 45.0);
  AddNumber(soil, "Depth", 0.0, 50.0, 0.0);
}

// The two are checked separately, so writing a missing one leaves the other file alone.
void EnsureBuiltInLibraries() {
  EnsureLibrary(kGenericLibraryName, BuildGenericLibrary);
  EnsureLibrary(kTutorialLibraryName, BuildTutorialLibrary);
}

}  // namespace ostrel
