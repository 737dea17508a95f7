/*
 * Constructs a keyboard with the standard keys and the given identity.
 */
#include "core/keyboard.h"

#include <utility>

namespace halmoret::core {

Keyboard::Keyboard(std::string strClassID)
    : strClassID_(std::move(strClassID)), Keys_(standardKeys()) {}

}  // namespace halmoret::core
