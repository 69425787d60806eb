// The configuration reader every caller uses: opening "name.ext" reads the
// scrambled binary form "name.dat" when the map containers hold it, else
// the text form under the name given. Lookups go to the form in use; a
// reader that did not open answers every lookup with its fallback.
#pragma once
#include <memory>
#include <string>

#include "mapdb/config/reader/config_source.h"

namespace ostrel {

enum ConfigForm : int { kConfigText = 0, kConfigBinary = 1 };

class ConfigReader : public ConfigSource {
 public:
  ConfigReader() = default;
  ~ConfigReader() override { Close(); }
  ConfigReader(const ConfigReader&) = delete;
  ConfigReader& operator=(const ConfigReader&) = delete;

  bool Open(std::string_view name) override;
  void Close();
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) override;
  size_t GetString(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
                   size_t size) override;
  size_t GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                       char* buffer, size_t size) override;

  ConfigForm Form() const { return form_; }
  const std::string& FileName() const { return name_; }

 private:
  ConfigForm form_ = kConfigText;
  std::string name_;
  std::unique_ptr<ConfigSource> reader_;
};

// Lookups through a reader that may be null (a file that did not open:
// every key is absent). A string is read into a buffer of size bytes, so it
// keeps at most size - 1 characters.
inline constexpr size_t kConfigValueBuffer = 2001;
std::string ReadConfigString(ConfigReader* reader, std::string_view section, std::string_view key,
                             size_t size = kConfigValueBuffer, std::string_view fallback = {});
int32_t ReadConfigInt(ConfigReader* reader, std::string_view section, std::string_view key, int32_t fallback);

}  // namespace ostrel
