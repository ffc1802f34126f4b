// Page 8.1 of the Quellan layer: the level family's displacer parameters
// (height, measurement type, working densities; the calibration type and
// densities of blocks 2 and 23, read-only) with the product number, the tag
// and the nameplate of commands 128 and 129 (mounting form, working
// pressure, working temperature, connection size, displacer and body
// material), on the layer's template 19049 with its own texts.
//
// Read: 12, 13, 128, 144, then blocks 2 and 23 (six steps). Four groups are
// written, each only when something in it changed, in this order: the
// product number (17), the tag with the descriptor and date as read (18),
// the nameplate (129), and the displacer parameters (145), the last only
// when everything sent before it in the same write succeeded; one box
// "命令发送失败!" reports any failure. A nameplate list without a selection
// sends the code as read. The tag takes at most 8 characters: a ninth is
// refused with "提示: 位号最多8个字符!". After a failed read the fields it
// did not bring show nothing, and a changed group holding one the user
// left as it was, or whose write would carry a value no read brought (the
// tag's descriptor and date), is not written: the read-failure box
// follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tvx/pages/level/displacer_param_dlg.h"

namespace tvx::pages::quellan {

class CDisplacerParamDlg : public level::CDisplacerParamDlg {
public:
    static constexpr int kTag = 19009, kWorkingTemperature = 19008;
    static constexpr int kMountingForm = 19018, kWorkingPressure = 19019, kConnectionSize = 19032;
    static constexpr int kDisplacerMaterial = 19033, kBodyMaterial = 19034;
    static constexpr int kCommandTag = 18, kCommandInstallation = 129;
    static constexpr std::size_t kTagChars = 8;
    static constexpr const char* kTagHintText = "提示: 位号最多8个字符!";
    static constexpr const char* kHintCaption = "提示";

    explicit CDisplacerParamDlg(const plugin::PageEntry& entry);

    // `text` cut to at most `bytes` bytes, never inside a character.
    static std::string CutToBytes(const std::string& text, std::size_t bytes);
    // A ninth character of the tag: the hint, and the first 8 kept.
    void OnTagUpdate();

protected:
    int ReadDevice() override;
    void WriteChanges() override;
    void InitPage() override;

private:
    bool WriteTag(const plugin::Entries& e);
    bool WriteInstallation(const plugin::Entries& e);
};

}  // namespace tvx::pages::quellan
