// Page 8.1 of the level family: the displacer parameters the instrument
// measures with (height, measurement type, working densities), the
// nameplate (product number, inspector, model, the manufacture and
// installation dates, the displacer number) and, read-only, the calibration
// type and densities the user calibration left in blocks 2 and 23.
//
// Four groups are written, each only when something in it changed, in this
// order: the product number as the HART message (17), the nameplate (173),
// the model as the descriptor with the tag and date as read (18), and the
// displacer parameters (145), the last only when everything sent before it
// in the same write succeeded. One box "命令发送失败!" reports any failure.
// The working-density fields show by the measurement type, the calibration
// densities by the calibration type. The page keeps its template's texts in
// both languages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::level {

class CDisplacerParamDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kProductNumber = 19007, kInspector = 19008, kModel = 19009, kDisplacerNo = 19010;
    static constexpr int kHeight = 19011, kMeasureType = 19045;
    static constexpr int kHeavyDensity = 19016, kWorkingDensity = 19017, kLightDensity = 19050;
    static constexpr int kCalTypeText = 19015;
    static constexpr int kCalHeavyDensity = 19012, kCalDensity = 19013, kCalLightDensity = 19014;
    static constexpr std::array<int, 3> kManufactureDate{19018, 19019, 19032};
    static constexpr std::array<int, 3> kInstallDate{19042, 19043, 19044};
    // The highest stored byte each date selector shows (year - 2000, month - 1, day - 1).
    static constexpr std::array<std::uint8_t, 3> kDateLimits{55, 11, 30};
    static constexpr int kCommandMessage = 17, kCommandDescriptor = 18;
    static constexpr int kCommandNameplate = 173, kCommandDisplacer = 145;
    static constexpr std::uint8_t kUnitMillimetre = 49, kUnitGramPerCm3 = 91;
    static constexpr const char* kWriteFailedText = "命令发送失败!";
    static constexpr const char* kUnreasonableText = "数据不合理 ! ! !";
    static constexpr const char* kWarningCaption = "警告";

    explicit CDisplacerParamDlg(const plugin::PageEntry& entry);

    // The calibration type's text: "液位", "界位", "密度", else "未知".
    static std::string CalTypeText(std::uint8_t calType);
    // The character of `text` at `position`, a blank at and past its end.
    static std::uint8_t TextChar(const std::string& text, std::size_t position);
    std::uint8_t InspectorChar(std::size_t position) const;
    std::uint8_t DisplacerNoChar(std::size_t position) const;

    // The nameplate and descriptor requests, for every page that writes
    // them. 173: the inspector's eight characters (TextChar), the
    // manufacture and installation dates by their lists' selections (a list
    // without a selection sends the byte of `stored` as read), the
    // displacer number's eight. 18: the record's tag, `model` cut to or
    // blank-filled to 16 characters, the record's date. 17: `message` cut to
    // or blank-filled to 32 characters.
    static hart::RequestWriter NameplateRequest(const std::string& inspector, const std::array<int, 3>& manufacture,
                                                const std::array<int, 3>& install, const std::string& displacerNo,
                                                const hart::Nameplate& stored);
    static hart::RequestWriter DescriptorRequest(const hart::DeviceRecord& record, const std::string& model);
    static hart::RequestWriter MessageRequest(const std::string& message);

    // The working-density visibility of a measurement type (-1: none chosen).
    void ApplyDensityVisibility(int measureType);
    void OnMeasureTypeChanged();

protected:
    int ReadDevice() override;
    void FillControls() override;
    void WriteChanges() override;
    void InitPage() override;

    // What a family's form of the page shares: the fills of the height, the
    // measurement type, the working and calibration densities and the
    // calibration type; the displacer group (145) with its check that the
    // height and the densities the chosen type writes are numbers.
    static std::vector<plugin::FieldFill> DisplacerFills();
    plugin::EditGroup DisplacerGroup();
    // StartProgress, `commands` without request data, then blocks 2 and 23;
    // the first failure ends it with the read-failure box (0).
    int ReadWithBlocks(std::initializer_list<int> commands);
    // Command 17 with the product number, 145 with the displacer parameters.
    bool WriteMessage(const plugin::Entries& e);
    bool WriteDisplacer(const plugin::Entries& e);
    // Whether any of `ids` changed since the last fill.
    bool AnyChanged(std::initializer_list<int> ids) const;
    // "命令发送失败!" as a warning.
    static void ShowWriteFailure();

private:
    bool WriteNameplate(const plugin::Entries& e);
    bool WriteDescriptor(const plugin::Entries& e);
    void ApplyCalibrationVisibility(std::uint8_t calType);
    void ShowControls(std::initializer_list<int> ids, bool shown);
};

}  // namespace tvx::pages::level
