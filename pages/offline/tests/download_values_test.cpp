// The checks of an offline download: what is accepted, in which wire form,
// and what refuses the whole download (naming the key).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tvx/pages/offline/download_values.h"
#include "tvx/pages/offline/user_file.h"

namespace tvx::pages::offline {
namespace {

// The baseline that must pass every check, because the refusal tests change a copy of it and
// expect the changed value's key to be named. The identifiers are chosen so that their bytes are
// easy to recognise: 1193046 is 0x123456 and 48879 is 0xBEEF. The lists of unreplaced, unmatched
// and broken keys are left empty.
DownloadInput GoodInput() {
    DownloadInput in;
    in.deviceId = "1193046";
    in.message = "KESTRIN PRESSURE TRANSMITTER";
    in.tag = "PT-101";
    in.descriptor = "TEST BENCH PT";
    in.finalAssembly = "660268";
    in.date = "2023-07-05";
    in.sensorSerial = "48879";
    in.sensorHigh = "250.000";
    in.sensorLow = "-250.000";
    in.upperRange = "100.000";
    in.lowerRange = "0.000";
    in.damping = "0.400";
    in.transferFunction = 1;
    in.alarm = 0;
    in.protect = 0;
    in.module = "3";
    in.rangeCode = "37";
    in.masterUnit = "12";
    in.sensorUnit = "12";
    return in;
}

// Blanks and tabs around the number and a leading plus or zeros are accepted; anything else beside
// the digits gives no value. Comparing optionals lets one table hold both the accepted and the
// refused texts.
TEST(SarniveParse, UnsignedTakesOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::uint32_t max;
        std::optional<std::uint32_t> expected;
    };
    // Each limit is tried at its last accepted value and one above it: 16777215 and 16777216 for
    // 24 bits, 255 and 256 for a byte. The twenty-digit number is too large even for 64 bits, so
    // an overflow inside the parser must also end in no value.
    const Case cases[] = {
        {"0", kMaxId24, 0u},
        {"16777215", kMaxId24, 16777215u},
        {"  42\t", kMaxId24, 42u},
        {"+7", kMaxId24, 7u},
        {"007", kMaxId24, 7u},
        {"16777216", kMaxId24, std::nullopt},   // 2^24: never wrapped to 0
        {"16777217", kMaxId24, std::nullopt},   // 2^24 + 1: never sent as 00 00 01
        {"-1", kMaxId24, std::nullopt},         // never sent as FF FF FF
        {"", kMaxId24, std::nullopt},
        {"   ", kMaxId24, std::nullopt},
        {"12a", kMaxId24, std::nullopt},
        {"1 2", kMaxId24, std::nullopt},
        {"Not found", kMaxId24, std::nullopt},
        {"99999999999999999999", kMaxId24, std::nullopt},
        {"255", kMaxByte, 255u},
        {"256", kMaxByte, std::nullopt},
        {"268", kMaxByte, std::nullopt},        // no unit code: never sent as 12
    };
    // The text is printed in quotes so that a failing empty or blank case can be recognised.
    for (const Case& c : cases) EXPECT_EQ(ParseUnsigned(c.text, c.max), c.expected) << "\"" << c.text << "\"";
}

// Exact comparison works here because both sides are the float nearest to the same decimal text.
TEST(SarniveParse, FloatTakesOnlyFiniteDecimalNumbers) {
    EXPECT_EQ(ParseFloat("100"), 100.0f);
    EXPECT_EQ(ParseFloat(" -250.5 "), -250.5f);
    EXPECT_EQ(ParseFloat("+0.4"), 0.4f);
    EXPECT_EQ(ParseFloat("1e3"), 1000.0f);
    EXPECT_EQ(ParseFloat(".5"), 0.5f);
    // The standard C conversion functions accept "inf", "nan" and "0x10", so these cases need a
    // refusal of their own. 1e39 is well formed but above the largest float, about 3.4e38, and
    // "1,5" shows that a comma is no decimal point.
    for (const char* bad : {"", " ", "abc", "1.2.3", "100kPa", "inf", "-inf", "nan", "0x10", "1e39", "--1",
                            "+-1", "Not found", "1,5"})
        EXPECT_FALSE(ParseFloat(bad).has_value()) << "\"" << bad << "\"";
}

// The text runs year, month, day, while HartDate is filled day, month, years since 1900: 2023
// becomes 123. The accepted years are those whose offset fits one byte, so 1900 gives 0, 2155
// gives 255, and 2156 would need 256.
TEST(SarniveParse, DateIsSplitAtTheHyphens) {
    EXPECT_EQ(ParseDate("2023-07-05"), (HartDate{5, 7, 123}));
    EXPECT_EQ(ParseDate("2023-7-5"), (HartDate{5, 7, 123}));
    EXPECT_EQ(ParseDate("1900-1-1"), (HartDate{1, 1, 0}));
    EXPECT_EQ(ParseDate("2155-12-31"), (HartDate{31, 12, 255}));
    EXPECT_EQ(ParseDate(" 2008-06-15 "), (HartDate{15, 6, 108}));
    for (const char* bad : {"2023-13-01", "2023-00-10", "2023-07-00", "2023-07-32", "1899-12-31", "2156-01-01",
                            "2023-07", "2023-07-05-01", "2023/07/05", "2023-07-", "-07-05", "20a3-07-05",
                            "", "Not found", "2023-+7-05", "2023-07-05x"}) {
        // Declared inside the loop so that a reason left by an earlier text cannot satisfy the
        // check for this one.
        std::string reason;
        EXPECT_FALSE(ParseDate(bad, &reason).has_value()) << "\"" << bad << "\"";
        EXPECT_FALSE(reason.empty()) << bad;
    }
}

// A limit already in kPa must come back unchanged, so it is compared exactly; the converted ones
// are compared within a tolerance. For psi, 100 times about 6.8947 gives 689.47. A unit that is no
// pressure gives no value instead of an unconverted number.
TEST(SarniveParse, SensorLimitsGoInKpa) {
    EXPECT_EQ(SensorLimitInKpa(12, 123.456f), 123.456f);       // kPa stays exactly as typed
    EXPECT_NEAR(*SensorLimitInKpa(6, 100.0f), 689.47f, 0.01);   // psi
    EXPECT_NEAR(*SensorLimitInKpa(7, 1.0f), 100.0f, 1e-4);       // bar
    EXPECT_NEAR(*SensorLimitInKpa(237, 1.0f), 1000.0f, 1e-3);    // MPa
    EXPECT_FALSE(SensorLimitInKpa(32, 100.0f).has_value());      // degC is no pressure
    EXPECT_FALSE(SensorLimitInKpa(0, 1.0f).has_value());
    EXPECT_TRUE(IsPressureUnit(1));
    EXPECT_FALSE(IsPressureUnit(39));
}

// Ties the texts of GoodInput to the numbers that are sent: 660268 is 0x0A132C, and the sensor
// limits keep their figures because their unit is already kPa. The refusal text in the assertion
// is evaluated only when the assertion fails, so reading the other alternative of the variant
// there does no harm.
TEST(SarniveCheck, AFileWrittenByTheHostPasses) {
    const CheckResult r = CheckDownload(GoodInput());
    ASSERT_TRUE(std::holds_alternative<DownloadValues>(r)) << RefusalText(std::get<Refusal>(r));
    const DownloadValues& v = std::get<DownloadValues>(r);
    EXPECT_EQ(v.deviceId, 0x123456u);
    EXPECT_EQ(v.finalAssembly, 0x0A132Cu);
    EXPECT_EQ(v.sensorSerial, 0xBEEFu);
    EXPECT_EQ(v.date, (HartDate{5, 7, 123}));
    EXPECT_EQ(v.module, 3);
    EXPECT_EQ(v.rangeCode, 37);
    EXPECT_EQ(v.masterUnit, 12);
    EXPECT_EQ(v.sensorUpperKpa, 250.0f);
    EXPECT_EQ(v.sensorLowerKpa, -250.0f);
    EXPECT_FLOAT_EQ(v.damping, 0.4f);
    EXPECT_EQ(v.transferFunction, 1);
}

// One value is spoilt at a time, and the refusal must carry the key as it is written in the file,
// not the name of the input's member. That is how the user finds the line to correct.
TEST(SarniveCheck, EveryBadValueRefusesAndNamesItsKey) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(DownloadInput&);
        const char* key;
    };
    // The case of 3e36 in unit 237 fits a float as typed, but the factor of 1000 makes it 3e39
    // kPa, beyond the largest float; the range therefore has to hold after the conversion too. The
    // bytes EF BF BD are U+FFFD, the character that replaces bytes which could not be decoded.
    const Case cases[] = {
        {"device id 2^24 + 1", [](DownloadInput& in) { in.deviceId = "16777217"; }, "DeviceNo"},
        {"device id -1", [](DownloadInput& in) { in.deviceId = "-1"; }, "DeviceNo"},
        {"device id empty", [](DownloadInput& in) { in.deviceId = ""; }, "DeviceNo"},
        {"date without day", [](DownloadInput& in) { in.date = "2023-07"; }, "Date"},
        {"date month 13", [](DownloadInput& in) { in.date = "2023-13-05"; }, "Date"},
        {"date year 1899", [](DownloadInput& in) { in.date = "1899-07-05"; }, "Date"},
        {"final assembly text", [](DownloadInput& in) { in.finalAssembly = "abc"; }, "FinialNo"},
        {"damping empty", [](DownloadInput& in) { in.damping = ""; }, "Damping"},
        {"damping not a number", [](DownloadInput& in) { in.damping = "fast"; }, "Damping"},
        {"sensor serial too large", [](DownloadInput& in) { in.sensorSerial = "99999999"; }, "SensorNo"},
        {"MODULE missing in the file", [](DownloadInput& in) { in.module.reset(); }, "MODULE"},
        {"MODULE 256", [](DownloadInput& in) { in.module = "256"; }, "MODULE"},
        {"RANGE_CODE text", [](DownloadInput& in) { in.rangeCode = "x"; }, "RANGE_CODE"},
        {"SensorUnit missing", [](DownloadInput& in) { in.sensorUnit.reset(); }, "SensorUnit"},
        {"sensor high empty", [](DownloadInput& in) { in.sensorHigh = ""; }, "SensorHigh"},
        {"sensor low 1e39", [](DownloadInput& in) { in.sensorLow = "1e39"; }, "SensorLow"},
        {"sensor high beyond float in kPa", [](DownloadInput& in) { in.sensorUnit = "237"; in.sensorHigh = "3e36"; },
         "SensorHigh"},
        {"MasterUnit missing", [](DownloadInput& in) { in.masterUnit.reset(); }, "MasterUnit"},
        {"MasterUnit -1", [](DownloadInput& in) { in.masterUnit = "-1"; }, "MasterUnit"},
        {"upper range inf", [](DownloadInput& in) { in.upperRange = "inf"; }, "MasterHigh"},
        {"lower range empty", [](DownloadInput& in) { in.lowerRange = " "; }, "MasterLow"},
        {"no transfer function", [](DownloadInput& in) { in.transferFunction = -1; }, "Function"},
        {"no alarm", [](DownloadInput& in) { in.alarm = -1; }, "Alarm"},
        {"no protect", [](DownloadInput& in) { in.protect = 2; }, "Protect"},
        {"a key missing at load, field untouched",
         [](DownloadInput& in) { in.unreplacedMissingKeys = {"StationTag"}; }, "StationTag"},
        {"an undecodable byte in the message", [](DownloadInput& in) { in.message = "AB\xEF\xBF\xBD"; }, "Message"},
        {"an undecodable byte in MasterUnit", [](DownloadInput& in) { in.masterUnit = "12\xEF\xBF\xBD"; },
         "MasterUnit"},
        {"a list value of no item", [](DownloadInput& in) { in.unmatchedLists = {{"Function", "开三次方"}}; },
         "Function"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, or the damage of one case would carry over and the next
        // could be refused for the wrong key.
        DownloadInput in = GoodInput();
        c.change(in);
        const CheckResult r = CheckDownload(in);
        // Has to be fatal: reading the Refusal from a variant that holds values would throw.
        ASSERT_TRUE(std::holds_alternative<Refusal>(r)) << c.what;
        EXPECT_EQ(std::get<Refusal>(r).key, c.key) << c.what;
        // The text shown to the user must contain the key as well, not just the structure behind
        // it.
        EXPECT_NE(RefusalText(std::get<Refusal>(r)).find(c.key), std::string::npos) << c.what;
    }
}

