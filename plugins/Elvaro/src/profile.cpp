#include "profile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "elvaro_decoder.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/page_text.h"

namespace elvaro {

namespace {

// Elvaro's templates (resources/templates/Elvaro), searched first.
constexpr const char* kElvaroResourceModule = "Elvaro";
constexpr const char* kElvaroPrintSection = "ElvaroPRINT";

// The pages of menu 8 (their own dialogs in module "Elvaro").
constexpr int kProbeParamDialog = 19049;
constexpr int kSecondFloatDialog = 19050;

// Page 1.4 reads the version from block 255 and the controller offset.
constexpr std::uint8_t kElvaroVersionBlock = 255;
constexpr int kProbeReadCommand = 144;

}  // namespace

std::uint8_t VersionByte(const tvx::hart::DeviceRecord& record) { return record.versionByte; }

std::vector<tvx::pages::DeviceListRow> DeviceListRows() {
    using tvx::pages::CDeviceInfoListDlg;
    using tvx::pages::DeviceListSource;
    using tvx::plugin::PageText;
    std::vector<tvx::pages::DeviceListRow> rows = tvx::pages::level::DeviceListRows();
    rows.front() = CDeviceInfoListDlg::StandardRows(&VersionByte).front();
    rows.back() = {PageText::Literal("控制器偏移量"), [](const DeviceListSource& s) {
                       return tvx::hart::FormatFloat(s.record.probeParams[tvx::hart::kProbeControllerOffset], 3);
                   }};
    return rows;
}

tvx::pages::DeviceInfoListOptions DeviceListForm() {
    using tvx::pages::DeviceListRead;
    tvx::pages::DeviceInfoListOptions o;
    for (int command : {0, 12, 13, 14, 15, 16, 162, 172}) o.chain.push_back(DeviceListRead::Command(command));
    o.chain.push_back(DeviceListRead::Block(kElvaroVersionBlock));
    DeviceListRead offset = DeviceListRead::Command(kProbeReadCommand);
    offset.request = [](const tvx::hart::DeviceRecord&) {
        return std::vector<std::uint8_t>{tvx::hart::kProbeControllerOffset};
    };
    o.chain.push_back(std::move(offset));
    // Block 255 is read within the chain, so a failure before it skips it.
    o.blocksAfter = {};
    o.blocksAfterFailure = false;
    o.versionByte = &VersionByte;
    o.rows = DeviceListRows();
    return o;
}

tvx::pages::RangeUnitOptions RangeUnitForm() {
    namespace level = tvx::pages::level;
    tvx::pages::RangeUnitOptions o = tvx::pages::corvel::RangeUnitForm();
    o.units = {level::kUnitMetre, level::kUnitCentimetre, level::kUnitMillimetre, level::kUnitSpecial};
    return o;
}

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::corvel::Profile(kLanguageStem, kElvaroPrintSection);
    p.AddResourceModule(kElvaroResourceModule);
    p.SetMenu({4, 3, 1, 4, 2, 3, 2, 2, 1});
    // Menu 8: the probe parameters in place of the displacer and the
    // second float; their pages are not part of this build yet.
    p.ReplacePage(8, 1, {8, 1, kProbeParamDialog, "CProbeParamDlg"});
    p.Add({8, 2, kSecondFloatDialog, "CSecondFloatDlg"});
    // The table in menu order: HideAllPages and TerminalDll go through it.
    std::stable_sort(p.pages.begin(), p.pages.end(), [](const auto& a, const auto& b) {
        return std::pair(a.button, a.sub) < std::pair(b.button, b.sub);
    });
    p.SetOptions(1, 4, DeviceListForm());
    p.SetOptions(2, 1, RangeUnitForm());
    p.decoder = &Decoder();
    return p;
}

}  // namespace elvaro
