// The answer layouts of the target flowmeters' device-specific commands, for
// any record that has a TargetRecord part beside the level family's (the
// plug-in's DeviceRecord). The family's other commands are the level
// family's (level_layouts.h).
//
//   144        data 0 density unit, 1-4 density, 5 beta unit, 6-9 beta,
//              10 D unit, 11-14 D, 15 medium
//   145        the guard echo, then the layout of 144 from data 2
//   201 / 202  the record (201 behind the guard echo), read by its number:
//              record 2 the calibration medium (byte 1), flow unit (2),
//              density unit (3) and density (4); record 4 the compensation
//              point count (1); record 11 a point of the compensation table
//              (index 1, temperature 4, density 9, third value 14), the
//              index also as param1 of the general block; records 17, 18,
//              19 and 24 one value (4), 20 a byte (1) and a value (14), 21
//              and 22 two values (4, 9), 25 a byte (1). These leave the rest
//              of the general block as it was; every other number is the
//              general block. The record number is kept in every case.
//
// The capacitive models (Yorvant, Zelvain) read two answers otherwise
// (CapacitiveTargetLayouts):
//
//   246        24 bytes into the capacitance configuration (byte 7 its
//              state); a shorter answer stores what it holds and zeroes the
//              rest, so no state of an earlier run stands as this one's; one
//              without data is a failed read
//   201 / 202  record 20 is the coefficient K1 (a value at record byte 4:
//              data 4 of 202, data 6 of 201); the record's byte is never
//              written. Every other record as above.
//
// Positions are counted from the layout's start.
#pragma once

#include "tvx/hart/response_decoders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/target_record.h"

namespace tvx::hart {

namespace target_detail {

template <class R>
constexpr Field<R> RecordNumber() {
    return ByteField<R>("recordNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>);
}

// The compensation-table entry that a record-11 answer names: its index
// byte comes before its values, so param1 already holds it. An index past
// the table writes to a sink that no one reads.
template <class R, std::array<float, kCompTablePoints> CompTable::*Column>
float& CompEntry(R& r, std::size_t) {
    const std::size_t index = r.calBlock.param1;
    if (index < kCompTablePoints) return (r.compTable.*Column)[index];
    thread_local float sink = 0.0f;
    return sink;
}

template <class R, std::array<float, 2> FamilyRecords::*Pair>
float& PairValue(R& r, std::size_t k) {
    return (r.familyRecords.*Pair)[k];
}

// The bytes of a 246 answer past its end are zeroed.
template <class R>
void ZeroPastCapacitanceAnswer(R& r, const ByteReader& data) {
    for (std::size_t i = data.size(); i < r.capacitanceConfig.size(); ++i) r.capacitanceConfig[i] = 0;
}

}  // namespace target_detail

template <class R>
struct TargetLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;

    static constexpr std::uint8_t kMediumRecord = 2;
    static constexpr std::uint8_t kCompCountRecord = 4;
    static constexpr std::uint8_t kCompPointRecord = 11;

    static constexpr F kTargetDataFields[] = {
        ByteField<R>("densityUnit", 0, ByteAt<R, &R::targetData, &TargetData::densityUnit>, kUnit),
        FloatField<R>("density", 1, FloatAt<R, &R::targetData, &TargetData::density>),
        ByteField<R>("betaUnit", 5, ByteAt<R, &R::targetData, &TargetData::betaUnit>, kUnit),
        FloatField<R>("beta", 6, FloatAt<R, &R::targetData, &TargetData::beta>),
        ByteField<R>("diameterUnit", 10, ByteAt<R, &R::targetData, &TargetData::diameterUnit>, kUnit),
        FloatField<R>("diameter", 11, FloatAt<R, &R::targetData, &TargetData::diameter>),
        ByteField<R>("medium", 15, ByteAt<R, &R::targetData, &TargetData::medium>),
    };
    static constexpr CommandLayout<R> kTargetData{"target data", kTargetDataFields};

