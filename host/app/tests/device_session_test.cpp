/*
 * Runs DeviceSession against a program folder of its own, a fake link and recorded prompts. A
 * typical case places probe libraries under the names the device table gives, sets instruments at
 * polling addresses, and then polls one address or all of them. It then compares what was
 * recorded: commands on the link, calls into the plug-in, message boxes and menu panes. Libraries
 * and instruments must be in place before the poll, because a successful search loads the plug-in
 * at once.
 */
#include "app/device_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/device_table.h"
#include "app/host_texts.h"
#include "fakes.h"
#include "test_folder.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/damaged_files.h"

namespace tvx::host {
namespace device_session_test {
namespace {

using testing::FakeInstrument;
using testing::FakeLink;
using testing::FakePrompts;
using testing::TestFolder;
using plugin::testing::Damage;
using plugin::testing::ValueDamages;
using plugin::testing::ValueKind;

// Type 0x05 is the row that works; 0x06 and 0x07 name a path instead of a plain file, and 0x08 a
// file that no test adds. The rows say .dll while the tests add .so files, so the session has to
// map the ending. Type 0x09 has no row on purpose.
constexpr const char* kTable =
    "[MANUFACTURER 0x26]\r\n"
    "MANUFACTURER0x26=Maker\r\n"
    "DEVICE_TYPE0x05=KESTRIN RP\r\n"
    "DEVICE_DLL0x05=Kestrin_RP.dll\r\n"
    "DEVICE_DLL0x06=../Kestrin_RP.dll\r\n"
    "DEVICE_DLL0x07=sub/Kestrin_RP.dll\r\n"
    "DEVICE_DLL0x08=Missing.dll\r\n"
    "[MANUFACTURER 0x85]\r\n"
    "DEVICE_DLL0x0A=Jorvale.dll\r\n";

// The session is declared after the folder, link, prompts, menu and texts it is given, so it is
// destroyed before them.
struct Session {
    TestFolder folder;
    FakeLink link;
    FakePrompts prompts;
    menu::CPaneStack menu;
    HostTexts texts;
    std::unique_ptr<DeviceSession> session;
    // Only its address is used, as the token of the main window.
    int window = 0;

