#include "profile.h"

#include <chrono>
#include <optional>
#include <string>

#include "tvx/hart/families/savrent_layouts.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/savrent/curve_linear_trim_dlg.h"
#include "tvx/pages/savrent/savrent_table.h"
#include "tvx/pages/temp_comp_dlg.h"

namespace tolvane {

namespace {

using R = tvx::hart::DeviceRecord;
using Layouts = tvx::hart::SavrentLayouts<R>;

// Command 202: the sensor record for block 48, the ordinary block otherwise.
constexpr tvx::hart::LayoutChoice<R> kReadChoices[] = {
    {0, Layouts::kSensorRecordBlock, &Layouts::kSensorRecord},
};
constexpr tvx::hart::CommandLayout<R> kReadBlock{"calibration block", Layouts::P::kCalBlockFields, nullptr,
                                                 kReadChoices};

}  // namespace

tvx::pages::LinearTrimOptions LinearTrimForm() {
    tvx::pages::LinearTrimOptions form = tvx::pages::savrent::LinearTrimForm();
    form.fewestPoints = kFewestPoints;
    // The progress runs two steps short of the transactions, block 51 twice
    // included.
    form.downloadSteps = 8;
    form.pointKeyStem = "DEMARCATEPRESS";
    form.loadButton = 19133;
    form.saveButton = 19134;
    form.specialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    form.resetBeforeLoad = true;
    // A read-back of 6 points or more opens the limits, also past the list.
    form.limitsFromFewestCount = true;
    return form;
}

tvx::pages::TempCompOptions TempCompForm() {
    tvx::pages::TempCompOptions form = tvx::pages::savrent::TempCompForm();
    form.rows = tvx::pages::StandardTempCompRows();
    form.fullCountListRevision = std::nullopt;
    form.showBlocks = {};
    form.uncompensatedRows = kUncompensatedRows;
    form.download.pauseAfterTable = std::chrono::milliseconds(0);
    // The read announces 2 x T + 1 steps, its channel block not counted.
    form.channelInReadProgress = false;
    return form;
}

const tvx::hart::ResponseDecoder<R>& Decoder() {
    static const tvx::hart::ResponseDecoder<R> decoder = [] {
        tvx::hart::ResponseDecoder<R> d = tvx::pages::savrent::Decoder();
        d.Add({202, &kReadBlock, 0});
        return d;
    }();
    return decoder;
}

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::savrent::Profile(kModelWord, kPrintSection);
    p.ChangeOptions<tvx::pages::DeviceInfoOptions>(1, 1, [](auto& o) { o.softwareRevisionLimit = kRevisionLimit; });
    // Page 1.4 shows the version from the block's first parameter.
    p.ChangeOptions<tvx::pages::DeviceInfoListOptions>(1, 4, [](auto& o) { o.versionByte = nullptr; });
    p.AddResourceModule(std::string(kResourceModule));
    p.ReplacePage(8, 1, {0, 0, tvx::pages::CLinearTrimDlg::kDialogId, "CCurveLinearTrimDlg",
                         &tvx::plugin::MakePage<tvx::pages::savrent::CCurveLinearTrimDlg>,
                         tvx::plugin::HideRule::WhenVisible, tvx::plugin::PageOptions::Of(LinearTrimForm())});
    p.SetOptions(8, 2, TempCompForm());
    // The standard five rows with rows 4 and 5 hidden and the list "2", "3".
    if (tvx::plugin::PageEntry* tempComp = p.Find(8, 2)) tempComp->templateModule = std::string(kResourceModule);
    p.SetOptions(8, 3, tvx::pages::ExplainOptions{"LINEEXPLAIN", kExplainParagraphs, kExplainBreakAfter});
    p.decoder = &Decoder();
    return p;
}

}  // namespace tolvane
