// Sets an environment variable for the rest of the test process (one file per OS).
#pragma once

void SetEnvironment(const char* name, const char* value);
