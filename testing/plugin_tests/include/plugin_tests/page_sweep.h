// What the sweeps over every page share: the plug-in the device table gives
// a simulated instrument, its menu from the plug-in itself, one run of an
// entry (load and start, show, give an input, press a button with every
// question answered "go on", end) and the instrument's stored state after
// it. A sweep derives its pages, inputs and buttons from the plug-ins, never
// from a list of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "device_model.h"
#include "loader/plugin_files.h"
#include "pressure/pressure_commands.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/plugin_library.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"

namespace plugin_tests {

// The library the main program's search loads for the model: the device
// table's name, or the fallback when that file is not in the program folder.
inline std::string PluginFileOf(const std::string& model) {
    const std::optional<tvx::sim::DeviceModel> m = tvx::sim::ModelRegistry::Builtin().make(model);
    if (!m) return "<no model " + model + ">";
    const tvx::sim::Identity& id = m->state.identity;
    char section[32];
    char key[32];
    std::snprintf(section, sizeof section, "MANUFACTURER 0x%02X", id.manufacturerId);
    std::snprintf(key, sizeof key, "DEVICE_DLL0x%02X", id.deviceType);
    const std::string folder = BuildProgramFolder();
    const std::string name = tvx::ini::ReadString(folder + "DEVICE.CFG", section, key, "Not Found", 256);
    const bool present = tvx::host::PluginFileExists(folder, name);
    return tvx::host::LibraryFileName(present ? name : std::string(tvx::host::kFallbackPluginName));
}

// Whether a stored entry is a calibration block ("calblock N.I", after its
// memory's name) that holds nothing but its number: a block never written
// reads as its number and zeros, so it is one the instrument never held.
inline bool EmptyCalBlock(const std::string& name, const std::vector<std::uint8_t>& value) {
    const std::size_t at = name.find(tvx::sim::pressure::kCalBlockPrefix);
    if (at == std::string::npos) return false;
    const std::size_t number = at + tvx::sim::pressure::kCalBlockPrefix.size();
    if (number >= name.size() || name[number] < '0' || name[number] > '9' || value.empty()) return false;
    return std::all_of(value.begin() + 1, value.end(), [](std::uint8_t b) { return b == 0; });
}

// What an instrument keeps, as one text: everything but its process values
// and counters (floats by their bytes, so NaN equals itself); a block of
// zeros (a calibration block with nothing but its number) counts as one the
// instrument never held.
inline std::string StoredState(const tvx::sim::InstrumentState& s) {
    std::ostringstream o;
    auto bytes = [&o](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) o << static_cast<int>(b[i]) << ',';
        o << ' ';
    };
    bytes(&s.identity.manufacturerId, 1);
    bytes(s.identity.deviceId.data(), s.identity.deviceId.size());
    o << "poll " << int{s.pollingAddress} << " preambles " << int{s.responsePreambles} << " pv " << int{s.pvUnit};
    // Packed texts travel blank-padded: trailing blanks are no difference.
    const auto text = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    o << " tag[" << text(s.tag) << "] descriptor[" << text(s.descriptor) << "] message[" << text(s.message)
      << "] date ";
    bytes(s.date.data(), s.date.size());
    o << "assembly " << s.finalAssembly << " serial " << s.sensorSerial << " sensor unit " << int{s.sensorUnit} << ' ';
    for (float f : {s.sensorUpperLimit, s.sensorLowerLimit, s.sensorMinSpan, s.upperRange, s.lowerRange, s.damping})
        bytes(&f, sizeof f);
    o << "range unit " << int{s.rangeUnit} << " transfer " << int{s.transferFunction} << " alarm "
      << int{s.alarmSelect} << " protect " << int{s.writeProtect} << " label " << int{s.privateLabel};
    for (const auto& [name, value] : s.custom) {
        // A block the instrument never held reads as zeros: the same as absent.
        if (std::all_of(value.begin(), value.end(), [](std::uint8_t b) { return b == 0; }) ||
            EmptyCalBlock(name, value))
            continue;
        o << ' ' << name << '=';
        bytes(value.data(), value.size());
    }
    return o.str();
}

// An input of a shown page: an edit's text or a list's selection.
struct PageInput {
    int id = 0;
    bool list = false;
    std::string text;
    int selection = -1;
    int count = 0;   // a list's items
};

