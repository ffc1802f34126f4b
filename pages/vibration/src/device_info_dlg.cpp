/*
 * Shows what the instrument's record says about its serial number, range, measurement type and
 * alarm limits. The constructor pairs item ids with functions that take a FillSource and return
 * the text, or an unread value when no read brought the field. ReadDevice sends the five reads in
 * list order, and the order matters: the last request is built from the measurement type that the
 * read before it stored.
 */
#include "tvx/pages/vibration/device_info_dlg.h"

#include <algorithm>
#include <array>
#include <string>

#include "tvx/hart/codecs.h"
#include "tvx/pages/vibration/measurement_types.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using namespace tvx::plugin;

namespace {

// The message as the instrument holds it.
FilledValue MessageAsRead(const FillSource& s) {
    const auto& m = s.record.message;
    if (!s.Known(m)) return UnreadValue();
    // The text ends at the first zero byte; a field without one is taken whole, because std::find
    // then returns end().
    return {std::string(m.begin(), std::find(m.begin(), m.end(), '\0'))};
}

// The member pointer picks the text, so one function serves both the unit and the type's name. A
// type that was read but has no entry gives kUnknownTypeText, not an unread value.
FieldFormat TypeText(std::string_view MeasurementType::*what) {
    return [what](const FillSource& s) {
        if (!s.Known(s.record.measurementType)) return UnreadValue();
        const MeasurementType* type = FindMeasurementType(s.record.measurementType);
        return FilledValue{std::string(type ? type->*what : kUnknownTypeText)};
    };
}

// One of the type's limits; empty when the type is none of the four, and
// when no read brought the type or its limit.
FieldFormat LimitOfType(std::array<float, tvx::hart::kVibrationTypeCount> DeviceRecord::*limits) {
    return [limits](const FillSource& s) {
        const int type = s.record.measurementType;
        if (!s.Known(s.record.measurementType)) return UnreadValue();
        // The type must have an entry before it is used as an index, since any other number would
        // read past the array.
        if (FindMeasurementType(type) && !s.Known((s.record.*limits)[type])) return UnreadValue();
        return FilledValue{FindMeasurementType(type) ? tvx::hart::FormatFloat((s.record.*limits)[type], 3)
                                                     : std::string()};
    };
}

}  // namespace

CDeviceInfoDlg::CDeviceInfoDlg(const PageEntry& entry) : MenuPage(entry) {
    reads_ = {PlainRead(12), PlainRead(14), PlainRead(15), TypeRead(), LimitsOfRecordedTypeRead()};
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

int CDeviceInfoDlg::ReadDevice() { return RunReads(reads_); }

}  // namespace tvx::pages::vibration
