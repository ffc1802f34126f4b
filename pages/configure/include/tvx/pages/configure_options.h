// The options of the pages of menu 2 on their menu entries (PageEntry::options).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <algorithm>
#include <vector>

namespace tvx::pages {

// Page 2.3: a damping value whose refused write is not reported (the
// instruments take it as a service code and refuse it by design).
// `readCommands`: what the page reads on showing and on "读取" (one
// progress step each, none with request data).
struct DampingOptions {
    std::optional<double> quietRefusalValue = 8046.0;
    std::vector<int> readCommands = {15};
};

// Page 2.4: how the two lists follow the instrument's state. Standard: only
// the alarm list is locked under write protection. With
// `revisionLocksLists`, an unprotected instrument with an odd software
// revision keeps both lists locked as well; the revision's verdict is then
// `sensorConfigPageFlag` when the plug-in keeps one (0 locks, set by page
// 1.1's fill), else the record's revision.
struct WriteProtectOptions {
    bool revisionLocksLists = false;
    std::shared_ptr<const std::uint8_t> sensorConfigPageFlag = nullptr;
};

// Page 2.1: the range-unit list, position -> HART unit code; its items are
// the texts "IDC_LIST2001" onwards of the page section, one per position.
struct RangeUnitOptions {
    std::vector<std::uint8_t> units = StandardRangeUnits();

    static std::vector<std::uint8_t> StandardRangeUnits() {
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 237, 238, 239, 240, 241, 45, 49, 48, 32, 253};
    }
    // The same list without `code` (a plug-in whose instruments lack a unit).
    static std::vector<std::uint8_t> StandardRangeUnitsWithout(std::uint8_t code) {
        std::vector<std::uint8_t> u = StandardRangeUnits();
        std::erase(u, code);
        return u;
    }
};

}  // namespace tvx::pages
