/*
 * Answers the usbdevfs requests a USB client makes, standing in for the kernel and a scanner
 * behind it. A request enters through OnIoctl, which takes mutex_ and lets Handle dispatch it.
 * Submitted transfers wait in urbs_ and reply packets in packets_; Fill moves data from the second
 * to the first, Finish marks a transfer ended and Reap hands it back to the client. No timer runs
 * here, so paced packets advance when a transfer is submitted or reaped. The public queries lock
 * mutex_ themselves, while the private helpers expect it to be held already.
 */
#include "usbdevfs_scanner.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tarnwick::usb_test {

namespace {

constexpr std::pair<long, int> kDone{0, 0};

// The errno is positive here, as the result of the ioctl itself. The status of a transfer, passed
// to Finish, is a negative errno instead.
std::pair<long, int> Failed(int error) { return {-1, error}; }

// The reference points into the buffer of `data`, so it must not outlive the reference held on
// `data`.
usbdevfs_urb& UrbOf(UMockdevIoctlData* data) { return *reinterpret_cast<usbdevfs_urb*>(data->data); }

}  // namespace

// framing_ has to be set before QueueReply cuts the unread output, and its packetSize must not be
// 0, since it is both a loop step and a divisor there. The signal is connected last, so no request
// can arrive while the state is still being built, and QueueReply can run here without the lock.
UsbdevfsScanner::UsbdevfsScanner(std::unique_ptr<tessport_sim::Device> device, Framing framing, Faults faults,
                                 std::vector<TestInterface> interfaces, const std::vector<std::uint8_t>& unreadOutput)
    : handler_(umockdev_ioctl_base_new()),
      device_(std::move(device)),
      framing_(framing),
      faults_(faults),
      interfaces_(std::move(interfaces)) {
    for (const TestInterface& setting : interfaces_) {
        if (setting.kernelDriver) driverBound_.insert(setting.number);
    }
    const auto scanner = std::find_if(interfaces_.begin(), interfaces_.end(), [](const TestInterface& setting) {
        return setting.scanner && setting.in != 0;
    });
    if (scanner != interfaces_.end()) scanner_ = *scanner;
    if (!unreadOutput.empty()) QueueReply(unreadOutput);
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
}

// Disconnecting comes first, so that the handler no longer calls into an object being torn down.
// Transfers never reaped still hold two references each, which are dropped here.
UsbdevfsScanner::~UsbdevfsScanner() {
    g_signal_handlers_disconnect_by_data(handler_, this);
    for (Urb& urb : urbs_) {
        g_object_unref(urb.buffer);
        g_object_unref(urb.urb);
    }
    g_object_unref(handler_);
}

std::uint32_t UsbdevfsScanner::ClearHaltRequests(unsigned char endpoint) {
    std::lock_guard lock(mutex_);
    // An endpoint that was never cleared gets an entry of 0, so the lookup modifies the map and
    // needs the lock.
    return clearHalts_[endpoint];
}

// Neither the transfer count nor a fault already in effect is reset. After 10 IN transfers,
// unplugAtIn = 5 strikes at the next one, because it is compared with >=, while stallAtIn = 5 no
// longer strikes, because it needs the exact number.
void UsbdevfsScanner::SetFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

std::uint32_t UsbdevfsScanner::ForeignBytes() {
    std::lock_guard lock(mutex_);
    return foreignBytes_;
}

std::uint32_t UsbdevfsScanner::DetachedDrivers() {
    std::lock_guard lock(mutex_);
    return detachedDrivers_;
}

std::set<std::uint8_t> UsbdevfsScanner::ClaimedInterfaces() {
    std::lock_guard lock(mutex_);
    return claimed_;
}

std::uint8_t UsbdevfsScanner::AlternateSetting(std::uint8_t interfaceNumber) {
    std::lock_guard lock(mutex_);
    // A missing entry is created as 0, which is also what Driven assumes for an interface without
    // one.
    return alternates_[interfaceNumber];
}

