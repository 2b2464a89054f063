// Capability values and the containers they travel in: a value as a number (every integer
// type, BOOL and FIX32) or a frame; containers built in memory the application frees, and the
// value an application's container holds read back whatever its type.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "manager_memory.h"
#include "twain_defs.h"

namespace tarnwick::twain {

struct Value {
    double number = 0;
    TW_FRAME frame{};
};

TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);
TW_FRAME ToFrame(double left, double top, double right, double bottom);

// Bytes one item of the type takes in a container; 0 for a type this source does not use.
std::size_t ItemSize(TW_UINT16 itemType);

// What MSG_GET answers for one capability.
struct CapAnswer {
    enum class Kind { OneValue, Enumeration, Range, Array };
    Kind kind = Kind::OneValue;
    TW_UINT16 itemType = TWTY_UINT16;
    std::vector<Value> items;  // one value; the enumeration's or the array's items
    std::size_t currentIndex = 0;
    std::size_t defaultIndex = 0;
    double low = 0, high = 0, step = 1, defaultValue = 0, currentValue = 0;  // a range

    static CapAnswer Of(Kind kind, TW_UINT16 type) {
        CapAnswer answer;
        answer.kind = kind;
        answer.itemType = type;
        return answer;
    }
    static CapAnswer One(TW_UINT16 type, Value value) { return {Kind::OneValue, type, {value}}; }
    static CapAnswer Number(TW_UINT16 type, double value) { return One(type, Value{value, {}}); }
    Value Current() const;
    Value Default() const;
};

enum class Form { Full, Current, Default };

// The container for `answer` (Full: as GET answers; Current / Default: a ONEVALUE, except an
// array, which has no single value), or null when no memory was had. `conType` receives its kind.
TW_HANDLE BuildContainer(const ManagerMemory& memory, const CapAnswer& answer, Form form, TW_UINT16& conType);

// The value an application put in its container for a SET: a ONEVALUE's item, an enumeration's
// current item, a range's current value. Absent when the container is malformed, too small for
// what it claims, or of a type this source does not read.
std::optional<Value> ReadContainer(const ManagerMemory& memory, const TW_CAPABILITY& capability);

}  // namespace tarnwick::twain
