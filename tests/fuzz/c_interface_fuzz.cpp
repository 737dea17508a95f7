// A host written in C calls the keyboards with whatever it likes: each input
// is a run of C calls (halmoret_invoke with any variant array, by-reference
// strings the runtime made, by-value strings and objects of the host's own,
// NULLs where pointers go, tags that are no variant type; creation by any
// ProgID, identities, references added and released, the event loop), and
// the host kit's C callbacks, called by the keyboards meanwhile, answer as
// the input says: accept, fail with a number, call back in, release a
// keyboard, or close the application. Every call must return the number it
// records, a failure with a text and a success without, leave a failed
// result empty; and nothing may crash, leak or be freed twice (the
// sanitizers see to that).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/halmoret_c.h>
#include "components/classes.h"
#include "components/type_library.h"
#include <halmoret/forms/application_c.h>
#include <halmoret/hostkit/host_kit_c.h>
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using halmoret::fuzzing::Bytes;
using halmoret::fuzzing::violated;

// The host: its application, its kit, the names it calls, and what one
// input is doing.
struct Host {
  bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
  int argc = 1;
  char name[16] = "halmoret-cfuzz";
  char* argv[2] = {name, nullptr};
  halmoret_host_kit* kit = nullptr;
  std::vector<std::string> interfaces;  // names and IIDs of every interface of the library, sorted
  std::vector<std::string> members;     // every member of those, sorted, each once
  std::string identity;

  Bytes* in = nullptr;                      // the input being run
  std::vector<halmoret_object*> objects;    // the host's references; NULL once released
  int callbackDepth = 0;

  Host() {
    open();
    for (halmoret::automation::ClassInfo& c : halmoret::components::classes())
      halmoret::automation::ClassTable::process().add(std::move(c));
    halmoret_host_callbacks callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.context = this;
    callbacks.vk_init = [](void* h, std::int16_t, const char*, const char*) { return answer(h); };
    callbacks.vk_pressed = [](void* h, const char*) { return answer(h); };
    callbacks.vk_go_next = [](void* h, const char*) { return answer(h); };
    callbacks.vk_remove_me = [](void* h, const char*) { return answer(h); };
    callbacks.communicate = [](void* h, const char*, const char*) { return answer(h); };
    if (halmoret_host_kit_open(&callbacks, &kit) != 0) violated(std::string("no host kit: ") + halmoret_error_text());
    halmoret_variant id{};
    if (halmoret_clsid_from_progid("Halmoret.Publisher", &id) != 0) violated("no identity of Halmoret.Publisher");
    identity = id.value.string;
    halmoret_variant_clear(&id);
    std::set<std::string> names, memberNames;
    for (const halmoret::automation::CoClassInfo& c : halmoret::components::typeLibrary().classes) {
      std::vector<const halmoret::automation::InterfaceInfo*> all = c.implemented;
      all.push_back(c.defaultInterface);
      for (const auto* i : all) {
        names.insert(i->name);
        names.insert(i->iid);
        for (const auto& m : i->members) memberNames.insert(m.name);
      }
    }
    interfaces.assign(names.begin(), names.end());
    members.assign(memberNames.begin(), memberNames.end());
  }

  void open() {
    if (halmoret_application_open(&argc, argv) != 0)
      violated(std::string("the application does not open: ") + halmoret_error_text());
  }

  static std::int32_t answer(void* context);
  void call(Bytes& bytes);
};

Host* host = nullptr;

// Every C call: the number returned is the one recorded, a failure has a
// text and a success has none.
std::int32_t checked(const char* what, std::int32_t number) {
  if (number != halmoret_error_number()) violated(std::string(what) + " returned another number than it recorded");
  const std::string text = halmoret_error_text();
  if (number != 0 && text.empty()) violated(std::string(what) + " failed without a text");
  if (number == 0 && !text.empty()) violated(std::string(what) + " succeeded with an error text");
  return number;
}

