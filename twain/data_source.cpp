/*
 * Carries out the operations an application sends to an open source, moving between states 4 and
 * 7. Handle checks each operation against a table of allowed states, then passes it to the method
 * for its data type. Enabling leads to state 5, a delivered MSG_XFERREADY to 6 and a transfer to
 * 7; ending a page leads back to 6 if another page starts, else to 5, and disabling to 4. States 6
 * and 7 imply that job_ exists, which the transfer methods rely on without checking. Settings live
 * in negotiation_, with defaults_ kept beside it to answer default queries and undo changes.
 */
#include "data_source.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::twain {

namespace {

// The states each operation is allowed in (an application's states 4 to 7).
struct Legality {
    TW_UINT32 group;
    TW_UINT16 dat;
    TW_UINT16 msg;
    // Both bounds are included, so 4 to 4 means only while the source is open but not enabled.
    int lowest;
    int highest;
};

// An operation missing here is answered with TWCC_BADPROTOCOL, one listed but out of its states
// with TWCC_SEQERROR. A new data type also needs a case in Handle, or it falls through to
// Transfer, which treats an unknown one as a file transfer. Entries that start at state 6 protect
// code that uses job_ unchecked.
constexpr Legality kLegal[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, 4, 4},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SETCONSTRAINT, 4, 4},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, 4, 4},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, 4, 4},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 4, 4},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, 4, 4},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 5, 5},
    // Applications pass every message of their loop while a source is open.
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, 4, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 6, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 6, 6},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER, 6, 6},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, 4, 6},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, 4, 6},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 6, 7},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, 4, 7},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, 4, 7},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 4, 4},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, 4, 4},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 6, 6},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 6, 6},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 6, 7},
};

const Legality* FindOperation(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg) {
    for (const Legality& entry : kLegal) {
        if (entry.group == group && entry.dat == dat && entry.msg == msg) return &entry;
    }
    return nullptr;
}

constexpr Reply kSuccess{TWRC_SUCCESS, TWCC_SUCCESS};
constexpr Reply Failure(TW_UINT16 condition) { return {TWRC_FAILURE, condition}; }

constexpr const char* kDefaultFileName = "TWAIN.TMP";

Reply FromOutcome(SetOutcome outcome) {
    switch (outcome) {
        case SetOutcome::Done: return kSuccess;
        // TWRC_CHECKSTATUS tells the application that the value was taken with a change, so it
        // should read back what is now in force.
        case SetOutcome::Rounded: return {TWRC_CHECKSTATUS, TWCC_SUCCESS};
        case SetOutcome::BadValue: break;
    }
    return Failure(TWCC_BADVALUE);
}

// The manager's entry for messages from the source: the one DAT_ENTRYPOINT gave, else that of
// the 1.x manager the application loaded.
DSMENTRYPROC ManagerEntry(const ManagerMemory& memory) {
    if (memory.HasEntryPoint()) return memory.ManagerEntry();
    // This finds the module only if it is already loaded and adds no reference, so there is
    // nothing to release.
    const HMODULE manager = GetModuleHandleA("twain_32.dll");
    if (manager == nullptr) return nullptr;
    return reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
}

}  // namespace

bool DataSource::IsOperation(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg) {
    return FindOperation(group, dat, msg) != nullptr;
}

std::unique_ptr<DataSource> DataSource::Open(const ScannerEntry& scanner, const std::string& folder,
                                             const TW_IDENTITY& application, const TW_IDENTITY& self,
                                             const ManagerMemory& memory, TW_UINT16& condition) {
    std::string error;
    source::DeviceAddress address = source::ParseDeviceAddress(scanner.address);
    // A port library named without a folder is the one beside the data source.
    if (address.kind == source::DeviceAddress::Kind::PortLibrary &&
        address.target.find_first_of(":\\/") == std::string::npos) {
        // For example, "port.dll" with folder "C:\src" becomes "C:\src\port.dll"; a target that
        // holds a colon or either slash stays as it is.
        address.target = folder + "\\" + address.target;
    }
    std::unique_ptr<source::ScannerStack> stack = source::ScannerStack::Load(address, folder + "\\tarnwick.dll", error);
    if (!stack) {
        condition = TWCC_OPERATIONERROR;
        return nullptr;
    }
    std::unique_ptr<DataSource> opened(new DataSource(std::move(stack), application, self, memory));
    if (!opened->session_.Open(error)) {
        // The refusal is judged while `opened` still holds the stack, as the port's access state
        // is part of the verdict; returning then destroys the half-built source.
        condition = ConditionFor(source::JudgeRefusedOpen(opened->stack_->PortAccessDenied(), error).kind);
        return nullptr;
    }
    // The catalogue is taken from the session, so this must follow a successful Open. The working
    // negotiation starts as a copy, and defaults_ stays apart from later changes.
    opened->defaults_ = std::make_unique<Negotiation>(source::CatalogueOf(opened->session_));
    opened->negotiation_ = std::make_unique<Negotiation>(*opened->defaults_);
    return opened;
}

