// What the record's tests share: the host at entry 5.1 in the page harness
// with the Quellan layer's resources and decoder, and the fixture that shows
// the record in a form with the inspection date 2024-03-05 and gives the
// test a folder of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "inspection_test_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::pages::quellan::buttons_testing {

namespace fs = std::filesystem;
using plugin::testing::PageSetup;
using R = CInspectionRecordDlg;

inline PageSetup ButtonsHostSetup() {
    static const plugin::PluginProfile profile = Profile("Quellan");
    PageSetup s{{5, 1, CRecordHostDlg::kDialogId, "CRecordHostDlg", &plugin::MakePage<CRecordHostDlg>},
                profile.resourceModules, "", "quellan"};
    s.decoder = profile.decoder;
    s.units = profile.units;
    return s;
}

template <class Base>
class RecordButtonsFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        tvx::ini::testing::ClearReadCache();
    }
    void ShowForm(const InspectionRecordOptions& form) {
        this->SetEntryOptions(form);
        this->Open();
        this->Show();
        Rec().GetDatePicker(R::kDatePicker).SetDate({2024, 3, 5});
    }
    CRecordHostDlg& Host() { return dynamic_cast<CRecordHostDlg&>(this->Page()); }
    CInspectionRecordDlg& Rec() { return Host().Record(); }
    std::string Cell(int id) { return Rec().GetItemText(id); }
    void Put(int id, const std::string& text) { Rec().SetItemText(id, text); }
    bool Press(int id, std::optional<std::string> answer) {
        ui::test::ExpectFileDialog(std::move(answer));
        return ui::test::Click(Rec(), id);
    }
    inspection_testing::TestFolder folder;
};

}  // namespace tvx::pages::quellan::buttons_testing