std::size_t UsbdevfsScanner::PendingBytes() {
    std::lock_guard lock(mutex_);
    std::size_t bytes = 0;
    // Zero-length packets add nothing, so a result of 0 does not prove that packets_ is empty.
    for (const auto& packet : packets_) bytes += packet.size();
    return bytes;
}

// Returns null when no setting has the selected alternate, for example an interface described only
// with alternate 1 before the host selects it. The pointer stays valid because interfaces_ is not
// changed after construction.
const TestInterface* UsbdevfsScanner::Driven(std::uint8_t interfaceNumber) const {
    const auto selected = alternates_.find(interfaceNumber);
    const std::uint8_t alternate = selected == alternates_.end() ? 0 : selected->second;
    for (const TestInterface& setting : interfaces_) {
        if (setting.number == interfaceNumber && setting.alternate == alternate) return &setting;
    }
    return nullptr;
}

bool UsbdevfsScanner::Usable(unsigned char endpoint) const {
    for (const std::uint8_t number : claimed_) {
        const TestInterface* setting = Driven(number);
        // The test for in != 0 matters for `out` too: a setting without endpoints still carries
        // the default out address 0x02, which would otherwise be accepted.
        if (setting != nullptr && setting->in != 0 && (setting->in == endpoint || setting->out == endpoint)) return true;
    }
    return false;
}

std::pair<long, int> UsbdevfsScanner::Claim(unsigned int interfaceNumber) {
    if (faults_.claimErrno != 0) return Failed(faults_.claimErrno);
    // The number is compared at full width before it is narrowed below, so 257 fails with ENOENT
    // instead of being taken for interface 1.
    const bool exists = std::any_of(interfaces_.begin(), interfaces_.end(),
                                    [&](const TestInterface& setting) { return setting.number == interfaceNumber; });
    if (!exists) return Failed(ENOENT);
    claimed_.insert(static_cast<std::uint8_t>(interfaceNumber));
    if (interfaceNumber == scanner_.number && !device_->Open()) return Failed(EIO);
    return kDone;
}

// Counted when a wait begins, whereas WaitedWithoutTransfer grows when it ends. During a first
// wait this returns 1 and the duration is still zero.
std::uint32_t UsbdevfsScanner::WaitsWithoutTransfer() {
    std::lock_guard lock(mutex_);
    return waits_;
}

std::chrono::steady_clock::duration UsbdevfsScanner::WaitedWithoutTransfer() {
    std::lock_guard lock(mutex_);
    return waited_;
}

std::uint32_t UsbdevfsScanner::TakeMostInTransfersOutstanding() {
    std::lock_guard lock(mutex_);
    // After the reset, transfers still outstanding are counted again at the next IN submission,
    // not before.
    return std::exchange(mostInOutstanding_, 0);
}

std::uint32_t UsbdevfsScanner::QueuedInTransfers() {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(std::count_if(
        urbs_.begin(), urbs_.end(), [&](const Urb& urb) { return !urb.done && urb.endpoint == scanner_.in; }));
}

// Takes no lock because it is called while a request is being handled and mutex_ is not recursive.
// Calling QueuedInTransfers from there would lock it twice.
bool UsbdevfsScanner::InTransferQueued() const {
    return std::any_of(urbs_.begin(), urbs_.end(), [&](const Urb& urb) { return !urb.done && urb.endpoint == scanner_.in; });
}

std::uint32_t UsbdevfsScanner::InTransfers() {
    std::lock_guard lock(mutex_);
    return inTransfers_;
}

std::uint32_t UsbdevfsScanner::OverflowedTransfers() {
    std::lock_guard lock(mutex_);
    return overflowed_;
}

std::uint32_t UsbdevfsScanner::DiscardedTransfers() {
    std::lock_guard lock(mutex_);
    return discarded_;
}

gboolean UsbdevfsScanner::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* scanner = static_cast<UsbdevfsScanner*>(self);
    std::pair<long, int> result;
    {
        std::lock_guard lock(scanner->mutex_);
        result = scanner->Handle(umockdev_ioctl_client_get_request(client), umockdev_ioctl_client_get_arg(client));
    }
    // The answer is sent after the lock is released, so the client's next step does not depend on
    // mutex_. Returning TRUE tells umockdev that the request was handled.
    umockdev_ioctl_client_complete(client, result.first, result.second);
    return TRUE;
}

