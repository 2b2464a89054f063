// The binding of the outside port library that carries every byte to the scanner.
#pragma once

#include <cstdint>
#include <memory>

#include "tessport/tessport.h"

namespace tarnwick {

class PortLibrary {
public:
    // Loads the port library, binds its nine functions, then calls DDGetOpsys and DDInit.
    // Null when the library cannot be loaded or lacks a function.
    static std::unique_ptr<PortLibrary> Load();
    ~PortLibrary();  // closes the port if open, unloads the library

    PortLibrary(const PortLibrary&) = delete;
    PortLibrary& operator=(const PortLibrary&) = delete;

    bool Open();   // success at once when already open
    void Close();  // DDClose(0) when open
    // DDRead / DDWrite results unchanged: 0 = all bytes transferred.
    std::int32_t Read(void* buffer, std::uint32_t count);
    std::int32_t Write(const void* buffer, std::uint32_t count);
    bool IsReady();
    std::int32_t OpsysKind();
    bool IsOpen() const { return open_; }

private:
    struct Functions {
        DDGetOpsysFunction getOpsys;
        DDInitFunction init;
        DDIsReadyFunction isReady;
        DDOpenFunction open;
        DDCloseFunction close;
        DDReadFunction read;
        DDWriteFunction write;
        DDExitFunction exit;
        DDSaveFunction save;
    };

    PortLibrary(void* module, const Functions& functions) : module_(module), fn_(functions) {}

    void* module_;
    Functions fn_;
    bool open_ = false;
};

}  // namespace tarnwick
