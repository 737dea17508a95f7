/*
 * Turns the text of a registry file into a Registry and back. Reading is a stream: the JSON
 * library calls RegistryJson as it goes through the text, RegistryJson assembles one list element
 * at a time, and a callback in parse() checks that element through Reader and appends the entry.
 * What stays behind is the root object with its lists empty, and parse() checks that last. Writing
 * builds one whole JSON value with the toJson() overloads and dumps it. The two directions share
 * only the key names, so a field added to one has to be added to the other.
 */
#include "automation/registry_format_p.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "automation/registry_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;
using nlohmann::json;

void badFormat(const fs::path& path, const std::string& what) {
  throw Error(errc::BadFileFormat, "Bad file format: registry " + path.string() + ": " + what);
}

namespace {

// Reads one registry file; every complaint names the file and the place in it.
class Reader {
 public:
  // Keeps a reference, so the path must outlive the reader.
  explicit Reader(const fs::path& path) : path_(path) {}

  [[noreturn]] void fail(const std::string& what) const { badFormat(path_, what); }

  // The type must match exactly, with no conversion: the library reads 1 as number_unsigned but -1
  // as a signed integer and 1.0 as a float, so neither of those passes for a whole number. With
  // `where` as classes[2] the complaint starts with that place; fields of the root pass an empty
  // `where` and get no prefix. The result refers into `object` and lives no longer than it.
  const json& field(const json& object, const char* key, json::value_t type, const std::string& where) const {
    auto it = object.find(key);
    if (it == object.end() || it->type() != type)
      fail(where + (where.empty() ? "" : ": ") + "\"" + key + "\" is missing or not " + kind(type));
    return *it;
  }
  std::string text(const json& object, const char* key, const std::string& where) const {
    return field(object, key, json::value_t::string, where).get<std::string>();
  }
  const json& array(const json& object, const char* key, const std::string& where) const {
    return field(object, key, json::value_t::array, where);
  }
  // Called before an entry's fields are read: find() on a value that is not an object finds
  // nothing, and the complaint would then be about a missing field.
  const json& object(const json& value, const std::string& where) const {
    if (!value.is_object()) fail(where + ": not an object");
    return value;
  }

  // A VarType that a parameter may have must be in this list, since toJson() writes typeName() of
  // whatever type it is given and a name not listed here is refused on reading.
  VarType type(const json& param, const std::string& where) const {
    const std::string name = text(param, "type", where);
    for (VarType t : {VarType::Empty, VarType::I2, VarType::I4, VarType::Bool, VarType::String, VarType::Object})
      if (name == typeName(t)) return t;
    fail(where + ": unknown type \"" + name + "\"");
  }

  int version(const json& library, const std::string& where, int& minor) const {
    const std::string v = text(library, "version", where);
    int major = 0;
    char dot = 0;
    std::istringstream in(v);
    // Major and minor are two whole numbers, not a decimal: "1.10" gives 1 and 10. The eof() test
    // refuses text left over, as in "1.2.3", where reading stops at the second dot. A number too
    // large for an int fails the extraction and is refused too.
    if (!(in >> major >> dot >> minor) || dot != '.' || !in.eof() || major < 0 || minor < 0)
      fail(where + ": version \"" + v + "\" is not MAJOR.MINOR");
    return major;
  }

 private:
  static const char* kind(json::value_t type) {
    switch (type) {
      case json::value_t::string: return "a string";
      case json::value_t::array: return "an array";
      case json::value_t::boolean: return "true or false";
      case json::value_t::number_unsigned: return "a whole number";
      default: return "a number";
    }
  }
  const fs::path& path_;
};

std::string indexed(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

json toJson(const RegisteredClass& c) {
  return {{"clsid", c.clsid},          {"progId", c.progId},           {"name", c.name},
          {"library", c.library},      {"threading", c.threading},     {"typeLibrary", c.typeLibrary},
          {"interfaces", c.interfaces}};
}

json toJson(const RegisteredInterface& r) {
  // Made an array explicitly because a default json is null: an interface without members would be
  // written as null, which Reader::array() refuses.
  json members = json::array();
  for (const MemberInfo& m : r.info.members) {
    json params = json::array();
    for (const ParamInfo& p : m.params) params.push_back({{"name", p.name}, {"type", typeName(p.type)}, {"byRef", p.byRef}});
    members.push_back({{"name", m.name}, {"params", params}});
  }
  return {{"iid", r.info.iid}, {"name", r.info.name}, {"library", r.library}, {"members", members}};
}

json toJson(const RegisteredTypeLibrary& t) {
  json refs = json::array();
  for (const LibraryRef& r : t.references) refs.push_back({{"name", r.name}, {"guid", r.guid}});
  return {{"guid", t.guid},
          {"name", t.name},
          {"version", std::to_string(t.major) + "." + std::to_string(t.minor)},
          {"library", t.library},
          {"references", refs}};
}

// Braced initializers run from left to right, so of several bad fields the first in this order is
// reported. Keys that are not asked for are ignored.
RegisteredClass readClass(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredClass c{r.text(j, "clsid", where),     r.text(j, "progId", where),      r.text(j, "name", where),
                    r.text(j, "library", where),   r.text(j, "threading", where),   r.text(j, "typeLibrary", where),
                    {}};
  // The order is kept, as the first IID is the class's default interface.
  const json& ids = r.array(j, "interfaces", where);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!ids[i].is_string()) r.fail(where + ": " + indexed("interfaces", i) + " is not a string");
    c.interfaces.push_back(ids[i].get<std::string>());
  }
  return c;
}