std::pair<long, int> UsbdevfsScanner::Handle(unsigned long request, UMockdevIoctlData* arg) {
    if (unplugged_) {
        // As the kernel does after a disconnect, the transfers it ended are still reaped.
        const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
        if (!reap || urbs_.empty()) return Failed(ENODEV);
    }
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
            if (caps == nullptr) return Failed(EFAULT);
            // The reap-after-disconnect flag promises what the check at the top of this function
            // does: transfers ended by an unplug can still be collected.
            const std::uint32_t value =
                USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            std::memcpy(caps->data, &value, sizeof value);
            g_object_unref(caps);
            return kDone;
        }
        case USBDEVFS_GETDRIVER: {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
            if (data == nullptr) return Failed(EFAULT);
            auto& query = *reinterpret_cast<usbdevfs_getdriver*>(data->data);
            const bool bound = driverBound_.count(static_cast<std::uint8_t>(query.interface)) != 0;
            if (bound) std::snprintf(query.driver, sizeof query.driver, "usblp");
            g_object_unref(data);
            // ENODATA is how usbdevfs says that no driver is bound. An interface taken with
            // USBDEVFS_DISCONNECT_CLAIM answers this way afterwards.
            return bound ? kDone : Failed(ENODATA);
        }
        // Requests meant for a bound driver find none here, so they change neither driverBound_
        // nor the count of detached drivers.
        case USBDEVFS_IOCTL: return Failed(ENODATA);
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM: {
            // Both start with the interface number; the second also detaches a bound driver.
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
            if (data == nullptr) return Failed(EFAULT);
            unsigned int number = 0;
            std::memcpy(&number, data->data, sizeof number);
            g_object_unref(data);
            const std::pair<long, int> result = Claim(number);
            // The driver is detached only after the claim succeeded, so a failed claim leaves it
            // bound. A plain claim does not touch it.
            if (result == kDone && request == USBDEVFS_DISCONNECT_CLAIM &&
                driverBound_.erase(static_cast<std::uint8_t>(number)) != 0) {
                ++detachedDrivers_;
            }
            return result;
        }
        case USBDEVFS_RELEASEINTERFACE: {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
            if (data == nullptr) return Failed(EFAULT);
            unsigned int number = 0;
            std::memcpy(&number, data->data, sizeof number);
            g_object_unref(data);
            // What the scanner has to send stays in it, as in a real device.
            if (claimed_.erase(static_cast<std::uint8_t>(number)) != 0 && number == scanner_.number) device_->Close();
            return kDone;
        }
        case USBDEVFS_SETINTERFACE: {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_setinterface), nullptr);
            if (data == nullptr) return Failed(EFAULT);
            const auto choice = *reinterpret_cast<const usbdevfs_setinterface*>(data->data);
            g_object_unref(data);
            const bool exists = std::any_of(interfaces_.begin(), interfaces_.end(), [&](const TestInterface& setting) {
                return setting.number == choice.interface && setting.alternate == choice.altsetting;
            });
            // The choice must name a described setting and the interface must be claimed. From
            // then on Usable accepts the endpoints of the new setting instead of the old one.
            if (!exists || claimed_.count(static_cast<std::uint8_t>(choice.interface)) == 0) return Failed(EINVAL);
            alternates_[static_cast<std::uint8_t>(choice.interface)] = static_cast<std::uint8_t>(choice.altsetting);
            return kDone;
        }
        case USBDEVFS_CLEAR_HALT: {
            UMockdevIoctlData* endpoint = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
            if (endpoint == nullptr) return Failed(EFAULT);
            unsigned int address = 0;
            std::memcpy(&address, endpoint->data, sizeof address);
            g_object_unref(endpoint);
            // Every request is counted, even when nothing was halted. Clearing the halt does not
            // bring back the packets dropped by the stall.
            ++clearHalts_[static_cast<unsigned char>(address)];
            if (address == scanner_.in) inHalted_ = false;
            return kDone;
        }
        case USBDEVFS_SUBMITURB: return Submit(arg);
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: return Reap(arg);
        case USBDEVFS_DISCARDURB: return Discard(arg);
        default:
            // The message makes a request without a case above visible in the test's output.
            std::fprintf(stderr, "usbdevfs scanner: request 0x%lx not emulated\n", request);
            return Failed(ENOTTY);
    }
}

