#include "scanner_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "failure_verdict.h"
#include "frame_format.h"
#include "messages.h"
#include "tarnwick/tarnwick.h"
#include "scan_window.h"

namespace tarnwick::sane {

namespace {

// A port library by its path, or a simulator profile for the configured simulator.
std::unique_ptr<source::ScannerStack> LoadStack(const DeviceEntry& entry, const LibraryPaths& paths,
                                                std::string& error) {
    using Kind = source::DeviceAddress::Kind;
    const Kind kind = entry.kind == DeviceEntry::Kind::PortLibrary ? Kind::PortLibrary : Kind::Simulator;
    return source::ScannerStack::Load({kind, entry.target}, paths.driver, error, paths.simulator);
}

// SANE's samples: 16 bits in the machine's byte order, 1 = black for bi-level pixels.
constexpr source::RowFormat kSaneRows{source::SampleOrder::Host, source::BilevelOnes::Black};

// The SANE status of a failure's verdict.
SANE_Status StatusFor(source::FailureKind kind) {
    switch (kind) {
        case source::FailureKind::NoDocuments: return SANE_STATUS_NO_DOCS;
        case source::FailureKind::Jam: return SANE_STATUS_JAMMED;
        case source::FailureKind::AccessDenied: return SANE_STATUS_ACCESS_DENIED;
        default: break;
    }
    return SANE_STATUS_IO_ERROR;
}

}  // namespace

ScannerDevice::ScannerDevice(std::unique_ptr<source::ScannerStack> stack)
    : stack_(std::move(stack)), session_(stack_->Api()) {}

SANE_Status ScannerDevice::Open(const DeviceEntry& entry, const LibraryPaths& paths,
                                std::unique_ptr<ScannerDevice>& device) {
    std::string error;
    std::unique_ptr<source::ScannerStack> stack = LoadStack(entry, paths, error);
    if (!stack) {
        Debug("cannot load the driver: " + error);
        return SANE_STATUS_IO_ERROR;
    }
    std::unique_ptr<ScannerDevice> opened(new ScannerDevice(std::move(stack)));
    if (!opened->session_.Open(error)) {
        const source::Failure failure = source::JudgeRefusedOpen(opened->stack_->PortAccessDenied(), error);
        // The person has to put a refused device right: told even without debugging.
        if (failure.kind == source::FailureKind::AccessDenied) {
            Alert(failure.message);
        } else {
            Debug(failure.message);
        }
        return StatusFor(failure.kind);
    }
    opened->options_.emplace(source::CatalogueOf(opened->session_));
    device = std::move(opened);
    return SANE_STATUS_GOOD;
}

ScannerDevice::~ScannerDevice() { EndPage(); }

std::string ScannerDevice::Model() const {
    const ScannerRecord& record = session_.Record();
    std::string model(record.modelName, strnlen(record.modelName, sizeof record.modelName));
    model.erase(model.find_last_not_of(' ') + 1);
    return model;
}

void ScannerDevice::TakeCancel() {
    if (!cancelRequested_.exchange(false)) return;
    if (page_) {
        EndPage();
        afterPage_ = SANE_STATUS_CANCELLED;
    } else {
        afterPage_ = SANE_STATUS_INVAL;
    }
}

SANE_Status ScannerDevice::Control(SANE_Int option, int action, void* value, SANE_Int* info) {
    // A page cancelled in a signal handler is over now: its settings are free again.
    TakeCancel();
    // Settings stay as they are while a page is handed out.
    if (page_ && action != SANE_ACTION_GET_VALUE) return SANE_STATUS_DEVICE_BUSY;
    switch (action) {
        case SANE_ACTION_GET_VALUE: return options_->Get(option, value);
        case SANE_ACTION_SET_VALUE: return options_->Set(option, value, info);
        case SANE_ACTION_SET_AUTO:
            // No option has an automatic value.
            return options_->Descriptor(option) == nullptr ? SANE_STATUS_INVAL : SANE_STATUS_UNSUPPORTED;
    }
    // Not an action the standard has.
    return SANE_STATUS_INVAL;
}

SANE_Status ScannerDevice::GetParameters(SANE_Parameters& parameters) const {
    if (page_) {
        parameters = pageParameters_;
        return SANE_STATUS_GOOD;
    }
    parameters = options_->Parameters();
    return SANE_STATUS_GOOD;
}

void ScannerDevice::EndPage() {
    if (!page_) return;
    page_->Abort();
    page_.reset();
    if (pageFromFeeder_) session_.Eject();
}

SANE_Status ScannerDevice::Start() {
    // A cancel asked for in a signal handler is carried out here at the latest.
    TakeCancel();
    EndPage();
    afterPage_ = SANE_STATUS_INVAL;
    const source::ScanSettings settings = options_->Settings();
    std::string error;
    if (!session_.Prepare(settings, error)) {
        Debug(error);
        return SANE_STATUS_INVAL;
    }
    if (const std::optional<source::FocusRequest> focus = options_->Focus()) {
        std::int32_t position = 0;
        if (!session_.Focus(*focus, position, error)) {
            Debug(error);
            return SANE_STATUS_IO_ERROR;
        }
        // The driver's focus run cannot be interrupted; a cancel asked for meanwhile keeps the
        // page from starting.
        if (cancelRequested_.exchange(false)) return SANE_STATUS_CANCELLED;
    }
    pageFromFeeder_ = settings.source == source::ScanSource::Adf;
    source::Failure failure;
    if (pageFromFeeder_ && !session_.Feed(failure)) {
        Debug(failure.message);
        return StatusFor(failure.kind);
    }
    page_.emplace(session_.Reader());
    page_->SetRowFormat(kSaneRows);
    if (!page_->Begin(nullptr, error)) {
        const SANE_Status status = StatusFor(page_->LastFailure().kind);
        Debug(error);
        EndPage();
        return status;
    }
    pageParameters_ = ParametersFor(page_->Format());
    row_.assign(static_cast<std::size_t>(pageParameters_.bytes_per_line), 0);
    rowOffset_ = row_.size();
    return SANE_STATUS_GOOD;
}

SANE_Status ScannerDevice::NextRow() {
    const std::uint8_t* row = nullptr;
    std::string error;
    switch (page_->NextRow(row, error)) {
        case source::PageReader::Result::Row:
            std::memcpy(row_.data(), row, row_.size());
            rowOffset_ = 0;
            return SANE_STATUS_GOOD;
        case source::PageReader::Result::End: return SANE_STATUS_EOF;
        case source::PageReader::Result::Failed: break;
    }
    Debug(error);
    return StatusFor(page_->LastFailure().kind);
}

SANE_Status ScannerDevice::Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length) {
    length = 0;
    TakeCancel();
    if (!page_) return afterPage_;
    if (data == nullptr || maxLength < 0) return SANE_STATUS_INVAL;
    const auto wanted = static_cast<std::size_t>(maxLength);
    std::size_t done = 0;
    while (done < wanted) {
        if (rowOffset_ == row_.size()) {
            const SANE_Status status = NextRow();
            if (status != SANE_STATUS_GOOD) {
                EndPage();
                afterPage_ = status;
                // The bytes already copied go out first; the end or the failure comes next time.
                if (done == 0) return status;
                break;
            }
        }
        const std::size_t count = std::min(wanted - done, row_.size() - rowOffset_);
        std::memcpy(data + done, row_.data() + rowOffset_, count);
        rowOffset_ += count;
        done += count;
    }
    length = static_cast<SANE_Int>(done);
    return SANE_STATUS_GOOD;
}

}  // namespace tarnwick::sane
