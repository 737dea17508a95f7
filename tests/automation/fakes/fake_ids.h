#pragma once
// Names and GUIDs of the fake modules' classes, shared by the fakes and the tests.

namespace fake {
inline constexpr const char* ThingProgId = "Fake.Thing";
inline constexpr const char* ThingClsid = "{F0000000-0000-4000-8000-000000000011}";
inline constexpr const char* FailingProgId = "Fake.Failing";
inline constexpr const char* FailingClsid = "{F0000000-0000-4000-8000-000000000012}";
inline constexpr const char* LibraryGuid = "{F0000000-0000-4000-8000-000000000000}";
// The class of the second module (fake_second).
inline constexpr const char* SecondProgId = "Fake.Second";
inline constexpr const char* SecondClsid = "{F0000000-0000-4000-8000-000000000031}";
inline constexpr const char* SecondLibraryGuid = "{F0000000-0000-4000-8000-000000000030}";
// A class the test host puts in its own class table; Fake.Thing looks it up.
inline constexpr const char* HostProgId = "Test.Host";
}  // namespace fake
