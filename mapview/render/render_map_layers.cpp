#include "mapview/render/render_map_layers.h"

namespace ostrel {
namespace {

struct RenderSettings {
  bool labelsEnabled = false;
  const ScaleList* levelFilter = nullptr;
  const ForbiddenSemTypeTable* forbidden = nullptr;
};

RenderSettings& Settings() {
  static RenderSettings settings;
  return settings;
}

}  // namespace

void RenderMapLayers(const MapRect&, MapCollection*, MapTransform*, MapGroup*, uint16_t) {}

void SetLabelsEnabled(int enabled) { Settings().labelsEnabled = enabled != 0; }

bool AreLabelsEnabled() { return Settings().labelsEnabled; }

void SetLevelFilter(const ScaleList* scales) { Settings().levelFilter = scales; }

const ScaleList* GetLevelFilter() { return Settings().levelFilter; }

void SetForbiddenSemTypeTable(const ForbiddenSemTypeTable* table) { Settings().forbidden = table; }

const ForbiddenSemTypeTable* GetForbiddenSemTypeTable() { return Settings().forbidden; }

}  // namespace ostrel
