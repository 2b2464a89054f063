/*
 * Supplies a factory that returns null in place of a dialog.
 */
#include "user_interface.h"

namespace tarnwick::twain {

std::unique_ptr<UserInterface> MakeUserInterface() { return nullptr; }

}  // namespace tarnwick::twain