    // The records kept apart, by their number.
    static constexpr F kMediumFields[] = {
        target_detail::RecordNumber<R>(),
        ByteField<R>("calMedium", 1, ByteAt<R, &R::calMedium, &CalMedium::medium>),
        ByteField<R>("calFlowUnit", 2, ByteAt<R, &R::calMedium, &CalMedium::flowUnit>, kUnit),
        ByteField<R>("calDensityUnit", 3, ByteAt<R, &R::calDensity, &CalDensity::unit>, kUnit),
        FloatField<R>("calDensity", 4, FloatAt<R, &R::calDensity, &CalDensity::value>),
    };
    static constexpr F kCompCountFields[] = {
        target_detail::RecordNumber<R>(),
        ByteField<R>("compPointCount", 1, ByteAt<R, &R::calMedium, &CalMedium::compPointCount>),
    };
    static constexpr F kCompPointFields[] = {
        target_detail::RecordNumber<R>(),
        ByteField<R>("pointIndex", 1, ByteAt<R, &R::calBlock, &CalBlock::param1>),
        FloatField<R>("temperature", 4, &target_detail::CompEntry<R, &CompTable::temperature>),
        FloatField<R>("density", 9, &target_detail::CompEntry<R, &CompTable::density>),
        FloatField<R>("third", 14, &target_detail::CompEntry<R, &CompTable::third>),
    };
    static constexpr F kValue17Fields[] = {
        target_detail::RecordNumber<R>(),
        FloatField<R>("value17", 4, FloatAt<R, &R::familyRecords, &FamilyRecords::value17>)};
    static constexpr F kValue18Fields[] = {
        target_detail::RecordNumber<R>(),
        FloatField<R>("value18", 4, FloatAt<R, &R::familyRecords, &FamilyRecords::value18>)};
    static constexpr F kValue19Fields[] = {
        target_detail::RecordNumber<R>(),
        FloatField<R>("value19", 4, FloatAt<R, &R::familyRecords, &FamilyRecords::value19>)};
    static constexpr F kRecord20Fields[] = {
        target_detail::RecordNumber<R>(),
        ByteField<R>("byte20", 1, ByteAt<R, &R::familyRecords, &FamilyRecords::byte20>),
        FloatField<R>("value20", 14, FloatAt<R, &R::familyRecords, &FamilyRecords::value20>)};
    static constexpr F kPair21Fields[] = {
        target_detail::RecordNumber<R>(),
        Repeated(FloatField<R>("pair21", 4, &target_detail::PairValue<R, &FamilyRecords::pair21>), 2, 5)};
    static constexpr F kPair22Fields[] = {
        target_detail::RecordNumber<R>(),
        Repeated(FloatField<R>("pair22", 4, &target_detail::PairValue<R, &FamilyRecords::pair22>), 2, 5)};
    static constexpr F kValue24Fields[] = {
        target_detail::RecordNumber<R>(),
        FloatField<R>("value24", 4, FloatAt<R, &R::familyRecords, &FamilyRecords::value24>)};
    static constexpr F kByte25Fields[] = {
        target_detail::RecordNumber<R>(),
        ByteField<R>("byte25", 1, ByteAt<R, &R::familyRecords, &FamilyRecords::byte25>)};

    static constexpr CommandLayout<R> kMedium{"calibration medium", kMediumFields};
    static constexpr CommandLayout<R> kCompCount{"compensation points", kCompCountFields};
    static constexpr CommandLayout<R> kCompPoint{"compensation point", kCompPointFields};
    static constexpr CommandLayout<R> kValue17{"record 17", kValue17Fields};
    static constexpr CommandLayout<R> kValue18{"record 18", kValue18Fields};
    static constexpr CommandLayout<R> kValue19{"record 19", kValue19Fields};
    static constexpr CommandLayout<R> kRecord20{"record 20", kRecord20Fields};
    static constexpr CommandLayout<R> kPair21{"record 21", kPair21Fields};
    static constexpr CommandLayout<R> kPair22{"record 22", kPair22Fields};
    static constexpr CommandLayout<R> kValue24{"record 24", kValue24Fields};
    static constexpr CommandLayout<R> kByte25{"record 25", kByte25Fields};
    static constexpr LayoutChoice<R> kRecordChoices[] = {
        {0, kMediumRecord, &kMedium},   {0, kCompCountRecord, &kCompCount}, {0, kCompPointRecord, &kCompPoint},
        {0, 17, &kValue17},             {0, 18, &kValue18},                 {0, 19, &kValue19},
        {0, 20, &kRecord20},            {0, 21, &kPair21},                  {0, 22, &kPair22},
        {0, 24, &kValue24},             {0, 25, &kByte25},
    };
    static constexpr CommandLayout<R> kRecord{"record", P::kCalBlockFields, nullptr, kRecordChoices};

    // Added to, or replacing, the level family's commands.
    static constexpr DecodedCommand<R> kCommands[] = {
        {144, &kTargetData, 0},
        {145, &kTargetData, 2},
        {201, &kRecord, 2, 2, 2},
        {202, &kRecord, 0, 2, 0},
    };
};

template <class R>
struct CapacitiveTargetLayouts {
    using F = Field<R>;
    using T = TargetLayouts<R>;
    using P = PressureLayouts<R>;

    static constexpr std::uint8_t kCoefficientRecord = 20;

    static constexpr F kCapacitanceFields[] = {
        // At least the first byte: an answer without data is a failed read.
        Optional(Repeated(ByteField<R>("capacitanceConfig", 0, &ByteAtIndex<R, &R::capacitanceConfig>),
                          kCapacitanceConfigSize, 1),
                 1),
    };
    static constexpr CommandLayout<R> kCapacitanceConfig{"capacitance configuration", kCapacitanceFields,
                                                         &target_detail::ZeroPastCapacitanceAnswer<R>};

    static constexpr F kCoefficientFields[] = {
        target_detail::RecordNumber<R>(),
        FloatField<R>("coefficientK1", 4, FloatAt<R, &R::coefficientK1>),
    };
    static constexpr CommandLayout<R> kCoefficient{"coefficient K1", kCoefficientFields};
    // The family's records with record 20 as K1.
    static constexpr auto kRecordChoices = [] {
        std::array<LayoutChoice<R>, std::size(T::kRecordChoices)> choices{};
        for (std::size_t i = 0; i < choices.size(); ++i) {
            choices[i] = T::kRecordChoices[i];
            if (choices[i].value == kCoefficientRecord) choices[i].layout = &kCoefficient;
        }
        return choices;
    }();
    static constexpr CommandLayout<R> kRecord{"record", P::kCalBlockFields, nullptr, kRecordChoices};

    // Added to, or replacing, the target family's commands.
    static constexpr DecodedCommand<R> kCommands[] = {
        {201, &kRecord, 2, 2, 2},
        {202, &kRecord, 0, 2, 0},
        {246, &kCapacitanceConfig, 0},
    };
};

}  // namespace tvx::hart
