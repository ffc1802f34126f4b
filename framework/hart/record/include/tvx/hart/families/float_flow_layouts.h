// The answer layouts of the float flowmeter of the vortex line, for any
// record with the VortexRecord, FloatFlowRecord and RangeUnitRecord parts
// (the plug-in's DeviceRecord):
//
//   144  data 0 the page, 1 the flow mode; page 0: the liquid density's
//        unit and float at 2 and 3, the float density's at 7 and 8; page
//        1: gas density, pressure and temperature, each a unit and a float,
//        at 2, 7 and 12; another page the flow mode only
//   148  the flow configuration: the full range float at 12 to 15, the
//        alarm current output at 14 and the contact alarm output at 15
//        (inside the float, as the instrument answers them), the totalizer
//        unit at 19
//   149  the echo of the 8-byte one-parameter write: the guard, the
//        parameter at data 2, a byte parameter at 3 (3, 4, 6, 10, 14), a
//        float at 4 to 7 (2, 8, 11, 12, 13, 15); every other number stores
//        nothing
//
// 15 and 35 keep the range unit apart (range_unit_layouts.h).
//
// The vortex flowmeter of the same line (VortexLineLayouts) answers 148
// with the outputs after the full range (data 16 and 17), echoes a 14-byte
// 149 with the byte parameters 3, 4, 6, 10, 14, 21, 22 at 3, the floats 2,
// 8, 11, 12, 13 at 4 and the working parameters of 17 at 5 to 11 without a
// mode (23 stores nothing), and answers 150 without the mode and the
// pulses: channel bits 2, the three 16-bit working parameters 3, 5, 7, bore
// 15, medium 16, totalizer unit 18.
#pragma once

#include "tvx/hart/families/float_flow_record.h"
#include "tvx/hart/families/vortex_layouts.h"

namespace tvx::hart {

template <class R>
struct FloatFlowLayouts {
    using F = Field<R>;
    using V = VortexLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;
    static constexpr int kReadMedium = V::kReadMedium;
    static constexpr int kReadFlowConfig = 148;
    static constexpr int kWriteParameter = V::kWriteParameter;
    // The length of every one-parameter write.
    static constexpr std::size_t kParameterRequestBytes = 8;

    // ---- 144 ----
    static constexpr F kGasPageFields[] = {
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
        ByteField<R>("gasDensityUnit", 2, VortexMediumUnitAt<R, kGasDensityUnit>, kUnit),
        FloatField<R>("gasDensity", 3, FloatAt<R, &R::gasDensity>),
        ByteField<R>("gasPressureUnit", 7, VortexMediumUnitAt<R, kGasPressureUnit>, kUnit),
        FloatField<R>("gasPressure", 8, FloatAt<R, &R::gasPressure>),
        ByteField<R>("gasTemperatureUnit", 12, VortexMediumUnitAt<R, kGasTemperatureUnit>, kUnit),
        FloatField<R>("gasTemperature", 13, FloatAt<R, &R::gasTemperature>),
    };
    static constexpr F kLiquidPageFields[] = {
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
        ByteField<R>("liquidDensityUnit", 2, VortexMediumUnitAt<R, kLiquidDensityUnit>, kUnit),
        FloatField<R>("liquidDensity", 3, FloatAt<R, &R::liquidDensity>),
        ByteField<R>("floatDensityUnit", 7, VortexMediumUnitAt<R, kSecondLiquidUnit>, kUnit),
        FloatField<R>("floatDensity", 8, FloatAt<R, &R::floatDensity>),
    };
    static constexpr F kOtherPageFields[] = {
        ByteField<R>("mediumType", 1, ByteAt<R, &R::mediumType>),
    };
    static constexpr CommandLayout<R> kGasPage{"gas medium page", kGasPageFields};
    static constexpr CommandLayout<R> kLiquidPage{"liquid medium page", kLiquidPageFields};
    static constexpr LayoutChoice<R> kPageChoices[] = {
        {0, kVortexGasPage, &kGasPage},
        {0, kVortexLiquidPage, &kLiquidPage},
    };
    static constexpr CommandLayout<R> kMediumPage{"medium page", kOtherPageFields, nullptr, kPageChoices};

    // ---- 148 ----
    static constexpr F kFlowConfigFields[] = {
        FloatField<R>("fullRange", 12, FloatAt<R, &R::fullRange>),
        ByteField<R>("alarmCurrentOutput", 14, ByteAt<R, &R::alarmCurrentOutput>),
        ByteField<R>("contactAlarmOutput", 15, ByteAt<R, &R::contactAlarmOutput>),
        ByteField<R>("totalizerUnit", 19, ByteAt<R, &R::totalizerUnit>, kUnit),
    };
    static constexpr CommandLayout<R> kFlowConfig{"flow configuration", kFlowConfigFields};

