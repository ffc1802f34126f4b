// Page 5.2, the print header: the report title, manufacturer, model,
// accuracy class, checker and verifier kept in Data.tva (print_header.h),
// and, read-only, the transmitter data the report prints under them. The
// page reads commands 12, 14 and 15 on showing; the file is its state.
// Its keys, their edits and write order, the read, the wait after a write
// and the transmitter fields are the entry's PrintHeaderOptions.
#pragma once

#include <array>
#include <string>

#include "tvx/pages/print_header.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CPrintInfoDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19040;
    // The standard six header edits in the order of kPrintHeaderKeys.
    static constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
    static constexpr int kProductNo = 19012, kSensorLimits = 19013, kRange = 19014, kOutput = 19015, kDamping = 19016;
    static constexpr int kWriteButton = 19000;

    static constexpr const char* kIncompleteText = "数据没有填充完整，确定更改吗？";
    static constexpr const char* kNotWrittenText = "打印信息无法写入 Data.tva，文件未改变！";
    static constexpr const char* kNotWrittenCaption = "警告";

    explicit CPrintInfoDlg(const plugin::PageEntry& entry);

    // The keys' edits from Data.tva (a fixed value as it is), the
    // transmitter texts from the record.
    void LoadPrintHeader();
    // None of the required edits is empty.
    bool AllFieldsFilled() const;
    // The write button: asks when a required edit is empty (only "确定"
    // goes on), then writes every key in its order as one save of the file.
    void OnWrite();

protected:
    // The options' read commands (12, 14, 15).
    int ReadDevice() override;
    // After the read, failed or not: LoadPrintHeader.
    void FillControls() override;
    // The write button; a field naming a control the template lacks is
    // noted once and left out.
    void InitPage() override;
    const PrintHeaderOptions& Options() const { return Entry().options.Get<PrintHeaderOptions>(); }

private:
    bool HasControl(int id) const { return id != 0 && Item(id); }
};

}  // namespace tvx::pages
