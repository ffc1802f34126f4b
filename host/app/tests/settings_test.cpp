/*
 * Runs HostApp and ReadSettings against a temporary folder, a fake link and fake prompts, and
 * checks what the settings file Infor.sys leads to. A test writes the language and settings files
 * first, then starts the app or calls single start-up steps, and compares the language, the port
 * list, the selected and saved port, the notices shown and the bytes left in the file. The later
 * tests change the port by hand, make the port object fail or hold the instance lock beforehand.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/host_app.h"
#include "app/host_texts.h"
#include "fakes.h"
#include "test_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"

namespace tvx::host {
namespace {

using testing::FakeLink;
using testing::FakePrompts;
using testing::TestFolder;

// COM1, COM3 and COM12 are present on this machine.
HostAppOptions Options(const TestFolder& folder) {
    HostAppOptions o;
    o.programFolder = folder.Path();
    o.runtimeFolder = folder.Path();
    // The COM number is one above the device number: /dev/ttyS0 is COM1, /dev/ttyS2 is COM3 and
    // /dev/ttyS11 is COM12. The fixed set keeps the real ports of the test machine out of the
    // results.
    o.ports.present = [](const std::string& path) {
        static const std::set<std::string> present = {"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS11"};
        return present.count(path) > 0;
    };
    // The tests here never create this folder, so it adds no devices to the list.
    o.ports.deviceFolder = folder.Path() + "nodev";
    return o;
}

// Gives a start nothing to complain about: both language files and DEVICE.CFG exist. The doubled
// backslash before the n puts a backslash and an n into the file, not a line break; turning them
// into one is left to the text lookup.
void WriteLanguageFiles(const TestFolder& folder) {
    folder.WriteFile("Language/CHINESE.INI",
                     "[MainFrame]\r\nTitle=中文标题\r\nSubTitle=副标题\r\n[WARNING]\r\nTITLE=警告\r\n"
                     "TEXT3=无法加载\r\nTEXT6=串口未打开\r\n[ListBtn]\r\nIDC_BUTTON1=设备\r\n"
                     "[CMDWARN]\r\nIDW_WARNSTR1=选择无效\r\nIDW_WARNSTR34=无应答\\n请检查\r\n");
    folder.WriteFile("Language/ENGLISH.INI",
                     "[MainFrame]\r\nTitle=English title\r\n[WARNING]\r\nTITLE=Warning\r\n");
    folder.WriteFile("DEVICE.CFG", "[MANUFACTURER 0x26]\r\n");
}

// With no Infor.sys the user is asked once, and the answer index becomes the language id: 0 is
// stored as "Simple Chinese", 1 as "English". COM1 opens as the default but must not be written to
// the file, since nobody chose it.
TEST(HostAppSettings, WithoutSettingsFileTheDefaultPortOpensAndTheLanguageIsAsked) {
    struct Case { int answer; int id; const char* stored; };
    for (const Case c : {Case{0, 0, "Simple Chinese"}, Case{1, 1, "English"}}) {
        TestFolder folder;
        WriteLanguageFiles(folder);
        FakeLink link;
        link.openable = {"COM1"};
        FakePrompts prompts;
        prompts.languages = {c.answer};
        HostApp app(link, prompts, Options(folder));
        ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
        EXPECT_EQ(prompts.languageAsked, 1);
        EXPECT_EQ(app.LanguageId(), c.id);
        EXPECT_EQ(HostLanguageId(), c.id);
        EXPECT_EQ(link.OpenName(), "COM1");
        EXPECT_EQ(app.SavedPortName(), "COM1");
        // SelectedPort is -1 when nothing is selected, so it is checked before it serves as an
        // index.
        ASSERT_GE(app.SelectedPort(), 0);
        EXPECT_EQ(app.PortItems()[app.SelectedPort()], "COM1");
        // Only the language is stored.
        const auto doc = ini::IniDocument::Load(folder.Path() + "Infor.sys");
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->Sections(), std::vector<std::string>{"LANGUAGE"});
        EXPECT_EQ(doc->Get("LANGUAGE", "Language"), std::optional<std::string>(c.stored));
        // The one key must be the language; a stored default port would show up as a further
        // section above.
        EXPECT_EQ(doc->Keys("LANGUAGE").size(), 1u);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(prompts.shown.empty()) << prompts.Texts().front();
    }
}

// Only the word NONE, in either case, brings up the question. Another unknown word, an empty value
// and a missing key all mean English, and "Simple Chinese" is matched without regard to case.
TEST(HostAppSettings, StoredLanguageWords) {
    struct Case { const char* file; int id; bool asked; };
    const Case cases[] = {
        {"[LANGUAGE]\nLanguage=Simple Chinese\n", 0, false},
        {"[LANGUAGE]\nLanguage=sImPlE cHiNeSe\n", 0, false},
        {"[LANGUAGE]\nLanguage=English\n", 1, false},
        {"[LANGUAGE]\nLanguage=Deutsch\n", 1, false},
        {"[LANGUAGE]\nLanguage=\n", 1, false},
        {"[COM port]\nCOM=COM1\n", 1, false},  // no key: "Not Found" gives English
        {"[LANGUAGE]\nLanguage=NONE\n", 0, true},
        {"[LANGUAGE]\nLanguage=none\n", 0, true},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.WriteFile("Infor.sys", c.file);
        FakePrompts prompts;
        // ReadSettings is called directly, so no link, lock or language file plays a part in the
        // result.
        const StartupSettings s = ReadSettings(folder.Path(), prompts);
        EXPECT_EQ(s.languageId, c.id) << c.file;
        EXPECT_EQ(s.languageAsked, c.asked) << c.file;
        EXPECT_EQ(prompts.languageAsked, c.asked ? 1 : 0) << c.file;
        if (c.asked) {
            // The answer replaces NONE in the file, so a later start finds a known word and does
            // not ask again.
            EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "LANGUAGE", "Language", "", 1024),
                      "Simple Chinese");
        } else {
            // Comparing the whole file also catches a rewrite that keeps the values but changes
            // line ends or order.
            EXPECT_EQ(folder.ReadFile("Infor.sys"), c.file) << "the file is only read";
        }
    }
}

// Covers three states of the language file in turn: present, missing, and present but without a
// usable text. The last two must end alike, with an empty HostLanguageFile and "Not found" for the
// texts.
TEST(HostAppSettings, LanguageTextsAndMissingFiles) {
    {
        TestFolder folder;
        WriteLanguageFiles(folder);
        folder.WriteFile("Infor.sys", "[LANGUAGE]\r\nLanguage=Simple Chinese\r\n");
        FakeLink link;
        FakePrompts prompts;
        HostApp app(link, prompts, Options(folder));
        // The two steps are called without Startup, so no port is opened and an empty prompt list
        // means that the data files alone gave no notice.
        app.CheckDataFiles();
        app.LoadHostTexts();
        EXPECT_TRUE(prompts.shown.empty());
        EXPECT_EQ(HostLanguageFile(), folder.Path() + "Language/CHINESE.INI");
        const HostTexts& t = app.Texts();
        EXPECT_EQ(t.title, "中文标题");
        EXPECT_EQ(t.subTitle, "副标题");
        EXPECT_EQ(t.warningTitle, "警告");
        EXPECT_EQ(t.loadFailedText, "无法加载");
        EXPECT_EQ(t.noPortText, "串口未打开");
        // The caption is the file's text with two spaces added; the same two spaces follow "Not
        // found" when the text is missing.
        EXPECT_EQ(t.placeholderCaption, "设备  ");
        // The language file has no entry for this caption, so a key missing from a good file gives
        // "Not found" without a notice.
        EXPECT_EQ(t.fileMenuCaption, "Not found");
        // The two characters backslash and n from the file come back as a real line break.
        EXPECT_EQ(GetHostLangText("CMDWARN", "IDW_WARNSTR34"), "无应答\n请检查");
        EXPECT_EQ(GetHostLangText("CMDWARN", "IDW_WARNSTR2"), "Not found");
    }
    // Without a "COM port" key the saved name "Not Found" is no port: its
    // open failure is the standard box after the notices.
    struct Case { const char* language; bool withFiles; std::vector<std::pair<std::string, std::string>> shown; };
    // The notices are expected in this order: language file, DEVICE.CFG, then the port. Their
    // wording depends on the language: "Cannot find" for CHINESE.INI, "Can not find" with a full
    // stop for ENGLISH.INI. The first caption is empty, while the DEVICE.CFG notice has the
    // Chinese caption under both languages.
    const Case cases[] = {
        {"Simple Chinese", false, {{"Cannot find \"CHINESE.INI\" file", ""},
                                   {"Can not find \"DEVICE.CFG\" file.", "警告"},
                                   {"创建Not Found失败", "Tavrix"}}},
        {"English", false, {{"Can not find \"ENGLISH.INI\" file.", ""},
                            {"Can not find \"DEVICE.CFG\" file.", "警告"},
                            {"创建Not Found失败", "Tavrix"}}},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.WriteFile("Infor.sys", std::string("[LANGUAGE]\nLanguage=") + c.language + "\n");
        FakeLink link;
        // COM1 could be opened here, so the failure notice shows that the start does not fall back
        // to it when the file exists but names no port.
        link.openable = {"COM1"};
        FakePrompts prompts;
        HostApp app(link, prompts, Options(folder));
        ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);  // the start goes on
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(prompts.shown.size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(prompts.shown[i].text, c.shown[i].first);
            EXPECT_EQ(prompts.shown[i].caption, c.shown[i].second);
            // The caption tells the two kinds of box apart: "Tavrix" marks the standard box with
            // kind 0, and the others are host notices.
            EXPECT_EQ(prompts.shown[i].kind, c.shown[i].second == "Tavrix" ? 0 : kHostNotice);
        }
        EXPECT_EQ(HostLanguageFile(), "");
        EXPECT_EQ(app.Texts().title, "Not found");
        EXPECT_EQ(app.Texts().placeholderCaption, "Not found  ");
    }
    // A language file that holds none of the program's texts is taken for a
    // missing one, and the notice names it.
    struct Damaged { const char* language; const char* file; std::string bytes; const char* missing; };
    // The three damages are a file of NUL bytes, binary bytes without a section, and a file cut
    // inside its first key. "Tit" has no equals sign and no value, so even the last one yields no
    // text.
    const Damaged damaged[] = {
        {"Simple Chinese", "Language/CHINESE.INI", std::string(2048, '\0'), "Cannot find \"CHINESE.INI\" file"},
        {"English", "Language/ENGLISH.INI", "\xFF\xFEgar\rbage\x01", "Can not find \"ENGLISH.INI\" file."},
        {"English", "Language/ENGLISH.INI", "[MainFrame]\r\nTit", "Can not find \"ENGLISH.INI\" file."},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.file);
        TestFolder folder;
        WriteLanguageFiles(folder);
        // This overwrites only the language file in use; DEVICE.CFG stays good, which is why
        // exactly one notice is expected below.
        folder.WriteFile(d.file, d.bytes);
        folder.WriteFile("Infor.sys", std::string("[LANGUAGE]\nLanguage=") + d.language + "\n");
        FakeLink link;
        FakePrompts prompts;
        HostApp app(link, prompts, Options(folder));
        app.CheckDataFiles();
        app.LoadHostTexts();
        ASSERT_EQ(prompts.shown.size(), 1u);
        // Unlike the notice for a missing file, this one has a second line with the full path and
        // the reason, so the user can tell a damaged file from an absent one.
        EXPECT_EQ(prompts.shown[0].text,
                  std::string(d.missing) + "\n" + folder.Path() + d.file + ": " + std::string(kNoHostTextsReason));
        EXPECT_EQ(HostLanguageFile(), "");
        EXPECT_EQ(app.Texts().title, "Not found");
    }
}

// The saved name is kept as it stands in the file, even when it cannot be used. A stored
// "\\.\COM12" selects the item COM12, whose caption has no prefix, while the open call gets the
// name with the prefix.
TEST(HostAppSettings, SavedPortNames) {
    // A saved name that is no item of the list (no key: "Not Found"; a port
    // that is no serial port of this machine) is not opened: its notice is
    // the open failure's, and nothing is selected.
    struct Case { const char* file; std::string saved; const char* selected; };
    const Case cases[] = {
        {"[COM port]\nCOM=COM3\n[LANGUAGE]\nLanguage=English\n", "COM3", "COM3"},
        {"[COM port]\nCOM=\\\\.\\COM12\n[LANGUAGE]\nLanguage=English\n", "\\\\.\\COM12", "COM12"},
        {"[LANGUAGE]\nLanguage=English\n", "Not Found", nullptr},
        {"[COM port]\nCOM=COM7\n[LANGUAGE]\nLanguage=English\n", "COM7", nullptr},  // not listed
        {"[COM port]\nCOM=/dev/pts/9\n[LANGUAGE]\nLanguage=English\n", "/dev/pts/9", nullptr},  // not announced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestFolder folder;
        WriteLanguageFiles(folder);
        folder.WriteFile("Infor.sys", c.file);
        FakeLink link;
        // The link knows COM12 only under its prefixed name, so opening it by the list's caption
        // would fail.
        link.openable = {"COM3", "\\\\.\\COM12"};
        FakePrompts prompts;
        HostApp app(link, prompts, Options(folder));
        ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
        // The order follows the port number; sorted as text, COM12 would come before COM3.
        EXPECT_EQ(app.PortItems(), (std::vector<std::string>{"COM1", "COM3", "COM12"}));
        EXPECT_EQ(app.SavedPortName(), c.saved);
        ASSERT_FALSE(link.calls.empty());
        // The link's call log is searched for the exact stored name, so an open under a shortened
        // or altered name does not count.
        const bool opened = std::find(link.calls.begin(), link.calls.end(), "open " + c.saved) != link.calls.end();
        // A null `selected` marks the cases in which no port may be opened.
        if (c.selected) {
            EXPECT_TRUE(opened);
            ASSERT_GE(app.SelectedPort(), 0);
            EXPECT_EQ(app.PortItems()[app.SelectedPort()], c.selected);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(app.SelectedPort(), -1);
            EXPECT_FALSE(app.PortOpen());
            ASSERT_FALSE(prompts.Texts().empty());
            EXPECT_EQ(prompts.Texts().back(), "创建" + c.saved + "失败");
        }
    }
}

// The settings file damaged: the port opened is the stored one or none
// (the open failure's notice, as for a missing key), never a port named by
// a part of the entry; the language is the stored one or, for any other
// word, English without the question, as a missing key gives. The start
// writes nothing into the damaged file.
TEST(HostAppSettings, ADamagedSettingsFileOpensTheStoredPortOrNone) {
    using plugin::testing::Damage;
    using plugin::testing::ValueDamages;
    using plugin::testing::ValueKind;
    const std::string settings = "[COM port]\r\nCOM=COM3\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n";
    struct Started {
        std::vector<std::string> opened;   // the port that is open after the start
        int languageId = -1;
        int asked = 0;
        std::vector<std::string> notices;
        bool tried = false;   // an open was tried (its failure the link's own notice)
    };
    // Runs one complete start on the given file bytes in a fresh folder and returns what can be
    // observed. The app, link and folder end with the call, so the damages cannot affect one
    // another.
    const auto start = [](const std::string& file) {
        TestFolder folder;
        WriteLanguageFiles(folder);
        plugin::testing::WriteBytes(folder.Path() + "Infor.sys", file);
        FakeLink link;
        link.openable = {"COM3", "\\\\.\\COM12"};
        FakePrompts prompts;
        HostApp app(link, prompts, Options(folder));
        EXPECT_EQ(app.Startup(), HostApp::StartResult::Ready);
        // Checked on each start, so no damage may lead the program to repair or rewrite the file.
        EXPECT_EQ(folder.ReadFile("Infor.sys"), file) << "the file is only read";
        Started s;
        if (link.PortOpen()) s.opened.push_back(link.OpenName());
        // rfind with position 0 matches only at the beginning, so this asks whether a call starts
        // with "open ".
        for (const std::string& call : link.calls) s.tried = s.tried || call.rfind("open ", 0) == 0;
        s.languageId = HostLanguageId();
        s.asked = prompts.languageAsked;
        s.notices = prompts.Texts();
        return s;
    };
    // The undamaged file has to give COM3 and language 0 first; otherwise "no port" or "English"
    // below would prove nothing about the damage.
    const Started undamaged = start(settings);
    ASSERT_EQ(undamaged.opened, std::vector<std::string>{"COM3"});
    ASSERT_EQ(undamaged.languageId, 0);

    // The box: "port" where the port is refused, "language" where the word is.
    std::vector<Damage> damages;
    for (Damage d : ValueDamages("COM", "COM3", "port", "port", "port", ValueKind::Text)) damages.push_back(d);
    for (Damage d : ValueDamages("Language", "Simple Chinese", "language", "language", "language", ValueKind::Text))
        damages.push_back(d);
    // The length 12 is needed to keep the NUL bytes: 8 characters of "COM=COM3" and 4 NULs.
    // Without it the string would end at the first NUL and equal the original.
    damages.push_back({"the port's NUL-filled tail", "COM=COM3", std::string("COM=COM3\0\0\0\0", 12), false, "port"});
    // Chosen in the list from "COM" on, as a stored name is; the name as
    // stored is no serial port and fails to open.
    damages.push_back({"the port after a damaged head", "COM=COM3", "COM=\xFF\xFE" "COM3", false, "port"});
    damages.push_back({"the port's section damaged", "[COM port]", "[COM\x01port]", false, "port"});
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what + " (" + d.original + ")");
        const Started s = start(plugin::testing::Damaged(settings, d));
        EXPECT_EQ(s.asked, 0);
        // Cut inside the port's entry, the language is missing too.
        const bool cut = d.cutHere;
        // The port is refused when its own entry is damaged, and also when the file is cut inside
        // that entry. Other damages lie behind it in the file, so COM3 must open as before.
        if (d.box == "port" || (cut && d.original.rfind("COM=", 0) == 0)) {
            EXPECT_TRUE(s.opened.empty()) << s.opened.front();
            // If an open was tried, its failure is the link's to report and the fake link shows no
            // box; only a name refused before that must leave the app's own notice.
            if (!s.tried) {
                ASSERT_FALSE(s.notices.empty());
                EXPECT_EQ(s.notices.back().rfind("创建", 0), 0u) << s.notices.back();
            }
        } else {
            EXPECT_EQ(s.opened, undamaged.opened);
        }
        // Damage labelled "port" leaves the language entry readable, hence 0. In the remaining
        // cases the word is damaged or cut off, which gives English, 1.
        EXPECT_EQ(s.languageId, d.box == "port" ? 0 : 1);
    }
}

// Goes through the outcomes of a port choice on one running app, so each step starts from the
// state the last one left. The list is COM1, COM3, COM12, and OnPortChanged takes the index: 0, 1
// or 2.
TEST(HostAppSettings, PortChange) {
    TestFolder folder;
    WriteLanguageFiles(folder);
    const std::string settings = "[COM port]\r\nCOM=COM1\r\n[LANGUAGE]\r\nLanguage=English\r\n";
    folder.WriteFile("Infor.sys", settings);
    FakeLink link;
    // COM3 is listed but left out here, which makes index 1 the choice that fails.
    link.openable = {"COM1", "\\\\.\\COM12"};
    FakePrompts prompts;
    HostApp app(link, prompts, Options(folder));
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    ASSERT_EQ(app.SelectedPort(), 0);

    // The port that is open: nothing happens.
    link.calls.clear();
    app.OnPortChanged(0);
    EXPECT_TRUE(link.calls.empty());

    // One that cannot be opened: no selection, empty saved name, file unchanged.
    app.OnPortChanged(1);
    EXPECT_EQ(app.SelectedPort(), -1);
    EXPECT_EQ(app.SavedPortName(), "");
    EXPECT_FALSE(app.PortOpen());
    // The file still names COM1, so a failed choice does not cost the user the stored port at the
    // next start.
    EXPECT_EQ(folder.ReadFile("Infor.sys"), settings);
    // Choosing it again retries.
    link.calls.clear();
    app.OnPortChanged(1);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "open COM3"), link.calls.end());

    // A success stores the new name, with the prefix for port 10 upwards.
    app.OnPortChanged(2);
    EXPECT_EQ(app.SelectedPort(), 2);
    EXPECT_EQ(app.SavedPortName(), "\\\\.\\COM12");
    EXPECT_EQ(link.OpenName(), "\\\\.\\COM12");
    EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "COM port", "COM", "", 1024), "\\\\.\\COM12");
    // Storing the port must leave the other section of the file alone.
    EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "LANGUAGE", "Language", "", 1024), "English");

    // The port object cannot be made: "打开串口失败", no selection, empty name.
    link.createFails = true;
    // Index 0 is no longer the open port, so this is a real change and reaches the creation that
    // now fails.
    app.OnPortChanged(0);
    EXPECT_EQ(app.SelectedPort(), -1);
    EXPECT_EQ(app.SavedPortName(), "");
    EXPECT_EQ(prompts.Texts().back(), kPortObjectFailedText);
    // As with a failed open, the file keeps the last port that worked, although the saved name in
    // memory is empty.
    EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "COM port", "COM", "", 1024), "\\\\.\\COM12");
}

// The list is made once at the start, so a port may vanish before it is chosen. The choice must
// check the port again and refuse it without an open call.
TEST(HostAppSettings, APortThatNoLongerQualifiesIsNotOpenedWhenChosen) {
    TestFolder folder;
    WriteLanguageFiles(folder);
    folder.WriteFile("Infor.sys", "[COM port]\nCOM=COM1\n[LANGUAGE]\nLanguage=English\n");
    // The flag is shared through a pointer, so every copy of the callback sees the change made
    // after the start.
    auto gone = std::make_shared<bool>(false);
    HostAppOptions o = Options(folder);
    o.ports.present = [gone](const std::string& path) { return path == "/dev/ttyS0" || (path == "/dev/ttyS2" && !*gone); };
    FakeLink link;
    // The link would still open COM3, so the refusal can only come from the new check of the port.
    link.openable = {"COM1", "COM3"};
    FakePrompts prompts;
    HostApp app(link, prompts, o);
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    ASSERT_EQ(app.PortItems(), (std::vector<std::string>{"COM1", "COM3"}));
    *gone = true;   // its device went (or its simulator ended) after the list was made
    link.calls.clear();
    app.OnPortChanged(1);
    EXPECT_EQ(std::find(link.calls.begin(), link.calls.end(), "open COM3"), link.calls.end());
    EXPECT_EQ(prompts.Texts().back(), "创建COM3失败");
    EXPECT_EQ(app.SelectedPort(), -1);
    EXPECT_EQ(app.SavedPortName(), "");
    EXPECT_FALSE(app.PortOpen());
}

// Calls the steps one by one to see the return value of OpenSavedPort, which is 0 when the port
// object cannot be made. COM1 is listed and stored, so neither the name nor the list is the cause.
TEST(HostAppSettings, PortObjectFailureAtStart) {
    TestFolder folder;
    WriteLanguageFiles(folder);
    folder.WriteFile("Infor.sys", "[COM port]\nCOM=COM1\n[LANGUAGE]\nLanguage=English\n");
    FakeLink link;
    link.createFails = true;
    FakePrompts prompts;
    HostApp app(link, prompts, Options(folder));
    app.ListComPorts();
    app.CheckDataFiles();
    app.LoadHostTexts();
    EXPECT_EQ(app.OpenSavedPort(), 0);
    EXPECT_EQ(app.SelectedPort(), -1);
    EXPECT_EQ(prompts.Texts().back(), kPortObjectFailedText);
}

TEST(HostAppSettings, SecondInstanceIsRefused) {
    TestFolder folder;
    WriteLanguageFiles(folder);
    // The lock is taken on the folder that Options gives as the runtime folder, so the app meets
    // it as it would another running copy.
    SingleInstanceLock first;
    ASSERT_EQ(first.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    FakeLink link;
    FakePrompts prompts;
    HostApp app(link, prompts, Options(folder));
    EXPECT_EQ(app.Startup(), HostApp::StartResult::AlreadyRunning);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kAlreadyRunningText});
    EXPECT_FALSE(folder.Exists("Infor.sys"));  // nothing read or written after the refusal
    EXPECT_EQ(prompts.languageAsked, 0);
}

}  // namespace
}  // namespace tvx::host
