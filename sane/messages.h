// What the backend tells on standard error. A frontend's user did not ask for a backend's
// chatter: by the SANE convention it appears only when SANE_DEBUG_TARNWICK asks for it. A fault
// the person has to put right (the scanner may not be opened by this user) is told regardless.
#pragma once

#include <string>

namespace tarnwick::sane {

// Reads SANE_DEBUG_TARNWICK (a level; unset, empty or 0: quiet). Called at sane_init.
void ConfigureMessages(const char* debugLevel);

// A failure or a warning, told from level 1 on.
void Debug(const std::string& message);

// A fault the person must act on, told always.
void Alert(const std::string& message);

}  // namespace tarnwick::sane
