// The answers of commands 144 and 145 of the other maker's pressure
// transmitters, for any record with a RangeUnitRecord, an
// IndexedParameterRecord and a PressureRecord part (the plug-in's
// DeviceRecord). A read's answer
// and a write's echo are alike: data 0 the parameter index, then its value
// bytes, chosen by the index:
//
//     5  1 range unit, 2-5 bias
//    41  1-3 the operation code (marker, code high, code low)
//    53  1 cut-off unit, 2-5 cut-off (PressureRecord::cutoffValue)
//   116  1 range unit, 2-5 lower trim
//   117  1 range unit, 2-5 upper trim
//
// Every other index (6 and 153 included) changes nothing; an answer too
// short for its index's value bytes is a short answer, and one without the
// index byte or naming another index than the request's is no answer to it.
#pragma once

#include "tvx/hart/command_layout.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/families/indexed_parameter_record.h"
#include "tvx/hart/families/range_unit_record.h"

namespace tvx::hart {

template <class R>
struct IndexedParameterLayouts {
    using F = Field<R>;

    static constexpr F kBiasFields[] = {
        ByteField<R>("rangeUnit", 1, ByteAt<R, &R::rangeUnit>, TextTable::Unit),
        FloatField<R>("biasValue", 2, FloatAt<R, &R::biasValue>),
    };
    static constexpr F kOperationCodeFields[] = {
        BytesField<R>("operationCode", 1, 3, BytesAt<R, &R::operationCode>),
    };
    static constexpr F kCutoffFields[] = {
        ByteField<R>("cutoffUnit", 1, ByteAt<R, &R::cutoffUnit>, TextTable::Unit),
        FloatField<R>("cutoffValue", 2, FloatAt<R, &R::cutoffValue>),
    };
    static constexpr F kLowerTrimFields[] = {
        ByteField<R>("rangeUnit", 1, ByteAt<R, &R::rangeUnit>, TextTable::Unit),
        FloatField<R>("lowerTrimValue", 2, FloatAt<R, &R::lowerTrimValue>),
    };
    static constexpr F kUpperTrimFields[] = {
        ByteField<R>("rangeUnit", 1, ByteAt<R, &R::rangeUnit>, TextTable::Unit),
        FloatField<R>("upperTrimValue", 2, FloatAt<R, &R::upperTrimValue>),
    };
    static constexpr CommandLayout<R> kBias{"bias", kBiasFields};
    static constexpr CommandLayout<R> kOperationCode{"operation code", kOperationCodeFields};
    static constexpr CommandLayout<R> kCutoff{"flow cut-off", kCutoffFields};
    static constexpr CommandLayout<R> kLowerTrim{"sensor lower trim", kLowerTrimFields};
    static constexpr CommandLayout<R> kUpperTrim{"sensor upper trim", kUpperTrimFields};

    static constexpr LayoutChoice<R> kChoices[] = {
        {0, kParameterBias, &kBias},
        {0, kParameterOperationCode, &kOperationCode},
        {0, kParameterFlowCutoff, &kCutoff},
        {0, kParameterLowerTrim, &kLowerTrim},
        {0, kParameterUpperTrim, &kUpperTrim},
    };
    // Any other index: no field.
    static constexpr CommandLayout<R> kParameter{"device parameter", {}, nullptr, kChoices};

    static constexpr DecodedCommand<R> kCommands[] = {
        {144, &kParameter, 0, 0, 0},
        {145, &kParameter, 0, 0, 0},
    };
};

}  // namespace tvx::hart
