/*
 * Tests a structure size given by a caller against the smallest size, the largest size and then
 * the byte range of each listed member, and throws with the reason at the first test that fails.
 */
#include "hostkit/size_first_p.h"

namespace halmoret::hostkit {

void requireWholeMembers(const SizedLayout& layout, std::size_t size, const char* function) {
  const auto refuse = [&](const std::string& why) {
    return automation::Error(automation::errc::InvalidCall, std::string(function) + ": " + layout.field + " is " +
                                                                std::to_string(size) + ", " + why);
  };
  const std::string sizeofType = std::string("sizeof(") + layout.type + ")";
  if (size < layout.smallest)
    throw refuse("below the smallest structure (" + std::to_string(layout.smallest) + "): set it to " + sizeofType);
  if (size > layout.whole)
    throw refuse("larger than this library's structure (" + std::to_string(layout.whole) +
                 "): the host was built for a newer release");
  // A size equal to a member's offset or end passes: for a member at bytes 8 to 16, 8 and 16 are
  // accepted and 9 to 15 refused.
  for (const SizedMember& m : layout.members)
    if (m.offset < size && size < m.offset + m.size)
      throw refuse("which ends inside member " + std::string(m.name) + " (bytes " + std::to_string(m.offset) +
                   " to " + std::to_string(m.offset + m.size) + "): set it to " + sizeofType);
}

}  // namespace halmoret::hostkit
