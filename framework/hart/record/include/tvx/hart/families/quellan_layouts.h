// The answer layouts of the Quellan transmitter's installation commands,
// for any record that has a QuellanRecord part (the plug-in's DeviceRecord):
//
//   128  data 0 mounting form, 1 working pressure, 2-5 working temperature,
//        6 connection size, 7 displacer material, 8 body material, 9 the
//        spare byte, 12 the sensor range code (maker in the high nibble)
//   129  the echo of the 11 request bytes: data 0-9 as for 128, no range
//        code
//
// and Rostiv's, for a record with a RostivRecord part:
//
//   128 / 129  data 0-6 the installation codes (mounting form, nominal
//              pressure, explosion protection, medium temperature range,
//              connection type, body material, connection size), 7 kept
//   144        data 0 the density unit, 1-4 the medium density
//   145        the guard echo, then the layout of 144 from data 2
//   174 / 175  the float: depth unit and depth (0, 1-4), volume unit and
//              volume (5, 6-9), weight unit and weight (10, 11-14),
//              material (15), type (16)
//
// Every field is reached through its own part, so that the other's field
// of the same name cannot make it ambiguous.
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

template <class R>
struct RostivLayouts {
    using F = Field<R>;
    using V = RostivRecord;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr F kInstallationFields[] = {
        ByteField<R>("mountingForm", 0, ByteAt<R, &V::mountingForm>),
        ByteField<R>("nominalPressure", 1, ByteAt<R, &V::nominalPressure>),
        ByteField<R>("explosionProtection", 2, ByteAt<R, &V::explosionProtection>),
        ByteField<R>("mediumTemperatureRange", 3, ByteAt<R, &V::mediumTemperatureRange>),
        ByteField<R>("connectionType", 4, ByteAt<R, &V::connectionType>),
        ByteField<R>("bodyMaterial", 5, ByteAt<R, &V::bodyMaterial>),
        ByteField<R>("connectionSize", 6, ByteAt<R, &V::connectionSize>),
        ByteField<R>("installationByte7", 7, ByteAt<R, &V::installationByte7>),
    };
    static constexpr F kDensityFields[] = {
        ByteField<R>("densityUnit", 0, ByteAt<R, &V::mediumDensity, &MediumDensity::unit>, kUnit),
        FloatField<R>("density", 1, FloatAt<R, &V::mediumDensity, &MediumDensity::density>),
    };
    static constexpr F kFloatFields[] = {
        ByteField<R>("depthUnit", 0, ByteAt<R, &V::floatBall, &FloatBall::depthUnit>, kUnit),
        FloatField<R>("depth", 1, FloatAt<R, &V::floatBall, &FloatBall::depth>),
        ByteField<R>("volumeUnit", 5, ByteAt<R, &V::floatBall, &FloatBall::volumeUnit>),
        FloatField<R>("volume", 6, FloatAt<R, &V::floatBall, &FloatBall::volume>),
        ByteField<R>("weightUnit", 10, ByteAt<R, &V::floatBall, &FloatBall::weightUnit>),
        FloatField<R>("weight", 11, FloatAt<R, &V::floatBall, &FloatBall::weight>),
        ByteField<R>("material", 15, ByteAt<R, &V::floatBall, &FloatBall::material>),
        ByteField<R>("type", 16, ByteAt<R, &V::floatBall, &FloatBall::type>),
    };
    static constexpr CommandLayout<R> kInstallation{"float installation data", kInstallationFields};
    static constexpr CommandLayout<R> kDensity{"medium density", kDensityFields};
    static constexpr CommandLayout<R> kFloat{"float data", kFloatFields};

    // Replacing Quellan's 128 and 129 and the level family's 144 and 145.
    static constexpr DecodedCommand<R> kCommands[] = {
        {128, &kInstallation, 0}, {129, &kInstallation, 0}, {144, &kDensity, 0},
        {145, &kDensity, 2},      {174, &kFloat, 0},        {175, &kFloat, 0},
    };
};

}  // namespace tvx::hart
