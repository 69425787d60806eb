// A fresh device root, factory settings, no alarms and a reset job state for
// each job-file test, with helpers to put fixture files on the internal root
// and load them.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/jobwrite/job_file_writer.h"
#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "gis/job/job_document.h"
#include "gis/job/job_state.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

// The model of a document as text, to compare loads: the job kind, the
// feature types with their definition kinds, then one item per entry: its
// type field, its geometry (P point, L line, A area, M[...] parts, - none)
// and "@offset" when its value offset is set.
inline std::string DescribeGeometry(const GeometryRecord* geometry) {
  if (geometry == nullptr) return "-";
  std::string out;
  switch (geometry->Kind()) {
    case kGeometryPoint: {
      auto& v = static_cast<const VertexRecord&>(*geometry);
      return "P(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")";
    }
    case kGeometryMultiPart: {
      out = "M[";
      for (const auto& part : static_cast<const MultiPartGeometry&>(*geometry).parts) {
        out += DescribeGeometry(part.get());
      }
      return out + "]";
    }
    default: {
      auto& line = static_cast<const LineGeometryRecord&>(*geometry);
      out = geometry->Kind() == kGeometryArea ? "A(" : "L(";
      for (const Vertex& v : line.vertices) {
        out += std::to_string(v.x) + "," + std::to_string(v.y) + ";";
      }
      return out + ")";
    }
  }
}

inline std::string DescribeEntries(const JobDocument& document) {
  std::string out;
  for (const FeatureEntry& entry : document.entries) {
    if (!out.empty()) out += " ";
    out += std::to_string(entry.typeField) + DescribeGeometry(entry.geometry.get());
    if (entry.valueOffset != 0) out += "@" + std::to_string(entry.valueOffset);
  }
  return out;
}

inline std::string Describe(const JobDocument& document) {
  std::string out = "kind " + std::to_string(document.jobKind) + " name " + document.name + " |";
  for (const auto& type : document.featureTypes) {
    out += " " + std::string(type->name) + ":" + std::to_string(type->TypeCode()) + "/";
    for (const auto& definition : type->definitions) out += std::to_string(definition->TypeCode());
  }
  if (document.jobInfo) out += " info " + std::string(document.jobInfo->firstText);
  return out + " | " + DescribeEntries(document);
}

// Base is ::testing::Test, or a fixture of the screen tests that the job
// tests stand on.
template <typename Base>
class JobFileFixture : public Base {
 protected:
  JobFileFixture() {
    saved_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    ResetAlarms();
    ResetJobState();
  }
  ~JobFileFixture() override {
    ResetJobState();
    ResetAlarms();
    storage::SetDeviceRoot(saved_);
  }

  void Put(const std::string& name, const std::string& bytes) {
    root_.WriteFile(std::filesystem::path("DaVadero") / name, bytes);
  }
  std::string Get(const std::string& name) const {
    return root_.ReadFile(std::filesystem::path("DaVadero") / name);
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(root_.Internal() / name);
  }
  // Puts the bytes on the internal root as "T.QVJ" and loads them into the
  // document.
  bool Load(JobDocument& document, const std::string& bytes) {
    Put("T.QVJ", bytes);
    return document.LoadFile("T.QVJ");
  }

  TestRoot root_;
  std::filesystem::path saved_;
};

using JobFileTest = JobFileFixture<::testing::Test>;

}  // namespace ostrel::testing
