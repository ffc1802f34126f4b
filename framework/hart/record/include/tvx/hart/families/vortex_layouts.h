// The answer layouts of the vortex flowmeters' device-specific commands, for
// any record with a VortexRecord part beside the level family's and the
// pressure family's (the plug-in's DeviceRecord):
//
//   44         data 0 the PV unit
//   144        data 0 the page, 1 the flow mode; page 1: gas density,
//              pressure and temperature, each a unit and a float, at 2, 7
//              and 12; page 0: the liquid density's unit and float at 2,
//              the second liquid unit at 7; another page nothing more
//   149        the echo of the one-parameter write: the guard, the
//              parameter at data 2, then its data (a byte at 3, a float at
//              4, the working parameters of 17 at 5 to 12); a parameter
//              without a layout stores nothing
//   150        the vortex configuration: channel bits 2, the three 16-bit
//              working parameters 3, 5, 7, the mode 9, bore 15, medium 16,
//              totalizer unit 18, pulses per m3 19 to 22
//   201 / 202  the calibration block (201 behind the guard echo); block 11
//              is the K value, block 12 the discount factor (the number
//              and the float at 4 only)
#pragma once

#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/vortex_record.h"

namespace tvx::hart {

template <class R, std::size_t I>
std::uint8_t& VortexMediumUnitAt(R& r, std::size_t) { return r.mediumUnits[I]; }

template <class R>
struct VortexLayouts {
    using F = Field<R>;
    using P = PressureLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;
    static constexpr int kReadMedium = 144;
    static constexpr int kWriteParameter = 149;
    static constexpr int kReadVortexConfig = 150;
    static constexpr std::uint8_t kKValueBlock = 11;
    static constexpr std::uint8_t kDiscountBlock = 12;

    static constexpr F kPvUnitFields[] = {ByteField<R>("pvUnit", 0, ByteAt<R, &R::pvUnit>, kUnit)};
    static constexpr CommandLayout<R> kPvUnit{"PV unit", kPvUnitFields};

    // ---- 144 ----
    static constexpr F kGasPageFields[] = {
        ByteField<R>("mediumPage", 0, ByteAt<R, &R::mediumPage>),
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
        ByteField<R>("gasDensityUnit", 2, VortexMediumUnitAt<R, kGasDensityUnit>, kUnit),
        FloatField<R>("gasDensity", 3, FloatAt<R, &R::gasDensity>),
        ByteField<R>("gasPressureUnit", 7, VortexMediumUnitAt<R, kGasPressureUnit>, kUnit),
        FloatField<R>("gasPressure", 8, FloatAt<R, &R::gasPressure>),
        ByteField<R>("gasTemperatureUnit", 12, VortexMediumUnitAt<R, kGasTemperatureUnit>, kUnit),
        FloatField<R>("gasTemperature", 13, FloatAt<R, &R::gasTemperature>),
    };
    static constexpr F kLiquidPageFields[] = {
        ByteField<R>("mediumPage", 0, ByteAt<R, &R::mediumPage>),
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
        ByteField<R>("liquidDensityUnit", 2, VortexMediumUnitAt<R, kLiquidDensityUnit>, kUnit),
        FloatField<R>("liquidDensity", 3, FloatAt<R, &R::liquidDensity>),
        ByteField<R>("secondLiquidUnit", 7, VortexMediumUnitAt<R, kSecondLiquidUnit>, kUnit),
    };
    static constexpr F kOtherPageFields[] = {
        ByteField<R>("mediumPage", 0, ByteAt<R, &R::mediumPage>),
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
    };
    static constexpr CommandLayout<R> kGasPage{"gas medium page", kGasPageFields};
    static constexpr CommandLayout<R> kLiquidPage{"liquid medium page", kLiquidPageFields};
    static constexpr LayoutChoice<R> kPageChoices[] = {
        {0, kVortexGasPage, &kGasPage},
        {0, kVortexLiquidPage, &kLiquidPage},
    };
    static constexpr CommandLayout<R> kMediumPage{"medium page", kOtherPageFields, nullptr, kPageChoices};