    Session() {
        folder.WriteFile("DEVICE.CFG", kTable);
        // Short made-up texts, so that a box can be traced to the field it came from.
        texts.warningTitle = "WT";
        texts.loadFailedText = "LOADFAIL";
        texts.noPortText = "NOPORT";
        texts.placeholderCaption = "placeholder  ";
        // Polling with a closed link would end in the no-port notice; the case that wants this
        // closes it again.
        link.SetOpen(true);
        session = std::make_unique<DeviceSession>(folder.Path(), link, prompts, menu, texts);
        session->SetMainWindowToken(&window);
        menu.BuildPlaceholderMenu(texts.placeholderCaption);
        // The language id is shared by the whole program, so it is set for each session; the load
        // order test expects it as "GetLanguage 1".
        SetHostLanguageId(1);
    }
    // The file name without its folder, or an empty string when nothing is loaded.
    std::string Loaded() const {
        const std::string& path = session->Loader().Record().path;
        return session->Loader().Loaded() ? path.substr(path.rfind('/') + 1) : "";
    }
    // The link keeps progress steps and commands in one log; this picks out the commands, in
    // order.
    std::vector<std::string> Polled() const {
        std::vector<std::string> out;
        for (const auto& c : link.calls) if (c.rfind("cmd ", 0) == 0) out.push_back(c);
        return out;
    }
};

TEST(HostAppDeviceSession, ScanStopsAtTheFirstInstrument) {
    Session s;
    s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
    s.folder.AddFixture("HostProbe.so", "Ver1a_Kestrin_RP.so");
    s.link.instruments[2] = FakeInstrument{};
    // A second instrument further on, which must not be reached: the commands expected below end
    // at address 2.
    s.link.instruments[5] = FakeInstrument{};
    s.session->PollAllAddresses();
    EXPECT_EQ(s.Polled(), (std::vector<std::string>{"cmd 0 @0 fail", "cmd 0 @1 fail", "cmd 0 @2 ok"}));
    // One progress step for each address asked: 0, 1 and 2.
    EXPECT_EQ(std::count(s.link.calls.begin(), s.link.calls.end(), "progress 5"), 3);
    EXPECT_TRUE(s.session->DeviceOpen());
    EXPECT_EQ(s.Loaded(), "Kestrin_RP.so");  // no revision-specific name on this road
    EXPECT_EQ(s.link.Record().pollingAddress, 2);
}

TEST(HostAppDeviceSession, ScanWithoutAnswerEndsQuietly) {
    Session s;
    s.session->PollAllAddresses();
    // HART polling addresses run from 0 to 15, so a scan that finds nobody sends 16 commands.
    EXPECT_EQ(s.Polled().size(), 16u);
    EXPECT_TRUE(s.prompts.shown.empty());
    EXPECT_FALSE(s.session->DeviceOpen());
}

TEST(HostAppDeviceSession, SingleAddressPrefersTheRevisionFile) {
    // The first round has both files and shows which one is preferred; the second has only the
    // plain name and shows the fallback.
    for (bool versioned : {true, false}) {
        Session s;
        s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        if (versioned) s.folder.AddFixture("HostProbe.so", "Ver1a_Kestrin_RP.so");
        s.link.instruments[3] = FakeInstrument{};
        s.session->PollAddress(3);
        EXPECT_EQ(s.Polled(), std::vector<std::string>{"cmd 0 @3 ok"});
        // A single address moves the progress once by 12, where the scan above moves it by 5 per
        // address.
        EXPECT_EQ(std::count(s.link.calls.begin(), s.link.calls.end(), "progress 12"), 1);
        EXPECT_EQ(s.Loaded(), versioned ? "Ver1a_Kestrin_RP.so" : "Kestrin_RP.so");
    }
}

TEST(HostAppDeviceSession, SubTypeOfTheTemperatureInstrument) {
    // answer202 holds the two data bytes the instrument gives to command 202; nullopt means that
    // it does not answer.
    struct Case {
        std::optional<std::pair<std::uint8_t, std::uint8_t>> answer202;
        bool ver30Present;
        const char* loaded;  // "" = "未找到仪表 ! ! !"
    };
    // Only FF 50 together with a present Ver30 file selects that file. Without the file, or with
    // other bytes, the plain name is loaded; without an answer nothing is loaded.
    const Case cases[] = {
        {std::nullopt, true, ""},
        {std::make_pair<std::uint8_t, std::uint8_t>(0xFF, 0x50), true, "Ver30_Jorvale.so"},
        {std::make_pair<std::uint8_t, std::uint8_t>(0xFF, 0x50), false, "Jorvale.so"},
        {std::make_pair<std::uint8_t, std::uint8_t>(0xFF, 0x51), true, "Jorvale.so"},
        {std::make_pair<std::uint8_t, std::uint8_t>(0x00, 0x50), true, "Jorvale.so"},  // sub-type kept (0)
    };
    for (const Case& c : cases) {
        Session s;
        s.folder.AddFixture("HostProbe.so", "Jorvale.so");
        if (c.ver30Present) s.folder.AddFixture("HostProbe.so", "Ver30_Jorvale.so");
        FakeInstrument jorvale;
        jorvale.manufacturerId = 0x85;
        jorvale.deviceType = 0x0A;
        jorvale.softwareRevision = 0x12;
        jorvale.answer202 = c.answer202;
        s.link.instruments[0] = jorvale;
        s.session->PollAddress(0);
        // Identification and then command 202, in every case. This is an ASSERT because the second
        // entry is indexed below.
        ASSERT_EQ(s.Polled().size(), 2u);
        // Nine characters reach just past the "@", which leaves out the address and the outcome;
        // the outcome differs between the cases.
        EXPECT_EQ(s.Polled()[1].substr(0, 9), "cmd 202 @");
        // The two guard bytes come first, then the three data bytes of the request.
        EXPECT_EQ(s.link.requests[1], (std::vector<std::uint8_t>{hart::RequestGuard()[0], hart::RequestGuard()[1], 0xFF, 0x00, 0x00}));
        EXPECT_EQ(s.Loaded(), c.loaded);
        if (std::string(c.loaded).empty()) {
            // The missing answer shows one box and leaves no device open, so the search does not
            // fall back to another plug-in.
            ASSERT_EQ(s.prompts.shown.size(), 1u);
            EXPECT_EQ(s.prompts.shown[0].text, kNoInstrumentText);
            EXPECT_EQ(s.prompts.shown[0].caption, "WT");
            EXPECT_FALSE(s.session->DeviceOpen());
        }
    }
}

TEST(HostAppDeviceSession, TableNamesThatAreNotLoaded) {
    struct Case { std::uint8_t type; const char* loaded; };
    const Case cases[] = {
        {0x06, "Normal.so"},  // "../Kestrin_RP.dll"
        {0x07, "Normal.so"},  // "sub/Kestrin_RP.dll"
        {0x08, "Normal.so"},  // a file that is not there
        {0x09, "Normal.so"},  // no key: "Not Found"
    };
    for (const Case& c : cases) {
        Session s;
        s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        s.folder.AddFixture("HostProbe.so", "Normal.so");
        // This file really exists, so type 0x07 ends at Normal.so because of the folder in its
        // name and not because the file is missing.
        s.folder.AddFixture("HostProbe.so", "sub/Kestrin_RP.so");
        FakeInstrument in;
        in.deviceType = c.type;
        s.link.instruments[0] = in;
        s.session->PollAddress(0);
        EXPECT_EQ(s.Loaded(), c.loaded) << int(c.type);
        for (const std::string& call : s.folder.Calls()) {
            // Each recorded call starts with the library's file name. Checking all of them shows
            // that no other library was loaded first and then dropped.
            EXPECT_EQ(call.rfind("Normal.so ", 0), 0u) << call;
        }
    }
}

// The device table damaged: the plug-in it names for the instrument is the
// undamaged table's, or, where the damage reached that name, the fallback
// with the loader's note, as for a missing key (what is left of a damaged
// name is no plain file name, or none of the program folder). The search
// itself sends what it always sends.
TEST(HostAppDeviceSession, ADamagedTableLoadsTheNamedPlugInOrTheFallback) {
    // Builds a new session for every table, so that no damage carries over to the next one. The
    // note is copied out because the session ends with the lambda.
    const auto search = [](const std::string& table, std::string& note) {
        Session s;
        s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        s.folder.AddFixture("HostProbe.so", "Normal.so");
        // Replaces the table the constructor wrote, before the poll; it is passed as a
        // std::string, so NUL bytes inside it count.
        plugin::testing::WriteBytes(s.folder.Path() + "DEVICE.CFG", table);
        s.link.instruments[0] = FakeInstrument{};
        s.session->PollAddress(0);
        EXPECT_TRUE(s.prompts.shown.empty());
        EXPECT_EQ(s.Polled(), std::vector<std::string>{"cmd 0 @0 ok"});
        note = s.session->Loader().Record().note;
        return s.Loaded();
    };
    std::string note;
    // The undamaged table must load the named plug-in without a note, or the comparisons below
    // would prove nothing.
    ASSERT_EQ(search(kTable, note), "Kestrin_RP.so");
    EXPECT_EQ(note, "");

    std::vector<Damage> damages =
        ValueDamages("DEVICE_DLL0x05", "Kestrin_RP.dll", "Normal.so", "Normal.so", "Normal.so", ValueKind::Text);
    // The length is given because a plain literal would end at the first NUL: 29 characters of
    // text and 3 NULs make 32.
    damages.push_back({"a NUL after the name", "DEVICE_DLL0x05=Kestrin_RP.dll",
                       std::string("DEVICE_DLL0x05=Kestrin_RP.dll\0\0\0", 32), true, "Normal.so"});
    // The literal is split after \xFF because the C that follows is itself a hex digit and would
    // be read into the escape.
    damages.push_back({"the section name damaged", "[MANUFACTURER 0x26]", "[MANUF\xFF" "CTURER 0x26]", false,
                       "Normal.so"});
    // 15 characters up to the "=", then "M", the NUL and "issing.dll" make 27. The row belongs to
    // another type, so the empty last field expects no effect.
    damages.push_back({"a NUL in another row", "DEVICE_DLL0x08=Missing.dll",
                       std::string("DEVICE_DLL0x08=M\0issing.dll", 27), false, ""});
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const std::string loaded = search(plugin::testing::Damaged(kTable, d), note);
        // An empty box field marks damage that must not reach the instrument's row: the named
        // plug-in still loads.
        if (d.box.empty()) {
            EXPECT_EQ(loaded, "Kestrin_RP.so");
            continue;
        }
        // "*" is accepted as another way to say that the fallback is expected.
        EXPECT_EQ(loaded, d.box == "*" ? "Normal.so" : d.box);
        // The note speaks of Normal.dll, although the file loaded is Normal.so.
        EXPECT_NE(note.find("loading Normal.dll"), std::string::npos) << note;
    }
}

TEST(HostAppDeviceSession, NoPortAndLoadFailures) {
    {
        Session s;
        s.link.SetOpen(false);
        s.session->PollAllAddresses();
        s.session->PollAddress(0);
        // One notice for the scan and one for the single address; the scan does not repeat it for
        // each address.
        ASSERT_EQ(s.prompts.shown.size(), 2u);
        EXPECT_EQ(s.prompts.shown[0].text, "NOPORT");
        EXPECT_EQ(s.prompts.shown[1].caption, "WT");
        EXPECT_TRUE(s.Polled().empty());
    }
    // Two files that must fail to load, and with the empty string no file at all. Normal.so is not
    // added either, so there is no fallback to hide the failure.
    for (const char* fixture : {"HostProbeNoBtnName.so", "HostNotALibrary.so", ""}) {
        Session s;
        if (*fixture) s.folder.AddFixture(fixture, "Kestrin_RP.so");
        s.link.instruments[0] = FakeInstrument{};
        s.session->PollAddress(0);
        ASSERT_EQ(s.prompts.Texts(), std::vector<std::string>{"LOADFAIL"}) << fixture;
        EXPECT_EQ(s.prompts.shown[0].caption, "WT");
        EXPECT_FALSE(s.session->DeviceOpen());
        EXPECT_EQ(s.menu.Panes().size(), 1u);  // the placeholder stays
    }
}

TEST(HostAppDeviceSession, ProbeSeesTheLoadOrder) {
    Session s;
    s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
    s.link.instruments[0] = FakeInstrument{};
    s.session->PollAddress(0);
    ASSERT_TRUE(s.session->DeviceOpen());
    // The button names are read only after the first page is opened. Buttons are counted from 0 in
    // GetBtnName but from 1 in the sub-button calls, so "GetBtnName 1" is followed by
    // "GetSubBtnState 2". The button count is asked again after each button, which is why it
    // appears four times.
    std::vector<std::string> expected = {
        "load", "GetHartHandle 5", "GetMainDlgPoint window", "GetLanguage 1",
        // the first page reads through the transport (the fake has no answer)
        "SetBtnDown 1 1 address 0 cmd0 0 type -1",
        "GetListButtonNumber",
        "GetBtnName 0", "GetSubBtnState 1", "GetSubBtnName 1 1", "GetSubBtnName 1 2",
        "GetSubBtnName 1 3", "GetSubBtnName 1 4", "GetListButtonNumber",
        "GetBtnName 1", "GetSubBtnState 2", "GetSubBtnName 2 1", "GetSubBtnName 2 2",
        "GetSubBtnName 2 3", "GetSubBtnName 2 4", "GetListButtonNumber",
        "GetBtnName 2", "GetSubBtnState 3", "GetSubBtnName 3 1", "GetListButtonNumber",
    };
    for (auto& e : expected) e = "Kestrin_RP.so " + e;
    EXPECT_EQ(s.folder.Calls(), expected);
    ASSERT_EQ(s.menu.Panes().size(), 3u);
    EXPECT_EQ(s.menu.Panes()[0].button.caption, "Probe 1");
    // Both indexes start at 0 here, so pane 1, button 3 is the fourth entry of the second page.
    EXPECT_EQ(s.menu.Panes()[1].panel.buttons[3].caption, "Page 2.4");

    // A click goes to the plug-in.
    s.folder.ClearCalls();
    // SelectPage counts from 1 and hands both numbers on unchanged.
    EXPECT_TRUE(s.session->SelectPage(2, 3));
    EXPECT_EQ(s.folder.Calls(), std::vector<std::string>{"Kestrin_RP.so SetBtnDown 2 3"});
}

TEST(HostAppDeviceSession, TheLoadAfterASearchCountsTowardTheFirstPageCommandsQuietGap) {
    // The load and start of the plug-in are the host's own work between the
    // search's last command and the page's first: the link is told so once,
    // after that last command. A search that finds nobody loads nothing.
    for (const bool scan : {false, true}) {
        // Both kinds of search must count the load in the same way; the trace names the one that
        // failed.
        SCOPED_TRACE(scan ? "scan" : "single address");
        Session s;
        s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        s.link.instruments[2] = FakeInstrument{};
        if (scan) {
            s.session->PollAllAddresses();
        } else {
            s.session->PollAddress(2);
        }
        ASSERT_TRUE(s.session->DeviceOpen());
        const auto& calls = s.link.calls;
        ASSERT_EQ(s.link.idleCounted.size(), 1u);
        // The recorded value is a position in the link's call log, so the entry just before it is
        // the last thing sent ahead of the load.
        const std::size_t before = s.link.idleCounted[0];
        // Keeps the subtraction below from wrapping around at 0.
        ASSERT_GE(before, 1u);
        EXPECT_EQ(calls.at(before - 1), "cmd 0 @2 ok");

        Session nobody;
        nobody.session->PollAddress(2);
        EXPECT_FALSE(nobody.session->DeviceOpen());
        EXPECT_TRUE(nobody.link.idleCounted.empty());
    }
}

TEST(HostAppDeviceSession, FindingAgainEndsAndUnloadsFirst) {
    Session s;
    s.folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
    s.link.instruments[0] = FakeInstrument{};
    s.session->PollAddress(0);
    ASSERT_TRUE(s.session->DeviceOpen());

    // The menu item asks first; declining keeps the plug-in.
    s.folder.ClearCalls();
    // 0 declines and 1, further down, goes on.
    s.prompts.answers = {0};
    s.session->PollAddress(0);
    EXPECT_TRUE(s.folder.Calls().empty());
    ASSERT_EQ(s.prompts.shown.size(), 1u);
    EXPECT_EQ(s.prompts.shown[0].text, kRepollQuestion);
    EXPECT_EQ(s.prompts.shown[0].caption, "警告");
    EXPECT_EQ(s.prompts.shown[0].kind, kHostQuestion);
    EXPECT_TRUE(s.session->DeviceOpen());

    // "Go on": ended and unloaded before the second load.
    s.prompts.answers = {1};
    s.session->PollAddress(0);
    const auto calls = s.folder.Calls();
    // Four calls are indexed below, so a shorter list has to stop the test here.
    ASSERT_GE(calls.size(), 4u);
    // The plug-in must be told to end while its code is still loaded, so this call has to come
    // before the unload.
    EXPECT_EQ(calls[0], "Kestrin_RP.so TerminalDll cmd40 0");
    EXPECT_EQ(calls[1], "Kestrin_RP.so unload");
    EXPECT_EQ(calls[2], "Kestrin_RP.so load");
    EXPECT_EQ(calls[3], "Kestrin_RP.so GetHartHandle 5");
    EXPECT_TRUE(s.session->DeviceOpen());

    // Button 1004: no question.
    s.prompts.shown.clear();
    s.folder.ClearCalls();
    // With true as second argument the open plug-in is ended at once, by the same first call as
    // above.
    s.session->PollAddress(0, true);
    EXPECT_TRUE(s.prompts.shown.empty());
    EXPECT_EQ(s.folder.Calls().front(), "Kestrin_RP.so TerminalDll cmd40 0");
}

TEST(HostAppDeviceSession, DeclinedOrEndedOfflinePlugin) {
    Session s;
    // Only the flag is set; no plug-in is loaded for it.
    s.session->SetOfflineOpen(true);
    s.link.instruments[0] = FakeInstrument{};
    // 3 is neither of the answers used above and must count as declining: no command is sent and
    // the offline plug-in stays open.
    s.prompts.answers = {3};
    s.session->PollAllAddresses();
    EXPECT_EQ(s.prompts.Texts(), std::vector<std::string>{kDropOfflineQuestion});
    EXPECT_TRUE(s.Polled().empty());
    EXPECT_TRUE(s.session->OfflineOpen());
}

TEST(HostAppDeviceSession, LookupsOfTheTable) {
    Session s;
    EXPECT_EQ(LookupPluginName(s.folder.Path(), 0x26, 0x05), "Kestrin_RP.dll");
    EXPECT_EQ(LookupMakerName(s.folder.Path(), 0x26, 0x05), "Maker");
    EXPECT_EQ(LookupModelName(s.folder.Path(), 0x26, 0x05), "KESTRIN RP");
    // Three causes give the same "Not Found": a missing key here, a missing section next, and a
    // folder without any table at the end.
    EXPECT_EQ(LookupPluginName(s.folder.Path(), 0x26, 0x55), "Not Found");
    EXPECT_EQ(LookupPluginName(s.folder.Path(), 0x99, 0x05), "Not Found");
    TestFolder empty;
    EXPECT_EQ(LookupPluginName(empty.Path(), 0x26, 0x05), "Not Found");
    // The key is built with upper-case hex digits, as the rows of the table are written.
    EXPECT_EQ(DeviceDllKey(0x0a), "DEVICE_DLL0x0A");
}

}  // namespace
}  // namespace device_session_test
}  // namespace tvx::host
