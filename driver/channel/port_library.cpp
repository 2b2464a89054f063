/*
 * Loads the port library at run time, looks up its functions by name and passes port calls on to
 * them. Load is the only way to get an object, so its functions are bound before the first call.
 * open_ keeps DDOpen and DDClose paired, and the destructor closes the port before unloading the
 * code that does the closing.
 */
#include "port_library.h"

#include <new>

#include "platform/platform.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;

template <typename F>
bool Bind(void* module, const char* name, F& target) {
    target = reinterpret_cast<F>(platform::FindSymbol(module, name));
    return target != nullptr;
}

}  // namespace

std::unique_ptr<PortLibrary> PortLibrary::Load() {
    void* module = platform::LoadPortLibrary();
    if (module == nullptr) return nullptr;
    Functions f{};
    bool bound = Bind(module, "DDGetOpsys", f.getOpsys) && Bind(module, "DDInit", f.init) &&
                 Bind(module, "DDIsReady", f.isReady) && Bind(module, "DDOpen", f.open) &&
                 Bind(module, "DDClose", f.close) && Bind(module, "DDRead", f.read) &&
                 Bind(module, "DDWrite", f.write) && Bind(module, "DDExit", f.exit) &&
                 Bind(module, "DDSave", f.save);
    // No object owns the module yet, so this path and the next unload it here; after construction
    // the destructor does.
    if (!bound) {
        platform::UnloadModule(module);
        return nullptr;
    }
    std::unique_ptr<PortLibrary> port(new (std::nothrow) PortLibrary(module, f));
    if (!port) {
        platform::UnloadModule(module);
        return nullptr;
    }
    std::int32_t opsys = f.getOpsys();
    // Kinds 3 and 4 point DDInit at a registry key, every other kind at win.ini.
    if (opsys == 3 || opsys == 4) {
        f.init(kHkeyCurrentUser, "Software\\VARDO\\Brevant", "", 0, "TOLVEN");
    } else {
        f.init(0, "win.ini", "TOLVENDRV", 1, "TOLVEN");
    }
    return port;
}

PortLibrary::~PortLibrary() {
    Close();
    platform::UnloadModule(module_);
}

bool PortLibrary::Open() {
    if (open_) return true;
    if (fn_.open() != 0) return false;
    open_ = true;
    return true;
}

void PortLibrary::Close() {
    // Makes a repeated Close harmless, such as the destructor's after an explicit one.
    if (!open_) return;
    fn_.close(0);
    open_ = false;
}

std::int32_t PortLibrary::Read(void* buffer, std::uint32_t count) { return fn_.read(buffer, count); }

std::int32_t PortLibrary::Write(const void* buffer, std::uint32_t count) { return fn_.write(buffer, count); }

bool PortLibrary::IsReady() { return fn_.isReady() == 0; }

std::int32_t PortLibrary::OpsysKind() { return fn_.getOpsys(); }

}  // namespace tarnwick
