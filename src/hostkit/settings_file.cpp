// The settings file: read only when it is a regular file of this user,
// written whole beside it and renamed over it, and never written when it
// could not be read, so no setting of the user's is lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <map>
#include <set>

#include <halmoret/automation/error.h>
#include "automation/atomic_replace_p.h"
#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Settings are a few lines; a file larger than this is not one.
constexpr std::size_t MaxFileBytes = 1 << 20;

std::string prefix(const fs::path& path) { return path.string() + ": "; }

// The file as read: missing, refused (why), or its JSON object.
struct Read {
  enum State { Missing, Refused, Object } state = Missing;
  std::string why;
  json root;
  std::map<std::string, std::string> written;  // the top object's numbers with a fraction or exponent, as written
  fs::path target;  // the regular file itself, at the end of any link
};

Read refused(std::string why) { return {Read::Refused, std::move(why), {}, {}, {}}; }

std::string kindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "something else";
}

// Where the file is and that it may be used: a regular file of this user,
// or a link to one. Sets `target`; "" or why not.
std::string checkFile(const fs::path& path, struct stat& st, fs::path& target) {
  const bool link = S_ISLNK(st.st_mode);
  target = path;
  if (link) {
    if (::stat(path.c_str(), &st) != 0)
      return errno == ENOENT ? "is a link to nothing" : "is a link that cannot be followed (" +
                                                            std::string(std::strerror(errno)) + ")";
    std::error_code error;
    target = fs::canonical(path, error);
    if (error) return "is a link that cannot be followed (" + error.message() + ")";
  }
  const std::string what = link ? "is a link to " : "is ";
  if (!S_ISREG(st.st_mode)) return what + kindOf(st) + ", not a regular file";
  if (st.st_uid != ::geteuid()) return what + "a file of another user (uid " + std::to_string(st.st_uid) + ")";
  return {};
}

// Builds the file's JSON as nlohmann's own reader does, and notes what the
// settings need beside it: a key given twice (in any object), and each
// number of the top object as written, so that a value is shown as the user
// wrote it (99999999999999999999 is no double to show again).
class SettingsReader : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string twice;                        // the first key given twice
  std::map<std::string, std::string> written;  // top-level numbers as written

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t& text) override {
    if (open_.size() == 1 && open_.back().value->is_object()) written[key_] = text;
    return put(value);
  }
  bool string(string_t& value) override { return put(value); }
  bool binary(binary_t& value) override { return put(json::binary(value)); }
  bool start_object(std::size_t) override { return begin(json::object()); }
  bool key(string_t& name) override {
    if (!open_.back().keys.insert(name).second && twice.empty()) twice = name;
    key_ = name;
    return true;
  }
  bool end_object() override { return end(); }
  bool start_array(std::size_t) override { return begin(json::array()); }
  bool end_array() override { return end(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Open {
    json* value;
    std::set<std::string> keys;
  };
  // Where the next value goes: the root, the open array, or the open object's key.
  json* slot() {
    if (open_.empty()) return &root;
    json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(nullptr);
      return &parent.back();
    }
    return &parent[key_];
  }
  bool put(json value) {
    *slot() = std::move(value);
    return true;
  }
  bool begin(json value) {
    json* at = slot();
    *at = std::move(value);
    open_.push_back({at, {}});
    return true;
  }
  bool end() {
    open_.pop_back();
    return true;
  }
  std::vector<Open> open_;
  std::string key_;
};

Read readFile(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return refused("cannot be read (" + std::string(std::strerror(errno)) + ")");
  }
  Read read;
  if (std::string why = checkFile(path, st, read.target); !why.empty()) return refused(why);
  // Never blocks (a FIFO put there since) and never makes a terminal ours.
  const int fd = ::open(read.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refused("cannot be read (" + std::string(std::strerror(errno)) + ")");
  struct stat opened {};
  std::string text;
  std::string why;
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
    why = "changed while it was read";
  else if (static_cast<std::size_t>(opened.st_size) > MaxFileBytes)
    why = "is larger than 1 MiB";
  char buffer[8192];
  while (why.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > MaxFileBytes) why = "is larger than 1 MiB";
  }
  ::close(fd);
  if (!why.empty()) return refused(why);
  SettingsReader reader;
  if (!json::sax_parse(text, &reader) || !reader.root.is_object()) return refused("is not a JSON object of settings");
  if (!reader.twice.empty()) return refused("has the key \"" + reader.twice + "\" twice");
  read.root = std::move(reader.root);
  read.written = std::move(reader.written);
  read.state = Read::Object;
  return read;
}

