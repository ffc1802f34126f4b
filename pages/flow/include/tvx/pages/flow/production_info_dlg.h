// Page 8.1 of the float flowmeters: the medium the instrument measures and
// the data of both media (a gas's density, pressure and temperature, a
// liquid's density and the float's), the product data (product number,
// model, inspector, factory and installation dates, float number), the
// totalizer reset and the auxiliary program of the plug-in.
//
// Showing and "读取" read 13, 12 and 172 (the first failure ends the read),
// then the gas record, the liquid record and the record of the instrument's
// own medium (144); no failure box: the fields show what the record holds.
// "写入" writes each changed group in order: the model (18), the nameplate
// (173), the product number (17), the medium (145 for a changed selection,
// then 145 with the values of the medium the instrument is now set to);
// no failure box either, the refill shows the record. Medium values that
// are empty, not numbers, or not above 0 are refused with
// flow::kInvalidMediumText before any 145; the other groups still go out.
// A date list without a selection sends the date byte as read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/request_writer.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::flow {

// The options of page 8.1 on its entry.
struct ProductionInfoOptions {
    // The auxiliary program, relative to the program folder ('/' between
    // folders).
    std::string helperProgram = "AssistantTool/WendrikTool1.exe";
};

class CProductionInfoDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kWriteButton = 19000, kReadButton = 19001, kResetButton = 19002, kHelperButton = 19003;
    static constexpr int kMediumList = 19018;
    static constexpr int kGasDensity = 19008, kGasPressure = 19009, kGasTemperature = 19010;
    static constexpr int kLiquidDensity = 19011, kFloatDensity = 19012;
    static constexpr int kProductNumber = 19007, kInspector = 19013, kModel = 19014, kFloatNumber = 19015;
    static constexpr int kFactoryYear = 19019, kFactoryMonth = 19032, kFactoryDay = 19042;
    static constexpr int kInstallYear = 19043, kInstallMonth = 19044, kInstallDay = 19045;
    static constexpr int kTotalizerReset = 143;
    // The year lists from 2000, the year byte counted from 1900.
    static constexpr int kFirstYear = 2000, kLastYear = 2055, kYearByteOfFirst = 100;
    static constexpr const char* kResetPhrase = "累计流量清零";
    static constexpr const char* kResetCaption = "提示";
    static constexpr const char* kMissingProgramText = "无法启动辅助工具：";

    explicit CProductionInfoDlg(const plugin::PageEntry& entry);

    // The three buttons of their own (also called by tests).
    void OnResetTotalizer();
    void OnHelperTool();
    void OnMediumChanged();

    // A nameplate text (inspector, float number): 0xFF read as 0, up to the
    // first 0 and never past the field, bytes that are no text left out,
    // blanks at both ends removed.
    static std::string NameplateText(std::span<const char> field);
    // `text` as `bytes` bytes: whole characters while they fit, then blanks.
    static std::array<std::uint8_t, 8> NameplateBytes(std::string_view text);
    // A date byte as a list position, and back (a list without a selection
    // keeps the byte as read).
    static int DatePosition(std::uint8_t byte, int offset, int items);
    static std::uint8_t DateByte(int position, int offset, std::uint8_t asRead);

protected:
    // The product-data half, for a form of the page that keeps it and has a
    // medium half of its own: the fills of the model, product number,
    // inspector, float number and the six date lists; the requests of 18
    // (the record's tag and date around the typed model), 173 (inspector,
    // the six date bytes, float number) and 17 (the product number).
    static std::vector<plugin::FieldFill> ProductFills();
    static void ModelRequest(hart::RequestWriter& r, const plugin::Entries& e);
    static void NameplateRequest(hart::RequestWriter& r, const plugin::Entries& e);
    static void ProductNumberRequest(hart::RequestWriter& r, const plugin::Entries& e);
    static constexpr std::array<int, 8> kNameplateControls = {
        kInspector, kFactoryYear, kFactoryMonth, kFactoryDay, kInstallYear, kInstallMonth, kInstallDay, kFloatNumber};
    // The items of the six date lists.
    void AddDateItems();
    // Starts `program` (relative to the program folder) without waiting; a
    // program that cannot start is named in a box.
    void StartHelper(const std::string& program);

    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    // One medium's record as the page last saw it.
    struct MediumPairs {
        std::array<std::uint8_t, 3> units{};
        std::array<float, 3> values{};
    };
    const ProductionInfoOptions& Options() const;
    bool WriteMedium(const plugin::Entries& e);
    // The values of medium `type` as typed: all present and above 0.
    bool MediumValuesValid(const plugin::Entries& e, std::uint8_t type) const;
    void EnableMediumEdits(int selection);
    static MediumPairs PairsOfRecord();

    MediumPairs gas_{};
    MediumPairs liquid_{};
    // Whether this showing's read brought each medium's values.
    bool gasRead_ = false;
    bool liquidRead_ = false;
};

}  // namespace tvx::pages::flow
