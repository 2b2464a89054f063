/*
 * Turns capability answers into the TWAIN container structures an application reads, and an
 * application's container back into a single value. Numbers of each type pass through a double,
 * which holds 32-bit integers and FIX32 values exactly; frames are copied as they are. Encode and
 * Decode do the per-type work on raw bytes, and ItemSize gives the stride by which BuildContainer
 * and ReadContainer find an item. Items go in and out by memcpy because TWAIN structures are
 * packed, so an item may lie at an address its type is not aligned for.
 */
#include "containers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarnwick::twain {

// Scales to 65536ths, rounds to the nearest and splits the 32-bit result. Whole is the floor, not
// the truncated value, so Frac is never negative: -0.25 becomes -16384, stored as Whole -1 and
// Frac 49152. The scaled value must fit a signed 32-bit integer.
TW_FIX32 ToFix32(double value) {
    const auto n = static_cast<std::int32_t>(std::floor(value * 65536.0 + 0.5));
    return {static_cast<TW_INT16>(n >> 16), static_cast<TW_UINT16>(n & 0xFFFF)};
}

double FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

TW_FRAME ToFrame(double left, double top, double right, double bottom) {
    return {ToFix32(left), ToFix32(top), ToFix32(right), ToFix32(bottom)};
}

// ReadContainer divides by this size, so it turns a 0 away first. A type added here needs its case
// in Decode as well, or its containers read as absent.
std::size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32: return 4;
        case TWTY_FRAME: return sizeof(TW_FRAME);
        default: return 0;
    }
}

Value CapAnswer::Current() const {
    // A range keeps its values in fields of their own, so the indexes and items do not apply to
    // it.
    if (kind == Kind::Range) return {currentValue, {}};
    // An empty list or an index past its end gives a zero value instead of a read outside the
    // vector.
    return currentIndex < items.size() ? items[currentIndex] : Value{};
}

Value CapAnswer::Default() const {
    if (kind == Kind::Range) return {defaultValue, {}};
    return defaultIndex < items.size() ? items[defaultIndex] : Value{};
}

namespace {

// The item's bytes as the type stores them; the unused high bytes of a 4-byte slot stay zero.
void Encode(TW_UINT16 type, const Value& value, std::byte* out) {
    if (type == TWTY_FRAME) {
        std::memcpy(out, &value.frame, sizeof value.frame);
        return;
    }
    std::uint32_t bits = 0;
    if (type == TWTY_FIX32) {
        const TW_FIX32 fix = ToFix32(value.number);
        std::memcpy(&bits, &fix, sizeof fix);
    } else {
        // The number passes through a signed integer so that negatives become two's complement.
        // Windows stores the low byte first, so copying just the item's size keeps the value: -2
        // as INT16 is 0xFFFFFFFE here, and FE FF is written.
        bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(value.number)));
    }
    std::memcpy(out, &bits, ItemSize(type));
}

template <typename T>
double Read(const std::byte* in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    return static_cast<double>(value);
}

// The caller must have checked that ItemSize(type) bytes are readable at `in`; no length is known
// here.
std::optional<Value> Decode(TW_UINT16 type, const std::byte* in) {
    Value value;
    switch (type) {
        case TWTY_INT8: value.number = Read<std::int8_t>(in); break;
        case TWTY_UINT8: value.number = Read<std::uint8_t>(in); break;
        case TWTY_INT16: value.number = Read<std::int16_t>(in); break;
        case TWTY_UINT16:
        case TWTY_BOOL: value.number = Read<std::uint16_t>(in); break;
        case TWTY_INT32: value.number = Read<std::int32_t>(in); break;
        case TWTY_UINT32: value.number = Read<std::uint32_t>(in); break;
        case TWTY_FIX32: {
            TW_FIX32 fix;
            std::memcpy(&fix, in, sizeof fix);
            value.number = FromFix32(fix);
            break;
        }
        case TWTY_FRAME: std::memcpy(&value.frame, in, sizeof value.frame); break;
        default: return std::nullopt;
    }
    return value;
}

template <typename Header>
Header* Place(std::byte* data) {
    return reinterpret_cast<Header*>(data);
}

}  // namespace

