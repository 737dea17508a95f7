#include "automation/registry_format_p.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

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
  explicit Reader(const fs::path& path) : path_(path) {}

  [[noreturn]] void fail(const std::string& what) const { badFormat(path_, what); }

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
  const json& object(const json& value, const std::string& where) const {
    if (!value.is_object()) fail(where + ": not an object");
    return value;
  }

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
    if (!(in >> major >> dot >> minor) || dot != '.' || !in.eof() || major < 0 || minor < 0)
      fail(where + ": version \"" + v + "\" is not MAJOR.MINOR");
    return major;
  }

  // The JSON of `text`, refused when a key comes twice in one object (which
  // the JSON library would take silently, the last one winning) or when
  // containers nest deeper than the format's.
  json parse(std::string_view text) const {
    std::vector<std::set<std::string>> keys;  // of each object open now
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
      switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
          if (depth >= RegistryFormat::MaxDepth)
            fail("nested deeper than " + std::to_string(RegistryFormat::MaxDepth) + " levels");
          if (event == json::parse_event_t::object_start) keys.emplace_back();
          break;
        case json::parse_event_t::key:
          if (!keys.back().insert(parsed.get<std::string>()).second)
            fail("the key \"" + parsed.get<std::string>() + "\" appears twice in one object");
          break;
        case json::parse_event_t::object_end: keys.pop_back(); break;
        default: break;
      }
      return true;
    };
    try {
      return json::parse(text.begin(), text.end(), check);
    } catch (const json::exception& e) {
      // A syntax error, or a number beyond a double (out_of_range). Drop the
      // library's "[json.exception.parse_error.101] " tag.
      const std::string what = e.what();
      const auto tag = what.find("] ");
      fail("not JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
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

RegisteredClass readClass(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredClass c{r.text(j, "clsid", where),     r.text(j, "progId", where),      r.text(j, "name", where),
                    r.text(j, "library", where),   r.text(j, "threading", where),   r.text(j, "typeLibrary", where),
                    {}};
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
  t.major = r.version(j, where, t.minor);
  const json& refs = r.array(j, "references", where);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::string rwhere = where + "." + indexed("references", i);
    r.object(refs[i], rwhere);
    t.references.push_back({r.text(refs[i], "name", rwhere), r.text(refs[i], "guid", rwhere)});
  }
  return t;
}

}  // namespace

Registry RegistryFormat::parse(std::string_view text, const fs::path& path) {
  Registry registry(path);
  const Reader r(path);
  const json root = r.parse(text);
  if (!root.is_object()) r.fail("not a JSON object");
  const json& format = r.field(root, "format", json::value_t::number_unsigned, "");
  if (format.get<std::uint64_t>() != Version) r.fail("format " + format.dump() + " is not supported");
  const json& classes = r.array(root, "classes", "");
  for (std::size_t i = 0; i < classes.size(); ++i)
    registry.classes_.push_back(readClass(r, classes[i], indexed("classes", i)));
  const json& interfaces = r.array(root, "interfaces", "");
  for (std::size_t i = 0; i < interfaces.size(); ++i)
    registry.interfaces_.push_back(readInterface(r, interfaces[i], indexed("interfaces", i)));
  const json& libraries = r.array(root, "typeLibraries", "");
  for (std::size_t i = 0; i < libraries.size(); ++i)
    registry.typeLibraries_.push_back(readTypeLibrary(r, libraries[i], indexed("typeLibraries", i)));
  return registry;
}

std::string RegistryFormat::serialized(const Registry& registry) {
  json root{{"format", Version}, {"classes", json::array()}, {"interfaces", json::array()},
            {"typeLibraries", json::array()}};
  for (const RegisteredClass& c : registry.classes()) root["classes"].push_back(toJson(c));
  for (const RegisteredInterface& i : registry.interfaces()) root["interfaces"].push_back(toJson(i));
  for (const RegisteredTypeLibrary& t : registry.typeLibraries()) root["typeLibraries"].push_back(toJson(t));
  return root.dump(2) + "\n";
}

}  // namespace halmoret::automation