// `urb` holds a reference on the client's structure and later one on its buffer. Each early return
// has to drop what was taken so far; once pushed, the entry in urbs_ owns both, and Reap or the
// destructor releases them.
std::pair<long, int> UsbdevfsScanner::Submit(UMockdevIoctlData* arg) {
    Urb urb;
    urb.urb = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (urb.urb == nullptr) return Failed(EFAULT);
    const usbdevfs_urb& request = UrbOf(urb.urb);
    // A negative length has to be refused before the cast to unsigned below, which would turn it
    // into a huge size.
    if (request.type != USBDEVFS_URB_TYPE_BULK || request.buffer_length < 0) {
        g_object_unref(urb.urb);
        return Failed(EINVAL);
    }
    urb.endpoint = request.endpoint;
    if (!Usable(urb.endpoint)) {
        g_object_unref(urb.urb);
        return Failed(ENOENT);
    }
    urb.length = static_cast<std::uint32_t>(request.buffer_length);
    urb.buffer = umockdev_ioctl_data_resolve(urb.urb, offsetof(usbdevfs_urb, buffer), urb.length, nullptr);
    if (urb.buffer == nullptr) {
        g_object_unref(urb.urb);
        return Failed(EFAULT);
    }
    const bool scanner = urb.endpoint == scanner_.in || urb.endpoint == scanner_.out;
    // Bit 0x80 of an endpoint address gives the direction, set for IN. An OUT transfer ends at
    // once with its full length, but it is reaped like the others. The reply it caused may
    // complete an IN transfer queued earlier, which is then reaped first.
    if ((urb.endpoint & 0x80) == 0) {
        if (scanner) {
            ScannerWrites(urb.buffer->data, urb.length);
        } else {
            foreignBytes_ += urb.length;
        }
        urb.filled = urb.length;
        Finish(urb, 0);
        urbs_.push_back(urb);
        FillInTransfers();
        return kDone;
    }
    if (!scanner) {
        urbs_.push_back(urb);  // nothing ever comes from there
        return kDone;
    }
    // Counted before the faults are checked, so the first transfer is number 1. Transfers on other
    // interfaces' endpoints returned above and do not shift the count.
    ++inTransfers_;
    const auto now = std::chrono::steady_clock::now();
    if (!InTransferQueued()) {
        // The scanner sends again from now on; the time it waited is lost to it.
        nextPacketAt_ = std::max(nextPacketAt_, now);
        // Finish may have set waitingSince_ to a packet time still ahead. If the packet is due at
        // 10 ms and the host submits at 9.6 ms, the difference is negative and counts as no wait.
        if (waitingSince_) waited_ += std::max(now - *waitingSince_, std::chrono::steady_clock::duration::zero());
        waitingSince_.reset();
    }
    // A fault tested this way stays in force for later transfers, and k = 0 never matches. The
    // tests with == strike a single transfer.
    const auto at = [&](std::uint32_t k) { return k != 0 && inTransfers_ >= k; };
    // The transfer that triggers the unplug is refused and never enters urbs_. Those already
    // queued end with -ESHUTDOWN and remain there to be reaped.
    if (at(faults_.unplugAtIn)) {
        unplugged_ = true;
        for (Urb& queued : urbs_) {
            if (!queued.done) Finish(queued, -ESHUTDOWN);
        }
        g_object_unref(urb.buffer);
        g_object_unref(urb.urb);
        return Failed(ENODEV);
    }
    const bool stallsNow = inTransfers_ == faults_.stallAtIn;
    if (stallsNow) {
        inHalted_ = true;
        packets_.clear();  // the scanner gave up on the reply
    }
    if (at(faults_.silentAtIn) && !silent_) {
        silent_ = true;
        packets_.clear();  // not even the reply in hand comes out
    }
    urbs_.push_back(urb);
    // Transfers that ended but were not reaped count as well, unlike in InTransferQueued, so the
    // figure does not depend on how fast packets arrive.
    const auto outstanding = static_cast<std::uint32_t>(
        std::count_if(urbs_.begin(), urbs_.end(), [&](const Urb& submitted) { return submitted.endpoint == scanner_.in; }));
    mostInOutstanding_ = std::max(mostInOutstanding_, outstanding);
    if (inHalted_) {
        // The halt ends the transfer the endpoint works on; those queued behind it wait until
        // the host cancels them.
        const auto active = std::find_if(urbs_.begin(), urbs_.end(),
                                         [&](const Urb& queued) { return !queued.done && queued.endpoint == scanner_.in; });
        // With transfers 1 and 2 queued and a stall at 3, transfer 1 ends with -EPIPE while 2 and
        // 3 wait. One submitted later during the halt fails at once only if no older one is still
        // waiting. `active` always finds something, as the new transfer was just pushed.
        if (stallsNow || active == urbs_.end() - 1) Finish(*active, -EPIPE);
    } else if (inTransfers_ == faults_.ioErrorAtIn) {
        // This fails the new transfer even when older ones are still queued. No packet is
        // consumed, so the data goes to other transfers; the same holds for the overflow below.
        Finish(urbs_.back(), -EPROTO);
    } else if (inTransfers_ == faults_.babbleAtIn) {
        ++overflowed_;
        Finish(urbs_.back(), -EOVERFLOW);
    } else {
        FillInTransfers();
    }
    return kDone;
}

