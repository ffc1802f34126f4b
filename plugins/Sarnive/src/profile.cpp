/*
 * Builds the Sarnive plug-in's profile: a single offline file page, its resources and pictures,
 * the unit names and a decoder for the listed commands. The profile is returned by value but only
 * points at the unit table and the decoder, so both are function-local statics that outlive it.
 */
#include "sarnive/profile.h"

#include <array>
#include <cstdint>

#include "tvx/pages/offline/offline_file_dlg.h"
#include "tvx/hart/response_decoders.h"

namespace sarnive {

namespace {

using tvx::pages::offline::COfflineFileDlg;

constexpr tvx::hart::UnitNameEntry kOwnNames[] = {
    {11, "PA"},
    {12, "KPA"},
    {14, "ATM"},
    {237, "MPA"},
};

// The commands whose answers the download stores in the record.
constexpr std::array<std::uint8_t, 11> kDecodedCommands = {0, 17, 18, 19, 34, 35, 47, 49, 132, 163, 169};

}  // namespace

const tvx::hart::UnitTable& UnitNames() {
    static const tvx::hart::UnitTable table(tvx::hart::DefaultUnitTable(), kOwnNames);
    return table;
}

tvx::plugin::PluginProfile Profile() {
    static const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord> decoder =
        tvx::hart::StandardDecoderFor(kDecodedCommands);
    tvx::plugin::PluginProfile p;
    p.modelWord = "Sarnive";
    // One button with one entry, matching the single page registered below as 1.1.
    p.subButtons = {1};
    p.pages = {
        {1, 1, tvx::pages::offline::kOfflineDialogId, "COfflineFileDlg", &tvx::plugin::MakePage<COfflineFileDlg>, tvx::plugin::HideRule::WhenVisible},
    };
    p.resourceModules = {"Sarnive"};
    p.pictures = {tvx::pages::offline::kSkinBitmapId, tvx::pages::offline::kEditCursorId,
                  tvx::pages::offline::kPageCursorId};
    p.units = &UnitNames();
    p.decoder = &decoder;
    return p;
}

}  // namespace sarnive
