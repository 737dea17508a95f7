/*
 * Loads the host's settings from a JSON file and writes a changed interval back to it. A table
 * pairs each key with a reader that tests the JSON value and stores it in an Options.
 * loadSettings() tries each setting on a copy and keeps the copy only if both the reader and
 * checkSettings() accept it, so one bad setting costs only itself. interactiveOptions() loads the
 * file first and then lets parseOptions() lay the arguments over the result.
 */
#include "refhost/settings_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>

#include <halmoret/automation/error.h>

namespace halmoret::refhost {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Shared by the reader table and saveInterval(), so the key that is written is the key that is
// read back.
constexpr const char* IntervalKey = "interval";

std::string prefix(const fs::path& path) { return "halmoret-host: " + path.string() + ": "; }

// How each setting is read: false when the value is of the wrong kind.
using Reader = std::function<bool(const json& value, Options& o)>;

// Tests only the kind: 1.5 and "500" are refused here, while -5 is stored in the trial options and
// goes on to checkSettings().
Reader time(hostkit::Millis hostkit::ScanSettings::*member) {
  return [member](const json& v, Options& o) {
    if (!v.is_number_integer()) return false;
    o.scan.*member = v.get<std::int64_t>();
    return true;
  };
}

// Takes only JSON true and false; 1 or "true" is refused.
Reader flag(bool Options::*member) {
  return [member](const json& v, Options& o) {
    if (!v.is_boolean()) return false;
    o.*member = v.get<bool>();
    return true;
  };
}

// The words are captured by value, because the reader stays in the static table long after the
// list it was built from is gone. The match is exact, so "Item" is not "item".
template <class T>
Reader word(T Options::*member, std::vector<std::pair<const char*, T>> words) {
  return [member, words](const json& v, Options& o) {
    if (!v.is_string()) return false;
    for (const auto& [name, value] : words)
      if (v.get<std::string>() == name) {
        o.*member = value;
        return true;
      }
    return false;
  };
}

const std::vector<std::pair<const char*, Reader>>& readers() {
  using S = hostkit::ScanSettings;
  // Built on the first call and constant afterwards, so the pointers readerFor() gives out stay
  // valid.
  static const std::vector<std::pair<const char*, Reader>> table = {
      {"mode", word<ScanMode>(&Options::mode, {{"item", ScanMode::Item},
                                               {"group", ScanMode::Group},
                                               {"step", ScanMode::Step},
                                               {"directed", ScanMode::Directed},
                                               {"activate", ScanMode::Activate}})},
      {IntervalKey, time(&S::intervalMs)},
      {"first-item-pause", time(&S::firstItemPauseMs)},
      {"loops",
       [](const json& v, Options& o) {
         // The range is tested on 64 bits before the value is narrowed to int: 4294967297 is
         // refused here, where a plain narrowing would have made it 1. Both ends, -1 and 1000000,
         // are allowed.
         if (!v.is_number_integer() || v.get<std::int64_t>() < -1 || v.get<std::int64_t>() > 1'000'000) return false;
         o.scan.loops = v.get<int>();
         return true;
       }},
      {"restart",
       [](const json& v, Options& o) {
         if (!v.is_string() || (v != "start" && v != "selected")) return false;
         o.scan.restart = v == "start" ? hostkit::RestartAt::Start : hostkit::RestartAt::Selected;
         return true;
       }},
      {"ignore-repeat", time(&S::ignoreRepeatMs)},
      {"hold", time(&S::holdMs)},
      {"delay-after-selection", time(&S::delayAfterSelectionMs)},
      {"pattern",
       [](const json& v, Options& o) {
         static const std::pair<const char*, hostkit::ScanPattern> words[] = {
             {"auto", hostkit::ScanPattern::Auto}, {"inverse", hostkit::ScanPattern::Inverse},
             {"overscan", hostkit::ScanPattern::Overscan}, {"two-switch", hostkit::ScanPattern::TwoSwitch}};
         // The JSON value itself is compared with each word, so a number or a list equals none of
         // them and needs no test of its kind.
         for (const auto& [name, pattern] : words)
           if (v == name) {
             o.scan.pattern = pattern;
             return true;
           }
         return false;
       }},
      {"backtrack",
       [](const json& v, Options& o) {
         // Both ends count: 1 and 10 are taken, 0 and 11 refused.
         if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 10) return false;
         o.scan.backtrackItems = v.get<int>();
         return true;
       }},
      {"overscan-interval", time(&S::overscanIntervalMs)},
      {"back-out", time(&S::backOutMs)},
      {"scan-log", flag(&Options::scanLog)},
      {"recall-hold",
       [](const json& v, Options& o) {
         // The range has to be tested here, since this value lies outside `scan`, the only part
         // checkSettings() is given.
         if (!v.is_number_integer() || v.get<std::int64_t>() < MinRecallHoldMs || v.get<std::int64_t>() > MaxRecallHoldMs)
           return false;
         o.recallHoldMs = v.get<std::int64_t>();
         return true;
       }},
      {"speak", flag(&Options::speak)},
      {"speak-items", flag(&Options::speakItems)},
  };
  return table;
}

