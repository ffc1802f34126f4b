/*
 * Sends page 1.1's read requests and formats the device record's fields as the page's texts. The
 * constructor sets up two tables: the requests in sending order, and the formatter behind each id.
 * ReadDevice walks the first table; the formatters read the record whenever a fill runs. The
 * record links the two, and a request may itself depend on what an earlier answer stored there.
 */
#include "device_info_dlg.h"

#include <algorithm>
#include <array>
#include <string>

#include "measurement_types.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/hart_transport.h"

namespace kalvent {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using namespace tvx::plugin;

namespace {

using Layouts = tvx::hart::VibrationLayouts<DeviceRecord>;

RequestWriter NoData(const DeviceRecord&) { return {}; }
RequestWriter TypeRequest(const DeviceRecord&) {
    RequestWriter r;
    r.Byte(Layouts::kKindType).Byte(0);
    return r;
}
// Takes the type from the record when called, so the type request must be answered first; type 2
// gives the bytes kKindLimits, 2.
RequestWriter LimitsRequest(const DeviceRecord& record) {
    RequestWriter r;
    r.Byte(Layouts::kKindLimits).Byte(record.measurementType);
    return r;
}

// The message as the instrument holds it.
FilledValue MessageAsRead(const FillSource& s) {
    const auto& m = s.record.message;
    return {std::string(m.begin(), std::find(m.begin(), m.end(), '\0'))};
}

FieldFormat TypeText(std::string_view MeasurementType::*what) {
    return [what](const FillSource& s) {
        const MeasurementType* type = FindMeasurementType(s.record.measurementType);
        return FilledValue{std::string(type ? type->*what : kUnknownTypeText)};
    };
}

// One of the type's limits; empty when the type is none of the four.
FieldFormat LimitOfType(std::array<float, tvx::hart::kVibrationTypeCount> DeviceRecord::*limits) {
    return [limits](const FillSource& s) {
        // The lookup also guards the index: type 4 finds no entry, so the array is not read.
        const int type = s.record.measurementType;
        return FilledValue{FindMeasurementType(type) ? tvx::hart::FormatFloat((s.record.*limits)[type], 3)
                                                     : std::string()};
    };
}

}  // namespace

CDeviceInfoDlg::CDeviceInfoDlg(const PageEntry& entry) : MenuPage(entry) {
    reads_ = {
        {12, &NoData}, {14, &NoData}, {15, &NoData},
        {Layouts::kReadSettingsCommand, &TypeRequest},
        {Layouts::kReadSettingsCommand, &LimitsRequest},
    };
    SetFills({
        {19007, &MessageAsRead},
        {19012, Id24Of(&DeviceRecord::sensorSerial)},
        {19008, TypeText(&MeasurementType::unit)},
        {19009, FloatOf(&DeviceRecord::upperRange, 3)},
        {19010, FloatOf(&DeviceRecord::lowerRange, 3)},
        {19050, TypeText(&MeasurementType::text)},
        {19051, LimitOfType(&DeviceRecord::alarmHi)},
        {19052, LimitOfType(&DeviceRecord::alarmHiHi)},
    });
}

int CDeviceInfoDlg::ReadDevice() {
    tvx::hart::StartProgress(static_cast<int>(reads_.size()));
    for (const ReadStep& step : reads_) {
        // Each request is built just before it is sent, from the record as it stands then. The
        // first failure ends the read, and later steps are not sent.
        if (!tvx::hart::SendRequest(step.command, step.request(Record()))) {
            ShowReadFailure();
            return 0;
        }
    }
    return 1;
}

}  // namespace kalvent
