/*
 * Chooses between the binary and the text form of a configuration and forwards lookups to the
 * reader of that form. Open must come first; until then, and after Close, every lookup yields its
 * fallback.
 */
#include "mapdb/config/reader/config_reader.h"

#include <new>

#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/reader/binary_ini_reader.h"
#include "mapdb/config/reader/text_ini_reader.h"

namespace ostrel {
namespace {

constexpr std::string_view kBinaryExtension = ".dat";

// Whether the map containers hold the subfile.
bool SubfileExists(std::string_view name) {
  SubfileStream* stream = SubfileStream::Create(name);
  // A subfile that opens but reports an error counts as absent, so the text form is used.
  bool exists = SubfileStream::Open(stream) != 0 && stream->error == 0;
  SubfileStream::Destroy(stream);
  return exists;
}

}  // namespace

void ConfigReader::Close() {
  reader_.reset();
  name_.clear();
  form_ = kConfigText;
}

bool ConfigReader::Open(std::string_view name) {
  Close();
  name_ = name;
  // The binary name replaces the last four characters (the extension).
  if (name.size() >= kBinaryExtension.size()) {
    // For example, roads.cfg is looked up as roads.dat; a name under four characters goes straight
    // to the text form.
    std::string binary(name.substr(0, name.size() - kBinaryExtension.size()));
    binary += kBinaryExtension;
    if (SubfileExists(binary)) {
      name_ = binary;
      // Existence alone decides: if the binary file then fails to open or parse, Open returns
      // false without trying the text form.
      form_ = kConfigBinary;
    }
  }
  if (form_ == kConfigBinary)
    reader_.reset(new (std::nothrow) BinaryIniReader());
  else
    reader_.reset(new (std::nothrow) TextIniReader());
  // After a failed Open the reader object stays in place, and lookups still go to it until Close
  // or another Open.
  return reader_ != nullptr && reader_->Open(name_);
}

int32_t ConfigReader::GetInt(std::string_view section, std::string_view key, int32_t fallback) {
  return reader_ != nullptr ? reader_->GetInt(section, key, fallback) : fallback;
}

size_t ConfigReader::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                               char* buffer, size_t size) {
  if (reader_ == nullptr) return CopyConfigText(fallback, buffer, size);
  return reader_->GetString(section, key, fallback, buffer, size);
}

size_t ConfigReader::GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                                   char* buffer, size_t size) {
  if (reader_ == nullptr) return CopyConfigText(fallback, buffer, size);
  return reader_->GetStringNext(section, key, fallback, buffer, size);
}

std::string ReadConfigString(ConfigReader* reader, std::string_view section, std::string_view key, size_t size,
                             std::string_view fallback) {
  // With no room for a character even the fallback is dropped.
  if (size == 0) return {};
  std::string value(size, '\0');
  size_t n = reader != nullptr ? reader->GetString(section, key, fallback, value.data(), size)
                               : CopyConfigText(fallback, value.data(), size);
  // The string served as the output buffer; cutting it to the returned length removes the unused
  // zero fill.
  value.resize(n);
  return value;
}

int32_t ReadConfigInt(ConfigReader* reader, std::string_view section, std::string_view key, int32_t fallback) {
  return reader != nullptr ? reader->GetInt(section, key, fallback) : fallback;
}

}  // namespace ostrel
