// The one writer of command 149 against the simulated vortex flowmeter: a
// byte, a float and the working parameters, each in the request length of
// the plug-in, and the requests it refuses to send.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/vortex/float_table.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "vortex/vortex_commands.h"

namespace vortex_parameter_write_test {
namespace {

using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace vortex = tvx::pages::vortex;
using Bytes = std::vector<std::uint8_t>;

// Puts the two guard bytes ahead of `rest`, so a table row spells out only what follows them:
// `GuardThen({6, 2})` gives four bytes, the guard pair, then 6 and 2.
Bytes GuardThen(Bytes rest) {
    Bytes b = {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

Bytes FloatOf(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

using ::tvx::plugin::testing::Cat;

// Fills with zeros up to `n` bytes. `resize` also shortens, so an expected request longer than `n`
// would lose its tail without notice; keep `n` at least the length of `b`.
Bytes Padded(Bytes b, std::size_t n) {
    b.resize(n, 0);
    return b;
}

// One write: its request as the instrument got it (none when it was
// refused before sending) and what the record took of the echo.
struct WriteCase {
    std::string what;
    // Kept as a function because the table is built before `RunWrite` opens the page; the write
    // must run only after that.
    std::function<bool()> write;
    // Guard bytes and zero padding included. Empty means nothing may be sent.
    Bytes request;
    // Null means the write must return false. Together with a filled `request` it describes a
    // write that is sent but fails.
    std::function<bool(const tvx::hart::DeviceRecord&)> taken;
};

class WriteHarness : public PageHarness {
protected:
    using PageHarness::PageHarness;

    // Judges three outcomes: sent and taken (`request` and `taken` set), sent but failed (only
    // `request` set), and refused before sending (neither set).
    void RunWrite(const WriteCase& c) {
        SCOPED_TRACE(c.what);
        Open();
        // After `Open`, so that the count below covers the requests of this write alone.
        Instrument().ClearRecords();
        const bool ok = c.write();
        EXPECT_EQ(ok, c.taken != nullptr);
        const auto requests = Instrument().Requests();
        if (c.request.empty()) {
            EXPECT_TRUE(requests.empty());
            return;
        }
        // Must be an ASSERT, since `requests[0]` is read next. It leaves only this function, so
        // the caller's loop still runs the remaining cases.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], c.request);
        if (c.taken) { EXPECT_TRUE(c.taken(tvx::hart::PluginTransport().Record())); }
    }
};

class VortexParameterWriteTest : public WriteHarness {
protected:
    VortexParameterWriteTest()
        : WriteHarness(PageSetup{{1, 1, tvx::pages::CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg",
                                 &tvx::plugin::MakePage<tvx::pages::CDeviceInfoDlg>},
                                {"vortex", "flow", "level", "pages"},
                                "",
                                "galvent",
                                0,
                                &vortex::Decoder()}) {}
};

TEST_F(VortexParameterWriteTest, EachFormInThePlugInsLengthAndTheRecordTakesTheEcho) {
    // Two-byte values go high byte first: 1500 is 0x05DC, -200 is 0xFF38 in two's complement, 64
    // is 0x0040. These 11 bytes and the guard pair make 13, so the 14-byte form ends in one zero.
    const Bytes working = {17, tvx::hart::VortexParameterByte(), 0, 0x0A, 0x05, 0xDC, 0xFF, 0x38, 0x00, 0x40, 1};
    const vortex::WorkingParameters values{0x0A, 1500, -200, 64, 1};
    // The length cases turn on the unpadded size. A float needs 2 + 2 + 4 = 8 bytes, so it fits
    // the 8-byte form, is sent and fails at the instrument; the working parameters need 13 and are
    // refused unsent. 70000 exceeds even the unsigned 16-bit limit of 65535.
    const WriteCase cases[] = {
        {"a byte: the flow mode", [] { return vortex::ParameterWrite(6, std::uint8_t{2}, 14); },
         Padded(GuardThen({6, 2}), 14), [](const auto& r) { return r.mediumType == 2; }},
        {"a float: the liquid density", [] { return vortex::ParameterWrite(8, 0.85f, 14); },
         Padded(GuardThen(Cat({8, 0}, FloatOf(0.85f))), 14), [](const auto& r) { return r.liquidDensity == 0.85f; }},
        {"the working parameters", [values] { return vortex::ParameterWrite(values, 14); },
         Padded(GuardThen(working), 14),
         [](const auto& r) {
             // The negative minimum shows that the sign survives the echo: 0xFF38 read as unsigned
             // would give 65336.
             return r.channelBits == 0x0A && r.maxFrequency == 1500 && r.minFrequency == -200 &&
                    r.maxAmplification == 64 && r.vortexMode == 1;
         }},
        {"a float in eight bytes: the instrument refuses the length", [] { return vortex::ParameterWrite(8, 0.85f, 8); },
         GuardThen(Cat({8, 0}, FloatOf(0.85f))), nullptr},
        {"the working parameters do not fit eight bytes",
         [values] { return vortex::ParameterWrite(values, 8); }, {}, nullptr},
        {"a frequency past 16 bits",
         [] { return vortex::ParameterWrite(vortex::WorkingParameters{0x0A, 70000, 5, 64, 0}, 14); }, {},
         nullptr},
        {"a density that is no number",
         [] { return vortex::ParameterWrite(8, std::numeric_limits<float>::quiet_NaN(), 14); }, {}, nullptr},
    };
    for (const WriteCase& c : cases) RunWrite(c);
}

// The float flowmeter's 8-byte form against the simulated "hostrane".
class FloatParameterWriteTest : public WriteHarness {
protected:
    // The simulated model and the decoder change together: "hostrane" goes with `FloatDecoder()`,
    // as "galvent" goes with `Decoder()` above.
    FloatParameterWriteTest()
        : WriteHarness(PageSetup{{1, 1, tvx::pages::CDeviceInfoDlg::kDialogId, "CDeviceInfoDlg",
                                 &tvx::plugin::MakePage<tvx::pages::CDeviceInfoDlg>},
                                {"vortex_float", "vortex", "flow", "level", "pages"},
                                "",
                                "hostrane",
                                0,
                                &vortex::FloatDecoder()}) {}
};

TEST_F(FloatParameterWriteTest, ABytePlainAndAFloatBehindAZeroInEightBytes) {
    // No length is passed here. A byte request has four bytes and is padded to eight, while a
    // float request fills all eight. Infinity is refused unsent, as NaN is in the other form.
    const WriteCase cases[] = {
        {"the alarm current output", [] { return vortex::FloatParameterWrite(3, std::uint8_t{1}); },
         Padded(GuardThen({3, 1}), 8), [](const auto& r) { return r.alarmCurrentOutput == 1; }},
        {"the range unit", [] { return vortex::FloatParameterWrite(10, std::uint8_t{75}); },
         Padded(GuardThen({10, 75}), 8), [](const auto& r) { return r.rangeUnit == 75; }},
        {"the full range", [] { return vortex::FloatParameterWrite(2, 250.0f); },
         GuardThen(Cat({2, 0}, FloatOf(250.0f))), [](const auto& r) { return r.fullRange == 250.0f; }},
        {"the float density", [] { return vortex::FloatParameterWrite(15, 2.7f); },
         GuardThen(Cat({15, 0}, FloatOf(2.7f))), [](const auto& r) { return r.floatDensity == 2.7f; }},
        {"a full range that is no number",
         [] { return vortex::FloatParameterWrite(2, std::numeric_limits<float>::infinity()); }, {}, nullptr},
    };
    for (const WriteCase& c : cases) RunWrite(c);
}

}  // namespace
}  // namespace vortex_parameter_write_test
