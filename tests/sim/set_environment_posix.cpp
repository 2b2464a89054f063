/*
 * Sets the variable with setenv, whose last argument 1 replaces an existing value.
 */
#include <cstdlib>

#include "set_environment.h"

void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }
