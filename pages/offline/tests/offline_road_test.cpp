// The offline plug-in on the main program's open-file road, against
// simulated instruments: the menu, the page showing a file, the download's
// exact requests, the maker-0x85 variants, the refusals and the failures,
// and a round trip through the host's online save.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "models/offline_download.h"
#include "pressure/pressure_commands.h"
#include "offline_fixture.h"
#include "tvx/pages/offline/offline_file_dlg.h"
#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/damaged_page.h"

namespace tvx::pages::offline::testing {
namespace offline_road_test {
namespace {

// The pressure instruments of the tests sit at these polling addresses.
constexpr std::uint8_t kSourceAddress = 1;
constexpr std::uint8_t kTargetAddress = 2;

// A user file as the host writes it; `changes` replace values, and a value
// of nullopt leaves the key out.
using Changes = std::map<std::string, std::optional<std::string>>;
std::string UserFileText(const Changes& changes = {}) {
    const std::pair<const char*, const char*> entries[] = {
        {"Manufacture", "Not Found"},
        {"Device", "Not Found"},
        {"PreNum", "5"},
        {"CommonCmdVer", "5"},
        {"SpecialCmdVer", "2"},
        {"SoftwareVer", "1.0"},
        {"HardwareVer", "1.0"},
        {"DeviceNo", "1193046"},
        {"Message", "KESTRIN PRESSURE TRANSMITTER"},
        {"StationTag", "PT-101"},
        {"Describe", "TEST BENCH PT"},
        {"Date", "2023-07-05"},
        {"SensorNo", "48879"},
        {"SensorUnit", "12"},
        {"SensorHigh", "250.000"},
        {"SensorLow", "-250.000"},
        {"SensorSpan", "2.500"},
        {"Alarm", "0"},
        {"Function", "开方"},
        {"MasterUnit", "12"},
        {"MasterHigh", "100.000"},
        {"MasterLow", "0.000"},
        {"Damping", "0.400"},
        {"Protect", "0"},
        {"FinialNo", "660268"},
        {"MODULE", "3"},
        {"RANGE_CODE", "37"},
    };
    std::string text = "[UserData]\r\n";
    for (const auto& [key, value] : entries) {
        const auto it = changes.find(key);
        if (it == changes.end()) {
            text += std::string(key) + "=" + value + "\r\n";
        } else if (it->second) {
            text += std::string(key) + "=" + *it->second + "\r\n";
        }
    }
    return text;
}

std::vector<std::uint8_t> Guard() {
    const tvx::hart::KeyPair guard = tvx::hart::RequestGuard();
    return {guard.begin(), guard.end()};
}

struct Expected {
    int command;
    std::vector<std::uint8_t> data;
};

// The thirteen requests of UserFileText() into a standard instrument.
std::vector<Expected> StandardRequests() {
    return {
        {182, Bytes({0x12, 0x34, 0x56})},
        {0, {}},
        {17, Packed("KESTRIN PRESSURE TRANSMITTER", 32)},
        {18, Concat({Packed("PT-101", 8), Packed("TEST BENCH PT", 16), Bytes({5, 7, 123})})},
        {19, Bytes({0x0A, 0x13, 0x2C})},
        {34, Float(0.4f)},
        {49, Bytes({0x00, 0xBE, 0xEF})},
        {132, Concat({Guard(), Bytes({3, 37, 12}), Float(250.0f), Float(-250.0f)})},
        {44, Bytes({12})},
        {35, Concat({Bytes({12}), Float(100.0f), Float(0.0f)})},
        {47, Bytes({1})},
        {163, Bytes({0})},
        {169, Bytes({0})},
    };
}

void ExpectRequests(const std::vector<sim::RequestRecord>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size()) << Render(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].command, want[i].command) << "request " << i + 1 << "\n" << Render(got);
        EXPECT_EQ(got[i].data, want[i].data) << "request " << i + 1 << ": " << Render(got[i]);
    }
}

const sim::RequestRecord* FindRequest(const std::vector<sim::RequestRecord>& rs, int command) {
    for (const auto& r : rs)
        if (r.command == command) return &r;
    return nullptr;
}

int BoxesWith(const std::string& text) {
    int n = 0;
    for (const ui::test::BoxRecord& b : ui::test::MessageBoxes())
        if (b.text == text) ++n;
    return n;
}

class OfflineRoadTest : public OfflineRoad {
protected:
    // A standard pressure instrument, found by the host, and the hand-written
    // file opened on the file road.
    sim::Simulator& OpenOnTarget(const Changes& changes = {}) {
        sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
        Connect(target, kTargetAddress);
        OpenFile(WriteFile("user.tva", UserFileText(changes)));
        return target;
    }
};

// ---- The exports as the host's menu sees them ----

TEST_F(OfflineRoadTest, MenuIsOneButtonWithOneSubButton) {
    OpenFile(WriteFile("user.tva", UserFileText()));
    tvx::host::PluginModule& l = *loader_;
    EXPECT_TRUE(l.HasExport("GetSaveFilePath"));
    EXPECT_TRUE(l.HasExport("GetLanguage"));
    EXPECT_EQ(l.ButtonCount(), 1);
    EXPECT_EQ(l.ButtonText(0), "设备信息");
    EXPECT_EQ(l.ButtonText(1), "");
    EXPECT_EQ(l.ButtonText(8), "");
    EXPECT_EQ(l.SubButtonCount(1), 1);
    EXPECT_EQ(l.SubButtonCount(2), 2);   // any other button comes back unchanged
    EXPECT_EQ(l.SubButtonText(1, 1), "离线文件");
    EXPECT_EQ(l.SubButtonText(1, 2), "");
    EXPECT_EQ(l.SubButtonText(2, 1), "");

    // English chosen in the host changes nothing.
    l.StartLanguage(1);
    EXPECT_EQ(l.ButtonText(0), "设备信息");
    EXPECT_EQ(l.SubButtonText(1, 1), "离线文件");
}

TEST_F(OfflineRoadTest, OtherButtonsDoNothingAndButtonOneReReadsTheFile) {
    OpenFile(WriteFile("user.tva", UserFileText()));
    ASSERT_TRUE(Page()->IsVisible());
    EXPECT_EQ(Page()->GetRect().left, 165);
    EXPECT_EQ(Page()->GetRect().top, 62);
    SetField(kDampingEdit, "9.9");
    Choose(kProtectList, 1);

    loader_->SelectPage(2, 1);   // nothing: the typed values stay
    EXPECT_EQ(Field(kDampingEdit), "9.9");
    EXPECT_TRUE(Page()->IsVisible());

    loader_->SelectPage(1, 3);   // any sub-button of button 1 shows the page again
    EXPECT_EQ(Field(kDampingEdit), "0.400");
    EXPECT_EQ(Selection(kProtectList), 0);

    // A second file replaces the first at the next show.
    ASSERT_TRUE(loader_->PassSaveFilePath(WriteFile("second.tva", UserFileText({{"Damping", "1.250"}})).string()));
    EXPECT_EQ(Field(kDampingEdit), "0.400");   // nothing read yet
    loader_->SelectPage(1, 1);
    EXPECT_EQ(Field(kDampingEdit), "1.250");

    // TerminalDll destroys the window; the next show makes it again.
    loader_->End();
    EXPECT_EQ(Page(), nullptr);
    OpenFile(WriteFile("user.tva", UserFileText()));
    ASSERT_NE(Page(), nullptr);
    EXPECT_TRUE(Page()->IsVisible());
    EXPECT_EQ(Field(kDampingEdit), "0.400");
}

TEST_F(OfflineRoadTest, SaveButtonChangesNothing) {
    const auto path = WriteFile("user.tva", UserFileText());
    OpenFile(path);
    SetField(kTagEdit, "CHANGED");
    EXPECT_TRUE(ui::test::Click(*Page(), kSaveFileButton));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), UserFileText());
    EXPECT_EQ(Field(kTagEdit), "CHANGED");
}

// ---- The page shows a file ----

TEST_F(OfflineRoadTest, PageHasItsSkinCaptionGreyAndCursors) {
    OpenFile(WriteFile("user.tva", UserFileText()));
    bool skin = false;
    for (const ui::DrawOp& op : ui::test::PaintWindow(*Page(), false))
        skin = skin || (op.op == "bitmap" && op.id == kSkinBitmapId);
    EXPECT_TRUE(skin) << "bitmap 22001 is stretched over the page";
    for (int id = kFirstCaption; id <= kLastCaption; ++id)
        EXPECT_EQ(Page()->Item(id).GetBkColor(), tvx::plugin::kPageGrey) << id;
    EXPECT_EQ(Page()->Item(kDeviceIdEdit).GetCursor().id, kEditCursorId);
    EXPECT_EQ(Page()->Item(kMasterUnitEdit).GetCursor().id, kEditCursorId);
    EXPECT_NE(Page()->Item(kAlarmList).GetCursor().id, kEditCursorId);
    EXPECT_EQ(Page()->GetCursor().id, kPageCursorId);
    EXPECT_TRUE(ui::Edit(Page()->Item(kSensorUnitEdit)).IsReadOnly());
    EXPECT_FALSE(ui::Edit(Page()->Item(kSensorHighEdit)).IsReadOnly());
    EXPECT_TRUE(ui::ComboBox(Page()->Item(kProtectList)).IsDropDownList());
}


TEST_F(OfflineRoadTest, ShowsAFileWrittenByTheHostsOnlineSave) {
    sim::Simulator& source = StartInstrument("offline_a", kSourceAddress);
    Connect(source, kSourceAddress);
    const auto path = OnlineSave("saved.tva");
    OpenFile(path);

    EXPECT_EQ(Field(kDeviceIdEdit), "66051");   // 01 02 03
    EXPECT_EQ(Field(kMessageEdit), "FIRST INSTRUMENT OF THE PAIR");   // trailing blanks gone
    EXPECT_EQ(Field(kTagEdit), "FT-A1");
    EXPECT_EQ(Field(kDescriptorEdit), "SOURCE UNIT");
    EXPECT_EQ(Field(kFinalAssemblyEdit), "662316");
    EXPECT_EQ(Field(kDateEdit), "2023-07-05");
    EXPECT_EQ(Field(kSensorSerialEdit), "48879");
    EXPECT_EQ(Field(kSensorUnitEdit), "KPA");
    EXPECT_EQ(Field(kSensorHighEdit), "250.000");
    EXPECT_EQ(Field(kSensorLowEdit), "-250.000");
    EXPECT_EQ(Field(kSensorSpanEdit), "2.500");
    EXPECT_EQ(Selection(kAlarmList), 0);
    EXPECT_EQ(Page()->GetCombo(kAlarmList).Items(), (std::vector<std::string>{"输出最小值", "输出最大值"}));
    EXPECT_EQ(Selection(kFunctionList), 1);   // the source is square root: "开方"
    EXPECT_EQ(Page()->GetCombo(kFunctionList).Items(), (std::vector<std::string>{"线性", "开方"}));
    EXPECT_EQ(Field(kMasterUnitEdit), "KPA");
    EXPECT_EQ(Field(kMasterHighEdit), "100.000");
    EXPECT_EQ(Field(kMasterLowEdit), "0.000");
    EXPECT_EQ(Field(kDampingEdit), "0.500");
    EXPECT_EQ(Selection(kProtectList), 0);
    EXPECT_EQ(Page()->GetCombo(kProtectList).Items(), (std::vector<std::string>{"取消写保护", "启动写保护"}));

    // Showing the page again restores what the user typed over.
    SetField(kMessageEdit, "TYPED");
    Choose(kFunctionList, 0);
    loader_->SelectPage(1, 1);
    EXPECT_EQ(Field(kMessageEdit), "FIRST INSTRUMENT OF THE PAIR");
    EXPECT_EQ(Selection(kFunctionList), 1);
}

TEST_F(OfflineRoadTest, ShowsUnitsSelectionsAndTextsAsTheFileHasThem) {
    struct Case {
        const char* what;
        Changes changes;
        std::function<void(OfflineRoadTest&)> check;
    };
    const Case cases[] = {
        {"unit 12", {{"MasterUnit", "12"}, {"SensorUnit", "11"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMasterUnitEdit), "KPA");
             EXPECT_EQ(t.Field(kSensorUnitEdit), "PA");
         }},
        // A code past a byte, or one with text after it, names no unit (never
        // its low byte or its leading digits).
        {"unit 268 and 12abc name none", {{"MasterUnit", "268"}, {"SensorUnit", "12abc"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMasterUnitEdit), "not found");
             EXPECT_EQ(t.Field(kSensorUnitEdit), "not found");
         }},
        {"unit 14", {{"MasterUnit", "14"}, {"SensorUnit", " 14 "}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMasterUnitEdit), "ATM");
             EXPECT_EQ(t.Field(kSensorUnitEdit), "ATM");
         }},
        {"unit 0 and text", {{"MasterUnit", "0"}, {"SensorUnit", "abc"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMasterUnitEdit), "not found");
             EXPECT_EQ(t.Field(kSensorUnitEdit), "not found");
         }},
        {"unit 255 and 237", {{"MasterUnit", "255"}, {"SensorUnit", "237"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMasterUnitEdit), "");
             EXPECT_EQ(t.Field(kSensorUnitEdit), "MPA");
         }},
        {"selections other than exactly 0 / 线性", {{"Alarm", "1"}, {"Function", "开三次方"}, {"Protect", "00"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Selection(kAlarmList), 1);
             EXPECT_EQ(t.Selection(kFunctionList), 1);
             EXPECT_EQ(t.Selection(kProtectList), 1);
         }},
        {"a quoted blank before 0", {{"Protect", "\" 0\""}, {"Function", "线性"}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Selection(kProtectList), 1);
             EXPECT_EQ(t.Selection(kFunctionList), 0);
         }},
        {"leading blanks stay, trailing go", {{"Message", "\"  LEAD AND TRAIL   \""}, {"StationTag", "\"T1  \""}},
         [](OfflineRoadTest& t) {
             EXPECT_EQ(t.Field(kMessageEdit), "  LEAD AND TRAIL");
             EXPECT_EQ(t.Field(kTagEdit), "T1");
         }},
        {"backslash-n is a line break", {{"Describe", "LINE1\\nLINE2"}},
         [](OfflineRoadTest& t) { EXPECT_EQ(t.Field(kDescriptorEdit), "LINE1\nLINE2"); }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = WriteFile("user.tva", UserFileText(c.changes));
        if (first) {
            OpenFile(path);
            first = false;
        } else {
            loader_->SelectPage(1, 1);
        }
        c.check(*this);
    }
}

TEST_F(OfflineRoadTest, MissingFileSectionOrKeysAreReportedWhenThePageLoads) {
    // Keys missing: reported in one box; the fields show "Not found", the lists their item 1.
    ui::test::ExpectMessageBox(ui::kIdOk, "DeviceNo, StationTag, Alarm, MasterUnit, MODULE");
    OpenFile(WriteFile("user.tva", UserFileText({{"DeviceNo", std::nullopt},
                                                 {"StationTag", std::nullopt},
                                                 {"Alarm", std::nullopt},
                                                 {"MasterUnit", std::nullopt},
                                                 {"MODULE", std::nullopt}})));
    EXPECT_EQ(Field(kDeviceIdEdit), "Not found");
    EXPECT_EQ(Field(kTagEdit), "Not found");
    EXPECT_EQ(Field(kMasterUnitEdit), "not found");
    EXPECT_EQ(Selection(kAlarmList), 1);
    EXPECT_EQ(Field(kDampingEdit), "0.400");

    // No section.
    ASSERT_TRUE(loader_->PassSaveFilePath(WriteFile("other.tva", "[Other]\r\nDeviceNo=1\r\n").string()));
    ui::test::ExpectMessageBox(ui::kIdOk, "[UserData]");
    loader_->SelectPage(1, 1);
    EXPECT_EQ(Field(kDeviceIdEdit), "Not found");
    EXPECT_EQ(Selection(kFunctionList), 1);
    EXPECT_EQ(Selection(kProtectList), 1);

    // No file.
    ASSERT_TRUE(loader_->PassSaveFilePath((folder_ / "absent.tva").string()));
    ui::test::ExpectMessageBox(ui::kIdOk, "找不到配置文件");
    loader_->SelectPage(1, 1);
    EXPECT_EQ(Field(kMessageEdit), "Not found");

    // A file that is there but cannot be read is not "not found": it is
    // named with the reason.
    std::filesystem::create_directory(folder_ / "folder.tva");
    ASSERT_TRUE(loader_->PassSaveFilePath((folder_ / "folder.tva").string()));
    ui::test::ExpectMessageBox(ui::kIdOk, (folder_ / "folder.tva").string() + ": " + std::strerror(EISDIR));
    loader_->SelectPage(1, 1);
    EXPECT_EQ(ui::test::MessageBoxes().back().text.find("找不到"), std::string::npos);
}

// ---- The download: exact requests on the wire ----

TEST_F(OfflineRoadTest, DownloadSendsTheThirteenRequestsInOrder) {
    sim::Simulator& target = OpenOnTarget();
    ExpectRequests(Download(target), StandardRequests());
    EXPECT_EQ(ProgressCalls(), std::vector<int>{13});
    EXPECT_EQ(BoxesWith(std::string(kDownloadFailedText)), 0);
    // The simulated instrument took the plug-in's guard (the one setting).
    for (const auto& r : target.requestsToUs()) {
        if (r.command == 132) {
            EXPECT_TRUE(sim::pressure::Guarded({r.command, r.data, r.longFrame}));
        }
    }

    const sim::InstrumentState s = target.state();
    EXPECT_EQ(s.identity.deviceId, (std::array<std::uint8_t, 3>{0x12, 0x34, 0x56}));
    EXPECT_EQ(s.tag, "PT-101  ");   // eight characters, blank padded
    EXPECT_EQ(s.date, (std::array<std::uint8_t, 3>{5, 7, 123}));
    EXPECT_EQ(sim::pressure::ModuleCode(s), 3);
    EXPECT_EQ(sim::pressure::RangeCode(s), 37);
    EXPECT_EQ(s.transferFunction, 1);
}

// One download per case: the file as written, what the user changes on the
// page, and the exact data of one of the thirteen requests.
struct ByteCase {
    const char* name;
    Changes file;
    void (*edit)(OfflineRoadTest&);
    int command;
    std::vector<std::uint8_t> data;
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

void NoEdit(OfflineRoadTest&) {}

std::vector<ByteCase> ByteCases() {
    const auto tagDate = [](std::vector<std::uint8_t> date) {
        return Concat({Packed("PT-101", 8), Packed("TEST BENCH PT", 16), std::move(date)});
    };
    return {
        {"Date_2023_07_05", {}, NoEdit, 18, tagDate(Bytes({5, 7, 123}))},
        {"Date_typed_2023_7_5_gives_day_5_month_7", {},
         [](OfflineRoadTest& t) { t.SetField(kDateEdit, "2023-7-5"); }, 18, tagDate(Bytes({5, 7, 123}))},
        {"Date_1999_12_31", {{"Date", "1999-12-31"}}, NoEdit, 18, tagDate(Bytes({31, 12, 99}))},
        {"Message_in_lower_case_goes_in_capitals_blank_padded", {},
         [](OfflineRoadTest& t) { t.SetField(kMessageEdit, "abc"); }, 17, Packed("ABC", 32)},
        {"Message_longer_than_32_is_cut", {},
         [](OfflineRoadTest& t) { t.SetField(kMessageEdit, std::string(40, 'M')); }, 17,
         Packed(std::string(32, 'M'), 32)},
        {"Empty_tag_and_descriptor_go_as_blanks", {},
         [](OfflineRoadTest& t) {
             t.SetField(kTagEdit, "");
             t.SetField(kDescriptorEdit, "");
         },
         18, Concat({Packed("", 8), Packed("", 16), Bytes({5, 7, 123})})},
        {"Device_id_16777215", {{"DeviceNo", "16777215"}}, NoEdit, 182, Bytes({0xFF, 0xFF, 0xFF})},
        {"Final_assembly_number_typed", {}, [](OfflineRoadTest& t) { t.SetField(kFinalAssemblyEdit, "65536"); },
         19, Bytes({0x01, 0x00, 0x00})},
        {"Range_unit_12_with_command_44", {}, NoEdit, 44, Bytes({0x0C})},
        {"Range_100_and_0_in_unit_12_with_command_35", {}, NoEdit, 35,
         Bytes({0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"Range_unit_from_the_file", {{"MasterUnit", "7"}, {"MasterHigh", "6.0"}, {"MasterLow", "1.0"}}, NoEdit,
         35, Concat({Bytes({7}), Float(6.0f), Float(1.0f)})},
        {"Module_and_range_code_from_the_file", {{"MODULE", "9"}, {"RANGE_CODE", "130"}}, NoEdit, 132,
         Concat({Guard(), Bytes({9, 130, 12}), Float(250.0f), Float(-250.0f)})},
        {"Sensor_limits_typed", {},
         [](OfflineRoadTest& t) {
             t.SetField(kSensorHighEdit, "200.5");
             t.SetField(kSensorLowEdit, "-10");
         },
         132, Concat({Guard(), Bytes({3, 37, 12}), Float(200.5f), Float(-10.0f)})},
        {"Sensor_limits_in_bar_go_in_kPa", {{"SensorUnit", "7"}, {"SensorHigh", "2.5"}, {"SensorLow", "-1"}},
         NoEdit, 132, Concat({Guard(), Bytes({3, 37, 12}), Float(250.0f), Float(-100.0f)})},
        {"Damping_typed", {}, [](OfflineRoadTest& t) { t.SetField(kDampingEdit, "2"); }, 34, Float(2.0f)},
        {"Transfer_function_linear", {}, [](OfflineRoadTest& t) { t.Choose(kFunctionList, 0); }, 47, Bytes({0})},
        {"Alarm_maximum", {}, [](OfflineRoadTest& t) { t.Choose(kAlarmList, 1); }, 163, Bytes({1})},
        {"Write_protection_on", {}, [](OfflineRoadTest& t) { t.Choose(kProtectList, 1); }, 169, Bytes({1})},
    };
}

class DownloadBytes : public OfflineRoadTest, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(DownloadBytes, FollowThePageAndTheFile) {
    const ByteCase& c = GetParam();
    sim::Simulator& target = OpenOnTarget(c.file);
    c.edit(*this);
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_EQ(got.size(), 13u) << Render(got);
    const sim::RequestRecord* r = FindRequest(got, c.command);
    ASSERT_NE(r, nullptr) << Render(got);
    EXPECT_EQ(r->data, c.data) << Render(*r);
}

INSTANTIATE_TEST_SUITE_P(OfflineRoad, DownloadBytes, ::testing::ValuesIn(ByteCases()),
                         [](const ::testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

TEST_F(OfflineRoadTest, SensorLimitsInPsiAreConvertedToKpa) {
    sim::Simulator& target = OpenOnTarget({{"SensorUnit", "6"}, {"SensorHigh", "100"}, {"SensorLow", "0"}});
    const std::vector<sim::RequestRecord> got = Download(target);
    const sim::RequestRecord* r = FindRequest(got, 132);
    ASSERT_NE(r, nullptr) << Render(got);
    ASSERT_EQ(r->data.size(), 13u);
    EXPECT_EQ(r->data[4], 12);
    EXPECT_NEAR(sim::wire::GetFloat(r->data, 5), 689.47f, 0.01f);
    EXPECT_EQ(sim::wire::GetFloat(r->data, 9), 0.0f);
}

// ---- Manufacturer 0x85 ----

TEST_F(OfflineRoadTest, Maker85Types9And10SendTheirSensorConstantsAndNoTransferFunction) {
    const std::vector<std::uint8_t> constants =
        Concat({Guard(), Bytes({0, 2, 0}), Float(0.0f), Float(850.0f), Float(-200.0f)});
    for (const char* model : {"offline_85_09", "offline_85_10"}) {
        SCOPED_TRACE(model);
        sim::Simulator& target = StartInstrument(model, 4);
        Connect(target, 4);
        if (loader_->Loaded()) {
            loader_->SelectPage(1, 1);
        } else {
            OpenFile(WriteFile("user.tva", UserFileText()));
        }
        std::vector<Expected> want = StandardRequests();
        want[7] = {145, constants};
        want[10] = {0, {}};
        ExpectRequests(Download(target), want);
        EXPECT_EQ(target.state().custom.at(std::string(sim::offline::kSensorSettingsKey)),
                  std::vector<std::uint8_t>(constants.begin() + 2, constants.end()));
        transport_->ClosePort();
    }
}

TEST_F(OfflineRoadTest, Maker85Type11IsAnOrdinaryInstrument) {
    sim::Simulator& target = StartInstrument("offline_85_11", 4);
    Connect(target, 4);
    OpenFile(WriteFile("user.tva", UserFileText()));
    ExpectRequests(Download(target), StandardRequests());
}

TEST_F(OfflineRoadTest, Maker85Type10CommandZeroOfStepNineIsNotCounted) {
    sim::Simulator& target = StartInstrument("offline_85_10", 4);
    Connect(target, 4);
    OpenFile(WriteFile("user.tva", UserFileText()));
    // Command 0 answers once more (step 1's), then stays silent: step 9's
    // command 0 gets no answer in any of its three attempts.
    target.updateState([](sim::InstrumentState& s) { s.custom["command 0 answers"] = {1}; });
    target.registerHandler(0, [](sim::InstrumentState& s, const sim::Request&) {
        sim::Reply reply;
        std::vector<std::uint8_t>& left = s.custom["command 0 answers"];
        if (left.empty() || left[0] == 0) {
            reply.silent = true;
            return reply;
        }
        --left[0];
        const sim::Identity& id = s.identity;
        reply.data = {254, id.manufacturerId, id.deviceType, id.preambles, id.universalRevision, id.deviceRevision,
                      id.softwareRevision, id.hardwareRevision, id.flags, id.deviceId[0], id.deviceId[1],
                      id.deviceId[2]};
        return reply;
    });
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_EQ(got.size(), 13u) << Render(got);
    EXPECT_EQ(got[9].command, 35);
    EXPECT_EQ(got[10].command, 0);
    EXPECT_EQ(got[11].command, 163);
    EXPECT_EQ(got[12].command, 169);
    int attempts = 0;
    for (const sim::RequestRecord& r : target.requestsToUs()) attempts += r.command == 0 && !r.longFrame;
    EXPECT_EQ(attempts, 4) << "step 1's command 0 and three attempts of step 9's";
    // No failure box: an unscripted one would have failed the test.
    EXPECT_EQ(BoxesWith(std::string(kDownloadFailedText)), 0);
}

// ---- Refusals and failures ----

TEST_F(OfflineRoadTest, NoAtTheQuestionSendsNothing) {
    sim::Simulator& target = OpenOnTarget();
    // "No"; Escape or the close box; a box that could not be shown.
    for (int answer : {int{ui::kIdNo}, int{ui::kIdCancel}, 0}) {
        EXPECT_TRUE(Download(target, answer).empty()) << answer;
        EXPECT_TRUE(ProgressCalls().empty()) << answer;
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().caption, "提示");
        EXPECT_EQ(boxes.back().flags & 0xF, static_cast<unsigned>(ui::kMbYesNo));
        EXPECT_EQ(boxes.back().answer, answer);
    }
}

TEST_F(OfflineRoadTest, BadValuesRefuseTheDownloadBeforeAnyTransaction) {
    struct Case {
        const char* what;
        std::function<void(OfflineRoadTest&)> edit;
        const char* key;
    };
    const Case cases[] = {
        {"device id 2^24 + 1", [](OfflineRoadTest& t) { t.SetField(kDeviceIdEdit, "16777217"); }, "DeviceNo"},
        {"device id -1", [](OfflineRoadTest& t) { t.SetField(kDeviceIdEdit, "-1"); }, "DeviceNo"},
        {"date 2023-7", [](OfflineRoadTest& t) { t.SetField(kDateEdit, "2023-7"); }, "Date"},
        {"day 32", [](OfflineRoadTest& t) { t.SetField(kDateEdit, "2023-07-32"); }, "Date"},
        {"year 2156", [](OfflineRoadTest& t) { t.SetField(kDateEdit, "2156-01-01"); }, "Date"},
        {"empty damping", [](OfflineRoadTest& t) { t.SetField(kDampingEdit, ""); }, "Damping"},
        {"upper range not a number", [](OfflineRoadTest& t) { t.SetField(kMasterHighEdit, "1OO"); }, "MasterHigh"},
        {"sensor serial too large", [](OfflineRoadTest& t) { t.SetField(kSensorSerialEdit, "16777216"); },
         "SensorNo"},
    };
    sim::Simulator& target = OpenOnTarget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loader_->SelectPage(1, 1);
        c.edit(*this);
        target.clearRequests();
        ClearProgressCalls();
        ui::test::ExpectMessageBox(ui::kIdOk, c.key);   // the refusal; no question follows
        EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
        EXPECT_TRUE(target.requestsToUs().empty());
        EXPECT_TRUE(ProgressCalls().empty());
    }
}

TEST_F(OfflineRoadTest, MissingKeysAreNeverDownloadedUntilTheUserReplacesThem) {
    sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
    Connect(target, kTargetAddress);
    ui::test::ExpectMessageBox(ui::kIdOk, "DeviceNo, StationTag, Alarm");
    OpenFile(WriteFile("user.tva", UserFileText({{"DeviceNo", std::nullopt},
                                                 {"StationTag", std::nullopt},
                                                 {"Alarm", std::nullopt}})));
    target.clearRequests();
    // No device id 0 through 182 and no "NOT FOUND" tag: refused, nothing sent.
    ui::test::ExpectMessageBox(ui::kIdOk, "DeviceNo");
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    SetField(kDeviceIdEdit, "42");
    ui::test::ExpectMessageBox(ui::kIdOk, "StationTag");
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    SetField(kTagEdit, "NEW-TAG");
    ui::test::ExpectMessageBox(ui::kIdOk, "Alarm");
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    EXPECT_TRUE(target.requestsToUs().empty());

    // Every missing value replaced by the user: the download goes.
    Choose(kAlarmList, 1);
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_EQ(got.size(), 13u) << Render(got);
    EXPECT_EQ(got[0].data, Bytes({0, 0, 42}));
    EXPECT_EQ(FindRequest(got, 163)->data, Bytes({1}));
    EXPECT_EQ(target.state().tag, "NEW-TAG ");

    // A code the download reads from the file itself is refused when missing.
    WriteFile("user.tva", UserFileText({{"RANGE_CODE", std::nullopt}}));
    ui::test::ExpectMessageBox(ui::kIdOk, "RANGE_CODE");   // at the load
    loader_->SelectPage(1, 1);
    target.clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "RANGE_CODE");   // at the download
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    EXPECT_TRUE(target.requestsToUs().empty());
}

TEST_F(OfflineRoadTest, ARefusedCommandLetsTheOthersGoOnWithOneMessageAtTheEnd) {
    sim::Simulator& target = OpenOnTarget();
    SetField(kDampingEdit, "-1");   // a number, but the instrument refuses it (code 4)
    const std::vector<sim::RequestRecord> got = Download(target, ui::kIdYes, std::string(kDownloadFailedText));
    std::vector<Expected> want = StandardRequests();
    want[5] = {34, Float(-1.0f)};
    ExpectRequests(got, want);
    EXPECT_EQ(BoxesWith(std::string(kDownloadFailedText)), 1);
    const auto boxes = ui::test::MessageBoxes();
    EXPECT_EQ(boxes.back().text, std::string(kDownloadFailedText));
    EXPECT_EQ(boxes.back().caption, std::string(kApplicationTitle));
    // The items after the damping were written.
    const sim::InstrumentState s = target.state();
    EXPECT_EQ(s.damping, 2.0f);   // unchanged
    EXPECT_EQ(s.sensorSerial, 0xBEEFu);
    EXPECT_EQ(s.upperRange, 100.0f);
    EXPECT_EQ(s.transferFunction, 1);
}

TEST_F(OfflineRoadTest, ASensorUnitThatIsNoPressureIsNotSentAsKpa) {
    sim::Simulator& target = OpenOnTarget({{"SensorUnit", "32"}});
    const std::vector<sim::RequestRecord> got = Download(target, ui::kIdYes, std::string(kDownloadFailedText));
    ASSERT_EQ(got.size(), 12u) << Render(got);
    EXPECT_EQ(FindRequest(got, 132), nullptr);
    EXPECT_NE(FindRequest(got, 169), nullptr);
}


// ---- Damaged files ----

// A file equal to a good one but for a stray byte on its last line is still
// read as UTF-8: the transfer function is "线性" and goes as 0.
TEST_F(OfflineRoadTest, AStrayByteInACommentChangesNothing) {
    sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
    Connect(target, kTargetAddress);
    OpenFile(WriteFile("user.tva", UserFileText({{"Function", "线性"}}) + "; \xFF\r\n"));
    EXPECT_EQ(Selection(kFunctionList), 0);
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_NE(FindRequest(got, 47), nullptr) << Render(got);
    EXPECT_EQ(FindRequest(got, 47)->data, Bytes({0}));
}

// A value holding a byte that could not be decoded, or a list value that is
// none of the list's items, is shown but never downloaded as it stands.
TEST_F(OfflineRoadTest, UndecodableAndUnmatchedValuesRefuseTheDownload) {
    struct Case {
        const char* what;
        Changes changes;
        const char* key;
    };
    const Case cases[] = {
        {"stray byte in the message", {{"Message", "KESTRIN \xFF PRESSURE"}}, "Message"},
        {"stray byte in the damping", {{"Damping", "0.4\xFF"}}, "Damping"},
        {"transfer function of no item", {{"Function", "开三次方"}}, "Function"},
        {"write protection of no item", {{"Protect", "00"}}, "Protect"},
        {"alarm of no item", {{"Alarm", "2"}}, "Alarm"},
    };
    sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
    Connect(target, kTargetAddress);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = WriteFile("user.tva", UserFileText(c.changes));
        if (loader_->Loaded()) {
            loader_->SelectPage(1, 1);
        } else {
            OpenFile(path);
        }
        EXPECT_EQ(Field(kTagEdit), "PT-101");   // the page still shows the file
        target.clearRequests();
        ClearProgressCalls();
        ui::test::ExpectMessageBox(ui::kIdOk, c.key);
        EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
        EXPECT_TRUE(target.requestsToUs().empty());
        EXPECT_TRUE(ProgressCalls().empty());
    }
    // The user's own choice replaces the file's value.
    EXPECT_EQ(Selection(kAlarmList), 1);
    Choose(kAlarmList, 1);
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_EQ(got.size(), 13u) << Render(got);
    EXPECT_EQ(FindRequest(got, 163)->data, Bytes({1}));
}

// The user file damaged, each variant opened on the file road and
// downloaded with every question answered "go on": a value the download
// would send from the damage is refused, naming its key, and nothing is
// sent; a damage where the download does not look sends what the undamaged
// file sends. A value that may not be whole (split by a line break, at the
// end of a file cut short, longer than the reader's buffer) is named when
// the file is read as well.
TEST_F(OfflineRoadTest, ADamagedUserFileIsRefusedAndSendsNothing) {
    using tvx::plugin::testing::BoxBeginning;
    using tvx::plugin::testing::Damage;
    using tvx::plugin::testing::PageRun;
    using tvx::plugin::testing::ValueDamages;
    using tvx::plugin::testing::ValueKind;
    sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
    Connect(target, kTargetAddress);
    const std::string file = UserFileText();
    bool opened = false;
    std::vector<sim::RequestRecord> requests;   // the last run's, retries folded
    const auto openAndDownload = [&](const std::string& text) {
        ui::test::ClearScripts();
        for (int i = 0; i < 3; ++i) ui::test::ExpectMessageBox(ui::kIdYes);
        const std::filesystem::path path = folder_ / "user.tva";
        tvx::plugin::testing::WriteBytes(path, text);
        if (opened) {
            EXPECT_TRUE(loader_->SelectPage(1, 1));
        } else {
            OpenFile(path);
            opened = true;
        }
        EXPECT_TRUE(target.waitIdle(kBound));
        target.clearRequests();
        EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
        EXPECT_TRUE(target.waitIdle(kBound));
        PageRun run;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes()) run.boxes.push_back(b.text);
        ui::test::ClearScripts();
        requests = FoldRetries(target.requestsToUs());
        for (const sim::RequestRecord& r : requests) run.sent.emplace_back(r.command, r.data);
        return run;
    };
    const PageRun undamaged = openAndDownload(file);
    ExpectRequests(requests, StandardRequests());
    ASSERT_EQ(undamaged.boxes, std::vector<std::string>{std::string(kDownloadQuestion)});

    // The refusal names the key first, then its problem.
    const auto named = [](const std::string& key) { return BoxBeginning(key + ": "); };
    std::vector<Damage> damages;
    const std::pair<const char*, const char*> numbers[] = {
        {"DeviceNo", "1193046"}, {"Damping", "0.400"}, {"MasterLow", "0.000"}, {"RANGE_CODE", "37"}};
    for (const auto& [key, good] : numbers)
        for (Damage d : ValueDamages(key, good, named(key), named(key), named(key))) damages.push_back(std::move(d));
    const std::pair<const char*, const char*> texts[] = {
        {"Message", "KESTRIN PRESSURE TRANSMITTER"}, {"StationTag", "PT-101"}, {"Function", "开方"}};
    for (const auto& [key, good] : texts)
        for (Damage d : ValueDamages(key, good, named(key), named(key), named(key), ValueKind::Text))
            damages.push_back(std::move(d));
    // Shown or kept in the file, never sent.
    damages.push_back({"a NUL in the sensor span", "SensorSpan=2.500", std::string("SensorSpan=2\0.500", 17), false, ""});
    damages.push_back({"a line break in the software version", "SoftwareVer=1.0", "SoftwareVer=1\r\n.0", false, ""});

    tvx::plugin::testing::ExpectRefusedOrUnchanged("user.tva", file, damages, undamaged, openAndDownload,
                                                    std::string(kDownloadQuestion));
}

// Types 9 and 10 of maker 0x85 never get the sensor fields, so a bad one does
// not stop their download; a standard instrument does not get a bad one either.
TEST_F(OfflineRoadTest, SensorFieldsAreCheckedOnlyWhereTheyAreSent) {
    sim::Simulator& maker85 = StartInstrument("offline_85_10", 4);
    Connect(maker85, 4);
    OpenFile(WriteFile("user.tva", UserFileText({{"SensorHigh", "abc"}, {"MODULE", "x"}})));
    std::vector<Expected> want = StandardRequests();
    want[7] = {145, Concat({Guard(), Bytes({0, 2, 0}), Float(0.0f), Float(850.0f), Float(-200.0f)})};
    want[10] = {0, {}};
    ExpectRequests(Download(maker85), want);
    // The form is known now: a second download needs no sensor values either.
    ExpectRequests(Download(maker85), want);
    transport_->ClosePort();

    sim::Simulator& standard = StartInstrument("offline_b", kTargetAddress);
    Connect(standard, kTargetAddress);
    // The plug-in still knows the maker-0x85 identity, so the download goes
    // and learns the standard form from its first command 0: the sensor
    // settings are then not sent, and the download reports a failure.
    const std::vector<sim::RequestRecord> got = Download(standard, ui::kIdYes, std::string(kDownloadFailedText));
    ASSERT_EQ(got.size(), 12u) << Render(got);
    EXPECT_EQ(FindRequest(got, 132), nullptr);
    // From now on the form is the standard one: refused before any transaction.
    standard.clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, "MODULE");
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    EXPECT_TRUE(standard.requestsToUs().empty());
}

// ---- Round trip ----

std::map<std::string, std::string> Entries(const std::filesystem::path& path) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : tvx::ini::ReadSection(path, "UserData")) out[k] = v;
    return out;
}

TEST_F(OfflineRoadTest, RoundTripThroughTheHostsOnlineSave) {
    sim::Simulator& source = StartInstrument("offline_a", kSourceAddress);
    sim::Simulator& target = StartInstrument("offline_b", kTargetAddress);
    target.updateState([](sim::InstrumentState& s) { s.sensorMinSpan = 1.0f; });

    Connect(source, kSourceAddress);
    const auto first = OnlineSave("first.tva");
    transport_->ClosePort();

    Connect(target, kTargetAddress);
    OpenFile(first);
    const std::vector<sim::RequestRecord> got = Download(target);
    ASSERT_EQ(got.size(), 13u) << Render(got);
    const auto second = OnlineSave("second.tva");

    auto a = Entries(first);
    auto b = Entries(second);
    ASSERT_EQ(a.size(), 27u);
    ASSERT_EQ(b.size(), 27u);
    // Not downloaded: the identity keys and the minimum span.
    EXPECT_NE(a["SensorSpan"], b["SensorSpan"]);
    for (const char* k : {"Manufacture", "Device", "PreNum", "CommonCmdVer", "SpecialCmdVer", "SoftwareVer",
                          "HardwareVer", "SensorSpan"}) {
        a.erase(k);
        b.erase(k);
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(b["DeviceNo"], "66051");
    EXPECT_EQ(b["Function"], "开方");
    EXPECT_EQ(b["MODULE"], "3");
}

}  // namespace
}  // namespace offline_road_test
}  // namespace tvx::pages::offline::testing

namespace tvx::pages::offline::testing {
namespace offline_road_test {
namespace {

// The page as it looks on screen (Qt, offscreen): a picture of it is kept
// under artifacts/.
class OfflinePageOnScreen : public OfflineRoad {
protected:
    ui::Backend UiBackend() const override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return ui::Backend::Qt;
    }
};

TEST_F(OfflinePageOnScreen, Screenshot) {
    OpenFile(WriteFile("user.tva", UserFileText()));
    const std::filesystem::path artifacts(TAVRIX_ARTIFACT_DIR);
    std::filesystem::create_directories(artifacts);
    const std::filesystem::path shot = artifacts / "sarnive_offline_page.png";
    ASSERT_TRUE(ui::test::Screenshot(*Page(), shot.string()));
    EXPECT_GT(std::filesystem::file_size(shot), 5000u);
    EXPECT_EQ(Page()->GetClientRect().Width(), 630);
    EXPECT_EQ(Page()->GetClientRect().Height(), 479);
}

}  // namespace
}  // namespace offline_road_test
}  // namespace tvx::pages::offline::testing