    // ---- 149 ----
    template <auto Member>
    static constexpr F kByteParameter[] = {ByteField<R>("value", 3, ByteAt<R, Member>)};
    template <auto Member>
    static constexpr F kFloatParameter[] = {FloatField<R>("value", 4, FloatAt<R, Member>)};
    static constexpr CommandLayout<R> kFullRange{"full range", kFloatParameter<&R::fullRange>};
    static constexpr CommandLayout<R> kAlarmCurrent{"alarm current output", kByteParameter<&R::alarmCurrentOutput>};
    static constexpr CommandLayout<R> kContactAlarm{"contact alarm output", kByteParameter<&R::contactAlarmOutput>};
    static constexpr CommandLayout<R> kFlowMode{"flow mode", kByteParameter<&R::mediumType>};
    static constexpr CommandLayout<R> kLiquidDensity{"liquid density", kFloatParameter<&R::liquidDensity>};
    static constexpr CommandLayout<R> kRangeUnit{"range unit", kByteParameter<&R::rangeUnit>};
    static constexpr CommandLayout<R> kGasDensity{"gas density", kFloatParameter<&R::gasDensity>};
    static constexpr CommandLayout<R> kGasPressure{"gas pressure", kFloatParameter<&R::gasPressure>};
    static constexpr CommandLayout<R> kGasTemperature{"gas temperature", kFloatParameter<&R::gasTemperature>};
    static constexpr CommandLayout<R> kTotalizerUnit{"totalizer unit", kByteParameter<&R::totalizerUnit>};
    static constexpr CommandLayout<R> kFloatDensity{"float density", kFloatParameter<&R::floatDensity>};
    static constexpr LayoutChoice<R> kParameterChoices[] = {
        {2, 2, &kFullRange},        {2, 3, &kAlarmCurrent},    {2, 4, &kContactAlarm},
        {2, 6, &kFlowMode},         {2, 8, &kLiquidDensity},   {2, 10, &kRangeUnit},
        {2, 11, &kGasDensity},      {2, 12, &kGasPressure},    {2, 13, &kGasTemperature},
        {2, 14, &kTotalizerUnit},   {2, 15, &kFloatDensity},
    };
    static constexpr CommandLayout<R> kParameterEcho{"parameter echo", {}, nullptr, kParameterChoices};
};

template <class R>
struct VortexLineLayouts {
    using F = Field<R>;
    using V = VortexLayouts<R>;
    using Float = FloatFlowLayouts<R>;
    static constexpr TextTable kUnit = TextTable::Unit;
    static constexpr int kReadFlowConfig = Float::kReadFlowConfig;

    // ---- 148 ----
    static constexpr F kFlowConfigFields[] = {
        FloatField<R>("fullRange", 12, FloatAt<R, &R::fullRange>),
        ByteField<R>("alarmCurrentOutput", 16, ByteAt<R, &R::alarmCurrentOutput>),
        ByteField<R>("contactAlarmOutput", 17, ByteAt<R, &R::contactAlarmOutput>),
        ByteField<R>("totalizerUnit", 19, ByteAt<R, &R::totalizerUnit>, kUnit),
    };
    static constexpr CommandLayout<R> kFlowConfig{"flow configuration", kFlowConfigFields};

    // ---- 149 ----
    static constexpr F kWorkingParameterFields[] = {
        ByteField<R>("channelBits", 5, ByteAt<R, &R::channelBits>),
        WordField<R>("maxFrequency", 6, WordAt<R, &R::maxFrequency>),
        WordField<R>("minFrequency", 8, WordAt<R, &R::minFrequency>),
        WordField<R>("maxAmplification", 10, WordAt<R, &R::maxAmplification>),
    };
    static constexpr CommandLayout<R> kWorkingParameters{"working parameters", kWorkingParameterFields};
    static constexpr LayoutChoice<R> kParameterChoices[] = {
        {2, 2, &Float::kFullRange},         {2, 3, &Float::kAlarmCurrent},    {2, 4, &Float::kContactAlarm},
        {2, 6, &Float::kFlowMode},          {2, 8, &Float::kLiquidDensity},   {2, 10, &Float::kRangeUnit},
        {2, 11, &Float::kGasDensity},       {2, 12, &Float::kGasPressure},    {2, 13, &Float::kGasTemperature},
        {2, 14, &Float::kTotalizerUnit},    {2, 17, &kWorkingParameters},     {2, 21, &V::kBore},
        {2, 22, &V::kVortexMedium},
    };
    static constexpr CommandLayout<R> kParameterEcho{"parameter echo", {}, nullptr, kParameterChoices};

    // ---- 150 ----
    static constexpr F kVortexConfigFields[] = {
        ByteField<R>("channelBits", 2, ByteAt<R, &R::channelBits>),
        WordField<R>("maxFrequency", 3, WordAt<R, &R::maxFrequency>),
        WordField<R>("minFrequency", 5, WordAt<R, &R::minFrequency>),
        WordField<R>("maxAmplification", 7, WordAt<R, &R::maxAmplification>),
        ByteField<R>("boreCode", 15, ByteAt<R, &R::boreCode>),
        ByteField<R>("vortexMedium", 16, ByteAt<R, &R::vortexMedium>),
        ByteField<R>("totalizerUnit", 18, ByteAt<R, &R::totalizerUnit>, kUnit),
    };
    static constexpr CommandLayout<R> kVortexConfig{"vortex configuration", kVortexConfigFields};
};

}  // namespace tvx::hart
