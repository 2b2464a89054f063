// What the driver needs from the operating system. One implementation file per OS;
// nothing else in the driver looks at the OS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::platform {

using ModuleHandle = void*;

// Loads the port library the way the OS's convention says (see the implementation files).
// Returns null when it cannot be loaded.
ModuleHandle LoadPortLibrary();
void* FindSymbol(ModuleHandle module, const char* name);
void UnloadModule(ModuleHandle module);

// Zero-filled memory from the process heap; null on failure.
void* HeapAllocZeroed(std::size_t bytes);
void HeapRelease(void* block);

void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace tarnwick::platform