// The same input with another value: the next list item, or the text with
// its last digit changed (a digit added when it ends in none).
inline PageInput Changed(const PageInput& in) {
    PageInput c = in;
    if (in.list) {
        c.selection = (in.selection + 1) % std::max(in.count, 1);
        return c;
    }
    if (!c.text.empty() && c.text.back() >= '0' && c.text.back() <= '9')
        c.text.back() = static_cast<char>('0' + (c.text.back() - '0' + 1) % 10);
    else
        c.text += "1";
    return c;
}

// The page the plug-in shows in the host window (none: a null window).
inline ui::Window ShownPage(const ui::Window& host) {
    for (const ui::Window& c : host.Children())
        if (c.IsDialog() && c.IsVisible()) return c;
    return {};
}

// The shown, enabled inputs (edits that are not read-only, lists with
// items) and push buttons of a page, in its order.
inline std::vector<PageInput> PageInputs(const ui::Window& page) {
    std::vector<PageInput> inputs;
    for (const ui::Window& c : page.Children()) {
        if (!c.IsShownOnScreen() || !c.IsEnabled()) continue;
        if (c.Kind() == ui::ControlKind::Edit && !ui::Edit(c).IsReadOnly())
            inputs.push_back({c.Id(), false, c.GetText(), -1, 0});
        if (c.Kind() == ui::ControlKind::ComboBox && ui::ComboBox(c).GetCount() > 0)
            inputs.push_back({c.Id(), true, c.GetText(), ui::ComboBox(c).GetCurSel(), ui::ComboBox(c).GetCount()});
    }
    return inputs;
}
inline std::vector<int> PageButtons(const ui::Window& page) {
    std::vector<int> buttons;
    for (const ui::Window& c : page.Children())
        if (c.IsShownOnScreen() && c.IsEnabled() &&
            (c.Kind() == ui::ControlKind::Button || c.Kind() == ui::ControlKind::OwnerDrawButton))
            buttons.push_back(c.Id());
    return buttons;
}

// What pressing a button did: the commands that write it sent, the boxes
// and modal windows it showed, the file dialogs it asked.
struct Pressed {
    std::size_t writes = 0;
    std::size_t boxes = 0;
    std::size_t fileDialogs = 0;
    // A modal window other than a box came up (a popup of an acquisition or
    // a calibration, which the run ends cancelled: what it does is its own).
    bool popup = false;
};

