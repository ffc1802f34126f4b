// Page 2.1 of the Quellan layer: the sensor serial number, the range in one
// of the four level units, the damping, the output characteristic (always
// linear, never written) and the instrument's local display (two variables
// and their decimals), on template 19006 of the layer.
//
// Read with 14, 15, 128 and 164 (one step each, the first failure ends the
// read with the read-failure box). "写入" first checks the entries
// (`ValidateInput`), then writes what changed in the order range (35),
// serial (49), damping (34), display (165, all four bytes); the first
// failure ends the write with its own box. A unit chosen in the list is
// written at once (44, then 15 and 14). Write protection disables the
// serial, the range, the unit list and "写入" (and whatever else the
// template marks `write`). Display lists the form names as kept
// (`RangeUnitOptions::displayListsAsRead`: a template that hides them)
// are not checked and go back as read.
#pragma once

#include "tvx/pages/configure_options.h"
#include "tvx/pages/range_setup_dlg.h"

namespace tvx::pages::quellan {

class CRangeSetupDlg : public pages::CRangeSetupDlg {
public:
    static constexpr int kSerial = 19007;
    static constexpr int kDamping = 19008;
    static constexpr int kUpperRange = 19009;
    static constexpr int kLowerRange = 19010;
    static constexpr int kCharacteristic = 19011;
    static constexpr int kUnit = 19019;
    static constexpr int kFirstVariable = 19030;
    static constexpr int kFirstDecimals = 19032;
    static constexpr int kSecondVariable = 19042;
    static constexpr int kSecondDecimals = 19043;

    static constexpr const char* kHintCaption = "提示";
    static constexpr const char* kErrorCaption = "错误";
    static constexpr const char* kNoDampingText = "提示: 阻尼值不能为空!";
    static constexpr const char* kFirstVariableText = "提示: 第1显示变量值不正确!";
    static constexpr const char* kFirstDecimalsText = "提示: 第1显示变量小数点值不正确!";
    static constexpr const char* kSecondVariableText = "提示: 第2显示变量值不正确!";
    static constexpr const char* kSecondDecimalsText = "提示: 第2显示变量小数点值不正确!";
    static constexpr const char* kRangeFailedText = "错误: '量程'写入失败!";
    static constexpr const char* kSerialFailedText = "错误: '传感器序列号'写入失败!";
    static constexpr const char* kDampingFailedText = "错误: '阻尼'写入失败!";
    static constexpr const char* kLinearText = "线性";

    explicit CRangeSetupDlg(const plugin::PageEntry& entry);

    // The entry's form: "m", "cm", "mm", "g/cm3" as the template lists
    // them (45, 48, 49, 91), the four reads, "更新失败" as a warning.
    static RangeUnitOptions Form();

protected:
    void InitPage() override;
    // An empty damping, then the four display lists (a variable 0 to 2,
    // decimals 0 to 3), each refused with its "提示: ..." box; then the
    // groups' checks (a range or damping value that is no number the
    // instrument can hold: "数据不合理 ! ! !").
    bool ValidateInput() override;

private:
    // A display list the form keeps as read (hidden on the template).
    bool ListAsRead(int control) const;
};

}  // namespace tvx::pages::quellan
