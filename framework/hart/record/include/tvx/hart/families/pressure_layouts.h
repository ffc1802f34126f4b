// The answer layouts of the pressure-transmitter family's device-specific
// commands, for any record that has a PressureRecord part (the plug-in's
// DeviceRecord). Guarded answers (201, 238) echo the two request-guard bytes
// first; command 142 carries the configuration behind two leading bytes and
// command 239 behind one.
#pragma once

#include "tvx/hart/command_layout.h"
#include "tvx/hart/families/pressure_record.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::hart {

template <class R>
struct PressureLayouts {
    using F = Field<R>;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr F kSensorConfigFields[] = {
        BytesField<R>("pattern", 0, 7, BytesAt<R, &R::sensorConfig, &SensorConfig::pattern>),
        FloatField<R>("windowUpper", 7, FloatAt<R, &R::sensorConfig, &SensorConfig::windowUpper>),
        FloatField<R>("windowLower", 11, FloatAt<R, &R::sensorConfig, &SensorConfig::windowLower>),
    };
    static constexpr F kCalModeFields[] = {
        BytesField<R>("bytes", 0, 2, BytesAt<R, &R::calMode, &CalMode::bytes>),
        FloatField<R>("value", 2, FloatAt<R, &R::calMode, &CalMode::value>),
    };
    static constexpr F kCalBlockFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        ByteField<R>("param1", 1, ByteAt<R, &R::calBlock, &CalBlock::param1>),
        ByteField<R>("param2", 2, ByteAt<R, &R::calBlock, &CalBlock::param2>),
        ByteField<R>("unit1", 3, ByteAt<R, &R::calBlock, &CalBlock::unit1>, kUnit),
        FloatField<R>("value1", 4, FloatAt<R, &R::calBlock, &CalBlock::value1>),
        ByteField<R>("unit2", 8, ByteAt<R, &R::calBlock, &CalBlock::unit2>, kUnit),
        FloatField<R>("value2", 9, FloatAt<R, &R::calBlock, &CalBlock::value2>),
        ByteField<R>("unit3", 13, ByteAt<R, &R::calBlock, &CalBlock::unit3>, kUnit),
        FloatField<R>("value3", 14, FloatAt<R, &R::calBlock, &CalBlock::value3>),
    };
    static constexpr F kKeyStateFields[] = {
        BytesField<R>("keyStates", 0, 5, BytesAt<R, &R::keyStates>),
    };
    static constexpr F kOutputBlockFields[] = {
        BytesField<R>("userUnitCodes", 0, 5, BytesAt<R, &R::outputBlock, &OutputBlock::userUnitCodes>),
        FloatField<R>("userUnitFactor", 5, FloatAt<R, &R::outputBlock, &OutputBlock::userUnitFactor>),
        ByteField<R>("userUnitFlag", 9, ByteAt<R, &R::outputBlock, &OutputBlock::userUnitFlag>),
        // The short form of the block ends after the flag.
        Optional(FloatField<R>("sensitivity", 10, FloatAt<R, &R::outputBlock, &OutputBlock::sensitivity>)),
        Optional(FloatField<R>("flowCutoff", 14, FloatAt<R, &R::outputBlock, &OutputBlock::flowCutoff>)),
    };

    static constexpr CommandLayout<R> kSensorConfig{"sensor configuration", kSensorConfigFields};
    static constexpr CommandLayout<R> kCalMode{"calibration mode", kCalModeFields};
    static constexpr CommandLayout<R> kCalBlock{"calibration block", kCalBlockFields};
    static constexpr CommandLayout<R> kKeyStates{"key states", kKeyStateFields};
    static constexpr CommandLayout<R> kOutputBlock{"output block", kOutputBlockFields};

    // The family's decoded commands: 141, 142, 200, 201, 202, 238, 239, 244;
    // 201 and 202 answer for the block their request names (its byte 2).
    static constexpr DecodedCommand<R> kCommands[] = {
        {141, &kSensorConfig, 0},
        {142, &kSensorConfig, 2},
        {200, &kCalMode},
        {201, &kCalBlock, 2, 2, 2},
        {202, &kCalBlock, 0, 2, 0},
        {238, &kOutputBlock, 2},
        {239, &kOutputBlock, 1},
        {244, &kKeyStates},
    };
};

}  // namespace tvx::hart
