// Memory handed between the data source and the application: containers and native images are
// allocated with the source manager's allocator when it gave one (DAT_ENTRYPOINT), else with
// GlobalAlloc, fixed and zeroed, so that the handle also works as a pointer for applications
// that do not lock it.
#pragma once

#include <cstddef>

#include "twain_defs.h"

namespace tarnwick::twain {

class ManagerMemory {
public:
    void Use(const TW_ENTRYPOINT& entry) { entry_ = entry; }
    void Forget() { entry_ = {}; }
    bool HasEntryPoint() const { return entry_.DSM_Entry != nullptr; }
    DSMENTRYPROC ManagerEntry() const { return entry_.DSM_Entry; }

    // Zeroed memory of `bytes` bytes (at least one); null when there is none.
    TW_HANDLE Allocate(std::size_t bytes) const;
    void Free(TW_HANDLE handle) const;
    void* Lock(TW_HANDLE handle) const;
    void Unlock(TW_HANDLE handle) const;

private:
    TW_ENTRYPOINT entry_{};
};

// A handle locked for the object's life.
class LockedHandle {
public:
    LockedHandle(const ManagerMemory& memory, TW_HANDLE handle)
        : memory_(memory), handle_(handle), data_(handle != nullptr ? memory.Lock(handle) : nullptr) {}
    ~LockedHandle() {
        if (data_ != nullptr) memory_.Unlock(handle_);
    }
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

    std::byte* Data() const { return static_cast<std::byte*>(data_); }

private:
    const ManagerMemory& memory_;
    TW_HANDLE handle_;
    void* data_;
};

}  // namespace tarnwick::twain
