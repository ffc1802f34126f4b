/*
 * Adapts the shared level pages to this instrument and puts them into the plugin's profile. The
 * materials page takes the shared page's fills and edit groups and adds its own for the product
 * number, nameplate and model, each written by one command through a common helper that reports
 * failure. The key test page only gets other options, while the displacer parameter page is
 * replaced by this room's own dialog. SetServicePages ties these together and is the one entry
 * point that touches the profile.
 */
#include "tvx/pages/corvel/corvel_service_pages.h"

#include <string>
#include <utility>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/corvel/corvel_displacer_param_dlg.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/level/displacer_param_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::corvel {

namespace {

using plugin::Entries;
using plugin::FieldFill;
using plugin::FilledValue;
using plugin::FillSource;
using Level = level::CDisplacerParamDlg;

// The byte is used directly as the list item. With a limit of 11, byte 11 selects item 11, while
// 12 gives -1, so a date part out of range shows as no choice and not as a wrong one.
FilledValue DateSelection(std::uint8_t byte, std::uint8_t limit) {
    FilledValue v;
    v.isSelection = true;
    v.selection = byte <= limit ? byte : -1;
    return v;
}

// Keeps the order of the ids, so the parts of a date reach the request in the same order in which
// the fills showed them.
std::array<int, 3> Selections(const Entries& e, const std::array<int, 3>& ids) {
    return {e.Selection(ids[0]), e.Selection(ids[1]), e.Selection(ids[2])};
}

}  // namespace

// Everything but the read commands stays as the level page has it.
MaterialsOptions MaterialsForm() {
    MaterialsOptions o = level::MaterialsForm();
    o.readCommands = {13, 12, 172, 128};
    return o;
}

CMaterialsDlg::CMaterialsDlg(const plugin::PageEntry& entry) : pages::CMaterialsDlg(entry) {
    AddFills({
        {kProductNumber, [](const FillSource& s) { return FilledValue{plugin::RecordText(s.record.message)}; }},
        {kInspector, [](const FillSource& s) { return FilledValue{plugin::RecordText(s.record.nameplate.inspector)}; }},
        {kModel, [](const FillSource& s) { return FilledValue{plugin::RecordText(s.record.descriptor)}; }},
        {kFloatNumber,
         [](const FillSource& s) { return FilledValue{plugin::RecordText(s.record.nameplate.displacerNo)}; }},
    });
    // The callbacks run long after this loop has ended, so each captures i by value.
    for (std::size_t i = 0; i < 3; ++i) {
        AddFills({
            {kManufactureDate[i],
             [i](const FillSource& s) { return DateSelection(s.record.nameplate.manufactureDate[i], kDateLimits[i]); }},
            {kInstallDate[i],
             [i](const FillSource& s) { return DateSelection(s.record.nameplate.installDate[i], kDateLimits[i]); }},
        });
    }
    // The six date lists and the two texts form one group because a single command writes them
    // all; a change to any of them sends the whole nameplate.
    std::vector<int> nameplate{kManufactureDate.begin(), kManufactureDate.end()};
    nameplate.insert(nameplate.end(), kInstallDate.begin(), kInstallDate.end());
    nameplate.insert(nameplate.end(), {kInspector, kFloatNumber});
    // After the installation lists' group of the shared page (129), which
    // stops the write at its failure as these do.
    SetWriteForm(plugin::WriteForm::StopAtFirstFailure);
    AddEditGroups({
        {{kProductNumber},
         [this](const Entries& e) { return Written(Level::kCommandMessage, Level::MessageRequest(e.Text(kProductNumber))); }},
        {nameplate,
         [this](const Entries& e) {
             return Written(Level::kCommandNameplate,
                            Level::NameplateRequest(e.Text(kInspector), Selections(e, kManufactureDate),
                                                    Selections(e, kInstallDate), e.Text(kFloatNumber),
                                                    Record().nameplate));
         }},
        {{kModel},
         [this](const Entries& e) {
             return Written(Level::kCommandDescriptor, Level::DescriptorRequest(Record(), e.Text(kModel)));
         }},
    });
}

// Only a result of 1 is a success. The box appears only if the options carry one, but the false
// result is returned either way and stops the write.
bool CMaterialsDlg::Written(int command, const hart::RequestWriter& request) const {
    if (hart::SendRequest(command, request) == 1) return true;
    if (Options().writeFailure) plugin::ShowPageBox(*Options().writeFailure, Section(), plugin::BoxOwner());
    return false;
}

PictureKeyTestOptions KeyTestForm() {
    constexpr int kLetterFont = 16;
    PictureKeyTestOptions o = level::KeyTestForm();
    // Assigning replaces the level page's key list instead of adding to it; the same goes for the
    // fonts below.
    o.keys = {
        {"A", 0, 0x10, 19022, 19031, 19109},
        {"B", 0, 0x04, 19021, 19030, 19118},
        {"C", 0, 0x08, 19027, 19108, 19119},
        {"D", 0, 0x02, 19020, 19029, 19120},
    };
    constexpr int kTitleFont = 18, kStateFont = 18;
    o.fonts = {{19026, kTitleFont}, {19022, kStateFont}, {19021, kStateFont}, {19027, kStateFont},
               {19020, kStateFont}, {19025, kLetterFont}, {19024, kLetterFont}, {19028, kLetterFont},
               {19023, kLetterFont}};
    return o;
}

// Pages 6.1 and 8.1 are replaced whole, with new classes, while 6.3 keeps its class and gets new
// options only. The position is passed to ReplacePage, so the entries themselves carry 0, 0.
void SetServicePages(plugin::PluginProfile& p) {
    plugin::PageEntry materials{0, 0, CMaterialsDlg::kDialogId, "CMaterialsDlg", &plugin::MakePage<CMaterialsDlg>,
                                plugin::HideRule::WhenVisible, plugin::PageOptions::Of(MaterialsForm())};
    // The section has to be set before the entry is moved into the profile, as does the template
    // module further down.
    materials.section = kMaterialsSection;
    p.ReplacePage(6, 1, std::move(materials));
    p.SetOptions(6, 3, KeyTestForm());
    // 8.1 on the room's own template, its texts the template's.
    plugin::PageEntry displacer{0, 0, CDisplacerParamDlg::kDialogId, "CDisplacerParamDlg",
                                &plugin::MakePage<CDisplacerParamDlg>, plugin::HideRule::WhenVisible};
    displacer.templateModule = std::string(kResourceModule);
    p.ReplacePage(8, 1, std::move(displacer));
}

}  // namespace tvx::pages::corvel
