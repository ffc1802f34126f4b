// Where the values of a record came from: for each byte, whether an answer
// that was accepted and decoded whole brought it (known) or not (unknown:
// the record's zero from the start, or a value whose read was taken back
// because a read of its command began and has not brought it again).
//
// The decoder marks what a complete answer stored; a page's read withdraws
// the fields of the commands it runs; fills show only known fields, and a
// write takes a value of the record only while it is known. A value typed
// by the user never comes from the record and needs no mark.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// The bytes of a record member that hold its value: all of them, but for a
// text field the characters without the terminator the record adds.
template <class T>
constexpr std::size_t ValueBytes(const T&) {
    return sizeof(T);
}
template <std::size_t N>
constexpr std::size_t ValueBytes(const std::array<char, N>&) {
    return N > 1 ? N - 1 : N;
}

template <class Record>
class RecordProvenance {
public:
    // Whether the `size` bytes at `at` hold values an answer brought. Bytes
    // outside `record` (a copy of a value, say) are not known: only the
    // record's own members carry where they came from.
    bool Known(const Record& record, const void* at, std::size_t size) const {
        std::size_t offset = 0;
        if (!OffsetIn(record, at, size, offset)) return false;
        for (std::size_t i = 0; i < size; ++i)
            if (!bits_[offset + i]) return false;
        return true;
    }
    template <class T>
    bool Known(const Record& record, const T& member) const {
        return Known(record, &member, ValueBytes(member));
    }
    // Marks the bytes (inside `record`; anything else is ignored).
    void Set(const Record& record, const void* at, std::size_t size, bool known) {
        std::size_t offset = 0;
        if (!OffsetIn(record, at, size, offset)) return;
        for (std::size_t i = 0; i < size; ++i) bits_[offset + i] = known;
    }
    // Marks the bytes unknown, except those `keep` knows (what a read
    // brought before it took back the fields of its next command).
    void Withdraw(const Record& record, const void* at, std::size_t size, const RecordProvenance* keep) {
        std::size_t offset = 0;
        if (!OffsetIn(record, at, size, offset)) return;
        for (std::size_t i = 0; i < size; ++i)
            if (keep == nullptr || !keep->bits_[offset + i]) bits_[offset + i] = false;
    }
    // Nothing known (a new connection).
    void ForgetAll() { bits_.reset(); }
    bool NoneKnown() const { return bits_.none(); }

private:
    static bool OffsetIn(const Record& record, const void* at, std::size_t size, std::size_t& offset) {
        const auto begin = reinterpret_cast<std::uintptr_t>(&record);
        const auto p = reinterpret_cast<std::uintptr_t>(at);
        if (p < begin || p - begin > sizeof(Record) || size > sizeof(Record) - (p - begin)) return false;
        offset = static_cast<std::size_t>(p - begin);
        return true;
    }

    std::bitset<sizeof(Record)> bits_;
};

}  // namespace tvx::hart
