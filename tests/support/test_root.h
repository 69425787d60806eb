// A fresh device root for one test: a temporary folder with "DaVadero" (and
// optionally "SD Card"), removed again when the object goes.
#pragma once
#include <filesystem>
#include <string>

namespace ostrel::testing {

class TestRoot {
 public:
  explicit TestRoot(bool withCard = false);
  ~TestRoot();
  TestRoot(const TestRoot&) = delete;
  TestRoot& operator=(const TestRoot&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Internal() const { return path_ / "DaVadero"; }
  std::filesystem::path Card() const { return path_ / "SD Card"; }
  void AddCard();
  void RemoveCard();
  // Writes a file of the given bytes, making folders as needed.
  void WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;
  std::string ReadFile(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ostrel::testing
