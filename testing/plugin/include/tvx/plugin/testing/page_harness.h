// The page test harness: one page at its profile entry inside a plug-in
// object of its own, with a host window, its own transport and a simulated
// instrument (ModelHost), all made fresh for every test and for every row of
// a table, so that page tests are tables:
//
//     {what, instrument state, control, text shown}      ExpectShown
//     {what, instrument state, edits, request bytes}     ExpectSent
//
//     class DeviceInfoPageTest : public PageHarness {
//     protected:
//         DeviceInfoPageTest() : PageHarness(PageSetup{
//             {1, 1, 19001, "CDeviceInfoDlg", &MakePage<CDeviceInfoDlg>},
//             {"Kestrin_RP", "framework"}, "Kestrin_RP"}) {}
//     };
//     TEST_F(DeviceInfoPageTest, Shows) {
//         const ShownCase cases[] = {
//             {"serial", [](sim::InstrumentState& s) { s.sensorSerial = 0x010203; }, 19012, "66051"},
//         };
//         ExpectShown(cases);
//     }
//
// The page is in-process (linked into the test); the language file of the
// setup's model word comes from the program folder (TAVRIX_PROGRAM_DIR).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/profile.h"
#include "tvx/plugin/testing/model_host.h"
#include "ui/gtest.h"

namespace tvx::plugin::testing {

// What stands under test.
struct PageSetup {
    PageEntry entry;                            // the page at its entry
    std::vector<std::string> resourceModules;   // where its template and pictures are
    std::string modelWord;                      // language files "<word>_CH.INI", "<word>_EN.INI";
                                                // empty: no language file is opened
    std::string model = "kestrin";              // the simulated instrument
    int languageId = 0;
    // The plug-in's decoder (null: the standard one), for a family's commands.
    const hart::ResponseDecoder<hart::DeviceRecord>* decoder = nullptr;
    // The plug-in's unit names (null: the standard table).
    const hart::UnitTable* units = nullptr;
};

// A change of the instrument's state before the page is shown.
using InstrumentSetup = std::function<void(sim::InstrumentState&)>;

struct ShownCase {
    std::string what;
    InstrumentSetup instrument;
    int control = 0;
    std::string text;
};

// What the user does to one control before pressing update: a text typed
// into an edit, or an item (index) chosen in a combo box.
struct Edit {
    int control = 0;
    std::string text;
    int selection = -1;   // >= 0: choose this item instead of typing
};
struct Sent {
    int command = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const Sent&) const = default;
};
struct EditCase {
    std::string what;
    InstrumentSetup instrument;
    std::vector<Edit> edits;
    std::vector<Sent> sent;   // what the update sent, in order (empty: nothing)
};

// A read of the page's show fails: `silent` get no answer while the page
// is shown (after a good show first when `shownBefore`, so the record holds
// what that show read). Then the instrument answers again, the user makes
// `edits` and presses update. `sent`: what the update sent (empty: nothing,
// and the update showed the read-failure box).
struct FailedReadCase {
    std::string what;
    std::set<int> silent;
    std::vector<Edit> edits;
    std::vector<Sent> sent;
    InstrumentSetup instrument = {};
    bool shownBefore = false;
};

class PageHarness : public ui::test::UiTest {
protected:
    explicit PageHarness(PageSetup setup);
    ~PageHarness() override;
    // The page's entry names the language section it reads, as the family's
    // table does for the pages of a section of their own ("IDD_DIALOG5_1_001");
    // before the first Open.
    void NameSection(const std::string& section);

    void SetUp() override;
    void TearDown() override;

    // A fresh instrument (with `instrument` applied), transport and plug-in
    // object holding the page; the earlier ones go first. No window yet.
    void Open(const InstrumentSetup& instrument = {});
    // The menu click on the entry (SetBtnDown): shows the page.
    MenuPage& Show();
    // The options record of the entry from the next Open on (one row of a
    // table of a page's options; the entry as a derived profile sets it).
    void SetEntryOptions(PageOptions options);
    template <class T>
    void SetEntryOptions(T options) { SetEntryOptions(PageOptions::Of(std::move(options))); }
    // Types or chooses `edit` as a user does.
    void Apply(const Edit& edit);
    // The update button (the control declared action=update).
    void PressUpdate();

    MenuPage& Page();
    std::string Shown(int control);
    ModelHost& Instrument() { return *host_; }
    Plugin& ThePlugin() { return *plugin_; }
    ui::Dialog& HostWindow() { return *hostWindow_; }

    // Each row on a fresh plug-in and instrument: shown, the control's text.
    void ExpectShown(std::span<const ShownCase> cases);
    // Each row on a fresh plug-in and instrument: shown, edited, update
    // pressed; the commands and request bytes of the update.
    void ExpectSent(std::span<const EditCase> cases);
    // Each row on a fresh plug-in and instrument: the show with its failed
    // read (one read-failure box), the edits, update; what it sent.
    void ExpectSentAfterFailedRead(std::span<const FailedReadCase> cases);

private:
    void Close();

    PageSetup setup_;
    PluginProfile profile_;
    std::unique_ptr<ui::Dialog> hostWindow_;
    std::unique_ptr<ModelHost> host_;
    std::unique_ptr<Plugin> plugin_;
};

}  // namespace tvx::plugin::testing