halmoret_object* someObject(Bytes& in) {
  const std::size_t pick = in.byte() % (host->objects.size() + 1);
  return pick < host->objects.size() ? host->objects[pick] : nullptr;
}

std::string someText(Bytes& in) {
  const std::uint8_t pick = in.byte();
  const std::string words[] = {host->identity, "Visible", "Invisible", "Resize", "", "Halmoret.Scannable"};
  if (pick < 160) return words[pick % std::size(words)];
  return in.text(24);
}

// One argument, and whether the host clears it after the call: not the
// host's own strings (in `kept`), nor its objects passed by value, nor a tag
// of no type.
struct Argument {
  halmoret_arg arg;
  bool owned;
};

Argument someArg(Bytes& in, std::vector<std::string>& kept) {
  halmoret_arg a{};
  bool owned = true;
  a.by_ref = in.byte() & 1;
  switch (in.byte() % 8) {
    case 0: break;
    case 1: a.value = halmoret_variant_i2(static_cast<std::int16_t>(in.bytes(2))); break;
    case 2: a.value = halmoret_variant_i4(static_cast<std::int32_t>(in.bytes(4))); break;
    case 3: a.value = halmoret_variant_bool(in.byte() & 1); break;
    case 4: a.value = halmoret_variant_string(someText(in).c_str()); break;
    case 5:
      if (a.by_ref) {  // a by-reference object must be one the runtime made
        a.value.type = HALMORET_EMPTY;
      } else {
        a.value.type = HALMORET_OBJECT;
        a.value.value.object = someObject(in);
        owned = false;
      }
      break;
    case 6:
      if (a.by_ref) {
        a.value = halmoret_variant_string(nullptr);
      } else {  // the host's own storage, read only
        kept.push_back(someText(in));
        a.value.type = HALMORET_STRING;
        a.value.value.string = kept.back().data();
        owned = false;
      }
      break;
    default: {
      const int tag = 6 + in.byte();
      static_assert(sizeof(halmoret_vartype) == sizeof(int));
      std::memcpy(&a.value.type, &tag, sizeof tag);  // no type of the enum
      a.value.value.i4 = 0;
      a.by_ref = 0;
      owned = false;
    }
  }
  return {a, owned};
}

void invokeOnce(Bytes& in) {
  halmoret_object* object = someObject(in);
  const std::uint8_t pickInterface = in.byte();
  std::string interfaceName;
  const char* interfaceArg = nullptr;
  if (pickInterface < 200) {  // 230 and above: NULL, the default lookup
    interfaceName = host->interfaces[pickInterface % host->interfaces.size()];
    interfaceArg = interfaceName.c_str();
  } else if (pickInterface < 230) {
    interfaceName = in.text(12);
    interfaceArg = interfaceName.c_str();
  }
  const std::uint8_t pickMember = in.byte();
  std::string member = pickMember < 224 ? host->members[pickMember % host->members.size()] : in.text(20);
  const char* memberArg = pickMember == 255 ? nullptr : member.c_str();

  const std::size_t count = in.byte() % 5;
  std::vector<std::string> kept;
  kept.reserve(count);  // by-value strings point into it
  std::vector<halmoret_arg> args;
  std::vector<bool> owned;
  for (std::size_t i = 0; i < count; ++i) {
    const Argument a = someArg(in, kept);
    args.push_back(a.arg);
    owned.push_back(a.owned);
  }
  const bool nullArgs = count > 0 && in.byte() == 0;
  const bool wantResult = in.byte() & 1;
  halmoret_variant result = halmoret_variant_i2(7);
  const std::int32_t number =
      checked("halmoret_invoke", halmoret_invoke(object, interfaceArg, memberArg, nullArgs ? nullptr : args.data(),
                                                 count, wantResult ? &result : nullptr));
  if (wantResult) {
    if (number != 0 && result.type != HALMORET_EMPTY) violated("a failed halmoret_invoke left a result");
    halmoret_variant_clear(&result);
  }
  // By reference the runtime may have put a value of its own in place.
  for (std::size_t i = 0; i < count; ++i)
    if (owned[i]) halmoret_variant_clear(&args[i].value);
}

