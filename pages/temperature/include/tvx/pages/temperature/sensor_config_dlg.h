// Page 9.1 of the temperature transmitters (dialog 19053 of the family's
// templates): the measuring input. The sensor class (resistance
// thermometer, or thermocouple and millivolt input), the sensor within the
// class, the wiring and lead resistance of a resistance thermometer, the
// cold junction of a thermocouple, and the sensor limits, shown in degC
// (or the ohm and mV of those inputs).
//
// Read (every show and "读取", which first clears the lists and edits):
// 15, 14 and 144, each sent whatever the one before did; failures are not
// reported, the page shows what the record holds of them: a value no read
// of this showing brought shows nothing (no class, sensor, wiring or cold
// junction chosen, an empty number).
//
// Write ("写入"): a class and a sensor must be chosen ("请选择传感器类型!");
// nothing changed since the fill sends nothing; the three numbers must be
// numbers ("数据不合理 ! ! !"). Then 145 with the input and the limits
// (widened by 0.002); after a change of class or sensor block 0 cleared
// (sent whatever 145 did) and, only when both went through, block 255 and
// the alarm limits reset (139); when all so far went through the PV unit
// of the chosen sensor (44), then 14 and 15. The first failure ends it
// with "数据写入失败!". The page is filled again in every case but the
// missing choice. A list without a selection sends what the instrument
// holds. A write that would carry an item no read brought, left as it was
// shown (a limit: or as a sensor choice put it in), sends nothing and shows
// the read-failure box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::temperature {

// One sensor code of the measuring input: its class and position in the
// class's list, the limits a choice of it puts in and its unit (the PV
// unit written for it).
struct SensorType {
    bool thermocouple = false;
    int position = 0;
    std::uint8_t code = 0;
    float upper = 0.0f;
    float lower = 0.0f;
    std::uint8_t unit = 32;
};
// The seven resistance inputs (codes 0 to 6) and the eleven thermocouple
// and millivolt inputs (128 to 138), in list order.
std::span<const SensorType> SensorTypes();
// The type of a code, or of a class's position; null when there is none.
const SensorType* SensorTypeOfCode(std::uint8_t code);
const SensorType* SensorTypeAt(bool thermocouple, int position);

// The page's lists: fixed texts, or keys of the page's section. A list may
// hold fewer items than its class has codes; a code past its items selects
// nothing.
struct SensorConfigOptions {
    std::vector<plugin::PageText> resistanceItems = FixedResistanceItems();
    std::vector<plugin::PageText> thermocoupleItems = FixedThermocoupleItems();
    std::vector<plugin::PageText> coldJunctionItems = FixedColdJunctionItems();

    // The family's fixed lists: six resistance items ("Pt50" … "0~5000
    // (ohm)"), ten thermocouple items ("E" … "-1024 ~ 1024 (mV)") and the
    // three cold-junction settings.
    static std::vector<plugin::PageText> FixedResistanceItems();
    static std::vector<plugin::PageText> FixedThermocoupleItems();
    static std::vector<plugin::PageText> FixedColdJunctionItems();
    // The lists of the language file: "IDC_LIST2001".."IDC_LIST2007",
    // "IDC_LIST3001".."IDC_LIST3011" and "IDC_LIST5001", "IDC_LIST5002".
    static SensorConfigOptions FromLanguageFile();
};

class CSensorConfigDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19053;
    static constexpr int kClass = 19018, kSensor = 19019, kWiring = 19032, kColdJunction = 19042;
    static constexpr int kLeadResistance = 19007, kUpperLimit = 19008, kLowerLimit = 19009;
    static constexpr int kSensorCaption = 19021, kUpperUnit = 19027, kLowerUnit = 19028;
    static constexpr int kReadButton = 19000, kWriteButton = 19001;

    static constexpr const char* kResistanceCaption = "热电阻：";
    static constexpr const char* kThermocoupleCaption = "热电偶：";
    static constexpr const char* kNoSensorText = "请选择传感器类型!";
    static constexpr const char* kNoSensorCaption = "警告";
    static constexpr const char* kWriteFailedText = "数据写入失败!";
    static constexpr const char* kWriteFailedCaption = "错误";
    // The sensor limits go out widened by this much.
    static constexpr double kLimitMargin = 0.002;
    // The alarm limits a new sensor starts with (degC).
    static constexpr float kResetUpperAlarm = 2000.0f;
    static constexpr float kResetLowerAlarm = -300.0f;
    // Wiring list positions 0, 1, 2 stand for two, three and four wires.
    static constexpr std::uint8_t kFirstWiringCode = 2;
    static constexpr int kWiringCount = 3;

    explicit CSensorConfigDlg(const plugin::PageEntry& entry);

    // The handlers of the lists and buttons (also called by tests).
    void OnSensorTypeChange();
    void OnSensorListChange();
    void OnWiringChange();
    void OnReadButton();
    void OnWrite();

protected:
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void LoadComboLists() override;

private:
    // The seven items the write compares: four positions, three texts.
    struct Snapshot {
        int classPosition = -1, sensorPosition = -1, wiringPosition = -1, coldJunctionPosition = -1;
        std::string lead, upper, lower;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const;
    // The items the fill found no read of this showing for: the sensor
    // code (class and sensor), the wiring, the cold junction, the lead
    // resistance, each limit (or the unit it is shown from).
    struct Unread {
        bool sensor = false, wiring = false, coldJunction = false, lead = false, upper = false, lower = false;
    };
    // Whether the write of `now` would carry an item no read brought that
    // the user left as the fill showed it.
    bool WriteCarriesUnread(const Snapshot& now) const;
    bool Thermocouple() const;
    // The chosen class's list refilled, the instrument's sensor chosen in
    // it when it belongs there.
    void FillSensorList(bool thermocouple);
    void SetUnitLabels(const std::string& unit);
    void EnableWriteControls();
    // 145 to 15 as the change asks; false at the first failure.
    bool WriteConfiguration(const Snapshot& now);

    Snapshot remembered_;
    Unread unread_;
    // The limits the last sensor choice since the fill put in (upper, lower).
    std::array<std::string, 2> chosenLimits_;
};

}  // namespace tvx::pages::temperature
