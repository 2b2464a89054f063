// Talks to a simulated scanner the way a host does: bytes out, bytes in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port_session.h"
#include "wire.h"

namespace tessport_sim {

using Bytes = std::vector<std::uint8_t>;

struct Reply {
    std::uint8_t status = 0;
    Bytes data;
};

class Conversation {
public:
    explicit Conversation(std::string_view profile) {
        device_ = MakeDevice(profile, error_);
        if (device_) device_->Open();
    }

    bool Ok() const { return device_ != nullptr; }
    const std::string& Error() const { return error_; }
    Device& Dev() { return *device_; }

    bool Send(const Bytes& bytes) { return device_->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())); }

    std::optional<Bytes> Receive(std::size_t count) {
        Bytes bytes(count);
        if (!device_->Read(bytes.data(), static_cast<std::uint32_t>(count))) return std::nullopt;
        return bytes;
    }

    // The one byte the scanner answers a command or control byte with; -1 when none came.
    int Answer(const Bytes& bytes) {
        if (!Send(bytes)) return -1;
        auto reply = Receive(1);
        return reply ? (*reply)[0] : -1;
    }

    int Esc(char letter) { return Answer({kEsc, static_cast<std::uint8_t>(letter)}); }
    int Fs(char letter) { return Answer({kFs, static_cast<std::uint8_t>(letter)}); }

    // ESC letter -> ACK -> parameters -> ACK.
    bool Setting(char letter, const Bytes& parameters) {
        return Esc(letter) == kAck && Answer(parameters) == kAck;
    }
    bool Setting1(char letter, std::uint8_t value) { return Setting(letter, {value}); }

    // A request answered with a ReplyHeader and its data.
    std::optional<Reply> Request(std::uint8_t prefix, char letter) {
        if (!Send({prefix, static_cast<std::uint8_t>(letter)})) return std::nullopt;
        auto header = Receive(4);
        if (!header || (*header)[0] != kStx) return std::nullopt;
        auto data = Receive(LoadLe16(header->data() + 2));
        if (!data) return std::nullopt;
        return Reply{(*header)[1], *data};
    }
    std::optional<Reply> EscRequest(char letter) { return Request(kEsc, letter); }

    // Everything the scanner still has to send.
    std::size_t Pending() {
        std::size_t count = 0;
        std::uint8_t byte = 0;
        while (device_->Read(&byte, 1)) ++count;
        return count;
    }

private:
    std::unique_ptr<Device> device_;
    std::string error_;
};

inline Bytes Le16(std::uint32_t a) { return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8)}; }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace tessport_sim
