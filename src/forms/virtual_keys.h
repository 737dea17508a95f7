#pragma once
// The platform's virtual-key codes (letters 65-90, digits 48-57, Space 32,
// Enter 13, arrows 37-40, ...): the codes key handlers of the kit see.

#include <cstdint>

namespace halmoret::forms {

namespace vk {
inline constexpr std::int16_t Enter = 13;
inline constexpr std::int16_t Space = 32;
}  // namespace vk

}  // namespace halmoret::forms
