// On the real port, run by hand: QUORVANE_PORT names the ppdev device.
//  - With the loopback plug (data lines 0 to 4 wired to the error, select,
//    paper-out, acknowledge and busy lines: pins 2-15, 3-13, 4-12, 5-10,
//    6-11): every pattern written comes back.
//  - With QUORVANE_PRESENCE naming the real fixture's presence table, the
//    fixture attached instead of the plug: the presence check passes.
// Without QUORVANE_PORT every case is skipped.
#include <tvx/parport/ppdev.h>
#include <tvx/parport/presence.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using tvx::parport::AddressOf;
using tvx::parport::Register;

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

TEST(ParportHardware, TheLoopbackPlugReadsEveryPatternBack) {
    const char* device = Variable("QUORVANE_PORT");
    if (!device) GTEST_SKIP() << "QUORVANE_PORT names no port";
    if (Variable("QUORVANE_PRESENCE")) GTEST_SKIP() << "the fixture is attached, not the loopback plug";
    tvx::parport::PpdevOpenResult opened = tvx::parport::OpenPpdev(device, tvx::parport::kFirstPortBase, false);
    ASSERT_TRUE(opened.port) << opened.failure.text.english;
    tvx::parport::PortIo& io = *opened.port;
    const std::uint16_t base = io.Base();
    for (unsigned pattern = 0; pattern < 32; ++pattern) {
        SCOPED_TRACE(pattern);
        io.Out(AddressOf(base, Register::Data), static_cast<std::uint8_t>(pattern));
        EXPECT_EQ(io.In(AddressOf(base, Register::Data)), pattern);
        // Busy reads inverted in the register.
        const unsigned expected = ((pattern << 3) ^ 0x80) & tvx::parport::kStatusLines;
        EXPECT_EQ(io.In(AddressOf(base, Register::Status)) & tvx::parport::kStatusLines, expected);
    }
    for (unsigned control = 0; control <= tvx::parport::kControlLines; ++control) {
        SCOPED_TRACE(control);
        io.Out(AddressOf(base, Register::Control), static_cast<std::uint8_t>(control));
        EXPECT_EQ(io.In(AddressOf(base, Register::Control)), control);
    }
    io.Out(AddressOf(base, Register::Control), 0x04);
    EXPECT_EQ(opened.port->Failure(), 0);
}

TEST(ParportHardware, TheFixtureAnswersItsTable) {
    const char* device = Variable("QUORVANE_PORT");
    const char* table = Variable("QUORVANE_PRESENCE");
    if (!device || !table) GTEST_SKIP() << "QUORVANE_PORT and QUORVANE_PRESENCE name no port and table";
    tvx::parport::PpdevOpenResult opened = tvx::parport::OpenPpdev(device, tvx::parport::kFirstPortBase, false);
    ASSERT_TRUE(opened.port) << opened.failure.text.english;
    const tvx::parport::PresenceResult result = tvx::parport::CheckFixturePresent(*opened.port, table);
    ASSERT_FALSE(result.refusal) << result.refusal->english;
    for (std::size_t k = 0; k < result.steps.size(); ++k) {
        EXPECT_TRUE(result.steps[k].holds) << "step " << k + 1 << " read " << int(result.steps[k].status);
    }
    EXPECT_TRUE(result.present);
}

}  // namespace
