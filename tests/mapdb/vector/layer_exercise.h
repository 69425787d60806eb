// Runs everything that reads a layer over one pair of files: opening it in a
// collection, queries in every mode with a second window, the tests and
// nearest points of every object returned, fetches by reference, purges.
// Damaged files must end each call with an answer, never a crash or a read
// outside a buffer. Returns the number of objects seen.
#pragma once
#include <string>
#include <vector>

#include "mapdb/containers/data_file_stream.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel::testing {

inline void TouchObject(VectorObject* o, const MapWindow& w) {
  uint16_t inside = 0, index = 0;
  MapUnitPoint out{};
  o->WindowTest(w, &inside);
  o->CellTest({o->box.minX, o->box.minY, o->box.maxX, o->box.maxY});
  const MapWindow b = o->GetBoundsMapUnits();
  o->ContainsPoint({(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2});
  o->FindNearestPoint({b.minX, b.maxY}, 0, &out, &index);
  o->FindNearestPoint({b.maxX, b.minY}, 1, &out, &index);
  uint16_t has = 0;
  o->GetRecordId(&has);
}

// The layers are subfiles "<name>.lay" and "<name>.clt" of the mounted
// containers. check, when given, sees every object a query returns.
inline int ExerciseLayers(const std::vector<std::string>& names, void (*check)(const VectorObject*) = nullptr) {
  std::vector<SubfileStream*> streams;
  MapCollection* c = CreateMapCollection(uint16_t(names.size()));
  int seen = 0;
  for (const std::string& name : names) {
    SubfileStream* lay = SubfileStream::Create(name + ".lay");
    SubfileStream* clt = SubfileStream::Create(name + ".clt");
    streams.push_back(lay);
    streams.push_back(clt);
    c->AddLayer(lay, clt, name.c_str(), 1);
  }
  c->SizeRecordBuffer();
  c->ReleaseIdleLayers();
  std::vector<ObjectRef> refs;
  MapWindow whole{-1e9, 1e9, -1e9, 1e9};
  for (uint16_t i = 0; i < c->count; ++i) {
    const MapWindow& e = c->GetLayer(i)->file->header.mapExtent;
    whole = {e.minX, e.maxX, e.minY, e.maxY};
  }
  const MapWindow part{whole.minX, (whole.minX + whole.maxX) / 2, whole.minY, (whole.minY + whole.maxY) / 2};
  for (uint8_t mode = 0; mode <= 4; ++mode) {
    for (const MapWindow& w : {whole, part}) {
      if (!c->BeginQuery(w, mode, 0, c->count)) continue;
      uint16_t flag = 0;
      QueryState s{part, {}, {}, kRelationInside, &flag};
      c->SetQueryState(s);
      uint16_t layer;
      while (c->NextLayer(&layer)) {
        ObjectRef ref;
        VectorObject* o = nullptr;
        for (int n = 0; n < 2000 && c->NextObject(&ref, &o); ++n) {
          if (check != nullptr) check(o);
          TouchObject(o, part);
          if (refs.size() < 200) refs.push_back(ref);
          ++seen;
        }
      }
      c->EndLayerQuery();
    }
  }
  for (const ObjectRef& ref : refs) {
    MapLayer* layer = c->FindLayerById(uint16_t(ref.layerId));
    if (layer == nullptr) continue;
    if (VectorObject* o = layer->LoadObject(ref, nullptr)) TouchObject(o, whole);
    layer->ReleaseObject();
    c->FetchObject(uint16_t(ref.layerId), ref.node, ref.slot + 1);
  }
  c->PurgeCaches(1u << 30);
  DestroyMapCollection(c);
  for (SubfileStream* s : streams) SubfileStream::Destroy(s);
  return seen;
}

}  // namespace ostrel::testing
