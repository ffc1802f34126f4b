/*
 * Builds the frame's plug-in profile by taking the Morvane family's and overwriting entries in it.
 * Some entries get a new page with options from the form functions here, others keep their page
 * and have single options changed through ChangeOptions. The order matters for page 5.1, whose
 * print section is set before its entry is replaced and its header options carried over.
 * UseZeroTrim works afterwards, on a profile that is already built.
 */
#include "tvx/pages/ostrel/ostrel_table.h"

#include <utility>

#include "tvx/hart/families/lumvar_layouts.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/morvane/morvane_linear_trim_dlg.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/morvane/temp_comp_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/pages/ostrel/linearity_test_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/zero_bias_dlg.h"

namespace tvx::pages::ostrel {

namespace {

using R = hart::DeviceRecord;

// The options the table before has at an entry, changed by `change`.
template <class Options, class Change>
void ChangeOptions(plugin::PluginProfile& p, int button, int sub, Change change) {
    // Works on a copy of the entry's options, so whatever the family set and `change` leaves alone
    // survives. Without an entry the change starts from default options.
    const plugin::PageEntry* entry = p.Find(button, sub);
    Options options = entry ? entry->options.Get<Options>() : Options{};
    change(options);
    p.SetOptions(button, sub, std::move(options));
}

}  // namespace

DampingOptions DampingForm(bool extraBytes) {
    DampingOptions form;
    form.quietRefusalValue = std::nullopt;
    form.readCommands = {kDampingRangeRead};
    // Appended after command 15, so the range read stays first in the list.
    if (extraBytes) form.readCommands.push_back(kDampingExtraRead);
    return form;
}

ZeroBiasOptions ZeroBiasForm() {
    ZeroBiasOptions form;
    form.biasEdit = kBiasEdit;
    form.biasUnit = kBiasUnit;
    form.zeroTrimControls = false;
    form.specialUnitAsKpa = true;
    return form;
}

LinearTrimOptions LinearTrimForm() {
    // Starts from the family's form, so every option not set below keeps the family's value.
    LinearTrimOptions form = morvane::LinearTrimForm();
    form.rangeFlagSection = kRangeFlagSection;
    form.fewestPoints = 2;
    form.resetBeforeLoad = false;
    return form;
}

TempCompOptions TempCompForm(bool channelTemperatures) {
    TempCompOptions form = morvane::TempCompForm();
    form.readBackEnablesAcquire = false;
    form.readChannelTemperatures = channelTemperatures;
    return form;
}

const hart::ResponseDecoder<R>& Decoder() {
    // Built once, on the first call, and kept until the program ends. Profiles store its address,
    // so it must not become a temporary or a per-call object. The standard set is copied into d,
    // which leaves the shared one unchanged when 244 is added.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d{hart::StandardDecodedCommands()};
        d.Add({244, &hart::LumvarLayouts<R>::kKeyStates, 0});
        return d;
    }();
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection) {
    // modelWord is a view, not a copy, so the text behind it has to outlive the profile.
    auto p = morvane::Profile(modelWord);
    p.AddResourceModule(std::string(kZeroBiasModule));
    p.AddResourceModule(std::string(kResourceModule));

    ChangeOptions<DeviceInfoOptions>(p, 1, 1, [](auto& o) { o.softwareRevisionLimit = kRevisionLimit; });
    p.ReplacePage(2, 3, {0, 0, CDampingDlg::kDialogId, "CDampingDlg", &plugin::MakePage<CDampingDlg>,
                         plugin::HideRule::ByPlacing, plugin::PageOptions::Of(DampingForm())});
    p.ReplacePage(4, 3, {0, 0, CZeroBiasDlg::kDialogId, "CZeroBiasDlg", &plugin::MakePage<CZeroBiasDlg>,
                         plugin::HideRule::ByPlacing, plugin::PageOptions::Of(ZeroBiasForm())});
    // Both print pages get a copy of the section, so the string must not be moved out inside the
    // loop. This has to run before 5.1 is replaced below, because the header options are read from
    // that entry.
    for (int sub : {1, 2})
        ChangeOptions<PrintHeaderOptions>(p, 5, sub, [&](auto& o) { o.section = printSection; });
    // Pages 8.1 and 8.2: the standard pages in the family's forms, without
    // the extensions, on the frame's templates; page 9.1 with its own unit text.
    p.ReplacePage(8, 1, {0, 0, CLinearTrimDlg::kDialogId, "CLinearTrimDlg", &plugin::MakePage<CLinearTrimDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(LinearTrimForm())});
    // The lookup that follows must come after this replacement, so that the template module is set
    // on the new entry and not on the family's.
    p.ReplacePage(8, 2, {0, 0, CTempCompDlg::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(TempCompForm())});
    // The standard template, without the family's extension button.
    if (plugin::PageEntry* tempComp = p.Find(8, 2)) tempComp->templateModule = plugin::kPagesResourceModule;
    ChangeOptions<SensorConfigOptions>(p, 9, 1, [](auto& o) { o.metalMakerUnit = kMetalMakerUnit; });
    // A pointer without ownership; it stays valid because Decoder() returns a static object.
    p.decoder = &Decoder();
    // Sets the options of 9.2 as a whole, unlike ChangeOptions, so nothing the family had there is
    // merged in.
    p.SetOptions(9, 2, SettingsForm());
    // Uses the default key bits, those of KeyBits::Ostrel. A plug-in with the Savrent bits has to
    // set this entry's options again after calling Profile.
    p.ReplacePage(6, 3, {0, 0, CThreeKeyTestDlg::kDialogId, "CKeyTestDlg", &plugin::MakePage<CThreeKeyTestDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(KeyTestForm())});
    // 5.1: the five- and six-point test on the frame's template, with the
    // print header the family's entry has.
    if (const plugin::PageEntry* test = p.Find(5, 1)) {
        // Copied out before the replacement, since `test` points into the very table that
        // ReplacePage changes. The family's hide rule is carried over in the same way.
        const PrintHeaderOptions header = test->options.Get<PrintHeaderOptions>();
        p.ReplacePage(5, 1, {0, 0, CLinearityTestDlg::kDialogId, "CLinearityTestDlg",
                             &plugin::MakePage<CLinearityTestDlg>, test->hide, plugin::PageOptions::Of(header)});
    }
    return p;
}