// Each write's answer is read out whole and queued as a reply of its own, so framing never joins
// the answers to two writes. The model is drained even when the scanner is silent, and the answer
// is then dropped.
void UsbdevfsScanner::ScannerWrites(const std::uint8_t* bytes, std::uint32_t count) {
    // What the host left unread stays in front of the answer, as in a real scanner's FIFO.
    device_->Write(bytes, count);
    std::vector<std::uint8_t> reply(device_->Pending());
    if (reply.empty() || !device_->Read(reply.data(), static_cast<std::uint32_t>(reply.size()))) return;
    if (!silent_) QueueReply(reply);
}

// With 512-byte packets, a reply of 1300 bytes becomes 512, 512 and 276. With transferBytes = 600
// it becomes 512, 88, 512, 88 and 100. A reply of 1024 bytes with zeroLengthPacket set becomes
// 512, 512 and an empty packet.
void UsbdevfsScanner::QueueReply(const std::vector<std::uint8_t>& reply) {
    // A reply that starts on an empty queue is not due before now. If packets are already waiting,
    // their schedule simply continues.
    if (packets_.empty()) nextPacketAt_ = std::max(nextPacketAt_, std::chrono::steady_clock::now());
    const std::size_t transfer = framing_.transferBytes != 0 ? framing_.transferBytes : reply.size();
    for (std::size_t start = 0; start < reply.size(); start += transfer) {
        const std::size_t length = std::min(transfer, reply.size() - start);
        for (std::size_t p = 0; p < length; p += framing_.packetSize) {
            const auto first = reply.begin() + static_cast<std::ptrdiff_t>(start + p);
            packets_.emplace_back(first, first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(framing_.packetSize, length - p)));
        }
        if (framing_.zeroLengthPacket && length % framing_.packetSize == 0) packets_.emplace_back();
    }
}

void UsbdevfsScanner::FillInTransfers() {
    // Packets go to the oldest transfer that is not full; a later one waits its turn.
    for (Urb& urb : urbs_) {
        if (urb.done || urb.endpoint != scanner_.in) continue;
        Fill(urb);
        // A transfer left open means that the packets ran out or the next one is not due, so going
        // on to a later transfer would break the order of the data.
        if (!urb.done) return;
    }
}