const Reader* readerFor(const std::string& key) {
  for (const auto& [name, reader] : readers())
    if (key == name) return &reader;
  return nullptr;
}

}  // namespace

fs::path settingsPath() {
  // A relative XDG_CONFIG_HOME such as `conf` is passed over in favour of HOME. With HOME unset or
  // empty too, the path becomes /.config/halmoret/host.json.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return fs::path(config) / "halmoret" / "host.json";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "halmoret" / "host.json";
}

std::vector<std::string> loadSettings(const fs::path& path, Options& options) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    return {prefix(path) + "cannot be read (" + file.errorString().toStdString() + "): the defaults are used"};
  // At most 1048576 bytes are read; a longer file is cut there, and the part read must parse by
  // itself.
  const QByteArray text = file.read(1 << 20);  // settings are a few lines
  // The last argument turns exceptions off: malformed text, an empty file included, gives a
  // discarded value, which the next test catches.
  const json root = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
  if (root.is_discarded() || !root.is_object())
    return {prefix(path) + "is not a JSON object of settings: the defaults are used"};

  std::vector<std::string> problems;
  // nlohmann::json keeps object keys sorted, so settings are applied in key order, not file order:
  // `hold` comes before `interval`.
  for (const auto& [key, value] : root.items()) {
    const Reader* read = readerFor(key);
    if (!read) {
      problems.push_back(prefix(path) + "unknown setting \"" + key + "\": ignored");
      continue;
    }
    // A copy, because checkSettings() can only judge a value after the reader has stored it. It
    // sees the whole of `scan`, with the settings accepted so far.
    Options trial = options;
    std::string why;
    if (!(*read)(value, trial)) {
      why = value.dump() + " is not a value it takes";
    } else {
      try {
        hostkit::checkSettings(trial.scan);
      } catch (const automation::Error& e) {
        why = e.description();
      }
    }
    if (why.empty()) options = trial;
    else problems.push_back(prefix(path) + "setting \"" + key + "\": " + why + "; its default is used");
  }
  return problems;
}

Options interactiveOptions(const std::vector<std::string>& arguments) {
  Options fromFile;
  const fs::path path = settingsPath();
  for (const std::string& line : loadSettings(path, fromFile)) std::cerr << line << "\n";
  // Set even when no such file exists yet.
  fromFile.settingsFile = path.string();
  return parseOptions(arguments, fromFile);
}

std::string saveInterval(const fs::path& path, hostkit::Millis intervalMs) {
  // The starting point when there is no file to keep, or when its text is not a JSON object: the
  // file written then holds the interval alone.
  json root = json::object();
  if (QFile file(QString::fromStdString(path.string())); file.open(QIODevice::ReadOnly)) {
    const QByteArray text = file.read(1 << 20);
    const json old = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (old.is_object()) root = old;
  }
  root[IntervalKey] = intervalMs;
  const QString folder = QString::fromStdString(path.parent_path().string());
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) return prefix(path) + "cannot make its folder: the speed is not saved";
  // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the way
  // leaves the old settings whole.
  QSaveFile out(QString::fromStdString(path.string()));
  const std::string text = root.dump(2) + "\n";
  if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 || !out.commit())
    return prefix(path) + "cannot be written (" + out.errorString().toStdString() + "): the speed is not saved";
  return {};
}

}  // namespace halmoret::refhost