// The session is not opened here, and defaults_ and negotiation_ are not filled. Open does both,
// and Handle dereferences them, so an object is usable only once Open has returned it. ui_ may be
// null, meaning the source has no dialog.
DataSource::DataSource(std::unique_ptr<source::ScannerStack> stack, const TW_IDENTITY& application,
                       const TW_IDENTITY& self, const ManagerMemory& memory)
    : stack_(std::move(stack)),
      session_(stack_->Api()),
      memory_(memory),
      application_(application),
      self_(self),
      fileName_(kDefaultFileName),
      ui_(MakeUserInterface(session_)) {}

DataSource::~DataSource() {
    if (ui_) ui_->Close();
}

Reply DataSource::Handle(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    const Legality* legality = FindOperation(group, dat, msg);
    if (legality == nullptr) return Failure(TWCC_BADPROTOCOL);
    if (state_ < legality->lowest || state_ > legality->highest) return Failure(TWCC_SEQERROR);
    // Disabling needs nothing from the data, so it is handled before the null check and works with
    // a null pointer.
    if (dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS) return Disable();
    // A file transfer names its file beforehand and takes no data.
    if (data == nullptr && dat != DAT_IMAGEFILEXFER) return Failure(TWCC_BADVALUE);
    switch (dat) {
        case DAT_CAPABILITY: return Capability(msg, *static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE: return Enable(msg, *static_cast<TW_USERINTERFACE*>(data));
        case DAT_EVENT: return ProcessEvent(*static_cast<TW_EVENT*>(data));
        case DAT_PENDINGXFERS: return PendingTransfers(msg, *static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPMEMXFER: {
            // At least one byte: a frame too small for a pixel at this resolution fails when it starts.
            const TW_UINT32 row =
                std::max<TW_UINT32>(1, job_ && job_->HasPage() ? job_->RowBytes() : ExpectedRowBytes(*negotiation_));
            // Buffer sizes are whole rows, so that a strip never has to split one. A row of 2550
            // bytes gives a preferred size of 25 * 2550 = 63750 and a maximum of 411 * 2550 =
            // 1048050. A row above 64 KB makes the division 0, and the outer maximum then keeps
            // one full row.
            const TW_UINT32 preferred = std::max<TW_UINT32>(row, 64 * 1024 / row * row);
            *static_cast<TW_SETUPMEMXFER*>(data) = {row, std::max<TW_UINT32>(preferred, 1024 * 1024 / row * row),
                                                    preferred};
            return kSuccess;
        }
        case DAT_SETUPFILEXFER: return SetupFile(msg, *static_cast<TW_SETUPFILEXFER*>(data));
        case DAT_XFERGROUP: *static_cast<TW_UINT32*>(data) = DG_IMAGE; return kSuccess;
        case DAT_IMAGEINFO: return ImageInfo(*static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGELAYOUT: return ImageLayout(msg, *static_cast<TW_IMAGELAYOUT*>(data));
        default: return Transfer(dat, data);
    }
}

Reply DataSource::Capability(TW_UINT16 msg, TW_CAPABILITY& capability) {
    // Handled before the lookup because it concerns all the settings: whatever Cap holds is
    // ignored, and no container is returned.
    if (msg == MSG_RESETALL) {
        *negotiation_ = *defaults_;
        return kSuccess;
    }
    const twain::Capability* rule = FindCapability(capability.Cap);
    if (rule == nullptr) return Failure(TWCC_CAPUNSUPPORTED);
    // The feeder is asked only between pages: a scan in progress owns the link.
    const DeviceFacts facts{online_, [this] {
                                // While a page is held, the answer from the last query is given
                                // again.
                                if (!job_ || !job_->HasPage()) feederLoaded_ = session_.FeederLoaded();
                                return feederLoaded_;
                            }};
    CapAnswer answer;
    Form form = Form::Full;
    switch (msg) {
        case MSG_QUERYSUPPORT: answer = CapAnswer::Number(TWTY_INT32, rule->operations); break;
        case MSG_SET:
        case MSG_RESET: {
            // A null `set` marks a read-only capability, whose `reset` is null too, so this one
            // test guards both calls.
            if (rule->set == nullptr) return Failure(TWCC_CAPBADOPERATION);
            if (msg == MSG_RESET) {
                rule->reset(*negotiation_, *defaults_);
                // A RESET answers like a GET, with a container showing the value after the reset.
                answer = rule->get(*negotiation_, facts);
                break;
            }
            const std::optional<Value> value = ReadContainer(memory_, capability);
            if (!value) return Failure(TWCC_BADVALUE);
            return FromOutcome(rule->set(*negotiation_, *value));
        }
        case MSG_SETCONSTRAINT: return Failure(TWCC_CAPBADOPERATION);
        default:
            // GETDEFAULT reads from defaults_ and also picks the default item of that answer, so
            // current settings do not show through.
            answer = rule->get(msg == MSG_GETDEFAULT ? *defaults_ : *negotiation_, facts);
            form = msg == MSG_GETCURRENT ? Form::Current : msg == MSG_GETDEFAULT ? Form::Default : Form::Full;
            break;
    }
    TW_UINT16 conType = 0;
    const TW_HANDLE container = BuildContainer(memory_, answer, form, conType);
    if (container == nullptr) return Failure(TWCC_LOWMEMORY);
    // The container fields are written only after the build succeeded, so a failure leaves the
    // application's structure as it was. The application frees the handle.
    capability.ConType = conType;
    capability.hContainer = container;
    return kSuccess;
}

void DataSource::NoteFailure(source::FailureKind kind) {
    // Other failures say nothing about the link, so online_ keeps its value; the next page that
    // starts a batch sets it again.
    if (kind == source::FailureKind::LostLink) online_ = false;
}

Reply DataSource::StartBatch() {
    job_ = std::make_unique<PageJob>(session_, *negotiation_);
    source::Failure failure;
    if (job_->StartPage(failure)) {
        online_ = true;
        return kSuccess;
    }
    // The failed job must go: the dialog's scan event does nothing while job_ is set, so keeping
    // it would block another try.
    job_.reset();
    NoteFailure(failure.kind);
    return Failure(ConditionFor(failure.kind));
}

Reply DataSource::Enable(TW_UINT16 msg, const TW_USERINTERFACE& ui) {
    const bool settingsOnly = msg == MSG_ENABLEDSUIONLY;
    if (settingsOnly && !ui_) return Failure(TWCC_BADPROTOCOL);
    // Made before the dialog is shown or a page started, since both can lead to Notify; each
    // failure path below drops it again.
    notifier_ = std::make_unique<Notifier>([this](TW_UINT16 message) { Deliver(message); });
    if ((ui.ShowUI || settingsOnly) && ui_) {
        UserInterface::Events events;
        events.scan = [this] {
            // A second press of scan is ignored while a batch runs or its first page waits to be
            // announced.
            if (state_ != 5 || job_) return;
            if (StartBatch().code == TWRC_SUCCESS) Notify(MSG_XFERREADY);
        };
        events.cancel = [this] { Notify(MSG_CLOSEDSREQ); };
        events.settingsSaved = [this] { Notify(MSG_CLOSEDSOK); };
        if (!ui_->Show(static_cast<HWND>(ui.hParent), *negotiation_, settingsOnly, events)) {
            notifier_.reset();
            return Failure(TWCC_OPERATIONERROR);
        }
        showingUi_ = true;
        state_ = 5;
        return kSuccess;
    }
    const Reply started = StartBatch();
    if (started.code != TWRC_SUCCESS) {
        notifier_.reset();
        return started;
    }
    // The state must be 5 before Notify: if posting fails the message is delivered at once, and
    // Deliver drops MSG_XFERREADY in any other state.
    state_ = 5;
    Notify(MSG_XFERREADY);
    // Without a dialog of its own the source scans as if none was asked for, and says so.
    return ui.ShowUI ? Reply{TWRC_CHECKSTATUS, TWCC_SUCCESS} : kSuccess;
}

Reply DataSource::Disable() {
    if (showingUi_) ui_->Close();
    showingUi_ = false;
    job_.reset();
    notifier_.reset();
    // A message left from this session must not reach the application in the next one.
    undelivered_ = MSG_NULL;
    state_ = 4;
    return kSuccess;
}

void DataSource::Notify(TW_UINT16 message) {
    // Without a notifier, or when it cannot take the message, delivery happens inside this call,
    // so callers must have set the state first.
    if (!notifier_ || !notifier_->Post(message)) Deliver(message);
}

void DataSource::Deliver(TW_UINT16 message) {
    // A message that no longer fits the state (the application moved on meanwhile) is dropped.
    if (message == MSG_XFERREADY) {
        if (state_ != 5 || !job_ || !job_->HasPage()) return;
        // Set before the application is called, so that if it asks for the image from within that
        // call, it finds the operation allowed.
        state_ = 6;
    } else if (state_ < 5) {
        return;
    }
    const DSMENTRYPROC entry = ManagerEntry(memory_);
    if (entry == nullptr || entry(&self_, &application_, DG_CONTROL, DAT_NULL, message, nullptr) != TWRC_SUCCESS) {
        // There is one slot: a later undelivered message replaces an earlier one.
        undelivered_ = message;  // the application's next event hears it
    }
}

Reply DataSource::ProcessEvent(TW_EVENT& event) {
    // The dialog's keyboard messages (Tab, Enter, Esc, mnemonics) are the source's.
    const bool forDialog = showingUi_ && event.pEvent != nullptr && ui_->HandleMessage(*static_cast<MSG*>(event.pEvent));
    // The dialog has had its turn by now; a waiting message is reported as a source event whether
    // or not the dialog took this one. With nothing waiting, TWMessage is MSG_NULL and the code
    // depends on the dialog alone.
    event.TWMessage = undelivered_;
    if (undelivered_ == MSG_NULL) return {forDialog ? TWRC_DSEVENT : TWRC_NOTDSEVENT, TWCC_SUCCESS};
    undelivered_ = MSG_NULL;
    return {TWRC_DSEVENT, TWCC_SUCCESS};
}

Reply DataSource::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS& pending) {
    pending.EOJ = 0;
    switch (msg) {
        // Before state 6 the count is 0, even if a page has started but has not been announced
        // yet.
        case MSG_GET: pending.Count = state_ >= 6 && job_ ? job_->PendingCount() : 0; return kSuccess;
        case MSG_STOPFEEDER:
            // The state stays 6: the page at hand can still be transferred, and the application
            // ends it with MSG_ENDXFER.
            job_->StopAfterThisPage();
            pending.Count = job_->PendingCount();
            return kSuccess;
        case MSG_RESET: job_->EndPage(); break;
        default: {  // MSG_ENDXFER: this page is over (cancelled where rows are left); the next one starts
            job_->EndPage();
            source::Failure failure;
            if (job_->WantsAnotherPage()) {
                if (job_->StartPage(failure)) {
                    // Coming from 7, the source is ready for a new transfer at once; no further
                    // MSG_XFERREADY is sent between pages.
                    state_ = 6;
                    pending.Count = job_->PendingCount();
                    return kSuccess;
                }
                // A page that fails to start ends the batch below: the application sees a count of
                // 0, and a lost link is remembered in online_.
                NoteFailure(failure.kind);
            }
            break;
        }
    }
    // Clearing the job and returning to state 5 are what allow the dialog's scan event to start
    // another batch.
    job_.reset();
    pending.Count = 0;
    state_ = 5;
    // The batch is over: without a dialog to go back to, the application may close the source.
    if (msg == MSG_ENDXFER && !showingUi_) Notify(MSG_CLOSEDSREQ);
    return kSuccess;
}

Reply DataSource::SetupFile(TW_UINT16 msg, TW_SETUPFILEXFER& setup) {
    switch (msg) {
        case MSG_SET: {
            const TW_UINT16 format = setup.Format;
            if (format != TWFF_TIFF && format != TWFF_BMP) return Failure(TWCC_BADVALUE);
            // A page of 16-bit samples has no bitmap form.
            if (format == TWFF_BMP && negotiation_->deep) return Failure(TWCC_BADVALUE);
            // The length is bounded because a name filling the whole field may lack its
            // terminator.
            fileName_.assign(setup.FileName, strnlen(setup.FileName, sizeof setup.FileName));
            negotiation_->fileFormat = format;
            return kSuccess;
        }
        case MSG_RESET:
            fileName_ = kDefaultFileName;
            negotiation_->fileFormat = defaults_->fileFormat;
            // Asked after the format is restored, since the answer may depend on it; deep samples
            // must not outlive a format that cannot hold them.
            if (!negotiation_->DeepAllowed()) negotiation_->deep = false;
            [[fallthrough]];
        case MSG_GET: {
            const std::string name = msg == MSG_GETDEFAULT ? kDefaultFileName : fileName_;
            setup = {};
            // The structure was zeroed and the last byte is never written, so a name that is too
            // long is cut but still terminated.
            std::memcpy(setup.FileName, name.data(), std::min(name.size(), sizeof setup.FileName - 1));
            setup.Format = negotiation_->fileFormat;
            return kSuccess;
        }
        default:  // MSG_GETDEFAULT
            setup = {};
            std::memcpy(setup.FileName, kDefaultFileName, std::strlen(kDefaultFileName));
            setup.Format = defaults_->fileFormat;
            return kSuccess;
    }
}

// Sizes and depth come from the job's page, not from the requested settings. Three channels of 8
// bits give 24 bits per pixel, with the unused BitsPerSample entries left at 0.
Reply DataSource::ImageInfo(TW_IMAGEINFO& info) const {
    const source::ImageFormat& format = job_->Format();
    info = {};
    info.XResolution = ToFix32(format.dpi);
    info.YResolution = ToFix32(format.dpi);
    info.ImageWidth = static_cast<TW_INT32>(format.width);
    info.ImageLength = static_cast<TW_INT32>(format.height);
    const unsigned channels = source::ChannelCount(format.kind);
    const unsigned bits = source::BitsPerSample(format.kind);
    info.SamplesPerPixel = static_cast<TW_INT16>(channels);
    for (unsigned i = 0; i < channels; ++i) info.BitsPerSample[i] = static_cast<TW_INT16>(bits);
    info.BitsPerPixel = static_cast<TW_INT16>(channels * bits);
    info.Planar = 0;
    info.PixelType = static_cast<TW_INT16>(negotiation_->pixelType);
    info.Compression = TWCP_NONE;
    return kSuccess;
}

Reply DataSource::ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT& layout) {
    // The layout is the ICAP_FRAMES capability under another name, so both share one value and one
    // set of limits. The result is used unchecked: the capability table must keep that entry.
    const twain::Capability* frames = FindCapability(ICAP_FRAMES);
    if (msg == MSG_SET) return FromOutcome(frames->set(*negotiation_, Value{0, layout.Frame}));
    if (msg == MSG_RESET) frames->reset(*negotiation_, *defaults_);
    const Negotiation& settings = msg == MSG_GETDEFAULT ? *defaults_ : *negotiation_;
    layout = {};
    // feederLoaded is empty here, and calling an empty std::function throws, so the `get` of
    // ICAP_FRAMES must not use it.
    layout.Frame = frames->get(settings, DeviceFacts{online_, nullptr}).Current().frame;
    layout.DocumentNumber = 1;
    // Pages count from 1: with two pages ended, the current or next one is 3. Without a job it is
    // 1.
    layout.PageNumber = (job_ ? job_->PagesEnded() : 0) + 1;
    layout.FrameNumber = 1;
    return kSuccess;
}

Reply DataSource::Transfer(TW_UINT16 dat, TW_MEMREF data) {
    Reply reply;
    switch (dat) {
        case DAT_IMAGENATIVEXFER: {
            TW_HANDLE image = nullptr;
            reply = job_->Native(memory_, image);
            // The application's handle is written only when an image was made; otherwise it keeps
            // its old content.
            if (reply.code == TWRC_XFERDONE) *static_cast<TW_HANDLE*>(data) = image;
            break;
        }
        case DAT_IMAGEMEMXFER: reply = job_->MemoryStrip(memory_, *static_cast<TW_IMAGEMEMXFER*>(data)); break;
        default: reply = job_->File(fileName_, negotiation_->fileFormat); break;
    }
    // Memory strips may go on in state 7, but native and file transfers are allowed only in 6, so
    // a page cannot be taken that way again before MSG_ENDXFER. A failed or cancelled transfer
    // leaves the state as it was.
    if (reply.code == TWRC_SUCCESS || reply.code == TWRC_XFERDONE) state_ = 7;
    if (reply.condition == TWCC_CHECKDEVICEONLINE) online_ = false;
    return reply;
}

}  // namespace tarnwick::twain
