/*
 * Makes a uniquely named temporary folder and deletes the whole tree in the destructor; the file
 * helpers take paths relative to it.
 */
#include "tests/support/test_root.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace ostrel::testing {

TestRoot::TestRoot(bool withCard) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-root-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in pattern by now, so the path is taken only after it.
  path_ = pattern;
  std::filesystem::create_directories(Internal());
  if (withCard) AddCard();
}

TestRoot::~TestRoot() {
  // With an error code passed, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TestRoot::AddCard() { std::filesystem::create_directories(Card()); }

void TestRoot::RemoveCard() { std::filesystem::remove_all(Card()); }

void TestRoot::WriteFile(const std::filesystem::path& relative, const std::string& bytes) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TestRoot::ReadFile(const std::filesystem::path& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  // A missing file yields an empty string, the same as an empty file.
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace ostrel::testing
