/*
 * Runs the offline page against simulated instruments through a real host transport and a loaded
 * plug-in, so that tests can compare the requests an instrument received. A test starts and
 * connects an instrument, gets a file by OnlineSave or WriteFile, shows it with OpenFile and then
 * calls Download. Progress calls are recorded in globals on their way to the host. The functions
 * at the end fold, print and build request data for the comparisons.
 */
#include "offline_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "app/device_table.h"
#include "tvx/pages/offline/offline_file_dlg.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::offline::testing {

namespace {

// The link and the simulator run at a tenth of the line's pace unless the
// environment says otherwise (read once, at the first transaction).
[[maybe_unused]] const bool g_timeScaled = ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0;

// Global because the callback is a plain function with no object to carry the record; the mutex
// guards the vector below.
std::mutex g_progressMutex;
std::vector<int> g_progress;

// SetProgressSteps as the plug-in gets it: recorded, then the host's.
void RecordProgressSteps(int n) {
    {
        // The inner block releases the lock before the host's callback runs, so that call is not
        // made with the mutex held.
        std::lock_guard lock(g_progressMutex);
        g_progress.push_back(n);
    }
    tvx::host::HostHartCallbacks().setProgressSteps(n);
}

// Answers an online save without a user: the device counts as open, the path is fixed in advance,
// and a message fails the test. Commands go through the fixture's transport, which is held by
// reference and must outlive this object.
class SaveHost : public tvx::save::OnlineSaveHost {
public:
    SaveHost(tvx::host::HostTransport& transport, std::filesystem::path path)
        : transport_(transport), path_(std::move(path)) {}

    bool DeviceOpen() override { return true; }
    std::optional<std::filesystem::path> AskSavePath() override { return path_; }
    void ShowMessage(std::string_view text) override { ADD_FAILURE() << "online save: " << text; }
    void ClearRequest() override { transport_.SetHartRequest(0, nullptr); }
    // The transport reports success as exactly 1; every other result counts as failure.
    bool SendCommand(int command) override { return transport_.SendHartCommand(command) == 1; }
    void SetProgressSteps(int steps) override { transport_.SetProgressSteps(steps); }
    tvx::hart::HostDeviceRecord Record() override { return transport_.Record(); }
    std::string MakerName(std::uint8_t maker, std::uint8_t type) override {
        return tvx::host::LookupMakerName(tvx::texts::ProgramFolder(), maker, type);
    }
    std::string ModelName(std::uint8_t maker, std::uint8_t type) override {
        return tvx::host::LookupModelName(tvx::texts::ProgramFolder(), maker, type);
    }

private:
    tvx::host::HostTransport& transport_;
    std::filesystem::path path_;
};

}  // namespace

// Returns a copy made under the lock, so the caller can walk through it while further calls are
// recorded.
std::vector<int> ProgressCalls() {
    std::lock_guard lock(g_progressMutex);
    return g_progress;
}

void ClearProgressCalls() {
    std::lock_guard lock(g_progressMutex);
    g_progress.clear();
}

// The transport is installed before the plug-in loader is made. The progress record is cleared
// because, being global, it still holds the calls of earlier tests.
void OfflineRoad::SetUp() {
    UiTest::SetUp();
    char pattern[] = "/tmp/sarnive-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    transport_ = std::make_unique<tvx::host::HostTransport>(link_);
    tvx::host::InstallHostTransport(transport_.get());
    loader_ = std::make_unique<tvx::host::PluginModule>(tvx::texts::ProgramFolder());
    ClearProgressCalls();
}

void OfflineRoad::TearDown() {
    // The plug-in goes first (its page with it), then the link, then the
    // dialog layer.
    loader_.reset();
    // The pointer is null when SetUp stopped before creating the transport.
    if (transport_) transport_->ClosePort();
    // Uninstalled before it is destroyed, so the host is not left with a dangling pointer.
    tvx::host::InstallHostTransport(nullptr);
    transport_.reset();
    for (auto& instrument : instruments_) instrument->stop();
    instruments_.clear();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing during the teardown.
    std::filesystem::remove_all(folder_, ec);
    UiTest::TearDown();
}

// The reference stays good until TearDown, because the vector holds pointers and its growth does
// not move the simulators.
sim::Simulator& OfflineRoad::StartInstrument(const std::string& model, std::uint8_t pollingAddress) {
    std::string error;
    auto instrument = sim::Simulator::StartModel(model, pollingAddress, &error);
    if (!instrument) {
        ADD_FAILURE() << "simulator " << model << ": " << error;
        // A reference must be returned and there is none to give, so the run ends after the reason
        // is recorded.
        std::abort();
    }
    instruments_.push_back(std::move(instrument));
    return *instruments_.back();
}

