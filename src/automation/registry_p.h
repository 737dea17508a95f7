#pragma once
// What a Registry holds: its entries in the order they were read or added,
// and indexes of them by key, made when first asked for and dropped at
// every change, so that lookups and comparisons take constant time an entry.

#include <string_view>
#include <unordered_map>
#include <vector>

#include <halmoret/automation/registry.h>

namespace halmoret::automation {

struct Registry::Impl {
  std::filesystem::path path;
  std::vector<RegisteredClass> classes;
  std::vector<RegisteredInterface> interfaces;
  std::vector<RegisteredTypeLibrary> typeLibraries;

  // The first entry of each key, as a search from the start finds it. The
  // views point into the entries above, so they go with every change.
  struct Index {
    std::unordered_map<std::string_view, const RegisteredClass*> byProgId, byClsid;
    std::unordered_map<std::string_view, const RegisteredInterface*> byIid;
  };
  const Index& index() const;
  void changed() { index_.reset(); }

  Impl() = default;
  Impl(const Impl& other) : path(other.path), classes(other.classes), interfaces(other.interfaces),
                            typeLibraries(other.typeLibraries) {}

 private:
  mutable std::unique_ptr<Index> index_;
};

}  // namespace halmoret::automation
