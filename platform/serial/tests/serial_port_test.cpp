/*
 * These tests check DevicePathForName, the Port returned by OpenSerialPort, and MarkedInput. The
 * name and un-marking tests are tables run through value-parameterised suites and need no device.
 * The port tests share the SerialPty fixture, in which the test holds the master side of a
 * pseudo-terminal and the port under test holds the slave, so bytes written to one come out of the
 * other. SetUp must open the pair before the port, because the slave's path is what the port is
 * opened by. Helper threads appear only where a wait has to be woken or where reads and purges
 * must run against each other.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "serial_port.h"

namespace tvx::serial {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct NameCase {
    const char* name;
    const char* path;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as NameCase. It makes a failing case show its name instead of the raw bytes of the
// struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class SerialPortName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SerialPortName, MapsToADevicePath) { EXPECT_EQ(DevicePathForName(GetParam().name), GetParam().path); }

// The device number is one less than the COM number, so COM199 gives ttyS198. COM0 would give -1
// and has to map to the empty path, as do a leading zero, a missing number and trailing
// characters.
INSTANTIATE_TEST_SUITE_P(Serial, SerialPortName,
                         ::testing::Values(NameCase{"COM1", "/dev/ttyS0"}, NameCase{"COM3", "/dev/ttyS2"},
                                           NameCase{"com4", "/dev/ttyS3"}, NameCase{"\\\\.\\COM10", "/dev/ttyS9"},
                                           NameCase{"\\\\.\\COM199", "/dev/ttyS198"},
                                           NameCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           NameCase{"/dev/pts/7", "/dev/pts/7"}, NameCase{"COM0", ""},
                                           NameCase{"COM01", ""}, NameCase{"COM", ""}, NameCase{"COM1x", ""},
                                           NameCase{"LPT1", ""}, NameCase{"", ""}));

// A pseudo-terminal pair; the port opens the slave by its path.
class SerialPty : public ::testing::Test {
protected:
    // A fatal assertion here skips the test body, but TearDown still runs, so the members must
    // hold values it can cope with at each point of failure.
    void SetUp() override {
        char name[128] = {};
        int slave = -1;
        ASSERT_EQ(::openpty(&master_, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        path_ = name;
        OpenResult opened = OpenSerialPort(path_);
        ASSERT_EQ(opened.status, OpenStatus::Ok) << OpenStatusText(opened.status) << " " << opened.error;
        port_ = std::move(opened.port);
        ASSERT_TRUE(port_->configure());
    }
    // The port is released while its master is still open. master_ is -1 when openpty failed or
    // when a test closed the master itself, and the check keeps that descriptor from being closed
    // twice.
    void TearDown() override {
        port_.reset();
        if (master_ >= 0) ::close(master_);
    }

    // A short write counts as a failure. The fatal assertion returns only from this helper, so the
    // calling test carries on.
    void FromMaster(const Bytes& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // `expected` decides when to stop and is not a cap: the last read may add up to `chunk` bytes,
    // so the result can be longer. After three seconds whatever has arrived is returned, and the
    // caller's comparison reports the shortfall.
    Bytes ReadAll(std::size_t expected, std::size_t chunk) {
        Bytes out;
        const auto deadline = Clock::now() + milliseconds(3000);
        while (out.size() < expected && Clock::now() < deadline) {
            if (port_->waitReadable(milliseconds(100)) != WaitResult::Readable) continue;
            std::vector<std::uint8_t> buffer(chunk);
            const std::size_t n = port_->read(buffer);
            out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        }
        return out;
    }

    int master_ = -1;
    std::string path_;
    std::unique_ptr<Port> port_;
};

TEST_F(SerialPty, IsRecognisedAndIgnoresWhatItCannotDo) {
    EXPECT_TRUE(port_->isPseudoTerminal());
    EXPECT_EQ(port_->devicePath(), path_);
    EXPECT_TRUE(port_->setDtr(true));
    EXPECT_TRUE(port_->setRts(true));
    EXPECT_TRUE(port_->setRts(false));
    EXPECT_FALSE(port_->carrierDetected());
    EXPECT_TRUE(port_->configure()) << "a second configure on a pseudo-terminal is not a failure";
}

TEST_F(SerialPty, CarrierComesFromTheInstalledSource) {
    struct Fixed : CarrierSource {
        bool on = true;
        bool carrierDetected() override { return on; }
    };
    auto source = std::make_shared<Fixed>();
    port_->setCarrierSource(source);
    EXPECT_TRUE(port_->carrierDetected());
    // The port shares the source with the test, so this change must show in the next query without
    // installing the source again.
    source->on = false;
    EXPECT_FALSE(port_->carrierDetected());
    port_->setCarrierSource(nullptr);
    EXPECT_FALSE(port_->carrierDetected());
}

TEST_F(SerialPty, SecondOpenIsBusy) {
    const OpenResult second = OpenSerialPort(path_);
    EXPECT_EQ(second.status, OpenStatus::Busy);
    EXPECT_EQ(second.port, nullptr);
}

// Besides the mark look-alikes, the data holds bytes a terminal in its usual line mode would act
// on: 0x0D becomes a line feed, 0x03 raises an interrupt and 0x7F erases. With 15 bytes, chunk
// size 1 needs 15 reads and size 2 at least 8, so doubled bytes get split at many places.
TEST_F(SerialPty, BytesPassUnchangedInAnyChunkSize) {
    // Runs of 0xFF, 0xFF 0x00 pairs (which look like error marks) and line ends.
    const Bytes sent = {0xFF, 0xFF, 0xFF, 0x06, 0x00, 0xFF, 0x00, 0x0A, 0x0D, 0x7F, 0x03, 0xFF, 0x00, 0x00, 0xFF};
    for (std::size_t chunk : {1u, 2u, 3u, 50u}) {
        FromMaster(sent);
        EXPECT_EQ(ReadAll(sent.size(), chunk), sent) << "chunk " << chunk;
    }
    // Raw mode: nothing is echoed to the other side.
    pollfd p{master_, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 20), 0);
}

TEST_F(SerialPty, WriteReachesTheOtherSide) {
    const Bytes frame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81};
    const WriteResult written = port_->write(frame);
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.written, frame.size());
    Bytes got(frame.size());
    std::size_t have = 0;
    const auto deadline = Clock::now() + milliseconds(3000);
    // One read on the master may return only part of the frame, so the pieces are collected at
    // increasing offsets.
    while (have < got.size() && Clock::now() < deadline) {
        const ssize_t n = ::read(master_, got.data() + have, got.size() - have);
        if (n > 0) have += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, frame);
}

TEST_F(SerialPty, PurgeDropsQueuedInput) {
    FromMaster({1, 2, 3});
    // Waiting first makes sure input has reached the port; otherwise the purge could run on an
    // empty queue and prove nothing.
    ASSERT_EQ(port_->waitReadable(milliseconds(3000)), WaitResult::Readable);
    port_->purgeInput();
    EXPECT_EQ(port_->queuedInput(), 0u);
    std::uint8_t b[4];
    EXPECT_EQ(port_->read(b), 0u);
}

TEST_F(SerialPty, WaitEndsOnInterruptOrTimeOut) {
    EXPECT_EQ(port_->waitReadable(milliseconds(10)), WaitResult::Timeout);
    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(20));
        port_->interrupt();
    });
    // There is no time-out here, so a lost wake-up would hang the test. An interrupt() that comes
    // before the wait starts must therefore be remembered.
    EXPECT_EQ(port_->waitReadable(milliseconds(-1)), WaitResult::Interrupted);
    waker.join();
}

TEST_F(SerialPty, AHungUpDeviceDoesNotWakeTheWaiterAgain) {
    ::close(master_);
    master_ = -1;
    EXPECT_EQ(port_->waitReadable(milliseconds(1000)), WaitResult::HungUp);
    // From now on the wait blocks until interrupted or timed out: no spinning.
    const auto start = Clock::now();
    EXPECT_EQ(port_->waitReadable(milliseconds(50)), WaitResult::HungUp);
    // The limit is 5 ms below the requested 50 ms to allow for timer rounding; a wait that
    // returned at once would fail it.
    EXPECT_GE(Clock::now() - start, milliseconds(45));
    port_->interrupt();
    EXPECT_EQ(port_->waitReadable(milliseconds(-1)), WaitResult::Interrupted);
}


// ---- Un-marking ----

struct MarkCase {
    const char* name;
    Bytes chunks1;     // appended first
    Bytes chunks2;     // appended after the first take
    Bytes expected;    // what both takes deliver together
    std::size_t left;  // bytes still pending at the end
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class SerialMarkedInput : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SerialMarkedInput, TurnsMarksBackIntoData) {
    const MarkCase& c = GetParam();
    MarkedInput in;
    Bytes out(64);
    in.append(c.chunks1);
    std::size_t n = in.take(out);
    in.append(c.chunks2);
    // The second take writes behind the first. For split_double the first take delivers 5 and
    // holds back the lone 0xFF, then the second 0xFF completes the pair, so n goes from 1 to 2.
    n += in.take(std::span(out).subspan(n));
    out.resize(n);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(in.size(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Serial, SerialMarkedInput,
    ::testing::Values(MarkCase{"plain", {1, 2, 3}, {}, {1, 2, 3}, 0},
                      MarkCase{"doubled_ff", {0xFF, 0xFF, 7}, {}, {0xFF, 7}, 0},
                      MarkCase{"error_mark", {0xFF, 0x00, 0x41, 9}, {}, {'F', 9}, 0},
                      MarkCase{"split_double", {5, 0xFF}, {0xFF}, {5, 0xFF}, 0},
                      MarkCase{"split_error_mark", {0xFF, 0x00}, {0x33, 1}, {'F', 1}, 0},
                      MarkCase{"incomplete_at_end", {4, 0xFF, 0x00}, {}, {4}, 2}));

TEST(SerialMarkedInputLimits, NeverWritesPastTheBufferAndKeepsTheRest) {
    MarkedInput in;
    in.append(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1});
    Bytes out(1);
    EXPECT_EQ(in.take(out), 1u);
    EXPECT_EQ(out[0], 0xFF);
    // One delivered 0xFF uses up two raw bytes, so three of the five remain: another pair and the
    // 1.
    EXPECT_EQ(in.size(), 3u);
    EXPECT_TRUE(in.hasComplete());
    EXPECT_EQ(in.take(std::span<std::uint8_t>()), 0u);
}

// Bytes keep arriving while the sender purges: the receive thread's reads
// and un-marking and the purges must never overlap.
TEST_F(SerialPty, PurgingWhileBytesArriveAndAreReadIsSafe) {
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> delivered{0};
    // The feeder never blocks in a write: once the reader and the purges
    // have stopped, a full input queue would keep it from seeing `stop`.
    const int flags = ::fcntl(master_, F_GETFL);
    ASSERT_GE(flags, 0);
    ASSERT_EQ(::fcntl(master_, F_SETFL, flags | O_NONBLOCK), 0);
    std::thread feeder([&] {
        // 0xFF-rich: doubled marks, error marks and marks cut at the end of a write.
        const Bytes pattern = {0xFF, 0xFF, 0x01, 0xFF, 0x00, 0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFF};
        while (!stop.load()) {
            const ssize_t n = ::write(master_, pattern.data(), pattern.size());
            if (n < 0 && errno != EAGAIN && errno != EINTR) break;
            if (n < 0) {
                pollfd p{master_, POLLOUT, 0};
                (void)::poll(&p, 1, 10);
            }
            std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        // As the receive thread: wait, then read up to 50 bytes at a time.
        std::uint8_t buffer[50];
        while (!stop.load()) {
            // The short time-out lets the loop look at `stop` even when no input arrives.
            if (port_->waitReadable(milliseconds(20)) != WaitResult::Readable) continue;
            delivered += port_->read(buffer);
        }
    });
    const auto end = Clock::now() + milliseconds(2500);
    int purges = 0;
    while (Clock::now() < end) {
        port_->purgeInput();
        (void)port_->queuedInput();
        ++purges;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    feeder.join();
    // This cuts short a wait the reader may still be in. If the reader has already left its loop,
    // the interrupt stays pending for the next wait.
    port_->interrupt();
    reader.join();
    // FromMaster below expects its whole write to be taken, so the master goes back to its earlier
    // blocking mode.
    ASSERT_EQ(::fcntl(master_, F_SETFL, flags), 0);
    // With a 200 microsecond sleep per pass, 2.5 seconds allow at most 12500 purges; the low bound
    // leaves room for a slow machine.
    EXPECT_GT(purges, 100);
    EXPECT_GT(delivered.load(), 0u);

    // The port still works: after a purge, what arrives is read whole.
    port_->purgeInput();
    std::uint8_t drain[256];
    // An interrupt left over from above can end this loop on its first wait; the purge after it
    // still drops what is queued.
    while (port_->waitReadable(milliseconds(50)) == WaitResult::Readable) {
        if (port_->read(drain) == 0) break;
    }
    port_->purgeInput();
    FromMaster({0x10, 0xFF, 0xFF, 0x20});
    const Bytes got = ReadAll(3, 8);
    ASSERT_FALSE(got.empty());
    // The feeder's pattern has no 0x10, so a stale byte left in front would show up here.
    EXPECT_EQ(got.front(), 0x10);
}

TEST(SerialOpen, RefusesWhatIsNotATerminal) {
    EXPECT_EQ(OpenSerialPort("/dev/null").status, OpenStatus::NotTerminal);
    EXPECT_EQ(OpenSerialPort("/dev/tavrix-missing").status, OpenStatus::NotFound);
    // LPT1 maps to an empty path, which is reported like a missing device.
    EXPECT_EQ(OpenSerialPort("LPT1").status, OpenStatus::NotFound);
    char path[] = "/tmp/tavrix-serial-XXXXXX";
    // mkstemp replaces the X characters in place, which is why `path` is a writable array.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(OpenSerialPort(path).status, OpenStatus::NotTerminal);
    ::unlink(path);
    EXPECT_EQ(OpenSerialPort(path).status, OpenStatus::NotFound);
    // The failed open must not have created the file again.
    EXPECT_NE(::access(path, F_OK), 0);
}

}  // namespace
}  // namespace tvx::serial
