// Page 4.2: the sensor trim at the upper or the lower point. The technician
// applies a known pressure, enters it in the PV unit and sends it (command
// 130 upper, 131 lower); the page reads back the calibration state (block
// 0) and the trim's data block (7 upper, 6 lower). Its read button shows
// the state of both points and both blocks.
//
// The seven edits show page members: a handler writes the members and
// shows them all at its end; a fill empties the edits on screen only, the
// members come back with the next handler.
#pragma once

#include <map>
#include <string>

#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CSensorTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19017;
    static constexpr int kPoint = 19018, kValue = 19007, kValueUnit = 19023;
    static constexpr int kSendButton = 19000, kReadButton = 19001;
    // Upper column: state, first and second value, their units.
    static constexpr int kUpperState = 19011, kUpperFirst = 19012, kUpperSecond = 19013;
    static constexpr int kUpperFirstUnit = 19030, kUpperSecondUnit = 19031;
    // Lower column.
    static constexpr int kLowerState = 19008, kLowerFirst = 19009, kLowerSecond = 19010;
    static constexpr int kLowerFirstUnit = 19028, kLowerSecondUnit = 19029;

    static constexpr const char* kCalibratedText = "已校准";
    static constexpr const char* kNotCalibratedText = "未校准";
    static constexpr const char* kSpecialUnitText = kSpecialUnitRefusal;
    static constexpr const char* kTrimFailedText = "校准失败 ! ! !";

    explicit CSensorTrimDlg(const plugin::PageEntry& entry);

    void OnSendTrim();
    void OnReadTrimData();

protected:
    void InitPage() override;
    void FillControls() override;

private:
    struct Column {
        int state, first, second;
    };
    // The column of a trim block (7 upper, 6 lower); null for another block.
    static const Column* ColumnOf(int block);
    // The members into the edits, and the edits into the members.
    void ShowMembers();
    void TakeEntries();
    // The block just read into its column's values (kPa into the PV unit,
    // or the entry's conversion).
    void TakeBlockValues(const Column& column);
    // Whether the PV unit is of an answer of this connection.
    bool UnitKnown() const;

    std::map<int, std::string> members_;
};

}  // namespace tvx::pages
