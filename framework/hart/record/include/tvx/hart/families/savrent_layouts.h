// The calibration-block answers of the transmitters with a sensor record
// (savrent_record.h). Each answer stores its block number; then
//   202 block 48   the sensor record: type (byte 1), the validity of the
//                  sensor's and of the board's data (2, 3), their agreement
//                  (8); the rest of the calibration block stays;
//   202 block 255  the version byte (byte 1) apart from the calibration block;
//   201 block 48   the type (byte 3 of the echo);
//   any other block, 201 block 255 included, the pressure family's layout.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <span>

#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/savrent_record.h"

namespace tvx::hart {

template <class R>
struct SavrentLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;

    static constexpr std::uint8_t kSensorRecordBlock = 48;
    static constexpr std::uint8_t kVersionBlock = 255;

    static constexpr F kSensorRecordFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        ByteField<R>("sensorType", 1, ByteAt<R, &R::sensorType>),
        ByteField<R>("sensorEepromValid", 2, ByteAt<R, &R::sensorEepromValid>),
        ByteField<R>("boardEepromValid", 3, ByteAt<R, &R::boardEepromValid>),
        ByteField<R>("calDataConsistent", 8, ByteAt<R, &R::calDataConsistent>),
    };
    static constexpr F kVersionFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        ByteField<R>("versionCode", 1, ByteAt<R, &R::versionCode>),
    };
    // The write's echo: after the block number, the type alone.
    static constexpr F kSensorTypeFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        ByteField<R>("sensorType", 1, ByteAt<R, &R::sensorType>),
    };

    static constexpr CommandLayout<R> kSensorRecord{"sensor record", kSensorRecordFields};
    static constexpr CommandLayout<R> kVersion{"version record", kVersionFields};
    static constexpr CommandLayout<R> kSensorType{"sensor type", kSensorTypeFields};

    static constexpr LayoutChoice<R> kReadChoices[] = {
        {0, kSensorRecordBlock, &kSensorRecord},
        {0, kVersionBlock, &kVersion},
    };
    static constexpr LayoutChoice<R> kWriteChoices[] = {
        {0, kSensorRecordBlock, &kSensorType},
    };
    static constexpr CommandLayout<R> kReadBlock{"calibration block", P::kCalBlockFields, nullptr, kReadChoices};
    static constexpr CommandLayout<R> kWriteBlock{"calibration block", P::kCalBlockFields, nullptr, kWriteChoices};

    // Replacing the pressure family's 201 and 202.
    static constexpr DecodedCommand<R> kCommands[] = {
        {201, &kWriteBlock, 2},
        {202, &kReadBlock, 0},
    };
};

}  // namespace tvx::hart
