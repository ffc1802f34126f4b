#include "tvx/pages/inspection/inspection_format.h"

#include <cstdio>

namespace tvx::pages::inspection {

const std::vector<BoxMarks>& MarkSteps() {
    static const std::vector<BoxMarks> steps = [] {
        std::vector<BoxMarks> out;
        auto pair = [&out](const PassFailPair& p) {
            out.push_back({p.passBox, {{{p.passMarker, kCheckMark}, {p.failMarker, kBlankMark}}}, 2, {}, 0, 0});
            out.push_back({p.failBox, {{{p.passMarker, kBlankMark}, {p.failMarker, kCheckMark}}}, 2, {}, 0, p.passBox});
        };
        auto hand = [&out](const std::pair<int, std::string_view>& h) {
            out.push_back({h.first, {{{h.second, kCheckMark}, {}}}, 1, {{{h.second, kBlankMark}, {}}}, 1, 0});
        };
        // Nameplate, the two hands, then appearance, mounting and pressure test.
        pair(kPassFailPairs[0]);
        hand(kHandBoxes[0]);
        hand(kHandBoxes[1]);
        pair(kPassFailPairs[1]);
        pair(kPassFailPairs[2]);
        pair(kPassFailPairs[3]);
        return out;
    }();
    return steps;
}

const std::vector<MarkerRow>& QuellanMarkerTable() {
    static const std::vector<MarkerRow> table{
        {19057, "x0XXXXXXXXXXXXXXXXX"},   // 产品名称:
        {19058, "x1XXXXXXXXXXXXXXXXX"},   // 位号:
        {19064, "x2XXXXXXXXXXXXXXXXX"},   // 型号规格:
        {19065, "x3XXXXXXXXXXXXXXXXX"},   // 测量应用:
        {19071, "x4XXXXXXXXXXXXXXXXX"},   // 介质名称:
        {19072, "x5XXXXXXXXXXXXXXXXX"},   // 工作压力:
        {19076, "x6XXXXXXXXXXXXXXXXX"},   // 安装形式:
        {19172, "x15XXXXXXXXXXXXXXXX"},   // 室温:
        {19170, "x7XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},   // 检定依据:
        {19171, "x8XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},   // 检定器具:
        {19077, "x9XXXXXXXXXXXXXXX"},   // 产品编号:
        {19078, "x10XXXXXXXXXXXXX"},   // 精准度等级:
        {19079, "x11XXXXXXXXXXXXXX"},   // 测量范围:
        {19080, "x12XXXXXXXXXXXXXX"},   // 介质密度:
        {19081, "x13XXXXXXXXXXXXXX"},   // 工作温度:
        {19082, "x14XXXXXXXXXXXXXX"},   // 连接尺寸:
        {19173, "x16XXXXXXXXXXXXXX"},   // 相对湿度:
        {19007, "x25"},   // 整体外观
        {19016, "x28"},   // 耐压试验, first field
        {19017, "x29"},   // 耐压试验, second field
        {19008, "x30"},   // 中心距
        {19009, "x31"},   // 浮筒长度
        {19019, "x32"},   // 浮筒重量
        {19020, "x33"},   // 浮筒材质
        {19021, "x34"},   // 变送器型号
        {19022, "x35"},   // 零点重量
        {19010, "x36"},   // 中心距 error
        {19027, "x37"},   // 浮筒长度 error
        {19023, "x38"},   // 浮筒体积
        {19024, "x39"},   // 浮筒规格
        {19215, "x97"},   // 复检人签字
        {19229, "x95"},   // 检验结论
        {19025, "x40"},   // 变送器序列号
        {19026, "x41"},   // 量程重量
        {19214, "x96"},   // 检验人签字
        {19011, "x42"},   // measurement point, row 1
        {19012, "x43"},   // measurement point, row 2
        {19013, "x44"},   // measurement point, row 3
        {19014, "x45"},   // measurement point, row 4
        {19015, "x46"},   // measurement point, row 5
        {19050, "x47"},   // standard output, row 1
        {19051, "x48"},   // standard output, row 2
        {19052, "x49"},   // standard output, row 3
        {19055, "x50"},   // standard output, row 4
        {19056, "x51"},   // standard output, row 5
        {19059, "x52"},   // immersion depth, row 1
        {19060, "x53"},   // immersion depth, row 2
        {19061, "x54"},   // immersion depth, row 3
        {19062, "x55"},   // immersion depth, row 4
        {19063, "x56"},   // immersion depth, row 5
        {19066, "x57"},   // hanging weight, row 1
        {19067, "x58"},   // hanging weight, row 2
        {19068, "x59"},   // hanging weight, row 3
        {19069, "x60"},   // hanging weight, row 4
        {19070, "x61"},   // hanging weight, row 5
        {19073, "x62"},   // 下行(1), row 1
        {19084, "x63"},   // 下行(1), row 2
        {19085, "x64"},   // 下行(1), row 3
        {19086, "x65"},   // 下行(1), row 4
        {19087, "x66"},   // 下行(1), row 5
        {19090, "x67"},   // 上行(1), row 1
        {19091, "x68"},   // 上行(1), row 2
        {19092, "x69"},   // 上行(1), row 3
        {19093, "x70"},   // 上行(1), row 4
        {19094, "x71"},   // 上行(1), row 5
        {19074, "x72"},   // 下行(2), row 1
        {19088, "x73"},   // 下行(2), row 2
        {19089, "x74"},   // 下行(2), row 3
        {19095, "x75"},   // 下行(2), row 4
        {19096, "x76"},   // 下行(2), row 5
        {19097, "x77"},   // 上行(2), row 1
        {19098, "x78"},   // 上行(2), row 2
        {19099, "x79"},   // 上行(2), row 3
        {19100, "x80"},   // 上行(2), row 4
        {19101, "x81"},   // 上行(2), row 5
        {19075, "x82"},   // 下行(3), row 1
        {19102, "x83"},   // 下行(3), row 2
        {19103, "x84"},   // 下行(3), row 3
        {19104, "x85"},   // 下行(3), row 4
        {19105, "x86"},   // 下行(3), row 5
        {19106, "x87"},   // 上行(3), row 1
        {19107, "x88"},   // 上行(3), row 2
        {19108, "x89"},   // 上行(3), row 3
        {19109, "x90"},   // 上行(3), row 4
        {19110, "x91"},   // 上行(3), row 5
        {19210, "x92"},   // 基本误差
        {19211, "x93"},   // 回差
        {19227, "x98"},   // LRV
        {19226, "x99"},   // URV
        {19224, "x100"},   // DAMPING
        {19228, "x101"},   // OFFSET
        {19225, "x102"},   // MESSAGE
        {19212, "x94"},   // 重复性
    };
    return table;
}

const std::vector<MarkerRow>& RostivMarkerTable() {
    static const std::vector<MarkerRow> table = [] {
        std::vector<MarkerRow> out = QuellanMarkerTable();
        for (MarkerRow& row : out) row.marker[0] = 'X';
        return out;
    }();
    return table;
}

const InspectionFormat& QuellanInspectionFormat() {
    static const InspectionFormat format{kTemplateTexts,
                                         kTemplateBoxes,
                                         &QuellanMarkerTable(),
                                         true,
                                         "浮筒液位变送器",
                                         {"浮筒长度", "浮筒重量", "浮筒材质", "浮筒体积", "浮筒规格"}};
    return format;
}

const InspectionFormat& RostivInspectionFormat() {
    static const InspectionFormat format{std::span<const int>(kTemplateTexts).first(kFloatTemplateTextCount),
                                         kTemplateBoxes,
                                         &RostivMarkerTable(),
                                         false,
                                         "浮球液位变送器",
                                         {"浮球长度", "浮球重量", "浮球材质", "浮球体积", "浮球规格"}};
    return format;
}

std::vector<std::string> AllMarkers(const InspectionFormat& format) {
    std::vector<std::string> markers;
    for (const MarkerRow& row : *format.markers) markers.push_back(row.marker);
    for (const PassFailPair& pair : kPassFailPairs) {
        markers.emplace_back(pair.passMarker);
        markers.emplace_back(pair.failMarker);
    }
    for (const auto& hand : kHandBoxes) markers.emplace_back(hand.second);
    markers.emplace_back(kDateMarker);
    markers.emplace_back(kHeadingMarker);
    for (std::string_view marker : kElementCaptionMarkers) markers.emplace_back(marker);
    return markers;
}

std::string InspectionDateText(int year, int month, int day) {
    char text[64];
    std::snprintf(text, sizeof text, kInspectionDateFormat, year, month, day);
    return text;
}

}  // namespace tvx::pages::inspection
