// DS_Entry, the data source's one export: identity, the source manager's entry points, opening
// and closing, status; everything else goes to the open source. Nothing thrown leaves it.
#include <string>
#include <vector>

#include "catch_all.h"
#include "data_source.h"

namespace tarnwick::twain {

namespace {

// Plain module state: the open source is ended by MSG_CLOSEDS, never while the module unloads
// (which would unload the driver under the loader's lock).
struct Module {
    std::vector<ScannerEntry> scanners;
    std::size_t nextIdentity = 0;
    TW_UINT16 condition = TWCC_SUCCESS;
    ManagerMemory memory;
    DataSource* open = nullptr;
};
Module module;

std::string ModuleFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleFolder), &self);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    return folder.substr(0, folder.find_last_of('\\'));
}

const std::vector<ScannerEntry>& Scanners() {
    if (module.scanners.empty()) module.scanners = ReadScannerList(ModuleFolder());
    return module.scanners;
}

constexpr Reply Failure(TW_UINT16 condition) { return {TWRC_FAILURE, condition}; }

// MSG_GET names the scanners in turn, so that a manager that asks until a name repeats lists each.
Reply GetIdentity(TW_IDENTITY& identity) {
    if (module.open != nullptr) {
        identity = module.open->Identity();
        return {};
    }
    const std::vector<ScannerEntry>& scanners = Scanners();
    FillIdentity(scanners[module.nextIdentity++ % scanners.size()], identity);
    return {};
}

Reply OpenSource(const TW_IDENTITY* application, TW_IDENTITY& identity) {
    if (module.open != nullptr) return Failure(TWCC_SEQERROR);
    // The scanner the application chose by name; the first for an identity without one.
    const std::vector<ScannerEntry>& scanners = Scanners();
    const ScannerEntry* chosen = &scanners.front();
    for (const ScannerEntry& scanner : scanners) {
        if (strncmp(scanner.productName.c_str(), identity.ProductName, sizeof identity.ProductName) == 0) {
            chosen = &scanner;
        }
    }
    FillIdentity(*chosen, identity);
    TW_UINT16 condition = TWCC_SUCCESS;
    std::unique_ptr<DataSource> source =
        DataSource::Open(*chosen, ModuleFolder(), application != nullptr ? *application : TW_IDENTITY{}, identity,
                         module.memory, condition);
    if (!source) return Failure(condition);
    module.open = source.release();
    return {};
}

Reply CloseSource() {
    if (module.open == nullptr || module.open->State() != 4) return Failure(TWCC_SEQERROR);
    delete module.open;
    module.open = nullptr;
    module.memory.Forget();
    return {};
}

Reply Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
        if (data == nullptr) return Failure(TWCC_BADVALUE);
        *static_cast<TW_STATUS*>(data) = {module.condition, 0};
        module.condition = TWCC_SUCCESS;
        return {};
    }
    if (group == DG_CONTROL && dat == DAT_IDENTITY) {
        if (data == nullptr) return Failure(TWCC_BADVALUE);
        auto& identity = *static_cast<TW_IDENTITY*>(data);
        switch (msg) {
            case MSG_GET: return GetIdentity(identity);
            case MSG_OPENDS: return OpenSource(origin, identity);
            case MSG_CLOSEDS: return CloseSource();
            default: return Failure(TWCC_BADPROTOCOL);
        }
    }
    if (group == DG_CONTROL && dat == DAT_ENTRYPOINT && msg == MSG_SET) {
        if (module.open != nullptr) return Failure(TWCC_SEQERROR);
        const auto* entry = static_cast<const TW_ENTRYPOINT*>(data);
        if (entry == nullptr || entry->Size < sizeof(TW_ENTRYPOINT)) return Failure(TWCC_BADVALUE);
        module.memory.Use(*entry);
        return {};
    }
    if (module.open == nullptr) {
        return Failure(DataSource::IsOperation(group, dat, msg) ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
    }
    return module.open->Handle(group, dat, msg, data);
}

}  // namespace

}  // namespace tarnwick::twain

using namespace tarnwick::twain;

extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                     TW_MEMREF data) {
    constexpr Reply kOutOfMemory{TWRC_FAILURE, TWCC_LOWMEMORY};
    constexpr Reply kThrew{TWRC_FAILURE, TWCC_BUMMER};
    // The data group's flags (DF_*) are not part of the group.
    const Reply reply =
        c_boundary::CatchAll(kOutOfMemory, kThrew, [&] { return Dispatch(origin, group & 0xFFFF, dat, msg, data); });
    if (reply.code == TWRC_FAILURE) module.condition = reply.condition;
    return reply.code;
}