void UseZeroTrim(plugin::PluginProfile& p) {
    // A fresh family profile is built for the same model word, because the entry at 4.3 in p has
    // already been overwritten. It is a local, so `zero` is valid only inside this function.
    const plugin::PluginProfile family = morvane::Profile(p.modelWord);
    if (const plugin::PageEntry* zero = family.Find(4, 3)) p.ReplacePage(4, 3, *zero);
    // Removes every module of that name, and does nothing when there is none, so a second call is
    // harmless.
    std::erase(p.resourceModules, std::string(kZeroBiasModule));
}

SettingsOptions SettingsForm() {
    SettingsOptions o;
    // The template's 19120 names the flow cut-off's field.
    o.sensitivityHintId = 0;
    o.trimSlope = kTrimSlope;
    o.rawFailedText = "读取当前温度传感器值失败 ! ! !";
    o.trimReadFailedText = "读温度通道校准数据失败 ! ! !";
    o.printUserCalLead = "用户校准：已经过";
    o.printTempHeaderLead = "      温度传感器输出值       补偿数据    　";
    o.printTempHeaderTail = "\n";
    o.frame = SettingsFrameForm{};
    return o;
}

KeyTestOptions KeyTestForm(KeyBits bits) {
    // The two layouts differ in the S keys alone. Savrent has all four keys in byte 0, as 0x02,
    // 0x04, 0x08 and 0x10. Ostrel has +S at 0x10 in byte 0 and -S at 0x01 in byte 2, the last of
    // the three key bytes that Decoder() fills from command 244.
    const bool savrent = bits == KeyBits::Savrent;
    KeyTestOptions o;
    o.keys = {
        {"+Z", 0, 0x02, 19020, 19029, 19024},
        {"-Z", 0, 0x04, 19021, 19030, 19023},
        {"+S", 0, static_cast<std::uint8_t>(savrent ? 0x08 : 0x10), 19022, 19031, 19025},
        {"-S", savrent ? 0 : 2, static_cast<std::uint8_t>(savrent ? 0x10 : 0x01), 19027, 19108, 19028},
    };
    o.startCheck = true;
    o.stopWait = kKeyStopWait;
    o.nameFontSize = 17;
    return o;
}

}  // namespace tvx::pages::ostrel
