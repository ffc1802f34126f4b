// The answer layouts of the Quellan transmitter's installation commands,
// for any record that has a QuellanRecord part (the plug-in's DeviceRecord):
//
//   128  data 0 mounting form, 1 working pressure, 2-5 working temperature,
//        6 connection size, 7 displacer material, 8 body material, 9 the
//        spare byte, 12 the sensor range code (maker in the high nibble)
//   129  the echo of the 11 request bytes: data 0-9 as for 128, no range
//        code
//
// Every field is reached through the QuellanRecord part, so that another
// family's field of the same name cannot make it ambiguous.
#pragma once

#include <cstdint>

#include "tvx/hart/command_layout.h"
#include "tvx/hart/families/quellan_record.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::hart {

template <class R>
struct QuellanLayouts {
    using F = Field<R>;
    using Q = QuellanRecord;

    static constexpr F kInstallationFields[] = {
        ByteField<R>("mountingForm", 0, ByteAt<R, &Q::mountingForm>),
        ByteField<R>("workingPressure", 1, ByteAt<R, &Q::workingPressure>),
        FloatField<R>("workingTemperature", 2, FloatAt<R, &Q::workingTemperature>),
        ByteField<R>("connectionSize", 6, ByteAt<R, &Q::connectionSize>),
        ByteField<R>("displacerMaterial", 7, ByteAt<R, &Q::displacerMaterial>),
        ByteField<R>("bodyMaterial", 8, ByteAt<R, &Q::bodyMaterial>),
        ByteField<R>("installationSpare", 9, ByteAt<R, &Q::installationSpare>),
    };
    static constexpr F kInstallationRangeFields[] = {
        kInstallationFields[0], kInstallationFields[1], kInstallationFields[2], kInstallationFields[3],
        kInstallationFields[4], kInstallationFields[5], kInstallationFields[6],
        ByteField<R>("rangeCode", 12, ByteAt<R, &R::rangeCode>),
    };
    static constexpr CommandLayout<R> kInstallation{"installation data", kInstallationFields};
    static constexpr CommandLayout<R> kInstallationRange{"installation data and range", kInstallationRangeFields};

    // Added to, or replacing, the level family's commands.
    static constexpr DecodedCommand<R> kCommands[] = {
        {128, &kInstallationRange, 0},
        {129, &kInstallation, 0},
    };
};

}  // namespace tvx::hart
