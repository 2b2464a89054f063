/*
 * Runs scan jobs on one scanner and streams their pages to waiting requests. CreateJob reserves
 * the scanner and the shared driver, and the job keeps both until it ends. Each accepted
 * NextDocument starts a detached worker that scans into a pipe, and it answers once the first row
 * or a failure is signalled, so the page travels while it is being scanned. `mutex_` guards the
 * job list and the reservation but is not held while a page is scanned. Probe must have succeeded
 * before the first request, as it fills in the catalogue that tickets are checked against.
 */
#include "scanner_service.h"

#include <cstdio>
#include <thread>

#include "image_writer.h"
#include "job_id.h"
#include "settings_catalogue.h"

namespace tarnwick::escl {

using source::Failure;
using source::FailureKind;
using source::PageOutcome;
using source::ScanSource;
using Clock = std::chrono::steady_clock;

namespace {

// Finished jobs stay listed in the status for clients that look after the end.
constexpr auto kFinishedJobKept = std::chrono::seconds(120);
constexpr std::size_t kFinishedJobsListed = 16;
// Small, so that the first bytes of a well-compressed page leave early.
constexpr std::size_t kStreamBufferBytes = 4 * 1024;

// Passes the page on to the writer and tells the waiting request when the first row has come.
class StartSignallingSink final : public source::PageSink {
public:
    StartSignallingSink(source::PageSink& writer, DocumentTransfer& transfer) : writer_(writer), transfer_(transfer) {}

    source::RowFormat WantedRowFormat() const override { return writer_.WantedRowFormat(); }
    bool Begin(const source::ImageFormat& format) override { return Forward(writer_.Begin(format)); }
    // The first row tells that the scanner is scanning: a start it refused fails before it.
    bool WriteRow(const std::uint8_t* row) override {
        // Sent again with each row, but only the first signal counts. It goes ahead of the write,
        // so the answer does not wait for the writer.
        transfer_.Signal(DocumentTransfer::Start::Started);
        return Forward(writer_.WriteRow(row));
    }
    bool Finish() override { return Forward(writer_.Finish()); }

private:
    bool Forward(bool ok) {
        // The session sees this sink and not the writer behind it, so the writer's error is
        // carried over.
        if (!ok) error_ = writer_.Error();
        return ok;
    }

    source::PageSink& writer_;
    DocumentTransfer& transfer_;
};

tarnscan::ImageFileFormat FileFormatOf(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Png: return tarnscan::ImageFileFormat::Png;
        case DocumentFormat::Pdf: return tarnscan::ImageFileFormat::Pdf;
        case DocumentFormat::Jpeg: break;
    }
    return tarnscan::ImageFileFormat::Jpeg;
}

bool Finished(JobState state) {
    return state == JobState::Completed || state == JobState::Aborted || state == JobState::Canceled;
}

// The answer to a NextDocument whose page did not begin.
int StatusOfFailure(FailureKind kind) {
    switch (kind) {
        case FailureKind::NoDocuments: return 404;  // the end of the stack, not a fault
        case FailureKind::Jam: return 409;
        case FailureKind::LostLink:
        case FailureKind::NotReady: return 503;
        default: break;
    }
    return 500;
}

}  // namespace

// A flag rather than a held mutex: the driver is taken on a request's thread and often given back
// on a worker's, and a std::mutex must be unlocked by the thread that locked it.
bool DriverLock::TryTake() {
    std::lock_guard lock(mutex_);
    if (taken_) return false;
    taken_ = true;
    return true;
}

void DriverLock::Give() {
    std::lock_guard lock(mutex_);
    taken_ = false;
}

DocumentTransfer::DocumentTransfer(DocumentFormat format) : format_(format) {}

// Waits without a time limit, which works because RunTransfer signals in any case once the scan is
// over.
DocumentTransfer::Start DocumentTransfer::WaitForStart(Failure& failure) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return start_ != Start::Waiting; });
    failure = failure_;
    return start_;
}

void DocumentTransfer::Signal(Start start, const Failure& failure) {
    std::lock_guard lock(mutex_);
    // The first signal wins: the Failed that RunTransfer sends at the end does nothing once a row
    // has reported Started.
    if (start_ != Start::Waiting) return;
    start_ = start;
    failure_ = failure;
    changed_.notify_all();
}

// Shared by the job list, `active_` and a running worker, so it stays alive for the worker
// whatever happens to the list. The state fields are guarded by `mutex_`; the ticket is not
// changed after creation, and `cancel` is atomic because the worker polls it without the lock.
struct ScannerService::Job {
    std::string id;
    ScanTicket ticket;
    JobState state = JobState::Pending;
    const char* reason = "JobQueued";
    Clock::time_point created = Clock::now();
    Clock::time_point touched = created;
    std::uint32_t images = 0;
    bool transferring = false;
    bool noMorePages = false;
    std::atomic<bool> cancel{false};
    std::shared_ptr<DocumentTransfer> transfer;
};

