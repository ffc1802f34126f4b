// Page 1.1 of the Quellan layer: the family's device information with the
// instrument group of the tag (shown), the final assembly number and the
// date (changed here: the layer has no tag page).
//
// Read: 0, 12, 13, 14, 15 and 16 over five progress steps. The date picker
// shows the record's date; a year outside 1980 to 2150 shows as 2000, a
// month or day below 1 as 1, a month above 12 as 12 and a day past the
// month's end as its last day. The date counts as changed only when the
// user picks another one, so an instrument with such a date is not
// rewritten by accident.
//
// Write ("写入"): the number must be 0 to 16777215 ("错误: 装配代码数据
// 不合理!", nothing sent). A changed number sends 19 (3 bytes) and then 18
// (21 bytes: the shown tag, the record's descriptor, day, month, year -
// 1900) over two steps; a changed date alone sends 18 over one; nothing
// changed sends nothing. A refused 19 ends the write before 18. A picked
// year the instrument's byte cannot hold is refused ("输入日期数据不合理!").
//
// A plug-in of the layer whose page edits the tag too (DeviceInfoDateOptions
// on the entry): the tag is an upper-case edit of at most 8 characters and
// counts with the date as one change (18); the number counts on its own
// (19, then 18), so a new number alone announces one step for the two
// commands; the four write controls follow the write protection.
#pragma once

#include "tvx/pages/device_info_dlg.h"
#include "ui/window.h"

namespace tvx::pages::quellan {

// The options of page 1.1 on its entry (the software-revision limit is the
// standard page's 16).
struct DeviceInfoDateOptions {
    // The year a stored year outside 1980 to 2150 shows as.
    int fallbackYear = 2000;
    // The tag is edited and written with the date.
    bool tagEditable = false;
    // After a fill the tag, number, date and "写入" are enabled exactly when
    // the write-protect code is 0.
    bool followsWriteProtect = false;
};

class CDeviceInfoDlg : public pages::CDeviceInfoDlg {
public:
    static constexpr int kTagEdit = 19050;
    static constexpr int kAssemblyEdit = 19051;
    static constexpr int kDatePicker = 19218;
    static constexpr int kReadSteps = 5;
    static constexpr std::uint32_t kLargestAssembly = 16777215;
    static constexpr const char* kAssemblyRefusalText = "错误: 装配代码数据不合理!";
    static constexpr const char* kAssemblyFailedText = "错误: '装配代码'写入失败!";
    static constexpr const char* kTagDateFailedText = "错误: '工位号', '日期'写入失败!";
    static constexpr const char* kErrorCaption = "错误";
    // A picked year the instrument cannot keep (before 1900 or after 2155).
    static constexpr const char* kDateRefusalText = "输入日期数据不合理!";
    static constexpr int kTagChars = 8;

    explicit CDeviceInfoDlg(const plugin::PageEntry& entry);

    // The date a record's day, month and year - 1900 shows as.
    static ui::Date ShownDate(std::uint8_t day, std::uint8_t month, std::uint8_t yearSince1900,
                              int fallbackYear = 2000);

protected:
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;
    void SaveSettings() override;
    void GetSettings() override;
    bool ValidateInput() override;
    int CountChangedItems() override;
    void WriteChanges() override;

private:
    bool WriteTagAndDate();

    ui::Date savedDate_{};
    ui::Date pickedDate_{};
    const DeviceInfoDateOptions& DateOptions() const;

    bool assemblyChanged_ = false;
    bool dateChanged_ = false;   // with an editable tag: the tag or the date
};

}  // namespace tvx::pages::quellan
