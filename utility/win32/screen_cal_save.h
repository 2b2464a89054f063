#pragma once

namespace ostrel {

// Writes <windows>\TWAIN\CALIBRAT\SCREEN.CAL for the gamma value, creating the directories as
// needed without touching the process's current directory. 0, or -2 (not created) or -3 (a
// short write; the partial file is deleted).
int SaveScreenCalFile(double gamma);

}  // namespace ostrel