// Empty texts pass. A readable unit that is no pressure is no refusal either: the limits are left
// without a value, so code using them must test for that. A missing SensorUnit, by contrast,
// refuses the download.
TEST(SarniveCheck, TextsAreNotCheckedButANonPressureSensorUnitLeavesNoKpaLimits) {
    DownloadInput in = GoodInput();
    in.message = "";
    in.tag = "";
    in.descriptor = "";
    in.sensorUnit = "32";   // degC: the limits cannot be sent as kPa
    const CheckResult r = CheckDownload(in);
    ASSERT_TRUE(std::holds_alternative<DownloadValues>(r));
    EXPECT_FALSE(std::get<DownloadValues>(r).sensorUpperKpa.has_value());
    EXPECT_FALSE(std::get<DownloadValues>(r).sensorLowerKpa.has_value());
}

// The same bad limit refuses the download outright under Sent, but under the other two modes it is
// only kept in sensorRefusal beside the accepted values. OnDownload passes Unknown while the
// record has no manufacturer, so the refusal must survive until the instrument's form is known.
TEST(SarniveCheck, SensorValuesRefuseOnlyWhereTheyAreSent) {
    DownloadInput in = GoodInput();
    in.sensorHigh = "abc";
    const CheckResult sent = CheckDownload(in, SensorFields::Sent);
    ASSERT_TRUE(std::holds_alternative<Refusal>(sent));
    EXPECT_EQ(std::get<Refusal>(sent).key, "SensorHigh");
    for (SensorFields mode : {SensorFields::NotSent, SensorFields::Unknown}) {
        const CheckResult r = CheckDownload(in, mode);
        ASSERT_TRUE(std::holds_alternative<DownloadValues>(r));
        const DownloadValues& v = std::get<DownloadValues>(r);
        ASSERT_TRUE(v.sensorRefusal.has_value());
        EXPECT_EQ(v.sensorRefusal->key, "SensorHigh");
        EXPECT_FALSE(v.sensorUpperKpa.has_value());
    }
    // Other values still refuse whatever the form.
    in.damping = "";
    // The bad sensor limit is still in the input, but NotSent has just been shown to let it pass,
    // so this refusal comes from the empty damping.
    EXPECT_TRUE(std::holds_alternative<Refusal>(CheckDownload(in, SensorFields::NotSent)));
}

