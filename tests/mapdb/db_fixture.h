// A small shop database for the engine's tests: a system record owning the
// cities (set 0), each city owning its streets (set 1). Cities lie in a plain
// file, streets in a compressed one.
#pragma once
#include <cstdio>
#include <string>

#include "desktop/mapwrite/db_writer.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel::testing {

// Builds a linked shop database through DbWriter. ShopSchema declares the files, record types,
// fields, keys and sets; ShopDatabase fills that schema with slots whose pointers link the system
// record, the cities and the streets in both directions; ContainerOf packs the writer's files into
// one container. The pointer offsets in the schema and those used while filling must agree, since
// both are written as plain numbers.
enum ShopFile { kSysFile = 0, kCityFile = 1, kStreetFile = 2, kStreetIndex = 3 };

// The file number sits above the low 24 bits and the slot in them, so file 1, slot 5 gives
// 0x01000005 and adding or subtracting 1 reaches the neighbouring slot.
inline uint32_t Address(uint32_t file, uint32_t slot) { return file << 24 | slot; }

inline mapwrite::DbWriter ShopSchema(const std::string& name = "shop") {
  mapwrite::DbWriter w(name, 256);
  w.AddFile(name + "sys.d0", 4, 24, 128);
  w.AddFile(name + "cty.d1", 5, 40, 256);
  w.AddCompressedFile(name + "st.d2", name + "st.i2", 10, 24, 256);
  w.AddRecord(kSysFile, 24, 18, 0, -1);
  // A city slot holds its owner pointer at 6 and its member pointer at 18, 12 bytes each, so its
  // data starts at 30.
  w.AddRecord(kCityFile, 40, 30, 0, 3);
  w.AddRecord(kStreetFile, 24, 18, 3, 2);
  w.AddField(1, 's', 2, 30);
  w.AddField(1, 'c', 8, 32);
  w.AddField(1, 'k', 10, 0, 'u', kCityFile);
  w.AddField(2, 'l', 4, 18);
  w.AddField(2, 'c', 2, 22);
  w.AddKey(2, 1, 0);
  w.AddKey(2, 0, 8);
  w.AddSet(0, 6, 0, 1);
  w.AddSet(1, 6, 1, 1);
  w.AddMember(1, 18);
  w.AddMember(2, 6);
  return w;
}

// cities with streetsPerCity[c] streets each (a missing entry: 2 streets).
inline mapwrite::DbWriter ShopDatabase(int cities, int streetsPerCity = 2, const std::string& name = "shop") {
  mapwrite::DbWriter w = ShopSchema(name);
  std::string sys = mapwrite::DbWriter::Slot(0, Address(0, 1), 24);
  mapwrite::DbWriter::PutPointer(sys, 6, uint32_t(cities), cities ? Address(1, 1) : 0, cities ? Address(1, uint32_t(cities)) : 0);
  w.PutSlot(kSysFile, 1, sys);
  uint32_t street = 1;
  for (int c = 0; c < cities; ++c) {
    uint32_t self = Address(1, uint32_t(c + 1));
    std::string slot = mapwrite::DbWriter::Slot(1, self, 40);
    uint32_t first = streetsPerCity ? Address(2, street) : 0;
    uint32_t last = streetsPerCity ? Address(2, street + uint32_t(streetsPerCity) - 1) : 0;
    mapwrite::DbWriter::PutPointer(slot, 6, uint32_t(streetsPerCity), first, last);
    // Owner, previous and next; 0 ends the chain at the first and the last city.
    mapwrite::DbWriter::PutPointer(slot, 18, Address(0, 1), c ? self - 1 : 0, c + 1 < cities ? self + 1 : 0);
    slot[30] = char(c * 3 & 0xFF);
    slot[31] = char(c * 3 >> 8);
    char text[9];
    // The modulo keeps the name at exactly eight characters, so names repeat after 10000 cities.
    std::snprintf(text, sizeof text, "city%04d", c % 10000);
    slot.replace(32, 8, text, 8);
    w.PutSlot(kCityFile, uint32_t(c + 1), slot);
    for (int s = 0; s < streetsPerCity; ++s, ++street) {
      std::string st = mapwrite::DbWriter::Slot(2, Address(2, street), 24);
      mapwrite::DbWriter::PutPointer(st, 6, self, s ? Address(2, street - 1) : 0, s + 1 < streetsPerCity ? Address(2, street + 1) : 0);
      uint32_t value = uint32_t(c * 1000 + s);
      for (int i = 0; i < 4; ++i) st[size_t(18 + i)] = char(value >> (8 * i) & 0xFF);
      st.replace(22, 2, "st");
      w.PutSlot(kStreetFile, street, st);
    }
  }
  return w;
}

inline std::string ContainerOf(const mapwrite::DbWriter& w) {
  mapwrite::ContainerWriter c;
  for (const auto& [name, bytes] : w.Files()) c.Add(name, bytes);
  return c.Bytes();
}

}  // namespace ostrel::testing