// A transfer ends on a packet shorter than packetSize, on a full buffer or on an overflow. Packets
// of 512 and 276 in a 1024-byte buffer end it with 788 bytes. A 512-byte buffer is full after one
// 512-byte packet, so a zero-length packet behind it ends the next transfer with no data.
void UsbdevfsScanner::Fill(Urb& urb) {
    while (!urb.done && !packets_.empty()) {
        // Packets keep their schedule while transfers are queued, however late the host reaps.
        if (framing_.packetIntervalUs != 0) {
            if (std::chrono::steady_clock::now() < nextPacketAt_) return;
            // The step is added to the due time, not to the current time, so a late call delivers
            // all packets that have come due meanwhile.
            nextPacketAt_ += std::chrono::microseconds(framing_.packetIntervalUs);
        }
        const std::vector<std::uint8_t>& packet = packets_.front();
        const std::uint32_t room = urb.length - urb.filled;
        const auto size = static_cast<std::uint32_t>(packet.size());
        // The host controller takes whole packets: one larger than the room left is an overflow.
        const std::uint32_t taken = std::min(size, room);
        if (taken != 0) std::memcpy(urb.buffer->data + urb.filled, packet.data(), taken);  // a zero-length packet has no data
        urb.filled += taken;
        const bool shortPacket = size < framing_.packetSize;
        // `packet` is invalid after this, so its size was copied before. The packet has to be gone
        // before Finish runs, which looks at packets_ to see whether more data is waiting.
        packets_.pop_front();
        if (size > room) {
            ++overflowed_;
            Finish(urb, -EOVERFLOW);
        } else if (shortPacket || urb.filled == urb.length) {
            Finish(urb, 0);
        }
    }
}

// Setting `done` first keeps this transfer out of InTransferQueued below. A wait starts when data
// is left and no other IN transfer is open; waitingSince_ keeps the same wait from being counted
// twice. The entry stays in urbs_ until it is reaped.
void UsbdevfsScanner::Finish(Urb& urb, int status) {
    urb.done = true;
    urb.status = status;
    usbdevfs_urb& reply = UrbOf(urb.urb);
    reply.status = status;
    reply.actual_length = static_cast<int>(urb.filled);
    if (urb.endpoint == scanner_.in && !packets_.empty() && !InTransferQueued() && !waitingSince_) {
        ++waits_;
        waitingSince_ = std::max(std::chrono::steady_clock::now(), nextPacketAt_);
    }
}

std::pair<long, int> UsbdevfsScanner::Reap(UMockdevIoctlData* arg) {
    FillInTransfers();  // a slow scanner's next packet may be due
    // Picks the earliest submitted of the ended transfers, whatever order they ended in. If none
    // has ended, the client gets an error at once and has to ask again.
    const auto done = std::find_if(urbs_.begin(), urbs_.end(), [](const Urb& urb) { return urb.done; });
    if (done == urbs_.end()) return Failed(unplugged_ ? ENODEV : EAGAIN);
    UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    // On this failure the transfer stays in urbs_ and can still be reaped.
    if (slot == nullptr) return Failed(EFAULT);
    // The client recognises its transfer by the address of its own structure, which is what this
    // stores in the slot.
    umockdev_ioctl_data_set_ptr(slot, 0, done->urb);
    g_object_unref(slot);
    g_object_unref(done->buffer);
    g_object_unref(done->urb);
    urbs_.erase(done);
    return kDone;
}

// The argument is itself the address of the client's structure, so it is compared with client_addr
// and not resolved. A transfer that has already ended gives EINVAL. A cancelled one keeps the
// bytes received so far in actual_length and must still be reaped.
std::pair<long, int> UsbdevfsScanner::Discard(UMockdevIoctlData* arg) {
    gulong address = 0;
    std::memcpy(&address, arg->data, std::min<std::size_t>(sizeof address, static_cast<std::size_t>(arg->data_len)));
    for (Urb& urb : urbs_) {
        if (urb.urb->client_addr == address && !urb.done) {
            ++discarded_;
            Finish(urb, -ENOENT);
            return kDone;
        }
    }
    return Failed(EINVAL);
}

}  // namespace tarnwick::usb_test