void createOnce(Bytes& in) {
  const std::uint8_t pick = in.byte();
  const std::string progId = pick < 200 ? (pick & 1 ? "Halmoret.Scannable" : "Halmoret.Activate") : in.text(20);
  halmoret_object* made = nullptr;
  const std::int32_t number = checked("halmoret_create_object", halmoret_create_object(progId.c_str(), &made));
  if ((number == 0) != (made != nullptr)) violated("halmoret_create_object's object does not match its outcome");
  if (made) host->objects.push_back(made);
}

void Host::call(Bytes& bytes) {
  switch (bytes.byte() % 8) {
    case 0: createOnce(bytes); break;
    case 1: {
      halmoret_variant id = halmoret_variant_i4(1);
      const std::string progId = someText(bytes);
      const std::int32_t number = checked("halmoret_clsid_from_progid", halmoret_clsid_from_progid(progId.c_str(), &id));
      if (number != 0 && id.type != HALMORET_EMPTY) violated("a failed halmoret_clsid_from_progid left a value");
      halmoret_variant_clear(&id);
      break;
    }
    case 2: {
      const std::size_t pick = bytes.byte() % (objects.size() + 1);
      if (pick < objects.size()) {
        halmoret_release(objects[pick]);
        objects[pick] = nullptr;
      }
      break;
    }
    case 3:
      if (halmoret_object* copy = halmoret_add_ref(someObject(bytes))) objects.push_back(copy);
      break;
    case 4: (void)checked("halmoret_run_event_loop", halmoret_run_event_loop(0)); break;
    default: invokeOnce(bytes); break;
  }
}

// What a callback does, as the input says; it may call back in.
std::int32_t Host::answer(void* context) {
  Host& self = *static_cast<Host*>(context);
  if (!self.in) return 0;  // a timer tick outside any input
  Bytes& in = *self.in;
  const std::uint8_t what = in.byte();
  if (what < 96) return 0;
  if (what < 128) {
    const std::int32_t numbers[] = {HALMORET_E_FAILED, HALMORET_E_INVALID_ARGUMENT, HALMORET_E_OBJECT_NOT_SET,
                                    static_cast<std::int32_t>(in.bytes(4))};
    return numbers[what % std::size(numbers)];
  }
  if (what < 224) {
    ++self.callbackDepth;
    if (self.callbackDepth < 80) self.call(in);
    --self.callbackDepth;
    return 0;
  }
  if (what < 254) {  // a release from inside the keyboard's own call
    const std::size_t pick = in.byte() % (self.objects.size() + 1);
    if (pick < self.objects.size()) {
      halmoret_release(self.objects[pick]);
      self.objects[pick] = nullptr;
    }
    return 0;
  }
  halmoret_application_close();  // the "quit" key
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = new Host;  // never ended: the process exits with it, as a careless host does
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // A callback of the last input may have closed the application.
  if (halmoret_run_event_loop(0) == HALMORET_E_INVALID_ARGUMENT) host->open();
  host->in = &in;
  for (const char* progId : {"Halmoret.Scannable", "Halmoret.Activate"}) {
    halmoret_object* made = nullptr;
    if (halmoret_create_object(progId, &made) != 0)
      violated(std::string(progId) + " cannot be created: " + halmoret_error_text());
    host->objects.push_back(made);
  }
  for (int calls = 0; !in.empty() && calls < 32; ++calls) host->call(in);
  host->in = nullptr;
  for (halmoret_object* object : host->objects) halmoret_release(object);
  host->objects.clear();
  (void)halmoret_run_event_loop(0);  // what the windows put off
  return 0;
}
