// Elvaro's pages of menu 8, on its own templates with their fixed Chinese
// captions (no language texts).
//
// 8.1 CProbeParamDlg (19049): the rod length, the speed of sound (shown
// only), the bottom offset and the minimum level, probe parameters 0, 4, 1
// and 2, each "%f". Read: 144 for each (four steps), quiet at the first
// failure. Write: a speed of sound outside 0 to 10000 (or none) refuses the
// update with "错误: 声速值不合理, 合理范围(0, 10000)!"; an empty or
// non-numeric parameter with "数据不合理 ! ! !"; else each changed
// parameter of rod length, bottom offset and minimum level in that order
// with 145 (guard, number, 49, value), the first failure ending the writes
// without a box. Parameter 3 is never read or written here. Under write
// protection every control is disabled.
//
// 8.2 CSecondFloatDlg (19050): whether the second float is connected (bit
// 0x40 of block 0's second flag byte) and its range and alarm limits, probe
// parameters 7 to 10 in the PV unit. Read: block 0 and 144 for each (five
// steps), quiet at the first failure. Write: a changed connection (three
// steps) reads block 0, writes it back with the bit set or cleared and ends
// with block 255; then each changed limit with 145 (guard, number, PV unit,
// value) while nothing has failed; any failure "错误: 命令发送失败!" once.
// Under write protection every control is disabled; else the list and both
// buttons are usable and the limits only while the float is connected.
#pragma once

#include <cstdint>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::corvel::elvaro {

inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kSpeedOfSoundRefusalText = "错误: 声速值不合理, 合理范围(0, 10000)!";
inline constexpr const char* kCommandFailedText = "错误: 命令发送失败!";
inline constexpr double kHighestSpeedOfSound = 10000.0;
inline constexpr std::uint8_t kProbeLengthUnit = 49;   // mm

class CProbeParamDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kRodLength = 19007, kSpeedOfSound = 19008, kBottomOffset = 19009, kMinimumLevel = 19010;

    explicit CProbeParamDlg(const tvx::plugin::PageEntry& entry);

protected:
    int ReadDevice() override;
    // The note and the unit labels at font 16.
    void InitPage() override;
};

class CSecondFloatDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19050;
    static constexpr int kConnection = 19018;
    static constexpr int kRangeLower = 19008, kRangeUpper = 19009, kAlarmLower = 19010, kAlarmUpper = 19011;
    static constexpr int kConnectedItem = 0, kNotConnectedItem = 1;
    // The block writes of a changed connection: 202/0, 201/0, 201/255.
    static constexpr int kConnectionSteps = 3;

    explicit CSecondFloatDlg(const tvx::plugin::PageEntry& entry);

protected:
    int ReadDevice() override;
    void FillControls() override;
    int CountChangedItems() override;
    void WriteChanges() override;

private:
    bool WriteConnection(bool connected);
    void EnableForState();
    // Whether the record's block is block 0 with both flag bytes brought
    // by an answer of this connection.
    bool FlagsKnown() const;

    // Whether the last show read block 0: its flag selects the list item
    // and enables the limits only then.
    bool flagsRead_ = false;
};

}  // namespace tvx::pages::corvel::elvaro
