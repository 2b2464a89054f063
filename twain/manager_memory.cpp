/*
 * Each of the four memory operations goes to the source manager's function when the stored entry
 * point has one, else to its Global* counterpart. The choice is made per call, so the entry point
 * must not change while a handle is in use.
 */
#include "manager_memory.h"

#include <algorithm>

namespace tarnwick::twain {

TW_HANDLE ManagerMemory::Allocate(std::size_t bytes) const {
    // A request for 0 bytes is raised to 1.
    const auto size = static_cast<TW_UINT32>(std::max<std::size_t>(bytes, 1));
    if (entry_.DSM_MemAllocate != nullptr) return entry_.DSM_MemAllocate(size);
    return GlobalAlloc(GPTR, size);
}

void ManagerMemory::Free(TW_HANDLE handle) const {
    if (handle == nullptr) return;
    if (entry_.DSM_MemFree != nullptr) {
        entry_.DSM_MemFree(handle);
    } else {
        GlobalFree(handle);
    }
}

void* ManagerMemory::Lock(TW_HANDLE handle) const {
    if (entry_.DSM_MemLock != nullptr) return entry_.DSM_MemLock(handle);
    return GlobalLock(handle);
}

void ManagerMemory::Unlock(TW_HANDLE handle) const {
    if (entry_.DSM_MemUnlock != nullptr) {
        entry_.DSM_MemUnlock(handle);
    } else {
        GlobalUnlock(handle);
    }
}

}  // namespace tarnwick::twain
