// The host kit's components as a keyboard calls them (through host_services):
// each call reaches the host's callback with the keyboard's arguments, a
// failing callback fails the keyboard's call, and the components go with
// the kit.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/host/host_services.h>
#include <halmoret/host/progids.h>
#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/host_kit.h>
#include <halmoret/hostkit/host_kit_c.h>
#include "support/automation_error.h"

namespace halmoret::hostkit {
namespace {

using namespace automation;

constexpr const char* kIdentity = "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}";

class HostKitTest : public ::testing::Test {
 protected:
  // The class table belongs to the whole process, so the entry is taken out again in the
  // destructor. Its factory gives an empty object: the tests need only the class id to be found,
  // never a Publisher.
  HostKitTest() { ClassTable::process().add({host::progid::Publisher, kIdentity, [] { return ObjectPtr(); }}); }
  ~HostKitTest() override { ClassTable::process().remove(host::progid::Publisher); }

  // Callbacks that write what they were given into `heard`.
  Callbacks recording() {
    return {
        .onCall = [this](std::string_view progId, std::string_view method,
                         const Args& args) { seen.push_back(std::string(progId) + "." + std::string(method) + "(" + describe(args) + ")"); },
        .VKInit = [this](std::int16_t kind, const std::string& version,
                         const std::string& id) { heard.push_back("VKInit " + std::to_string(kind) + " [" + version + "] " + id); },
        .VKPressed = [this](const std::string& id) { heard.push_back("VKPressed " + id); },
        .VKGoNext = [this](const std::string& id) { heard.push_back("VKGoNext " + id); },
        .VKRemoveMe = [this](const std::string& id) { heard.push_back("VKRemoveMe " + id); },
        .Communicate = [this](const std::string& text, const std::string& id) { heard.push_back("Communicate " + text + " " + id); },
    };
  }

  std::vector<std::string> seen;   // by onCall
  std::vector<std::string> heard;  // by the method callbacks
};

// The strings in seen show how each argument travelled: "i2 1" is a 16-bit integer, "s" a string
// by value and "&s" one by reference. The keyboard gives VKInit only its id; the kind 1 and the
// version are added on the way, and the brackets in heard make the version's trailing space
// visible.
TEST_F(HostKitTest, EachCallReachesItsCallbackWithTheKeyboardsArguments) {
  HostKit kit(recording());
  const std::string id = kIdentity;
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string seen;
    std::string heard;
  };
  const Case cases[] = {
      {"VKInit", [&] { host::VKInit(id); }, R"(Wexmoor.clsWexmoor.VKInit(i2 1, s "1.2.3.4. ", &s ")" + id + "\")",
       "VKInit 1 [1.2.3.4. ] " + id},
      {"VKPressed", [&] { host::VKPressed(id); }, R"(Wexmoor.clsWexmoor.VKPressed(&s ")" + id + "\")", "VKPressed " + id},
      {"VKGoNext", [&] { host::VKGoNext(id); }, R"(Wexmoor.clsWexmoor.VKGoNext(&s ")" + id + "\")", "VKGoNext " + id},
      {"VKRemoveMe", [&] { host::VKRemoveMe(id); }, R"(Wexmoor.clsWexmoor.VKRemoveMe(&s ")" + id + "\")",
       "VKRemoveMe " + id},
      {"Communicate", [&] { host::Communicate("όλοι μόνος πάντα άγγελος", id); },
       R"(Interface.Sentence.Communicate(&s "όλοι μόνος πάντα άγγελος", &s ")" + id + "\")",
       "Communicate όλοι μόνος πάντα άγγελος " + id},
  };
  // Both lists are compared whole, so a call that reached its callback twice, or a second callback
  // as well, would fail its row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    heard.clear();
    c.call();
    EXPECT_EQ(seen, std::vector<std::string>{c.seen});
    EXPECT_EQ(heard, std::vector<std::string>{c.heard});
  }
}

