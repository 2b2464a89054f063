#include <cstdlib>
#include <string>

#include "set_environment.h"

// _putenv removes a variable given an empty value; a blank-free empty profile reads the same.
void SetEnvironment(const char* name, const char* value) {
    std::string assignment = std::string(name) + "=" + value;
    _putenv(assignment.c_str());
}
