// The answer layouts of the temperature transmitters' device-specific
// commands, for any record that has a TemperatureRecord and a PressureRecord
// part (the plug-in's DeviceRecord):
//
//   44   data 0 the PV unit
//   144  data 0 sensor code, 1 wiring code, 2 cold-junction code, 3-6 lead
//        resistance
//   145  the guard echo, then 144's layout from data 2, then the sensor
//        limits (data 9-12 upper, 13-16 lower)
//   201/202 with the maker's blocks: block 14 and blocks 26 to 29 keep their
//        values in the record's factory calibration (block 14 its first
//        value, 26 to 29 their first two) and only the block number in the
//        calibration block; any other block is the calibration block of the
//        pressure family's layout.
// The alarm limits (138, 139) are alarm_limit_layouts.h's.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <cstddef>
#include <iterator>

#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/temperature_record.h"

namespace tvx::hart {

template <class R>
struct TemperatureLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr F kPvUnitFields[] = {
        ByteField<R>("pvUnit", 0, ByteAt<R, &R::pvUnit>, kUnit),
    };
    static constexpr F kInputFields[] = {
        ByteField<R>("sensorCode", 0, ByteAt<R, &R::inputConfig, &InputConfig::sensorCode>),
        ByteField<R>("wiringCode", 1, ByteAt<R, &R::inputConfig, &InputConfig::wiringCode>),
        ByteField<R>("coldJunctionCode", 2, ByteAt<R, &R::inputConfig, &InputConfig::coldJunctionCode>),
        FloatField<R>("leadResistance", 3, FloatAt<R, &R::inputConfig, &InputConfig::leadResistance>),
    };
    // 145's answer from data 2: the input, then the sensor limits.
    static constexpr F kInputAndLimitFields[] = {
        kInputFields[0], kInputFields[1], kInputFields[2], kInputFields[3],
        FloatField<R>("sensorUpperLimit", 7, FloatAt<R, &R::sensorUpperLimit>),
        FloatField<R>("sensorLowerLimit", 11, FloatAt<R, &R::sensorLowerLimit>),
    };

    // The maker's blocks: the block number, then the values the record keeps.
    static float& ValueBlock(R& r, std::size_t) { return r.factoryCal.block14; }
    template <std::size_t I>
    static float& PairFirst(R& r, std::size_t) { return r.factoryCal.pairs[I].first; }
    template <std::size_t I>
    static float& PairSecond(R& r, std::size_t) { return r.factoryCal.pairs[I].second; }

    static constexpr F kBlockNumber = ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>);
    static constexpr F kValueBlockFields[] = {kBlockNumber, FloatField<R>("block14", 4, &ValueBlock)};
    template <std::size_t I>
    static constexpr F kPairFields[] = {
        kBlockNumber,
        FloatField<R>("first", 4, &PairFirst<I>),
        FloatField<R>("second", 9, &PairSecond<I>),
    };

    static constexpr CommandLayout<R> kPvUnit{"PV unit", kPvUnitFields};
    static constexpr CommandLayout<R> kInput{"measuring input", kInputFields};
    static constexpr CommandLayout<R> kInputAndLimits{"measuring input and sensor limits", kInputAndLimitFields};
    static constexpr CommandLayout<R> kValueBlock{"factory calibration value", kValueBlockFields};
    template <std::size_t I>
    static constexpr CommandLayout<R> kPairBlock{"factory calibration pair", kPairFields<I>};

    static constexpr LayoutChoice<R> kFactoryChoices[] = {
        {0, FactoryCal::kValueBlock, &kValueBlock},
        {0, FactoryCal::kFirstPairBlock + 0, &kPairBlock<0>},
        {0, FactoryCal::kFirstPairBlock + 1, &kPairBlock<1>},
        {0, FactoryCal::kFirstPairBlock + 2, &kPairBlock<2>},
        {0, FactoryCal::kFirstPairBlock + 3, &kPairBlock<3>},
    };
    static_assert(std::size(kFactoryChoices) == 1 + FactoryCal::kPairBlocks);
    static constexpr CommandLayout<R> kFactoryCalBlock{"calibration block", P::kCalBlockFields, nullptr,
                                                       kFactoryChoices};

    // Added to the standard set: 44, 144 and 145.
    static constexpr DecodedCommand<R> kCommands[] = {
        {44, &kPvUnit, 0},
        {144, &kInput, 0},
        {145, &kInputAndLimits, 2},
    };
    // Replacing the standard 201 and 202 where the maker's blocks are kept apart.
    static constexpr DecodedCommand<R> kFactoryBlockCommands[] = {
        {201, &kFactoryCalBlock, 2},
        {202, &kFactoryCalBlock, 0},
    };
};

}  // namespace tvx::hart