// What a worker hands to Record. Complete together with `feederEmpty` means that the stack ran out
// after at least one good page.
struct ScannerService::ScanResult {
    std::uint32_t pages = 0;
    PageOutcome outcome = PageOutcome::Complete;
    Failure failure;
    bool feederEmpty = false;
};

ScannerService::ScannerService(ScannerIdentity identity, DeviceSetup device, std::chrono::seconds jobTimeout,
                               DriverLock& lock)
    : identity_(std::move(identity)), device_(std::move(device)), jobTimeout_(jobTimeout), driverLock_(lock) {}

ScannerService::~ScannerService() {
    std::unique_lock lock(mutex_);
    if (active_) {
        active_->cancel = true;
        if (active_->transfer) active_->transfer->Pipe().CloseReader();
    }
    // Detached workers use this object and cannot be joined, so they are counted instead. The wait
    // releases the mutex, which RunTransfer needs to finish.
    workersDone_.wait(lock, [this] { return workers_ == 0; });
    session_.reset();
    stack_.reset();
}

bool ScannerService::Probe(std::string& error) {
    if (!driverLock_.TryTake()) {
        error = "the driver is in use";
        return false;
    }
    std::unique_ptr<source::ScannerStack> stack =
        source::ScannerStack::Load(device_.address, device_.driverPath, error, device_.simulatorPath);
    bool ok = stack != nullptr;
    if (ok) {
        // The session lives only in this block, so it is gone before the stack it uses is dropped
        // below.
        source::ScannerSession session(stack->Api());
        ok = session.Open(error);
        if (ok) {
            catalogue_ = source::CatalogueOf(session);
            capabilities_ = CapabilitiesDocument(identity_, catalogue_);
            if (!catalogue_.Offers(ScanSource::Flatbed) && !catalogue_.Offers(ScanSource::Adf)) {
                ok = false;
                error = "the scanner has neither a flatbed nor a document feeder";
            }
        } else {
            error = source::JudgeRefusedOpen(stack->PortAccessDenied(), error).message;
        }
    }
    stack.reset();
    driverLock_.Give();
    return ok;
}

std::string ScannerService::Status() {
    std::lock_guard lock(mutex_);
    ScannerStatus status;
    // The reservation and not `active_`, so the scanner also shows as busy while CreateJob is
    // still loading it.
    status.busy = reserved_;
    if (catalogue_.Offers(ScanSource::Adf)) status.adfState = adfState_;
    const Clock::time_point now = Clock::now();
    for (const std::shared_ptr<Job>& job : jobs_) {
        JobInfo info;
        info.uri = identity_.root + "/ScanJobs/" + job->id;
        info.uuid = job->id;
        info.ageSeconds =
            static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now - job->created).count());
        info.imagesCompleted = job->images;
        // Not a count of sheets: 1 says only that another page may be asked for.
        info.imagesToTransfer = Finished(job->state) || job->noMorePages ? 0 : 1;
        info.state = job->state;
        info.reason = job->reason;
        status.jobs.push_back(info);
    }
    return StatusDocument(status);
}

bool ScannerService::LoadScanner(const ScanTicket& ticket, int& status, std::string& error) {
    stack_ = source::ScannerStack::Load(device_.address, device_.driverPath, error, device_.simulatorPath);
    // The status is set ahead of the step it answers for: 503 while loading and opening, 409 once
    // only the settings can be refused. After a failure CreateJob clears what was loaded.
    status = 503;
    if (!stack_) return false;
    session_ = std::make_unique<source::ScannerSession>(stack_->Api());
    if (!session_->Open(error)) {
        error = source::JudgeRefusedOpen(stack_->PortAccessDenied(), error).message;
        return false;
    }
    status = 409;
    return session_->Prepare(ticket.settings, error);
}

Reply ScannerService::CreateJob(std::string_view settings) {
    std::string error;
    std::optional<ScanTicket> ticket = ParseScanTicket(settings, catalogue_, identity_.highDepth, error);
    if (!ticket) return {400, error + "\n", ""};
    {
        std::lock_guard lock(mutex_);
        // An existing reservation ends the test before the driver is touched. A free scanner is
        // still busy when another service holds the driver.
        if (reserved_ || !driverLock_.TryTake()) return {503, "the scanner is busy\n", ""};
        reserved_ = true;
    }
    // Loading and opening talk to the scanner: outside the lock, so the status answers meanwhile.
    int status = 0;
    const bool loaded = LoadScanner(*ticket, status, error);
    std::lock_guard lock(mutex_);
    if (!loaded) {
        // The session goes before the stack it was opened on, and both before the driver is given
        // to another scanner.
        session_.reset();
        stack_.reset();
        reserved_ = false;
        driverLock_.Give();
        return {status, error + "\n", ""};
    }
    auto job = std::make_shared<Job>();
    job->id = NewJobId();
    job->ticket = *ticket;
    jobs_.push_back(job);
    // From here on the job holds the reservation, and FreeScannerIfDone gives it back when the job
    // has finished.
    active_ = job;
    return {201, "", identity_.root + "/ScanJobs/" + job->id};
}