// The code must be a whole number from 0 to 255. "268" matters most: keeping only its low byte
// would give 12, a different and valid code. "-0" is refused although its value is in range, while
// "+0" is accepted.
TEST(SarniveFileText, AUnitCodeIsAWholeByteOrNone) {
    EXPECT_EQ(UnitCode("12"), 12);
    EXPECT_EQ(UnitCode(" 255 "), 255);
    EXPECT_EQ(UnitCode("+0"), 0);
    for (const char* text : {"268", "12abc", "-0", "-7", "abc", "Not found", "", "1e1", "0x0C", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UnitCode(text), std::nullopt);
    }
    // The length of 3 carries the zero byte into the string; without it the text would end at "1"
    // and be a valid code. The literal is split because \02 would be read as a single octal
    // escape.
    EXPECT_EQ(UnitCode(std::string("1\0" "2", 3)), std::nullopt);
}

}  // namespace
}  // namespace tvx::pages::offline

namespace tvx::pages::offline {
namespace {

// Gives each test its own folder, so files of the same name from tests running side by side cannot
// meet.
class SarniveUserFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/sarnive-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Binary mode keeps line ends and non-UTF-8 bytes exactly as given. The temporary stream
    // closes at the end of its statement, so the content is on file before the path is returned.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path folder_;
};

// Covers the states in turn: no file, a file without the section, and a file with the section but
// only some keys.
TEST_F(SarniveUserFile, MissingFileSectionAndKeysAreToldApartFromEmptyValues) {
    const auto missing = folder_ / "none.tva";
    EXPECT_EQ(UserFile::Open(missing).State(), FileState::Missing);
    EXPECT_NE(MissingReport(UserFile::Open(missing), missing).find("找不到配置文件"), std::string::npos);
    // An empty path never reaches the loader; the result is the state a new UserFile starts with.
    EXPECT_EQ(UserFile::Open("").State(), FileState::Missing);

    const auto other = Write("other.tva", "[Other]\nDeviceNo=1\n");
    EXPECT_EQ(UserFile::Open(other).State(), FileState::NoSection);
    EXPECT_EQ(UserFile::Open(other).Text(key::kDeviceNo), "Not found");
    // Without the section every used key counts as missing, though the file does hold a DeviceNo
    // elsewhere.
    EXPECT_EQ(UserFile::Open(other).MissingKeys().size(), UsedKeys().size());

    // Also shows that the section name is matched without regard to case, that blanks around a key
    // and its value are dropped, and that a backslash followed by n becomes a line break.
    const auto some = Write("some.tva", "[userdata]\nDeviceNo=\nMessage=A\\nB\nMODULE = 3 \n");
    const UserFile f = UserFile::Open(some);
    EXPECT_EQ(f.State(), FileState::Ok);
    EXPECT_EQ(f.Value(key::kDeviceNo), std::optional<std::string>(""));   // empty, not missing
    EXPECT_EQ(f.Text(key::kMessage), "A\nB");
    EXPECT_EQ(f.Text(key::kModule), "3");
    EXPECT_FALSE(f.Value(key::kDate).has_value());
    EXPECT_EQ(f.Text(key::kDate), "Not found");
    const std::string report = MissingReport(f, some);
    EXPECT_NE(report.find("Date"), std::string::npos);
    // DeviceNo is present with an empty value, so it must not be reported.
    EXPECT_EQ(report.find("DeviceNo"), std::string::npos);
    EXPECT_EQ(report.find("MODULE"), std::string::npos);
}

// The bytes CF DF cannot occur in UTF-8, which is what makes the reader fall back. The converted
// text must equal the UTF-8 literal, because the page compares it with its own literals to choose
// the list item.
TEST_F(SarniveUserFile, AFileThatIsNotUtf8IsReadAsGb18030) {
    // "线性" in GB18030.
    const auto path = Write("gbk.tva", "[UserData]\r\nFunction=\xCF\xDF\xD0\xD4\r\n");
    EXPECT_EQ(UserFile::Open(path).Text(key::kFunction), "线性");
}

}  // namespace
}  // namespace tvx::pages::offline