// `value` of the file as the row's text, or throws SettingError showing
// the value as written (`written` when it is a number with a fraction or
// exponent, or too large for any integer).
std::string fromJson(const SettingInfo& info, const json& value, const std::string& written) {
  const std::string shown = written.empty() ? value.dump() : written;
  const std::string notTaken = shown + " is not a value it takes";
  switch (info.type) {
    case SettingType::Whole:
      if (value.is_number_integer()) return checkedValue(info, value.dump());
      // Digits only, too many for an integer: out of range, as written.
      if (!written.empty() && written.find_first_not_of("-0123456789") == std::string::npos)
        return checkedValue(info, written);
      throw SettingError(notTaken);
    case SettingType::Flag:
      if (!value.is_boolean()) throw SettingError(notTaken);
      return value.get<bool>() ? "on" : "off";
    case SettingType::Word:
    case SettingType::Text:
      if (!value.is_string()) throw SettingError(notTaken);
      try {
        return checkedValue(info, value.get<std::string>());
      } catch (const SettingError&) {
        throw SettingError(notTaken);
      }
  }
  throw SettingError(notTaken);
}

json toJson(const SettingInfo& info, const std::string& text) {
  if (info.type == SettingType::Whole) return std::stoll(text);
  if (info.type == SettingType::Flag) return text == "on";
  return text;
}

const SettingRow* rowForKey(const std::string& key) {
  for (const SettingRow& row : settingRows())
    if (!row.info.fileKey.empty() && row.info.fileKey == key) return &row;
  return nullptr;
}

// Makes the missing folders above `path`, new ones only for this user as
// the XDG rule asks: "" or why not.
std::string makeFolders(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : folder.string() + " is not a folder";
  if (folder.has_parent_path() && folder.parent_path() != folder)
    if (std::string why = makeFolders(folder.parent_path()); !why.empty()) return why;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make its folder (" + std::string(std::strerror(errno)) + ")";
  return {};
}

}  // namespace

fs::path settingsPath(std::string_view fileName) {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return fs::path(config) / "halmoret" / fileName;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "halmoret" / fileName;
}

std::vector<std::string> loadSettings(const fs::path& path, Settings& settings) {
  const Read read = readFile(path);
  if (read.state == Read::Missing) return {};
  if (read.state == Read::Refused) return {prefix(path) + read.why + ": the defaults are used"};
  std::vector<std::string> problems;
  for (const auto& [key, value] : read.root.items()) {
    const SettingRow* row = rowForKey(key);
    if (!row) {
      problems.push_back(prefix(path) + "unknown setting \"" + key + "\": ignored");
      continue;
    }
    try {
      const auto written = read.written.find(key);
      row->access.set(settings, fromJson(row->info, value, written == read.written.end() ? "" : written->second));
    } catch (const SettingError& e) {
      problems.push_back(prefix(path) + "setting \"" + key + "\": " + e.what() + "; its default is used");
    }
  }
  return problems;
}

std::string saveSettings(const fs::path& path, const Settings& settings, std::span<const std::string_view> names) {
  Read read = readFile(path);
  if (read.state == Read::Refused) return prefix(path) + read.why;
  json root = read.state == Read::Object ? std::move(read.root) : json::object();
  for (const std::string_view name : names) {
    const SettingRow* row = findRow(name);
    if (!row || row->info.fileKey.empty())
      return prefix(path) + "\"" + std::string(name) + "\" is no setting of the settings file";
    root[std::string(row->info.fileKey)] = toJson(row->info, row->access.get(settings));
  }
  const fs::path target = read.state == Read::Object ? read.target : path;
  if (std::string why = makeFolders(target.parent_path()); !why.empty()) return prefix(path) + why;
  try {
    automation::replaceFile(target, root.dump(2) + "\n");
  } catch (const automation::Error& e) {
    // The runtime's text names the file as a registry; the reason is its end.
    const std::string text = e.description();
    const std::size_t at = text.find(target.string() + ": ");
    return prefix(path) + "cannot be written (" +
           (at == std::string::npos ? text : text.substr(at + target.string().size() + 2)) + ")";
  }
  return {};
}

}  // namespace halmoret::hostkit