std::shared_ptr<ScannerService::Job> ScannerService::FindJob(const std::string& id) {
    for (const std::shared_ptr<Job>& job : jobs_) {
        if (job->id == id) return job;
    }
    return nullptr;
}

void ScannerService::EndJob(Job& job, JobState state, const char* reason) {
    // The first ending stays: a job cancelled by DeleteJob is not turned into an aborted one when
    // its worker later reports a failed page. The caller holds `mutex_`.
    if (Finished(job.state)) return;
    job.state = state;
    job.reason = reason;
    job.touched = Clock::now();
    FreeScannerIfDone();
}

void ScannerService::FreeScannerIfDone() {
    // A finished job keeps the scanner while a page is under way, because the worker still uses
    // the session. RunTransfer calls again when it is done.
    if (!active_ || !Finished(active_->state) || active_->transferring) return;
    active_.reset();
    session_.reset();
    stack_.reset();
    reserved_ = false;
    driverLock_.Give();
}

DocumentReply ScannerService::NextDocument(const std::string& jobId) {
    std::shared_ptr<DocumentTransfer> transfer;
    {
        std::lock_guard lock(mutex_);
        std::shared_ptr<Job> job = FindJob(jobId);
        if (!job) return {404, "no such job\n", nullptr};
        job->touched = Clock::now();
        if (job->transferring) return {503, "the page is still on its way\n", nullptr};
        const bool onePage = job->ticket.settings.source != ScanSource::Adf;
        // After a feeder's PDF has taken the whole stack, `noMorePages` is set: the client's next
        // request completes the job here and gets 404 without the feeder being tried again.
        if (!Finished(job->state) && (job->noMorePages || (onePage && job->images > 0))) {
            EndJob(*job, JobState::Completed, "JobCompletedSuccessfully");
        }
        if (Finished(job->state)) return {404, "no more documents\n", nullptr};
        transfer = std::make_shared<DocumentTransfer>(job->ticket.format);
        job->transfer = transfer;
        job->transferring = true;
        job->state = JobState::Processing;
        job->reason = "JobScanning";
        if (!onePage) adfState_ = "ScannerAdfProcessing";
        // Counted under the mutex before the thread starts, so the destructor cannot overlook a
        // worker.
        ++workers_;
        std::thread(&ScannerService::RunTransfer, this, job, transfer).detach();
    }
    Failure failure;
    // Waits outside the lock, so that status requests and DeleteJob get through meanwhile.
    if (transfer->WaitForStart(failure) == DocumentTransfer::Start::Started) return {200, "", transfer};
    return {StatusOfFailure(failure.kind), failure.message + "\n", nullptr};
}

void ScannerService::RunTransfer(std::shared_ptr<Job> job, std::shared_ptr<DocumentTransfer> transfer) {
    const ScanResult result = ScanDocument(*job, *transfer);
    // Releases a request still waiting because no row ever came.
    transfer->Signal(DocumentTransfer::Start::Failed, result.failure);
    std::lock_guard lock(mutex_);
    // Cleared before Record, since an EndJob in there frees the scanner only when no transfer is
    // running.
    job->transferring = false;
    job->transfer.reset();
    job->touched = Clock::now();
    Record(*job, result);
    // Needed for a job cancelled during the page: its EndJob in Record returns early and frees
    // nothing.
    FreeScannerIfDone();
    --workers_;
    // Notified with the mutex still held, so the destructor cannot go on and destroy the condition
    // variable during the call.
    workersDone_.notify_all();
}

