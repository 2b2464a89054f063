// One open scanner as a TWAIN data source: the states 4 to 7, each operation checked against the
// states it is allowed in, capability negotiation, enabling with or without the dialog, and the
// transfers of the pages.
#pragma once

#include <memory>
#include <string>

#include "capabilities.h"
#include "driver_library.h"
#include "manager_memory.h"
#include "negotiation.h"
#include "notifier.h"
#include "page_job.h"
#include "scanner_list.h"
#include "scanner_session.h"
#include "user_interface.h"

namespace tarnwick::twain {

class DataSource {
public:
    // Loads the driver and the port for `scanner` (the driver from `folder`) and opens the scanner;
    // null with `condition` set when it cannot.
    static std::unique_ptr<DataSource> Open(const ScannerEntry& scanner, const std::string& folder,
                                            const TW_IDENTITY& application, const TW_IDENTITY& self,
                                            const ManagerMemory& memory, TW_UINT16& condition);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // Whether a source handles this operation at all, in some state.
    static bool IsOperation(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg);

    int State() const { return state_; }
    const TW_IDENTITY& Identity() const { return self_; }
    // An operation of the open source (not IDENTITY, ENTRYPOINT or STATUS, which the module answers).
    Reply Handle(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

private:
    DataSource(std::unique_ptr<source::ScannerStack> stack, const TW_IDENTITY& application, const TW_IDENTITY& self,
               const ManagerMemory& memory);

    Reply Capability(TW_UINT16 msg, TW_CAPABILITY& capability);
    Reply Enable(TW_UINT16 msg, const TW_USERINTERFACE& ui);
    Reply Disable();
    Reply PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS& pending);
    Reply SetupFile(TW_UINT16 msg, TW_SETUPFILEXFER& setup);
    Reply ImageInfo(TW_IMAGEINFO& info) const;
    Reply ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT& layout);
    Reply ProcessEvent(TW_EVENT& event);
    Reply Transfer(TW_UINT16 dat, TW_MEMREF data);

    // Starts the first page of a batch; a failure leaves no job.
    Reply StartBatch();
    // Sends a message to the application after the current call (see Notifier).
    void Notify(TW_UINT16 message);
    // Sends it now, as the notifier's window procedure does.
    void Deliver(TW_UINT16 message);
    void NoteFailure(source::FailureKind kind);

    std::unique_ptr<source::ScannerStack> stack_;
    source::ScannerSession session_;
    const ManagerMemory& memory_;
    TW_IDENTITY application_;
    TW_IDENTITY self_;
    std::unique_ptr<Negotiation> defaults_;
    std::unique_ptr<Negotiation> negotiation_;
    int state_ = 4;
    bool online_ = true;
    bool feederLoaded_ = false;  // as the feeder last told
    bool showingUi_ = false;
    std::string fileName_;
    TW_UINT16 undelivered_ = MSG_NULL;  // for a source manager that takes no messages from a source
    std::unique_ptr<UserInterface> ui_;
    std::unique_ptr<PageJob> job_;
    std::unique_ptr<Notifier> notifier_;
};

}  // namespace tarnwick::twain
