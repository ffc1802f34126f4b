// Page 8.1 of Rostiv: the float ("浮球") in place of the displacer, on
// Rostiv's template 19049 with its own texts.
//
// Read: 12, 128, 144, 172, 174 (five steps). Shown: the product number
// (the message), the float's insertion depth, volume and weight with their
// units, its material and type (174), the medium density and its unit
// (144), the model, the two dates as year, month and day and the float
// number (172), and the seven installation codes (128).
//
// Five groups, each written when something in it changed: the product
// number (17; a failure skips the density and the installation), the
// medium density (145; a failure skips the installation), the
// installation (129), the model and dates (173; a failure ends the
// writing), and the float data (175), the last only when every write before
// it succeeded. One box "命令发送失败!" reports any failure; the page is
// refilled in every case. A box without a selection (the instrument's code
// lies beyond its list) sends the code as read. An empty or non-numeric
// depth, volume, weight or density is refused before anything is sent.
// After a failed read the fields it did not bring show nothing, and a
// changed group holding one the user left as it was is not written: the
// read-failure box follows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::quellan::rostiv {

class CDisplacerParamDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kProductNumber = 19007;
    static constexpr int kDepth = 19008, kDepthUnit = 19044, kVolume = 19010, kVolumeUnit = 19045;
    static constexpr int kWeight = 19011, kWeightUnit = 19046, kMaterial = 19047, kFloatType = 19048;
    static constexpr int kDensity = 19012, kDensityUnit = 19049;
    static constexpr int kModel = 19013, kFloatNumber = 19014;
    static constexpr std::array<int, 3> kManufactureDate{19050, 19230, 19231};
    static constexpr std::array<int, 3> kInstallDate{19051, 19232, 19233};
    static constexpr std::array<int, 7> kInstallation{19018, 19019, 19032, 19043, 19033, 19034, 19042};
    static constexpr int kCommandMessage = 17, kCommandDensity = 145, kCommandInstallation = 129;
    static constexpr int kCommandNameplate = 173, kCommandFloat = 175;
    static constexpr std::size_t kNameplateChars = 8;

    explicit CDisplacerParamDlg(const tvx::plugin::PageEntry& entry);

    // One box of the page: the codes its items stand for, and the record's
    // field holding its code.
    struct Choice {
        int control;
        std::vector<int> codes;
        std::function<const std::uint8_t&(const tvx::hart::DeviceRecord&)> code;
    };
    // The code the box `control` sends: its item's, or without a selection
    // the one read (a code no read brought spoils the request).
    void PutCode(tvx::hart::RequestWriter& r, int control, const tvx::plugin::Entries& e) const;

protected:
    void WriteChanges() override;

private:
    const Choice& ChoiceAt(int control) const;
    bool AnyChanged(std::initializer_list<int> ids) const;
    bool AnyChanged(const std::vector<int>& ids) const;
    bool WriteProductNumber(const tvx::plugin::Entries& e);
    bool WriteDensity(const tvx::plugin::Entries& e);
    bool WriteInstallation(const tvx::plugin::Entries& e);
    bool WriteNameplate(const tvx::plugin::Entries& e);
    bool WriteFloat(const tvx::plugin::Entries& e);

    std::vector<Choice> choices_;
    std::vector<int> floatGroup_, nameplateGroup_, densityGroup_, installationGroup_;
};

}  // namespace tvx::pages::quellan::rostiv
