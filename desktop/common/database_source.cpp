#include "desktop/common/database_source.h"

#include <cctype>
#include <vector>

namespace ostrel::desktop {
namespace {

constexpr std::string_view kPrefix = "PG:";
constexpr std::string_view kMask = "***";

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(start[i]))) {
      return false;
    }
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One keyword's value in the text: where it stands (raw, quotes and
// escapes included) and what it says.
struct Setting {
  std::string key;
  size_t begin = 0, end = 0;
  std::string value;
};

// libpq's keyword/value pairs: spaces between pairs and around '=', a
// value quoted in single quotes or running to the next space, a backslash
// taking the next character as it is. A text not so made gives the pairs
// before the one that is not, and where that one starts.
struct KeywordText {
  std::vector<Setting> settings;
  bool whole = true;
  size_t readTo = 0;
};

KeywordText KeywordSettings(std::string_view text) {
  KeywordText out;
  size_t i = 0;
  auto skipSpaces = [&] {
    while (i < text.size() && IsSpace(text[i])) ++i;
  };
  for (skipSpaces(); i < text.size(); skipSpaces()) {
    out.readTo = i;
    Setting setting;
    while (i < text.size() && text[i] != '=' && !IsSpace(text[i])) setting.key += text[i++];
    skipSpaces();
    if (setting.key.empty() || i == text.size() || text[i] != '=') {
      out.whole = false;
      return out;
    }
    ++i;
    skipSpaces();
    setting.begin = i;
    const bool quoted = i < text.size() && text[i] == '\'';
    if (quoted) ++i;
    bool closed = !quoted;
    while (i < text.size()) {
      const char c = text[i];
      if (quoted && c == '\'') {
        ++i;
        closed = true;
        break;
      }
      if (!quoted && IsSpace(c)) break;
      if (c == '\\' && i + 1 < text.size()) ++i;
      setting.value += text[i++];
    }
    if (!closed) {
      out.whole = false;
      return out;
    }
    setting.end = i;
    out.settings.push_back(std::move(setting));
  }
  out.readTo = text.size();
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsUri(std::string_view body) {
  return StartsWithNoCase(body, "postgresql://") || StartsWithNoCase(body, "postgres://");
}

// A URI's secrets: the password of its user information and of its
// query's "password=" parameters, as spans of the text.
std::vector<Setting> UriSecrets(std::string_view uri) {
  std::vector<Setting> secrets;
  const size_t authority = uri.find("//") + 2;
  size_t authorityEnd = uri.find_first_of("/?", authority);
  if (authorityEnd == std::string_view::npos) authorityEnd = uri.size();
  const size_t at = uri.rfind('@', authorityEnd);
  if (at != std::string_view::npos && at >= authority) {
    const size_t colon = uri.find(':', authority);
    if (colon != std::string_view::npos && colon < at) {
      secrets.push_back({"password", colon + 1, at, PercentDecoded(uri.substr(colon + 1, at - colon - 1))});
    }
  }
  const size_t query = uri.find('?', authorityEnd);
  for (size_t from = query; from != std::string_view::npos && from < uri.size();) {
    ++from;
    size_t end = uri.find('&', from);
    if (end == std::string_view::npos) end = uri.size();
    const std::string_view pair = uri.substr(from, end - from);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && EqualsNoCase(pair.substr(0, equals), "password")) {
      secrets.push_back({"password", from + equals + 1, end, PercentDecoded(pair.substr(equals + 1))});
    }
    from = end;
  }
  return secrets;
}

// The body's passwords as spans of it, and how far the body was taken
// apart (all of a URI).
std::vector<Setting> Secrets(std::string_view body, size_t& readTo, bool& whole) {
  if (IsUri(body)) {
    readTo = body.size();
    whole = true;
    return UriSecrets(body);
  }
  KeywordText text = KeywordSettings(body);
  readTo = text.readTo;
  whole = text.whole;
  std::vector<Setting> secrets;
  for (Setting& setting : text.settings) {
    if (EqualsNoCase(setting.key, "password")) secrets.push_back(std::move(setting));
  }
  return secrets;
}

std::string_view Body(std::string_view source) { return source.substr(kPrefix.size()); }

}  // namespace

bool IsDatabaseConnection(std::string_view source) { return StartsWithNoCase(source, kPrefix); }

std::string MaskedSource(std::string_view source) {
  if (!IsDatabaseConnection(source)) return std::string(source);
  const std::string_view body = Body(source);
  size_t readTo = 0;
  bool whole = true;
  const std::vector<Setting> secrets = Secrets(body, readTo, whole);
  std::string out(source.substr(0, kPrefix.size()));
  size_t from = 0;
  for (const Setting& secret : secrets) {
    out.append(body.substr(from, secret.begin - from)).append(kMask);
    from = secret.end;
  }
  out.append(body.substr(from, readTo - from));
  if (!whole) out.append("...");
  return out;
}

std::string WithoutSecrets(std::string text, std::string_view source) {
  if (!IsDatabaseConnection(source)) return text;
  const std::string_view body = Body(source);
  size_t readTo = 0;
  bool whole = true;
  std::vector<std::string> passwords;
  for (const Setting& secret : Secrets(body, readTo, whole)) {
    passwords.push_back(secret.value);
    passwords.emplace_back(body.substr(secret.begin, secret.end - secret.begin));
  }
  // The whole connection first, then each password wherever it stands.
  const std::string masked = MaskedSource(source);
  for (size_t at = text.find(source); at != std::string::npos; at = text.find(source, at + masked.size())) {
    text.replace(at, source.size(), masked);
  }
  for (const std::string& password : passwords) {
    if (password.empty()) continue;
    for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at + kMask.size())) {
      text.replace(at, password.size(), kMask);
    }
  }
  return text;
}

std::string DatabaseName(std::string_view source) {
  if (!IsDatabaseConnection(source)) return {};
  const std::string_view body = Body(source);
  if (IsUri(body)) {
    const size_t authority = body.find("//") + 2;
    const size_t slash = body.find('/', authority);
    if (slash == std::string_view::npos) return {};
    const size_t end = body.find('?', slash);
    return PercentDecoded(body.substr(slash + 1, end == std::string_view::npos ? end : end - slash - 1));
  }
  for (const Setting& setting : KeywordSettings(body).settings) {
    if (EqualsNoCase(setting.key, "dbname")) return setting.value;
  }
  return {};
}

}  // namespace ostrel::desktop
