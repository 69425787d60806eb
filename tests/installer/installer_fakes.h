// In-memory stand-ins for the installer core's interfaces: resources, the
// file system (with failures to order) and the application manager's
// registry entry.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installer/core/install_plan.h"
#include "installer/core/installer_resources.h"
#include "installer/core/resource_files.h"

namespace ostrel::installer::testing {

using Bytes = std::vector<unsigned char>;

// Adds no terminator and keeps zeros inside the view, which makes it fit for unterminated and
// binary resources.
inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
// The text with its terminating zero byte, as a narrow string resource holds it.
inline Bytes TextResource(std::string_view text) {
  Bytes bytes = BytesOf(text);
  bytes.push_back(0);
  return bytes;
}

// Keeps resources in a map under type and id, so putting one again under the same pair replaces
// it.
class MemoryResources : public ResourceSource {
 public:
  void Put(int type, int id, Bytes bytes) { resources_[{type, id}] = std::move(bytes); }
  void PutText(int type, int id, std::string_view text) { Put(type, id, TextResource(text)); }
  void Drop(int type, int id) { resources_.erase({type, id}); }

  // The span points into the stored bytes and holds only until that entry is replaced or dropped.
  // A resource without bytes gives an empty span, an absent one nullopt.
  std::optional<std::span<const unsigned char>> Find(int type, int id) const override {
    auto found = resources_.find({type, id});
    if (found == resources_.end()) return std::nullopt;
    return std::span<const unsigned char>(found->second);
  }
  // Latin-1, byte for byte.
  std::wstring Widen(std::string_view narrow) const override {
    std::wstring wide;
    // Without the step through unsigned char, a signed char such as 0xE9 would widen as a negative
    // number and not as U+00E9.
    for (char c : narrow) wide.push_back(wchar_t(static_cast<unsigned char>(c)));
    return wide;
  }

 private:
  std::map<std::pair<int, int>, Bytes> resources_;
};

// The package as setup.exe carries it.
inline MemoryResources PackageResources(const Bytes& ini, const Bytes& cabinet) {
  // A file's content and name share an id, counted from 1 without a gap. Both page texts are
  // empty, so the wizard goes straight from the welcome page to the finished one.
  MemoryResources resources;
  resources.Put(kFileContentType, 1, ini);
  resources.Put(kFileContentType, 2, cabinet);
  resources.PutText(kFileNameType, 1, "install.ini");
  resources.PutText(kFileNameType, 2, "Plenvo1.44.CAB");
  resources.PutText(kPageTextType, kReadMeTextId, "");
  resources.PutText(kPageTextType, kLicenceTextId, "");
  resources.PutText(kProductTextType, kFolderProductId, "Plenvo");
  resources.PutText(kProductTextType, kTitleProductId, "Plenvo");
  resources.PutText(kProductTextType, kVersionId, "1.44");
  return resources;
}

// Folders and files are kept apart by full path, and the tests fill and read these members
// directly.
class MemoryFiles : public FileSink {
 public:
  std::set<std::wstring> folders;
  std::map<std::wstring, Bytes> files;
  // Paths whose writing fails after the first half of the bytes is written.
  std::set<std::wstring> failing_writes;
  std::vector<std::wstring> written;  // every path WriteWhole was given

  // Making a folder that exists succeeds; only a file of the same name prevents it. The parent is
  // not checked.
  bool MakeFolder(const std::wstring& path) override {
    if (files.count(path)) return false;
    folders.insert(path);
    return true;
  }
  bool WriteWhole(const std::wstring& path, std::span<const unsigned char> bytes) override {
    // Recorded before any check, so refused and failing writes are listed too.
    written.push_back(path);
    if (folders.count(path) || !folders.count(ParentOf(path))) return false;
    if (failing_writes.count(path)) {
      // A six-byte file leaves three bytes here, which stay until the caller removes them.
      files[path] = Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2);
      return false;
    }
    files[path] = Bytes(bytes.begin(), bytes.end());
    return true;
  }
  // Overwrites an existing file at the target. When the source is absent or the target is a
  // folder, it changes nothing and returns false.
  bool Replace(const std::wstring& from, const std::wstring& to) override {
    auto found = files.find(from);
    if (found == files.end() || folders.count(to)) return false;
    files[to] = std::move(found->second);
    files.erase(from);
    return true;
  }
  void Remove(const std::wstring& path) override { files.erase(path); }

  // "C:\A\b.ini" gives "C:\A"; a path without a backslash gives an empty string.
  static std::wstring ParentOf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  }
};

// Gives the same answer to each Find; nullopt plays the case where no manager is found.
class FixedLocator : public ApplicationManagerLocator {
 public:
  explicit FixedLocator(std::optional<std::wstring> path) : path_(std::move(path)) {}
  std::optional<std::wstring> Find() const override { return path_; }

 private:
  std::optional<std::wstring> path_;
};

}  // namespace ostrel::installer::testing
