#include <halmoret/automation/object.h>

#include <unordered_map>

#include "automation/application_thread_p.h"
#include "automation/nested_calls_p.h"

namespace halmoret::automation {

namespace {

// One implemented interface: its description and the method of each member.
struct Bound {
  const InterfaceInfo* info;
  std::unordered_map<std::string, std::function<Variant(Args&)>> methods;
};

Result<Variant> call(const Bound& bound, const MemberInfo& member, Args& args);

}  // namespace

struct Object::Impl {
  std::vector<Bound> bound;
};

Object::Object() : impl_(std::make_unique<Impl>()) {}

Object::~Object() = default;

std::vector<const InterfaceInfo*> Object::interfaces() const {
  std::vector<const InterfaceInfo*> out;
  for (const Bound& b : impl_->bound) out.push_back(b.info);
  return out;
}

const InterfaceInfo* Object::findInterface(std::string_view nameOrIid) const {
  for (const Bound& b : impl_->bound)
    if (b.info->name == nameOrIid || b.info->iid == nameOrIid) return b.info;
  return nullptr;
}

void Object::implement(const InterfaceInfo& info, std::vector<std::pair<std::string, Method>> methods) {
  Bound bound{&info, {}};
  for (auto& [name, method] : methods) {
    if (!info.find(name)) throw Error(errc::Internal, info.name + " has no member " + name + " to implement");
    bound.methods.emplace(name, std::move(method));
  }
  for (const MemberInfo& m : info.members)
    if (!bound.methods.count(m.name)) throw Error(errc::Internal, info.name + "." + m.name + " is not implemented");
  impl_->bound.push_back(std::move(bound));
}

namespace {

// On the application's thread, and not nested too deep: a host that calls
// back in from every callback would otherwise recurse until the stack
// overflows.
Status mayCall() {
  if (Status thread = onApplicationThread(); !thread) return thread;
  if (nestedCalls() < MaxNestedCalls) return Done{};
  return Error(errc::OutOfStack, "Out of stack space: calls into objects are nested more than " +
                                     std::to_string(MaxNestedCalls) + " deep");
}

}  // namespace

Result<Variant> Object::invoke(std::string_view member, Args args) {
  if (Status allowed = mayCall(); !allowed) return allowed.error();
  const NestedCall counted;  // declared first: the object below ends before put-off work runs
  const ObjectPtr self = weak_from_this().lock();  // the caller may release us meanwhile
  for (const Bound& b : impl_->bound)
    if (const MemberInfo* m = b.info->find(member)) return call(b, *m, args);
  return Error(errc::NoMember, "Object doesn't support this property or method: " + std::string(member));
}

Result<Variant> Object::invoke(std::string_view interfaceName, std::string_view member, Args args) {
  if (Status allowed = mayCall(); !allowed) return allowed.error();
  const NestedCall counted;
  const ObjectPtr self = weak_from_this().lock();  // the caller may release us meanwhile
  for (const Bound& b : impl_->bound) {
    if (b.info->name != interfaceName && b.info->iid != interfaceName) continue;
    if (const MemberInfo* m = b.info->find(member)) return call(b, *m, args);
    return Error(errc::NoMember, "Object doesn't support this property or method: " + b.info->name + "." +
                                     std::string(member));
  }
  return Error(errc::NoInterface,
               "Class doesn't support the expected interface: " + std::string(interfaceName));
}

namespace {

// Checks one argument against its parameter. A caller's variable of the
// declared type is passed through so the callee can write to it; anything
// else becomes the callee's own converted copy.
Arg convert(const Arg& arg, const ParamInfo& param, const MemberInfo& member, std::size_t index) {
  const VarType given = arg.get().type();
  if (arg.isByRef() && param.byRef) {
    if (given == param.type) return arg;
    throw Error(errc::TypeMismatch, "Type mismatch: argument " + std::to_string(index + 1) + " (" + param.name +
                                        ") of " + member.name + " is passed by reference as " + typeName(given) +
                                        ", expects " + typeName(param.type));
  }
  try {
    return Arg::byValue(arg.get().convertedTo(param.type));
  } catch (const Error& e) {
    throw Error(e.number(), e.description() + " in argument " + std::to_string(index + 1) + " (" + param.name +
                                ") of " + member.name);
  }
}

Result<Variant> call(const Bound& bound, const MemberInfo& member, Args& args) {
  return guard([&] {
    if (args.size() != member.params.size())
      throw Error(errc::WrongArguments, "Wrong number of arguments: " + signature(member) + " takes " +
                                            std::to_string(member.params.size()) + ", given " +
                                            std::to_string(args.size()));
    Args checked;
    checked.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) checked.push_back(convert(args[i], member.params[i], member, i));
    return bound.methods.at(member.name)(checked);
  });
}

}  // namespace

}  // namespace halmoret::automation