TW_HANDLE BuildContainer(const ManagerMemory& memory, const CapAnswer& answer, Form form, TW_UINT16& conType) {
    const TW_UINT16 type = answer.itemType;
    const std::size_t itemSize = ItemSize(type);
    // An array keeps its kind in each form; the other kinds shrink to a ONEVALUE unless the full
    // answer is wanted.
    const bool whole = form == Form::Full || answer.kind == CapAnswer::Kind::Array;
    const CapAnswer::Kind kind = whole ? answer.kind : CapAnswer::Kind::OneValue;
    std::size_t bytes = 0;
    switch (kind) {
        // The item slot of a ONEVALUE is at least 4 bytes: an INT16 takes 2 + 4 = 6 bytes in all,
        // a 16-byte frame 2 + 16 = 18.
        case CapAnswer::Kind::OneValue: bytes = 2 + std::max<std::size_t>(itemSize, 4); break;
        case CapAnswer::Kind::Enumeration: bytes = kEnumerationHeader + answer.items.size() * itemSize; break;
        case CapAnswer::Kind::Range: bytes = sizeof(TW_RANGE); break;
        case CapAnswer::Kind::Array: bytes = kArrayHeader + answer.items.size() * itemSize; break;
    }
    const TW_HANDLE handle = memory.Allocate(bytes);
    if (handle == nullptr) return nullptr;
    LockedHandle locked(memory, handle);
    std::byte* data = locked.Data();
    if (data == nullptr) {
        // The caller will see null and has no handle to free, so the block is released here.
        memory.Free(handle);
        return nullptr;
    }
    switch (kind) {
        case CapAnswer::Kind::OneValue: {
            Place<TW_ONEVALUE>(data)->ItemType = type;
            // Current and Default pick by index from an enumeration or by field from a range; a
            // full answer that is a ONEVALUE gives its first item, or zero when it has none.
            const Value value = form == Form::Default   ? answer.Default()
                                : form == Form::Current ? answer.Current()
                                : answer.items.empty()  ? Value{}
                                                        : answer.items[0];
            Encode(type, value, data + 2);
            conType = TWON_ONEVALUE;
            break;
        }
        case CapAnswer::Kind::Enumeration: {
            auto* header = Place<TW_ENUMERATION>(data);
            header->ItemType = type;
            header->NumItems = static_cast<TW_UINT32>(answer.items.size());
            header->CurrentIndex = static_cast<TW_UINT32>(answer.currentIndex);
            header->DefaultIndex = static_cast<TW_UINT32>(answer.defaultIndex);
            for (std::size_t i = 0; i < answer.items.size(); ++i) {
                Encode(type, answer.items[i], data + kEnumerationHeader + i * itemSize);
            }
            conType = TWON_ENUMERATION;
            break;
        }
        case CapAnswer::Kind::Range: {
            auto* range = Place<TW_RANGE>(data);
            range->ItemType = type;
            Encode(type, {answer.low, {}}, data + offsetof(TW_RANGE, MinValue));
            Encode(type, {answer.high, {}}, data + offsetof(TW_RANGE, MaxValue));
            Encode(type, {answer.step, {}}, data + offsetof(TW_RANGE, StepSize));
            Encode(type, {answer.defaultValue, {}}, data + offsetof(TW_RANGE, DefaultValue));
            Encode(type, {answer.currentValue, {}}, data + offsetof(TW_RANGE, CurrentValue));
            conType = TWON_RANGE;
            break;
        }
        case CapAnswer::Kind::Array: {
            auto* header = Place<TW_ARRAY>(data);
            header->ItemType = type;
            header->NumItems = static_cast<TW_UINT32>(answer.items.size());
            for (std::size_t i = 0; i < answer.items.size(); ++i) {
                Encode(type, answer.items[i], data + kArrayHeader + i * itemSize);
            }
            conType = TWON_ARRAY;
            break;
        }
    }
    return handle;
}

std::optional<Value> ReadContainer(const ManagerMemory& memory, const TW_CAPABILITY& capability) {
    if (capability.hContainer == nullptr) return std::nullopt;
    // An application's container is a global handle: its size bounds what is read.
    const SIZE_T size = GlobalSize(capability.hContainer);
    // GlobalSize gives 0 for a bad handle, which ends here too; the item type alone needs 2 bytes.
    if (size < 2) return std::nullopt;
    LockedHandle locked(memory, capability.hContainer);
    const std::byte* data = locked.Data();
    if (data == nullptr) return std::nullopt;
    TW_UINT16 type;
    std::memcpy(&type, data, 2);
    const std::size_t itemSize = ItemSize(type);
    if (itemSize == 0) return std::nullopt;
    switch (capability.ConType) {
        case TWON_ONEVALUE:
            if (size < 2 + itemSize) return std::nullopt;
            return Decode(type, data + 2);
        case TWON_ENUMERATION: {
            if (size < kEnumerationHeader) return std::nullopt;
            TW_UINT32 count, current;
            std::memcpy(&count, data + offsetof(TW_ENUMERATION, NumItems), 4);
            std::memcpy(&current, data + offsetof(TW_ENUMERATION, CurrentIndex), 4);
            // The index must lie below the claimed count and also inside the block. With 2-byte
            // items and 10 bytes after the header, index 5 is refused even if the count says 8.
            // Dividing the size avoids a product that could overflow.
            if (current >= count || (size - kEnumerationHeader) / itemSize <= current) return std::nullopt;
            return Decode(type, data + kEnumerationHeader + current * itemSize);
        }
        case TWON_RANGE:
            // The fields of a range are 4 bytes wide, so a frame cannot be one of its values.
            if (size < sizeof(TW_RANGE) || itemSize > 4) return std::nullopt;
            return Decode(type, data + offsetof(TW_RANGE, CurrentValue));
        default: return std::nullopt;
    }
}

}  // namespace tarnwick::twain