    // ---- 149 ----
    template <auto Member>
    static constexpr F kByteParameter[] = {ByteField<R>("value", 3, ByteAt<R, Member>)};
    template <auto Member>
    static constexpr F kFloatParameter[] = {FloatField<R>("value", 4, FloatAt<R, Member>)};
    static constexpr F kWorkingParameterFields[] = {
        ByteField<R>("channelBits", 5, ByteAt<R, &R::channelBits>),
        WordField<R>("maxFrequency", 6, WordAt<R, &R::maxFrequency>),
        WordField<R>("minFrequency", 8, WordAt<R, &R::minFrequency>),
        WordField<R>("maxAmplification", 10, WordAt<R, &R::maxAmplification>),
        ByteField<R>("vortexMode", 12, ByteAt<R, &R::vortexMode>),
    };
    static constexpr CommandLayout<R> kFlowMode{"flow mode", kByteParameter<&R::mediumType>};
    static constexpr CommandLayout<R> kLiquidDensity{"liquid density", kFloatParameter<&R::liquidDensity>};
    static constexpr CommandLayout<R> kGasDensity{"gas density", kFloatParameter<&R::gasDensity>};
    static constexpr CommandLayout<R> kGasPressure{"gas pressure", kFloatParameter<&R::gasPressure>};
    static constexpr CommandLayout<R> kGasTemperature{"gas temperature", kFloatParameter<&R::gasTemperature>};
    static constexpr CommandLayout<R> kWorkingParameters{"working parameters", kWorkingParameterFields};
    static constexpr CommandLayout<R> kBore{"bore", kByteParameter<&R::boreCode>};
    static constexpr CommandLayout<R> kVortexMedium{"vortex medium", kByteParameter<&R::vortexMedium>};
    static constexpr CommandLayout<R> kPulses{"pulses per m3", kFloatParameter<&R::pulsesPerM3>};
    static constexpr LayoutChoice<R> kParameterChoices[] = {
        {2, 6, &kFlowMode},          {2, 8, &kLiquidDensity},      {2, 11, &kGasDensity},
        {2, 12, &kGasPressure},      {2, 13, &kGasTemperature},    {2, 17, &kWorkingParameters},
        {2, 21, &kBore},             {2, 22, &kVortexMedium},      {2, 23, &kPulses},
    };
    static constexpr CommandLayout<R> kParameterEcho{"parameter echo", {}, nullptr, kParameterChoices};

    // ---- 150 ----
    static constexpr F kVortexConfigFields[] = {
        ByteField<R>("channelBits", 2, ByteAt<R, &R::channelBits>),
        WordField<R>("maxFrequency", 3, WordAt<R, &R::maxFrequency>),
        WordField<R>("minFrequency", 5, WordAt<R, &R::minFrequency>),
        WordField<R>("maxAmplification", 7, WordAt<R, &R::maxAmplification>),
        ByteField<R>("vortexMode", 9, ByteAt<R, &R::vortexMode>),
        ByteField<R>("boreCode", 15, ByteAt<R, &R::boreCode>),
        ByteField<R>("vortexMedium", 16, ByteAt<R, &R::vortexMedium>),
        ByteField<R>("totalizerUnit", 18, ByteAt<R, &R::totalizerUnit>, kUnit),
        FloatField<R>("pulsesPerM3", 19, FloatAt<R, &R::pulsesPerM3>),
    };
    static constexpr CommandLayout<R> kVortexConfig{"vortex configuration", kVortexConfigFields};

    // ---- 201 / 202: blocks 11 and 12 ----
    static constexpr F kKValueFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        FloatField<R>("kValue", 4, FloatAt<R, &R::kValue>),
    };
    static constexpr F kDiscountFields[] = {
        ByteField<R>("blockNumber", 0, ByteAt<R, &R::calBlock, &CalBlock::blockNumber>),
        FloatField<R>("discountFactor", 4, FloatAt<R, &R::discountFactor>),
    };
    static constexpr CommandLayout<R> kKValue{"K value", kKValueFields};
    static constexpr CommandLayout<R> kDiscount{"discount factor", kDiscountFields};
    static constexpr LayoutChoice<R> kBlockChoices[] = {
        {0, kKValueBlock, &kKValue},
        {0, kDiscountBlock, &kDiscount},
    };
    static constexpr CommandLayout<R> kCalBlock{"calibration block", P::kCalBlockFields, nullptr, kBlockChoices};
};

}  // namespace tvx::hart