TEST_F(HostKitTest, TheClassIdUtilityAnswersFromTheClassTableAndTellsOnCall) {
  HostKit kit(recording());
  EXPECT_EQ(host::GetClassID(host::progid::Publisher), kIdentity);
  // This component has no callback of its own, so onCall is the only way a host learns of the
  // call. The id itself comes from the entry the fixture registered.
  EXPECT_EQ(seen, std::vector<std::string>{R"(Pindrel.clsClassID.GetClassID(s "Halmoret.Publisher"))"});
  EXPECT_AUTOMATION_ERROR(host::GetClassID("Nobody.Here"), errc::CannotCreate,
                          "Can't create object: no class is registered as \"Nobody.Here\"");
}

TEST_F(HostKitTest, EmptyCallbacksAcceptEveryCall) {
  // Every callback is an empty std::function, and calling one of those throws
  // std::bad_function_call. The kit therefore has to look before it calls and treat an absent
  // callback as success.
  HostKit kit({});
  EXPECT_NO_THROW(host::VKInit(kIdentity));
  EXPECT_NO_THROW(host::VKPressed(kIdentity));
  EXPECT_NO_THROW(host::Communicate("text", kIdentity));
}

// A failing callback, or an onCall that refuses, ends the keyboard's call
// with the host's own error; a refused call is not handled.
TEST_F(HostKitTest, AnErrorFromTheHostFailsTheCall) {
  struct Case {
    const char* name;
    bool refuseInOnCall;
  };
  for (const Case c : {Case{"callback fails", false}, Case{"onCall refuses", true}}) {
    SCOPED_TRACE(c.name);
    // Made afresh in each round, because one of its callbacks is replaced below and the whole is
    // then moved into the kit.
    Callbacks callbacks = recording();
    auto fail = [] { throw Error(errc::Failed, "the host is busy"); };
    if (c.refuseInOnCall)
      callbacks.onCall = [fail](std::string_view, std::string_view, const Args&) { fail(); };
    else
      callbacks.VKPressed = [this, fail](const std::string& id) {
        // Recorded before it fails, so the count at the end tells the two cases apart: 1 when the
        // callback ran and failed, 0 when onCall refused and the callback was never reached.
        heard.push_back("VKPressed " + id);
        fail();
      };
    heard.clear();
    // Lives for one round only, so its components are gone before the next round registers its
    // own.
    HostKit kit(std::move(callbacks));
    EXPECT_AUTOMATION_ERROR(host::VKPressed(kIdentity), errc::Failed, "the host is busy");
    EXPECT_EQ(heard.size(), c.refuseInOnCall ? 0u : 1u);
  }
}

TEST_F(HostKitTest, ComponentsGoWithTheKitButObjectsKeepTheirCallbacks) {
  ObjectPtr hub;
  {
    HostKit kit(recording());
    // Created while the kit lives and kept past its end. It must hold the callbacks itself, since
    // the kit that was given them is destroyed at the closing brace.
    hub = CreateObject(host::progid::Hub).value();
  }
  for (const char* progId : {host::progid::ClassIdUtility, host::progid::Hub, host::progid::Sentence}) {
    SCOPED_TRACE(progId);
    const Result<ObjectPtr> created = CreateObject(progId);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().number(), errc::CannotCreate);
  }
  Variant identity = kIdentity;
  // Goes straight to the object and needs no registration, so it still works when creating a new
  // one is refused.
  ASSERT_TRUE(hub->invoke("VKGoNext", {Arg::byRef(identity)}).ok());
  EXPECT_EQ(heard, std::vector<std::string>{"VKGoNext " + std::string(kIdentity)});
}

// The callbacks of a host built against a release whose structure ended
// after vk_pressed.
struct OlderCallbacks {
  std::size_t size;
  void* context;
  std::int32_t (*vk_init)(void*, std::int16_t, const char*, const char*);
  std::int32_t (*vk_pressed)(void*, const char*);
};

