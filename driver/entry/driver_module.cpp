#include "driver_module.h"

#include <new>

#include "esc/esc_engine.h"
#include "fs/fs_engine.h"
#include "probe.h"

namespace tarnwick {

namespace {

DriverModule g_module;

ScanEngine* CreateEngine(bool fsCapable, DriverContext& context) {
    if (fsCapable) return new (std::nothrow) FsEngine(context);
    return new (std::nothrow) EscEngine(context);
}

}  // namespace

DriverModule& Module() { return g_module; }

bool LoadDriver() {
    DriverModule& m = g_module;
    m.port = PortLibrary::Load().release();
    if (m.port == nullptr) return false;
    if (!m.port->IsReady()) {
        delete m.port;
        m.port = nullptr;
        return false;
    }
    m.context = DriverContext{m.port, nullptr};
    m.fsCapable = RunProbe(*m.port);
    // Without memory for the engine the library still loads; the exports then refuse.
    m.engine = CreateEngine(m.fsCapable, m.context);
    return true;
}

void UnloadDriver() {
    DriverModule& m = g_module;
    if (m.engine != nullptr) {
        m.engine->Close();
        delete m.engine;
        m.engine = nullptr;
    }
    delete m.port;
    m = DriverModule{};  // as a fresh load finds it
}

}  // namespace tarnwick
