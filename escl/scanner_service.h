// One scanner offered on the network: its capabilities, its jobs (one at a time), and the pages
// of the running job, each scanned on a thread of its own into a bounded pipe that the HTTP side
// sends from as the rows arrive. The driver is loaded for a job and unloaded after it, so the
// scanner is free for other programs between jobs and a replugged scanner is found again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_pipe.h"
#include "driver_library.h"
#include "escl_documents.h"
#include "failure_verdict.h"
#include "scan_ticket.h"
#include "scanner_session.h"

namespace tarnwick::escl {

// Where the scanner is and which driver drives it.
struct DeviceSetup {
    source::DeviceAddress address;
    std::string driverPath;     // empty: the one of this build tree
    std::string simulatorPath;  // likewise
};

// The driver's state is the process's: one job at a time across every scanner of the server.
class DriverLock {
public:
    bool TryTake();
    void Give();

private:
    std::mutex mutex_;
    bool taken_ = false;
};

// A page (or a feeder's whole PDF) on its way from the scan thread to the client.
class DocumentTransfer {
public:
    enum class Start { Waiting, Started, Failed };
    explicit DocumentTransfer(DocumentFormat format);

    BytePipe& Pipe() { return pipe_; }
    DocumentFormat Format() const { return format_; }
    // Waits until the first row of the first page came (the bytes follow) or the scan failed before it.
    Start WaitForStart(source::Failure& failure);
    void Signal(Start start, const source::Failure& failure = {});

private:
    static constexpr std::size_t kPipeBytes = 256 * 1024;
    BytePipe pipe_{kPipeBytes};
    DocumentFormat format_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Start start_ = Start::Waiting;
    source::Failure failure_;
};

struct Reply {
    int status = 200;
    std::string body;      // text/plain for errors
    std::string location;  // of a created job
};

struct DocumentReply {
    int status = 200;
    std::string message;
    std::shared_ptr<DocumentTransfer> transfer;  // with status 200
};

class ScannerService {
public:
    ScannerService(ScannerIdentity identity, DeviceSetup device, std::chrono::seconds jobTimeout, DriverLock& lock);
    // Cancels a running job and waits for its scan thread.
    ~ScannerService();
    ScannerService(const ScannerService&) = delete;
    ScannerService& operator=(const ScannerService&) = delete;

    // Loads the scanner once to learn what it offers.
    bool Probe(std::string& error);

    const ScannerIdentity& Identity() const { return identity_; }
    const source::SettingsCatalogue& Catalogue() const { return catalogue_; }
    const std::string& Capabilities() const { return capabilities_; }
    std::string Status();

    Reply CreateJob(std::string_view settings);
    DocumentReply NextDocument(const std::string& jobId);
    int DeleteJob(const std::string& jobId);
    // Ends a job nobody asked for within the timeout and forgets finished jobs after a while.
    void Tidy();

private:
    struct Job;
    struct ScanResult;

    std::shared_ptr<Job> FindJob(const std::string& id);
    // Ends the job; the scanner is freed at once unless a page is still on its way.
    void EndJob(Job& job, JobState state, const char* reason);
    void FreeScannerIfDone();
    bool LoadScanner(const ScanTicket& ticket, int& status, std::string& error);
    void RunTransfer(std::shared_ptr<Job> job, std::shared_ptr<DocumentTransfer> transfer);
    ScanResult ScanDocument(Job& job, DocumentTransfer& transfer);
    void Record(Job& job, const ScanResult& result);

    const ScannerIdentity identity_;
    const DeviceSetup device_;
    const std::chrono::seconds jobTimeout_;
    DriverLock& driverLock_;
    source::SettingsCatalogue catalogue_;
    std::string capabilities_;

    std::mutex mutex_;
    std::condition_variable workersDone_;
    int workers_ = 0;
    bool reserved_ = false;  // a job is being set up or runs
    std::vector<std::shared_ptr<Job>> jobs_;
    std::shared_ptr<Job> active_;
    std::unique_ptr<source::ScannerStack> stack_;
    std::unique_ptr<source::ScannerSession> session_;
    const char* adfState_ = "ScannerAdfLoaded";
};

}  // namespace tarnwick::escl