TEST_F(HostKitTest, TheCallbacksSizeIsCheckedAndAnOlderSmallerOneAccepted) {
  std::vector<std::string> pressed;
  // The null vk_init counts as absent, like the members this structure is too short to have. The
  // lambda captures nothing, so it converts to a C function pointer; the vector reaches it through
  // the context, and 0 reports success.
  OlderCallbacks older{sizeof(OlderCallbacks), &pressed, nullptr, [](void* context, const char* id) {
                         static_cast<std::vector<std::string>*>(context)->push_back(id);
                         return std::int32_t{0};
                       }};
  halmoret_host_kit* kit = nullptr;
  ASSERT_EQ(halmoret_host_kit_open(reinterpret_cast<const halmoret_host_callbacks*>(&older), &kit), 0)
      << halmoret_error_text();
  EXPECT_NO_THROW(host::VKPressed(kIdentity));
  EXPECT_NO_THROW(host::VKGoNext(kIdentity));  // beyond the older structure: absent, so accepted
  EXPECT_NO_THROW(host::Communicate("text", kIdentity));
  EXPECT_EQ(pressed, std::vector<std::string>{kIdentity});
  halmoret_host_kit_close(kit);

  // Both sizes are computed, so the expected messages stay right when the structure grows in the
  // header.
  const std::string smallest = std::to_string(HALMORET_HOST_CALLBACKS_MIN_SIZE);
  const std::string whole = std::to_string(sizeof(halmoret_host_callbacks));
  struct Row {
    const char* name;
    std::size_t size;
    std::string text;
  };
  // One row on each side of the accepted range: nothing at all, the size field alone, and 8 bytes
  // more than this library knows.
  const Row rows[] = {
      {"zero", 0, "halmoret_host_kit_open: callbacks->size is 0, below the smallest structure (" + smallest +
                      "): set it to sizeof(halmoret_host_callbacks)"},
      {"no room for the context", sizeof(std::size_t),
       "halmoret_host_kit_open: callbacks->size is " + std::to_string(sizeof(std::size_t)) +
           ", below the smallest structure (" + smallest + "): set it to sizeof(halmoret_host_callbacks)"},
      {"a newer release's", sizeof(halmoret_host_callbacks) + 8,
       "halmoret_host_kit_open: callbacks->size is " + std::to_string(sizeof(halmoret_host_callbacks) + 8) +
           ", larger than this library's structure (" + whole + "): the host was built for a newer release"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The 8 bytes after the structure give the largest row real memory behind the size it claims,
    // and the braces set all of it to zero.
    struct {
      halmoret_host_callbacks callbacks;
      char newer[8];
    } given{};
    given.callbacks.size = row.size;
    // Set back each time, so the check below shows that a refused open hands out no kit.
    kit = nullptr;
    EXPECT_EQ(halmoret_host_kit_open(&given.callbacks, &kit), HALMORET_E_INVALID_ARGUMENT);
    EXPECT_EQ(halmoret_error_text(), row.text);
    EXPECT_EQ(kit, nullptr);
  }
}

// A host that opens a new kit before it ends the old one: the old kit's end
// leaves the new kit's components registered and working.
TEST_F(HostKitTest, AKitsEndRemovesOnlyWhatItRegistered) {
  // Both kits register the same names, and the second one takes them over. When the first one ends
  // it must remove a name only if the entry is still its own, or the newer kit's components would
  // vanish with it.
  auto older = std::make_unique<HostKit>(Callbacks{.VKPressed = [this](const std::string&) { heard.push_back("older"); }});
  HostKit newer(Callbacks{.VKPressed = [this](const std::string&) { heard.push_back("newer"); }});
  older.reset();
  for (const char* progId : {host::progid::ClassIdUtility, host::progid::Hub, host::progid::Sentence}) {
    SCOPED_TRACE(progId);
    EXPECT_TRUE(CreateObject(progId).ok());
  }
  EXPECT_NO_THROW(host::VKPressed(kIdentity));
  EXPECT_EQ(heard, std::vector<std::string>{"newer"});
}

TEST_F(HostKitTest, CallsAreCheckedAgainstTheHostInterfaces) {
  HostKit kit(recording());
  ObjectPtr hub = CreateObject(host::progid::Hub).value();
  // An unknown name and a call with one argument where VKInit takes three are told apart by their
  // error numbers. Both are refused before any callback runs, which the empty heard shows.
  const Result<Variant> noMember = hub->invoke("VKPush", {});
  ASSERT_FALSE(noMember.ok());
  EXPECT_EQ(noMember.error().number(), errc::NoMember);
  const Result<Variant> tooFew = hub->invoke("VKInit", {Arg::byValue(std::int16_t{1})});
  ASSERT_FALSE(tooFew.ok());
  EXPECT_EQ(tooFew.error().number(), errc::WrongArguments);
  EXPECT_TRUE(heard.empty());
}

// Whatever a host's callback throws, from the C++ kit or from a C callback
// written in C++, ends the call with an error, through the C++ and the C
// call alike; nothing passes on to the keyboard or the host's caller.
struct Thrown {
  const char* name;
  void (*raise)();
  std::int32_t number;
  std::string text;
};

struct PlainStruct {
  int code;
};

// Only exceptions derived from std::exception bring their own text, and only Error brings its own
// number as well. Everything else, the std::string included, becomes errc::Internal with one fixed
// text.
const Thrown thrownKinds[] = {
    {"int", [] { throw 7; }, errc::Internal, "Internal error: the call threw an exception of unknown type"},
    {"std::string", [] { throw std::string("busy"); }, errc::Internal,
     "Internal error: the call threw an exception of unknown type"},
    {"plain struct", [] { throw PlainStruct{3}; }, errc::Internal,
     "Internal error: the call threw an exception of unknown type"},
    {"std::runtime_error", [] { throw std::runtime_error("the host is gone"); }, errc::Internal, "the host is gone"},
    {"automation::Error", [] { throw Error(errc::Failed, "the host is busy"); }, errc::Failed, "the host is busy"},
};

// Shared with both callbacks and set before each kit is opened, since neither of them captures
// anything.
void (*throwing)() = nullptr;  // what the C callback throws

// Lets a C++ exception out through a C callback, so the library has to catch it at that call; the
// 0 is reached only if nothing was thrown.
std::int32_t throwingPress(void*, const char*) {
  throwing();
  return 0;
}

TEST_F(HostKitTest, AnythingACallbackThrowsBecomesAnError) {
  for (const bool fromC : {false, true}) {
    for (const Thrown& t : thrownKinds) {
      SCOPED_TRACE(std::string(t.name) + (fromC ? " from the C kit" : " from the C++ kit"));
      throwing = t.raise;
      // Just one of the two kits is opened in each round, so the hub created below belongs to the
      // kind named in the trace.
      std::unique_ptr<HostKit> kit;
      halmoret_host_kit* cKit = nullptr;
      if (fromC) {
        halmoret_host_callbacks callbacks{};
        callbacks.size = sizeof callbacks;
        callbacks.vk_pressed = throwingPress;
        ASSERT_EQ(halmoret_host_kit_open(&callbacks, &cKit), 0) << halmoret_error_text();
      } else {
        kit = std::make_unique<HostKit>(Callbacks{.VKPressed = [](const std::string&) { throwing(); }});
      }
      // The first pass goes through the C++ interface, where the failure has to come back as a
      // Result and not as an exception.
      ObjectPtr hub = CreateObject(host::progid::Hub).value();
      Variant identity = kIdentity;
      const Result<Variant> cxx = hub->invoke("VKPressed", {Arg::byRef(identity)});
      ASSERT_FALSE(cxx.ok());
      EXPECT_EQ(cxx.error().number(), t.number);
      EXPECT_EQ(cxx.error().description(), t.text);

      // The same failure again through the C interface, with the kit still open: the number is now
      // the return value, and the text has to be fetched separately.
      halmoret_object* cHub = nullptr;
      ASSERT_EQ(halmoret_create_object(host::progid::Hub, &cHub), 0) << halmoret_error_text();
      halmoret_arg id = {halmoret_variant_string(kIdentity), 1};
      EXPECT_EQ(halmoret_invoke(cHub, nullptr, "VKPressed", &id, 1, nullptr), t.number);
      EXPECT_EQ(halmoret_error_text(), t.text);
      // The argument's string was made by this test and the call does not take it over, so it is
      // cleared here even though the call failed.
      halmoret_variant_clear(&id.value);
      halmoret_release(cHub);
      // In the C++ rounds cKit is still null here, so closing a null kit has to be harmless; the
      // C++ kit ends with its unique_ptr.
      halmoret_host_kit_close(cKit);
    }
  }
}

}  // namespace
}  // namespace halmoret::hostkit
