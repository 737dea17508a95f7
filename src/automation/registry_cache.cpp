#include "automation/registry_cache_p.h"

#include <sys/stat.h>

#include <chrono>
#include <system_error>

#include "automation/registry_format_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::system_clock;

Clock::time_point timeOf(const timespec& t) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                       std::chrono::nanoseconds(t.tv_nsec)));
}

bool atOnce = false;  // FileStamp::settleAtOnce()

// File times come from a clock that ticks every few milliseconds (Linux's
// coarse clock), so two changes within one tick carry the same times, and
// on file systems that keep whole seconds (a time with no nanoseconds) two
// changes within a second do. A stamp is trusted only once the file has
// stood still for longer than that.
std::chrono::milliseconds stillness(const timespec& changed) {
  if (atOnce) return std::chrono::milliseconds(-1);
  return changed.tv_nsec == 0 ? std::chrono::milliseconds(2000) : std::chrono::milliseconds(20);
}

}  // namespace

FileStamp FileStamp::of(const fs::path& path) {
  struct stat file {};
  const Clock::time_point now = Clock::now();
  if (::stat(path.c_str(), &file) != 0) return {.settled = true};
  const bool settled = now - timeOf(file.st_ctim) > stillness(file.st_ctim);
  return {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim, file.st_ctim, settled};
}

void FileStamp::settleAtOnce(bool settle) { atOnce = settle; }

bool FileStamp::sameFile(const FileStamp& o) const {
  auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
         same(modified, o.modified) && same(changed, o.changed);
}

SharedRegistry& SharedRegistry::instance() {
  static SharedRegistry shared;
  return shared;
}

std::shared_ptr<const Registry> SharedRegistry::get() {
  locate();
  const FileStamp now = FileStamp::of(path_);
  if (cached_ && stamp_.settled && now.sameFile(stamp_)) return cached_;
  stamp_ = {};  // so that a failed read is tried again at the next call
  std::optional<std::string> text = readRegistryFile(path_);
  if (!cached_ || text != text_) {
    Registry read = text ? RegistryFormat::parse(*text, path_) : Registry::load(path_).value();
    // Kept when the same: a host holding the registry sees one object.
    if (!cached_ || !cached_->sameEntries(read)) cached_ = std::make_shared<const Registry>(std::move(read));
    text_ = std::move(text);
  }
  stamp_ = now;
  return cached_;
}

void SharedRegistry::locate() {
  if (location_.changed() || path_.empty()) {
    // Cleared first: when the variables name no usable path, every call says so.
    path_.clear();
    cached_.reset();
    path_ = Registry::defaultPath().value();
  }
}

SystemRegistrations& SystemRegistrations::instance() {
  static SystemRegistrations installed;
  return installed;
}

void SystemRegistrations::list() {
  std::map<std::string, File> files;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(".json") || name.starts_with(".")) continue;
    auto kept = files_.find(name);
    files.emplace(name, kept == files_.end() ? File{} : std::move(kept->second));
  }
  files_ = std::move(files);
}

std::vector<std::shared_ptr<const Registry>> SystemRegistrations::get(std::vector<std::string>* refused) {
  const fs::path folder = Registry::systemFolder().value();
  if (folder != folder_) {
    folder_ = folder;
    folderStamp_ = {};
    files_.clear();
  }
  const FileStamp folderNow = FileStamp::of(folder_);
  if (!folderStamp_.settled || !folderNow.sameFile(folderStamp_)) {
    list();
    folderStamp_ = folderNow;
  }
  std::vector<std::shared_ptr<const Registry>> registries;
  for (auto& [name, file] : files_) {
    const fs::path path = folder_ / name;
    const FileStamp now = FileStamp::of(path);
    if (!file.stamp.settled || !now.sameFile(file.stamp)) {
      file = {now, nullptr, {}};
      try {
        const std::optional<std::string> text = readRegistryFile(path, TrustedOwner::RootOnly);
        if (text) file.registry = std::make_shared<const Registry>(RegistryFormat::parse(*text, path));
      } catch (const Error& e) {
        file.refusal = e.description();
      }
    }
    if (file.registry) registries.push_back(file.registry);
    else if (refused && !file.refusal.empty()) refused->push_back(file.refusal);
  }
  return registries;
}

}  // namespace halmoret::automation