// Port, carrier source and polling address must be set before command 0 goes out. A failed
// assertion leaves only this function, so connected_ is set only once the instrument has answered.
void OfflineRoad::Connect(sim::Simulator& instrument, std::uint8_t pollingAddress) {
    ASSERT_EQ(transport_->OpenPort(instrument.portPath()), 1);
    transport_->WithLink([&](tvx::link::HartLink& link) { link.SetCarrierSource(instrument.carrierSource()); });
    transport_->SetPollingAddress(pollingAddress);
    transport_->SetHartRequest(0, nullptr);
    ASSERT_EQ(transport_->SendHartCommand(0), 1) << "the instrument does not answer command 0";
    connected_ = &instrument;
}

// The path is returned even if the save failed; the failure is recorded without ending the test.
std::filesystem::path OfflineRoad::OnlineSave(const std::string& name) {
    const std::filesystem::path path = folder_ / name;
    SaveHost host(*transport_, path);
    const tvx::save::OnlineSaveResult result = tvx::save::RunOnlineSave(host);
    EXPECT_EQ(result, tvx::save::OnlineSaveResult::Saved) << tvx::save::OnlineSaveResultName(result);
    return path;
}

std::filesystem::path OfflineRoad::WriteFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The recording callback must be in place when the plug-in is loaded, and the path must be passed
// before the page is selected, since showing the page reads the file at once.
void OfflineRoad::OpenFile(const std::filesystem::path& path) {
    tvx::hart::HartCallbacks callbacks = tvx::host::HostHartCallbacks();
    callbacks.setProgressSteps = &RecordProgressSteps;
    ASSERT_TRUE(tvx::host::PluginLoader(*loader_, "Sarnive.dll", callbacks, nullptr)) << loader_->Record().error;
    ASSERT_TRUE(loader_->PassSaveFilePath(path.string()));
    loader_->MarkRunning();
    ASSERT_TRUE(loader_->SelectPage(1, 1));
    ASSERT_NE(Page(), nullptr) << "the offline page did not show";
}

// Looks the dialog up anew each time and gives null when it is not there. The field helpers below
// use the result unchecked, so they need a successful OpenFile first.
ui::Dialog* OfflineRoad::Page() const {
    const ui::Window w = ui::test::FindDialog(kOfflineDialogId);
    return w ? w.OwnerDialog() : nullptr;
}

std::string OfflineRoad::Field(int id) const { return Page()->GetItemText(id); }

void OfflineRoad::SetField(int id, const std::string& text) { Page()->SetItemText(id, text); }

int OfflineRoad::Selection(int id) const { return Page()->GetCombo(id).GetCurSel(); }

void OfflineRoad::Choose(int id, int index) { EXPECT_TRUE(ui::test::Select(Page()->GetCombo(id), index)); }

// Returns the requests of this download alone: the log is cleared once the instrument is idle. The
// question must be answered in advance because it appears during the click, and thenBox comes
// after it. With an answer other than yes, OnDownload stops before sending.
std::vector<sim::RequestRecord> OfflineRoad::Download(sim::Simulator& instrument, int answer,
                                                      std::optional<std::string> thenBox) {
    EXPECT_TRUE(instrument.waitIdle(kBound));
    instrument.clearRequests();
    ClearProgressCalls();
    ui::test::ExpectMessageBox(answer, std::string(kDownloadQuestion));
    if (thenBox) ui::test::ExpectMessageBox(ui::kIdOk, *thenBox);
    EXPECT_TRUE(ui::test::Click(*Page(), kDownloadButton));
    EXPECT_TRUE(instrument.waitIdle(kBound));
    return FoldRetries(instrument.requestsToUs());
}

// Merges only neighbours with equal frames: A A B A becomes A B A. Two equal requests sent on
// purpose in direct succession therefore also count as one.
std::vector<sim::RequestRecord> FoldRetries(const std::vector<sim::RequestRecord>& log) {
    std::vector<sim::RequestRecord> out;
    for (const sim::RequestRecord& r : log)
        if (out.empty() || out.back().frame != r.frame) out.push_back(r);
    return out;
}

// Command 17 with the bytes 1 and 171 gives "17 [01 AB]"; without data it gives "17 []".
std::string Render(const sim::RequestRecord& r) {
    std::string out = std::to_string(r.command) + " [";
    for (std::size_t i = 0; i < r.data.size(); ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", r.data[i]);
        out += (i ? " " : "") + std::string(b);
    }
    return out + "]";
}

std::string Render(const std::vector<sim::RequestRecord>& rs) {
    std::string out;
    for (const auto& r : rs) out += Render(r) + "\n";
    return out;
}

// Takes ints so that values such as 0xFF need no cast; only the low byte is kept, so 256 would
// become 0.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Uses the simulator's own packing, so the expected bytes do not depend on the plug-in's packing
// code.
std::vector<std::uint8_t> Packed(const std::string& text, std::size_t chars) {
    std::vector<std::uint8_t> out;
    sim::wire::PutPacked(out, text, chars);
    return out;
}

std::vector<std::uint8_t> Float(float value) { return ::tvx::plugin::testing::FloatBytes(value); }

}  // namespace tvx::pages::offline::testing
