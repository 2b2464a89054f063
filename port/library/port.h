// A port library's scanner as the DD functions of include/tessport/tessport.h reach it. Each port
// library implements Port over its own system's calls and defines ThePort(); port_exports.cpp
// makes the DD functions of it, so that every port library answers the driver alike.
#pragma once

#include <cstdint>

namespace tessport {

class Port {
public:
    // DDInit: takes up the configuration anew.
    virtual void Init() = 0;
    // DDExit: lets go of everything the port holds.
    virtual void Exit() = 0;
    // true = success, as the DD functions' 0.
    virtual bool IsReady() = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // All `count` bytes moved, or false.
    virtual bool Read(void* buffer, std::uint32_t count) = 0;
    virtual bool Write(const void* buffer, std::uint32_t count) = 0;

protected:
    ~Port() = default;
};

// The one port of this port library; each port library defines it.
Port& ThePort();

}  // namespace tessport
