// The capabilities this source answers, one table: each with its item type, the operations it
// takes, what GET answers (taken from the negotiation, whose limits come from the scanner's
// settings catalogue), and how a SET and a RESET change the negotiation.
#pragma once

#include <functional>
#include <span>

#include "containers.h"
#include "negotiation.h"

namespace tarnwick::twain {

// What the scanner tells at the time of asking.
struct DeviceFacts {
    bool online = true;
    std::function<bool()> feederLoaded;
};

enum class SetOutcome { Done, Rounded, BadValue };

struct Capability {
    TW_UINT16 id;
    TW_INT32 operations;  // TWQC_ bits
    CapAnswer (*get)(const Negotiation&, const DeviceFacts&);
    SetOutcome (*set)(Negotiation&, const Value&);             // null: read-only
    void (*reset)(Negotiation&, const Negotiation& defaults);  // null: read-only
};

std::span<const Capability> Capabilities();
const Capability* FindCapability(TW_UINT16 id);

}  // namespace tarnwick::twain
