// The identity probe run at load: one ESC 'I' exchange decides which engine the scanner gets.
#pragma once

namespace tarnwick {

class PortLibrary;

// True when the scanner reports the FS command set. Any failure is silent and answers
// false; the port is then left as the failure left it (the engine's own Open accepts an
// open port).
bool RunProbe(PortLibrary& port);

}  // namespace tarnwick