RegisteredInterface readInterface(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredInterface out{{r.text(j, "name", where), r.text(j, "iid", where), {}}, r.text(j, "library", where)};
  const json& members = r.array(j, "members", where);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string mwhere = where + "." + indexed("members", i);
    r.object(members[i], mwhere);
    MemberInfo member{r.text(members[i], "name", mwhere), {}};
    const json& params = r.array(members[i], "params", mwhere);
    for (std::size_t k = 0; k < params.size(); ++k) {
      // Places nest and count from zero, as in interfaces[0].members[2].params[1].
      const std::string pwhere = mwhere + "." + indexed("params", k);
      r.object(params[k], pwhere);
      member.params.push_back({r.text(params[k], "name", pwhere), r.type(params[k], pwhere),
                               r.field(params[k], "byRef", json::value_t::boolean, pwhere).get<bool>()});
    }
    out.info.members.push_back(std::move(member));
  }
  return out;
}

RegisteredTypeLibrary readTypeLibrary(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredTypeLibrary t{r.text(j, "guid", where), r.text(j, "name", where), 0, 0, {}, r.text(j, "library", where)};
  // Fills both numbers, major by the result and minor through the reference, replacing the zeros
  // set above.
  t.major = r.version(j, where, t.minor);
  const json& refs = r.array(j, "references", where);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::string rwhere = where + "." + indexed("references", i);
    r.object(refs[i], rwhere);
    t.references.push_back({r.text(refs[i], "name", rwhere), r.text(refs[i], "guid", rwhere)});
  }
  return t;
}

// Builds the JSON of a registry file in one pass, handing each element of
// the root object's lists to `element` as soon as it is complete and
// keeping none of them, so no entry is looked at twice and the file is
// never held whole as JSON values. Refuses a key twice in one object (which
// the JSON library would take silently, the last one winning) and
// containers nested deeper than the format's.
class RegistryJson final : public json::json_sax_t {
 public:
  using Element = std::function<void(const std::string& list, std::size_t index, json&& value)>;
  RegistryJson(const Reader& reader, Element element) : reader_(reader), element_(std::move(element)) {}