ScannerService::ScanResult ScannerService::ScanDocument(Job& job, DocumentTransfer& transfer) {
    ScanResult result;
    const bool feeder = job.ticket.settings.source == ScanSource::Adf;
    // A feeder's PDF is one document of every sheet in the stack.
    const bool wholeStack = feeder && job.ticket.format == DocumentFormat::Pdf;
    std::FILE* stream = transfer.Pipe().OpenStream();
    if (stream == nullptr) {
        result.outcome = PageOutcome::WriteFailed;
        result.failure = {FailureKind::DriverError, "no stream for the page"};
        transfer.Pipe().CloseWriter(false);
        return result;
    }
    // The buffer has to be set before anything is written to the stream.
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBufferBytes);
    const auto format = FileFormatOf(job.ticket.format);
    std::unique_ptr<source::PageSink> writer =
        wholeStack ? std::unique_ptr<source::PageSink>(
                         tarnscan::CreateDocumentWriter(format, stream, tarnscan::PdfPages::Jpeg))
                   : tarnscan::CreateImageWriter(format, stream, tarnscan::PdfPages::Jpeg);
    for (;;) {
        // For a PDF of three sheets the fourth Feed finds no paper: `feederEmpty` is set and, with
        // three pages done, the outcome stays Complete. With no page done the same answer is a
        // failed scan.
        if (feeder && !session_->Feed(result.failure)) {
            result.feederEmpty = result.failure.kind == FailureKind::NoDocuments;
            if (!(result.feederEmpty && result.pages > 0)) result.outcome = PageOutcome::ScanFailed;
            break;
        }
        StartSignallingSink sink(*writer, transfer);
        result.outcome = session_->ScanPage(
            sink, nullptr, [&job] { return job.cancel.load(); }, result.failure);
        // Comes before the outcome is looked at, so a sheet whose scan failed is ejected too.
        if (feeder) session_->Eject();
        if (result.outcome != PageOutcome::Complete) break;
        ++result.pages;
        if (!wholeStack) break;
    }
    writer.reset();
    // Closing writes out the last buffered bytes, so a page can still fail here after all its rows
    // were accepted.
    const bool written = std::fclose(stream) == 0;
    if (result.outcome == PageOutcome::Complete && !written) {
        result.outcome = PageOutcome::WriteFailed;
        result.failure = {FailureKind::DriverError, "the client went away"};
    }
    // Follows the fclose so that the buffered bytes are in the pipe first; the flag tells the pipe
    // whether the document is whole.
    transfer.Pipe().CloseWriter(result.outcome == PageOutcome::Complete);
    return result;
}

void ScannerService::Record(Job& job, const ScanResult& result) {
    const bool feeder = job.ticket.settings.source == ScanSource::Adf;
    if (result.outcome == PageOutcome::Complete) {
        job.images += result.pages;
        if (feeder) adfState_ = result.feederEmpty ? "ScannerAdfEmpty" : "ScannerAdfLoaded";
        if (result.feederEmpty || job.ticket.format == DocumentFormat::Pdf) job.noMorePages = true;
        // A platen job ends with its one page. A feeder job stays open, because only the next Feed
        // shows whether another sheet is there.
        if (!feeder)
            EndJob(job, JobState::Completed, "JobCompletedSuccessfully");
        else if (job.state != JobState::Canceled)
            job.reason = "JobScanningAndTransferring";
        return;
    }
    if (feeder) {
        adfState_ = result.failure.kind == FailureKind::NoDocuments ? "ScannerAdfEmpty"
                    : result.failure.kind == FailureKind::Jam       ? "ScannerAdfJam"
                                                                    : "ScannerAdfLoaded";
    }
    // Asked first, because a cancelled page may come back as a failed write once the reader is
    // closed.
    if (job.cancel || result.outcome == PageOutcome::Cancelled) {
        EndJob(job, JobState::Canceled, "JobCanceledByUser");
    } else if (result.feederEmpty && job.images > 0) {
        EndJob(job, JobState::Completed, "JobCompletedSuccessfully");
    } else if (result.feederEmpty) {
        EndJob(job, JobState::Aborted, "ResourcesAreNotReady");
    } else {
        EndJob(job, JobState::Aborted, "ErrorsDetected");
    }
}

int ScannerService::DeleteJob(const std::string& jobId) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Job> job = FindJob(jobId);
    if (!job) return 404;
    if (!Finished(job->state)) {
        // The job counts as cancelled at once, but the scanner stays reserved until a running
        // worker returns. Deleting a finished job changes nothing and still answers 200.
        job->cancel = true;
        // A page on its way stops at its next row: the writer fails, the page is cancelled.
        if (job->transfer) job->transfer->Pipe().CloseReader();
        EndJob(*job, JobState::Canceled, "JobCanceledByUser");
    }
    return 200;
}

void ScannerService::Tidy() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // A client that creates a job and never fetches its pages would otherwise keep the scanner for
    // good. A page under way is not timed.
    if (active_ && !active_->transferring && now - active_->touched > jobTimeout_) {
        EndJob(*active_, JobState::Aborted, "ErrorsDetected");
    }
    std::erase_if(jobs_, [now](const std::shared_ptr<Job>& job) {
        return Finished(job->state) && !job->transferring && now - job->touched > kFinishedJobKept;
    });
    // Jobs are added at the back, so the oldest go first: of 20 finished ones, 4 are dropped. An
    // unfinished job at the front stops the loop.
    while (jobs_.size() > kFinishedJobsListed && Finished(jobs_.front()->state) && !jobs_.front()->transferring) {
        jobs_.erase(jobs_.begin());
    }
}

}  // namespace tarnwick::escl
