// The answer layouts that the plug-in's DeviceRecord and the main program's
// HostDeviceRecord read alike: the same bytes land in the same-named members
// of either record.
#pragma once

#include "tvx/hart/command_layout.h"

namespace tvx::hart {

// Each field pairs an offset, counted from the layout's base, with a member of R, so R must have
// the members named here in types the accessors take. The host's ForgetIdentity walks
// kIdentityFields and zeroes only byte and byte-span fields; a field of another kind added there
// would keep its value.
template <class R>
struct CommonLayouts {
    using F = Field<R>;

    // Command 0: byte 0 (the expansion code) is not kept.
    static constexpr F kIdentityFields[] = {
        ByteField<R>("manufacturerId", 1, ByteAt<R, &R::manufacturerId>),
        ByteField<R>("deviceType", 2, ByteAt<R, &R::deviceType>),
        ByteField<R>("preambleCount", 3, ByteAt<R, &R::preambleCount>),
        ByteField<R>("universalRevision", 4, ByteAt<R, &R::universalRevision>),
        ByteField<R>("deviceRevision", 5, ByteAt<R, &R::deviceRevision>),
        ByteField<R>("softwareRevision", 6, ByteAt<R, &R::softwareRevision>),
        ByteField<R>("hardwareRevision", 7, ByteAt<R, &R::hardwareRevision>),
        ByteField<R>("deviceFlags", 8, ByteAt<R, &R::deviceFlags>),
        BytesField<R>("deviceId", 9, 3, BytesAt<R, &R::deviceId>),
    };
    // Both fields are required: 0C 40 A0 00 00 gives unit 12 and 5.0, while an answer cut inside
    // the float stores neither.
    static constexpr F kPrimaryVariableFields[] = {
        ByteField<R>("pvUnit", 0, ByteAt<R, &R::pvUnit>, TextTable::Unit),
        FloatField<R>("pvValue", 1, FloatAt<R, &R::pvValue>),
    };
    static constexpr F kPollingAddressFields[] = {
        ByteField<R>("pollingAddress", 0, ByteAt<R, &R::pollingAddress>),
    };
    // Packed text holds four 6-bit characters in three bytes, so 24 bytes give 32 characters.
    static constexpr F kMessageFields[] = {
        AsciiField<R>("message", 0, 24, TextAt<R, &R::message>),
    };
    // The packed bytes give 8 and 16 characters; the date follows as three raw bytes, 21 in all.
    static constexpr F kTagDescriptorDateFields[] = {
        AsciiField<R>("tag", 0, 6, TextAt<R, &R::tag>),
        AsciiField<R>("descriptor", 6, 12, TextAt<R, &R::descriptor>),
        BytesField<R>("date", 18, 3, BytesAt<R, &R::date>),
    };
    // The upper limit comes before the lower one; swapped offsets would still decode without an
    // error.
    static constexpr F kSensorLimitFields[] = {
        BytesField<R>("sensorSerial", 0, 3, BytesAt<R, &R::sensorSerial>),
        ByteField<R>("sensorLimitUnit", 3, ByteAt<R, &R::sensorLimitUnit>, TextTable::Unit),
        FloatField<R>("sensorUpperLimit", 4, FloatAt<R, &R::sensorUpperLimit>),
        FloatField<R>("sensorLowerLimit", 8, FloatAt<R, &R::sensorLowerLimit>),
        FloatField<R>("sensorMinSpan", 12, FloatAt<R, &R::sensorMinSpan>),
    };
    static constexpr F kFinalAssemblyFields[] = {
        BytesField<R>("finalAssembly", 0, 3, BytesAt<R, &R::finalAssembly>),
    };
};

}  // namespace tvx::hart