// The host window of a sweep and its runs. Windows that come unscripted
// (acquisition popups, file dialogs, previews) end as cancelled: a sweep
// looks at what reached the instrument.
class PageSweep : public ui::test::UiTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("sweep_host", "dialog 900 457 358\n font \"宋体\" 10\n style popup\nend\n"), "");
        hostWindow = std::make_unique<ui::Dialog>(kHostTemplate, ui::ResourceSet{"sweep_host"});
        ASSERT_TRUE(hostWindow->Create());
        hostWindow->Show(true);
        ui::SetMainWindow(*hostWindow);
        ui::test::SetFailureHandler([](const std::string&) {});
        // The files the pages write into the program folder (print data,
        // presets, the editor's file) stay in the sweep's own folder: the
        // build's folder, which other tests read, is left as it is.
        programFolder.emplace("tvx_sweep_");
        file = BuildProgramFolder() + PluginFileOf(GetParam());
    }
    void TearDown() override {
        hostWindow.reset();
        programFolder.reset();
        ui::test::UiTest::TearDown();
    }

    // Every menu entry of the plug-in, from its own menu.
    std::vector<std::pair<int, int>> Entries() {
        std::vector<std::pair<int, int>> entries;
        tvx::plugin::testing::ModelHost host(GetParam());
        tvx::plugin::testing::PluginLibrary library;
        if (!library.Load(file)) return entries;
        library.Start(hostWindow->Token(), 0, tvx::plugin::testing::ModelHost::Callbacks());
        const int buttons = library->getListButtonNumber();
        for (int k = 1; k <= buttons; ++k)
            for (int j = 1; j <= library->getSubBtnState(k); ++j) entries.emplace_back(k, j);
        library->terminalDll();
        library.Unload();
        return entries;
    }

    // One run against a fresh instrument: `prepare` may change the model
    // first; the plug-in is loaded and started, `show` runs the entry's
    // show (and whatever the sweep does on the page); then the plug-in ends
    // and the instrument's stored state is the result.
    std::string Run(const std::function<void(tvx::sim::DeviceModel&)>& prepare,
                    const std::function<void(tvx::plugin::testing::PluginLibrary&, tvx::plugin::testing::ModelHost&)>& show) {
        ui::test::ClearScripts();
        tvx::plugin::testing::ModelHost host(GetParam());
        if (prepare) prepare(host.Model());
        tvx::plugin::testing::PluginLibrary library;
        if (!library.Load(file)) return "<not loaded>";
        library.Start(hostWindow->Token(), 0, tvx::plugin::testing::ModelHost::Callbacks());
        show(library, host);
        library->terminalDll();
        library.Unload();
        std::string state;
        host.Between([&state](tvx::sim::DeviceModel& m) { state = StoredState(m.state); });
        ui::test::ClearScripts();
        return state;
    }

    // Gives `input` its value on `page`.
    static void Give(const ui::Window& page, const PageInput& input) {
        ui::Window c = page.Child(input.id);
        if (input.list) ui::test::Select(c, input.selection);
        else c.SetText(input.text);
    }

    // Presses `button` of `page`, every question answered "go on" (the
    // standard box's Yes, the plug-in box's left button); `fileAnswer`, when
    // given, answers the file dialogs it asks; `boxTexts`, when given,
    // receives the texts of the boxes it showed.
    static Pressed Press(const ui::Window& page, int button, tvx::plugin::testing::ModelHost& host,
                         const std::optional<std::string>& fileAnswer = std::nullopt,
                         std::vector<std::string>* boxTexts = nullptr) {
        for (int i = 0; i < 6; ++i) {
            ui::test::ExpectMessageBox(ui::kIdYes);
            ui::test::OnModal(controls::kMessageBoxDialogId, [boxTexts](ui::Dialog& box) {
                if (boxTexts) boxTexts->push_back(box.GetItemText(controls::kMessageBoxTextId));
                const int b = box.Item(controls::kMessageBoxLeftId).IsVisible() ? controls::kMessageBoxLeftId
                                                                                 : controls::kMessageBoxMiddleId;
                ui::test::Click(box, b);
            });
            if (fileAnswer) ui::test::ExpectFileDialog(*fileAnswer);
        }
        const std::size_t commandsBefore = host.Commands().size();
        const std::size_t boxesBefore = ui::test::MessageBoxes().size() + ui::test::ModalsShown().size();
        const std::size_t dialogsBefore = ui::test::FileDialogsShown().size();
        const std::size_t modalsBefore = ui::test::ModalsShown().size();
        const std::size_t standardBefore = ui::test::MessageBoxes().size();
        ui::test::Click(page.Child(button));
        if (boxTexts) {
            const std::vector<ui::test::BoxRecord> standard = ui::test::MessageBoxes();
            for (std::size_t i = standardBefore; i < standard.size(); ++i) boxTexts->push_back(standard[i].text);
        }
        Pressed p;
        const std::vector<int> commands = host.Commands();
        std::vector<bool> writes(256, false);
        host.Between([&writes](tvx::sim::DeviceModel& m) {
            for (const auto& [code, entry] : m.commands) writes[code] = entry.writes;
        });
        for (std::size_t i = commandsBefore; i < commands.size(); ++i)
            if (commands[i] >= 0 && commands[i] < 256 && writes[static_cast<std::size_t>(commands[i])]) ++p.writes;
        p.boxes = ui::test::MessageBoxes().size() + ui::test::ModalsShown().size() - boxesBefore;
        p.fileDialogs = ui::test::FileDialogsShown().size() - dialogsBefore;
        const std::vector<ui::test::ModalRecord> modals = ui::test::ModalsShown();
        for (std::size_t i = modalsBefore; i < modals.size(); ++i)
            p.popup = p.popup || modals[i].templateId != controls::kMessageBoxDialogId;
        return p;
    }

    std::unique_ptr<ui::Dialog> hostWindow;
    std::optional<tvx::plugin::testing::PrivateProgramFolder> programFolder;
    std::string file;
};

}  // namespace plugin_tests