  // The root object, each list in it empty.
  json parse(std::string_view text) {
    json::sax_parse(text.begin(), text.end(), this);
    return std::move(root_);
  }

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t& written) override {
    if (!std::isfinite(value)) reader_.fail("not JSON: number overflow parsing '" + written + "'");
    return add(value);
  }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(std::move(value)); }
  bool start_object(std::size_t) override { return open(json::object()); }
  // Storing a null under the key at once gives the value that follows a slot and lets contains()
  // notice a repeat. A second "classes" in the root is refused here, before its elements could
  // join those of the first. Only keys of the root change list_, so the keys inside an entry leave
  // it alone.
  bool key(string_t& key) override {
    json& object = *open_.back();
    if (object.contains(key)) reader_.fail("the key \"" + key + "\" appears twice in one object");
    if (open_.size() == 1) list_ = key;
    slot_ = &object[key];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  [[noreturn]] bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    const std::string what = e.what();
    const auto tag = what.find("] ");
    reader_.fail("not JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
  }

 private:
  // Whether the innermost open container is a list of the root object.
  bool inList() const { return open_.size() == 2 && open_[0]->is_object() && open_[1]->is_array(); }

  // Where a new value goes, or nullptr when it was an element handed on.
  json* add(json value) {
    // The first value becomes the root whatever its type; parse() refuses one that is not an
    // object.
    if (open_.empty()) return &(root_ = std::move(value));
    json& parent = *open_.back();
    if (!parent.is_array()) return &(*slot_ = std::move(value));
    if (!inList()) {
      // Growing the array may move its elements, but the pointer returned stays good while it is
      // needed: nothing more is appended to the parent until this element is closed.
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // An element of a root list is built here instead of in the list. If it is a container, it is
    // filled through open_ until close() hands it on.
    current_ = std::move(value);
    if (current_.is_structured()) return &current_;
    handOn();
    return nullptr;
  }
  bool open(json container) {
    // Eight containers may be open at once and a ninth is refused. A parameter object is the
    // seventh, after root, list, interface, members, member and params.
    if (open_.size() >= static_cast<std::size_t>(RegistryFormat::MaxDepth))
      reader_.fail("nested deeper than " + std::to_string(RegistryFormat::MaxDepth) + " levels");
    // add() runs before the push, so inList() still judges by the parent.
    open_.push_back(add(std::move(container)));
    return true;
  }
  bool close() {
    const json* closed = open_.back();
    open_.pop_back();
    // The address tells a finished list element from a container nested inside it.
    if (closed == &current_) handOn();
    // With only the root left open, a value directly under it has ended, so the next list counts
    // from 0.
    if (open_.size() == 1) index_ = 0;
    return true;
  }
  void handOn() { element_(list_, index_++, std::move(current_)); }

  const Reader& reader_;
  Element element_;
  json root_, current_;
  std::vector<json*> open_;  // the containers not yet closed, outermost first
  json* slot_ = nullptr;     // of the last key read
  std::string list_;         // the root object's key of the list being read
  std::size_t index_ = 0;    // in that list
};

}  // namespace

// The entries are read as their elements end; the first entry that is
// wrong is reported once the whole text was found to be JSON, its root and
// format right and the lists before its own there, as a reader of the
// whole value first would.
Registry RegistryFormat::parse(std::string_view text, const fs::path& path) {
  // Entries go straight into the vectors. The lookup index holds pointers into them and is built
  // at the first find, so nothing may be looked up before the last entry is in. Entries that share
  // a ProgID, CLSID or IID are not refused; the index finds the first.
  Registry registry(path);
  Registry::Impl& entries = *registry.impl_;
  const Reader r(path);
  std::exception_ptr wrongEntry;
  std::string wrongList;
  auto read = [&](const std::string& list, std::size_t i, json&& element) {
    // After one wrong entry the rest are skipped, as no registry will be returned.
    if (wrongEntry) return;
    try {
      if (list == "classes") entries.classes.push_back(readClass(r, element, indexed("classes", i)));
      else if (list == "interfaces") entries.interfaces.push_back(readInterface(r, element, indexed("interfaces", i)));
      else if (list == "typeLibraries")
        entries.typeLibraries.push_back(readTypeLibrary(r, element, indexed("typeLibraries", i)));
    } catch (const Error&) {
      // Only errors from reading an entry are held back. Bad syntax, a repeated key or too deep
      // nesting is thrown by the builder outside this try and ends the parse at once.
      wrongEntry = std::current_exception();
      wrongList = list;
    }
  };
  RegistryJson builder(r, read);
  const json root = builder.parse(text);
  if (!root.is_object()) r.fail("not a JSON object");
  const json& format = r.field(root, "format", json::value_t::number_unsigned, "");
  // Tested before a held error is rethrown, so a file of format 2 is reported as unsupported even
  // if its entries could not be read either.
  if (format.get<std::uint64_t>() != Version) r.fail("format " + format.dump() + " is not supported");
  // With a wrong interfaces[0] and no "classes", the missing list is what gets reported. Only
  // these three lists can set wrongEntry, so a held error cannot get past this loop.
  for (const char* list : {"classes", "interfaces", "typeLibraries"}) {
    r.array(root, list, "");
    if (wrongEntry && wrongList == list) std::rethrow_exception(wrongEntry);
  }
  return registry;
}

// Entries keep the registry's order, and lists without entries are written as empty arrays because
// parse() requires all three. Strings must be valid UTF-8, or dump() throws the library's own
// exception instead of an Error.
std::string RegistryFormat::serialized(const Registry& registry) {
  json root{{"format", Version}, {"classes", json::array()}, {"interfaces", json::array()},
            {"typeLibraries", json::array()}};
  for (const RegisteredClass& c : registry.classes()) root["classes"].push_back(toJson(c));
  for (const RegisteredInterface& i : registry.interfaces()) root["interfaces"].push_back(toJson(i));
  for (const RegisteredTypeLibrary& t : registry.typeLibraries()) root["typeLibraries"].push_back(toJson(t));
  return root.dump(2) + "\n";
}

}  // namespace halmoret::automation
