// A HartLink on the pseudo-terminal of a simulated Kestrin at polling address 3.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"

namespace tvx::link::testing {

inline const LongAddress kKestrinLong = {0xC5 & 0x3F, 0x0A, 0x12, 0x34, 0x56};
inline constexpr std::uint8_t kKestrinPolling = 3;

// Bounds for waits on the simulator: generous, since tests run side by side
// under the sanitizer; a passing test never waits that long.
inline constexpr std::chrono::milliseconds kBound{5000};

class MessageLog {
public:
    void attach(HartLink& link) {
        link.SetMessageSink([this](LinkMessageKind kind, const std::string& text) {
            std::lock_guard lock(mutex_);
            entries_.emplace_back(kind, text);
        });
    }
    std::vector<std::string> texts(LinkMessageKind kind) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [k, t] : entries_) {
            if (k == kind) out.push_back(t);
        }
        return out;
    }
    std::string all() const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& e : entries_) out += e.second + "\n";
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<LinkMessageKind, std::string>> entries_;
};

class LinkOnSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        sim = sim::Simulator::StartModel("kestrin", kKestrinPolling, &error);
        ASSERT_TRUE(sim) << error;
        messages.attach(link);
        link.ResetLinkState();
        ASSERT_EQ(link.OpenCommPort(sim->portPath()), 1) << messages.all();
        link.SetCarrierSource(sim->carrierSource());
        link.SetPollingAddress(kKestrinPolling);
        link.SetLongAddress(kKestrinLong);
    }
    void TearDown() override {
        link.CloseCommPort();
        if (sim) sim->stop();
    }

    // Requests the simulator received for itself once `count` have come in.
    std::vector<sim::RequestRecord> Requests(std::size_t count) {
        EXPECT_TRUE(sim->waitForRequests(count, kBound));
        return sim->requestsToUs();
    }

    std::unique_ptr<sim::Simulator> sim;
    MessageLog messages;
    HartLink link;
};

}  // namespace tvx::link::testing
