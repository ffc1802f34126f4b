/*
 * Runs instrument commands over the link for several threads and shows their course in the window.
 * A caller stores request bytes, sends the command, then reads the answer; both belong to the
 * calling thread, while the link, record, log and progress are shared under separate mutexes. An
 * exchange holds the link mutex and takes the log, record and progress mutexes inside it, one
 * after the other, so code holding one of those three must not ask for the link. The C functions
 * at the end forward to the installed transport.
 */
#include "tvx/host/host_transport.h"

#include <algorithm>
#include <atomic>
#include <shared_mutex>

#include "tvx/hart/response_decoders.h"

namespace tvx::host {

HostTransport::HostTransport(link::HartLink& link, CmdWarnTexts texts)
    : link_(link), texts_(std::move(texts)) {
    // A transaction of the user-interface thread keeps the windows served.
    link_.SetWaitHook([this] {
        HostUi* ui;
        {
            std::lock_guard lock(uiMutex_);
            ui = ui_;
        }
        if (ui && ui->OnUiThread()) ui->ServeWhileBusy();
    });
}

// The hook captures this, so it goes first. Installing null then waits for C calls still running,
// so the destructor must not run inside one of them on the same thread.
HostTransport::~HostTransport() {
    link_.SetWaitHook({});
    if (InstalledHostTransport() == this) InstallHostTransport(nullptr);
}

void HostTransport::SetUi(HostUi* ui) {
    std::lock_guard lock(uiMutex_);
    ui_ = ui;
}

void HostTransport::SetTexts(CmdWarnTexts texts) {
    std::lock_guard lock(logMutex_);
    texts_ = std::move(texts);
}

// Without a window fn is dropped. A posted fn can run after the caller has returned, so it must
// capture by value. A direct one runs under the mutexes its caller holds, which is why a window
// call must not come back into the transport.
template <class Fn>
void HostTransport::OnUi(Fn&& fn) {
    HostUi* ui;
    {
        std::lock_guard lock(uiMutex_);
        ui = ui_;
    }
    if (!ui) return;
    if (ui->OnUiThread()) {
        fn(*ui);
    } else {
        ui->Post([ui, task = std::forward<Fn>(fn)]() mutable { task(*ui); });
    }
}

// ---- The five functions ----

namespace {
// Set while this thread runs a transaction: the windows served from its
// waits (a timer, posted work) cannot start a second one inside it.
thread_local bool t_inTransaction = false;
}  // namespace

bool HostTransport::CloseWaiting() {
    HostUi* ui;
    {
        std::lock_guard lock(uiMutex_);
        ui = ui_;
    }
    return ui != nullptr && ui->CloseWaiting();
}

// Gives 1 for an accepted, complete answer and 0 otherwise. Both early returns come before the
// wait cursor is set, so they have nothing to undo.
int HostTransport::SendHartCommand(int command) {
    if (t_inTransaction) return 0;
    if (CloseWaiting()) {
        // The window is being closed: the running exchange ends here, and
        // the closing (the plug-in's end, the port) follows it.
        exchanges_.Local().request.clear();
        exchanges_.Local().response.fill(0);
        return 0;
    }
    struct Mark {
        Mark() { t_inTransaction = true; }
        ~Mark() { t_inTransaction = false; }
    } mark;
    OnUi([](HostUi& ui) { ui.SetWaitCursor(true); });
    ThreadExchange& mine = exchanges_.Local();
    // Taken before the identity check, so the bytes are used up even when nothing is sent and
    // cannot go out with a later command.
    const std::vector<std::uint8_t> request = std::move(mine.request);
    mine.request.clear();   // this command only
    mine.lastSucceeded = -1;
    int result = 0;
    {
        std::lock_guard lock(linkMutex_);
        const auto command8 = static_cast<std::uint8_t>(command & 0xFF);
        // Command 0 may go out without an identity, since its answer brings one. With none held,
        // command 3 returns 0 and sets the bar to 0. The low byte decides, so 256 counts as
        // command 0.
        if (command8 != 0 && !identityHeld_.load()) {
            // No identity: a long frame would go to the broadcast address,
            // for no instrument in particular. Nothing is sent.
            mine.response.fill(0);
            std::lock_guard progressLock(progressMutex_);
            ShowProgress(progress_.Reset(), true);
        } else {
            result = RunExchange(command, command8, request, mine);
        }
    }
    OnUi([](HostUi& ui) {
        ui.SetWaitCursor(false);
        ui.RepaintNow();
    });
    return result;
}

int HostTransport::RunExchange(int command, std::uint8_t command8, const std::vector<std::uint8_t>& request,
                               ThreadExchange& mine) {
    int result = 0;
    {
        const link::TransactionOutcome outcome = link_.Transact(command8, request);
        if (outcome.ok) {
            const link::HartResponseBuffer answer = link_.Response();
            mine.response = answer.bytes;
            // A failing code skips the decoding, so record, addresses and identity stay as they
            // were, while the caller can still read the answer bytes.
            if (CheckAndLogResponse(command, answer.responseCode(), answer.deviceStatus())) {
                bool whole = true;
                {
                    std::lock_guard recordLock(recordMutex_);
                    // A short answer (one without a field its layout needs)
                    // is a failed transaction and changes no record field.
                    whole = hart::DecodeHostResponse(command, hart::AnswerData(mine.response), record_).Complete();
                    // The link must take the new address before pollingAddress_ is copied from it
                    // below, or GetPollingAddress would go on giving the old one.
                    if (whole && command8 == 6) link_.SetPollingAddress(record_.pollingAddress);
                    // A command-0 answer without the whole identity leaves
                    // no identity: nothing goes to the instrument found before,
                    // and a device open on it has lost it.
                    if (!whole && command8 == 0) {
                        // An identity must have been held to be lost: a first command 0 with a
                        // short answer leaves identityLost_ unchanged.
                        if (identityHeld_.exchange(false)) identityLost_ = true;
                        hart::ForgetIdentity(record_);
                    } else if (command8 == 0) {
                        identityHeld_ = true;
                        identityLost_ = false;
                    }
                    if (command8 == 0) link_.SetLongAddress(record_.longAddress);
                }
                pollingAddress_ = link_.PollingAddress();
                if (!whole) LogShortAnswer(link_.PollingAddress(), command);
                result = whole ? 1 : 0;
                if (whole) mine.lastSucceeded = command;
            }
            std::lock_guard progressLock(progressMutex_);
            // The step is shown first and the bar then falls to 0 if the command failed; later
            // successes move nothing until steps are announced again.
            ShowProgress(progress_.Advance(), false);
            if (result == 0) ShowProgress(progress_.Reset(), true);
        } else {
            // No answer: the thread's buffer holds none, so an earlier
            // answer's code is never read as this command's.
            mine.response.fill(0);
            LogNoResponse();
            std::lock_guard progressLock(progressMutex_);
            ShowProgress(progress_.Reset(), true);
        }
    }
    return result;
}

void HostTransport::GetHartResponse(std::uint8_t* buffer) {
    if (!buffer) return;
    const ThreadExchange& mine = exchanges_.Local();
    std::copy(mine.response.begin(), mine.response.end(), buffer);
}

// Returns how many bytes were kept, so a caller can see that its data was cut. Null data gives an
// empty request whatever the length.
std::uint32_t HostTransport::SetHartRequest(std::uint32_t length, const std::uint8_t* data) {
    ThreadExchange& mine = exchanges_.Local();
    const std::uint32_t n = data ? std::min<std::uint32_t>(length, hart::kMaxRequestData) : 0;
    mine.request.assign(data, data + n);
    return n;
}

int HostTransport::GetPollingAddress() { return pollingAddress_.load(); }

void HostTransport::SetProgressSteps(int n) {
    // The last successful command is logged as answered too short, and once only, because
    // lastSucceeded is then cleared. The value still goes on to SetSteps like any other count.
    if (n == kHartAnswerRefused) {
        ThreadExchange& mine = exchanges_.Local();
        if (mine.lastSucceeded >= 0) LogShortAnswer(GetPollingAddress(), mine.lastSucceeded);
        mine.lastSucceeded = -1;
    }
    std::lock_guard lock(progressMutex_);
    const auto position = progress_.SetSteps(n);
    ShowProgress(position, n <= 0);
}

void HostTransport::ShowProgress(std::optional<int> position, bool repaint) {
    if (!position) return;
    progressPosition_ = *position;
    OnUi([p = *position, repaint](HostUi& ui) {
        ui.SetProgressPosition(p);
        if (repaint) ui.RepaintNow();
    });
}

int HostTransport::ProgressPosition() const {
    std::lock_guard lock(progressMutex_);
    return progressPosition_;
}

// ---- The message log ----

bool HostTransport::CheckAndLogResponse(int command, std::uint8_t responseCode,
                                        std::uint8_t deviceStatus) {
    std::lock_guard lock(logMutex_);
    if (log_.ClearIfFull()) {
        ++*logGeneration_;
        OnUi([](HostUi& ui) { ui.ClearLog(); });
    }
    if (const auto text = AnswerLogText(command, responseCode, deviceStatus, texts_)) {
        const std::string& line = log_.AddNumbered(*text);
        // The generation lets a posted line notice a clear that overtook it. A worker posts a line
        // at generation 3, the window's thread clears the log and makes it 4, and the task then
        // drops its line. The capture copies the string, since the reference into the log does not
        // outlive a clear.
        OnUi([line, shown = logGeneration_, generation = logGeneration_->load()](HostUi& ui) {
            if (generation == shown->load()) ui.AddLogLine(line);
        });
    }
    return !ResponseCodeFails(responseCode);
}

// Does not empty a full log, so a run of unanswered commands can take it past kFullAt; the next
// answer clears it.
void HostTransport::LogNoResponse() {
    std::lock_guard lock(logMutex_);
    const std::string& line = log_.AddUnspaced(texts_.Text(kNoAnswerKey));
    OnUi([line, shown = logGeneration_, generation = logGeneration_->load()](HostUi& ui) {
        if (generation == shown->load()) ui.AddLogLine(line);
    });
}

void HostTransport::LogShortAnswer(int address, int command) {
    std::lock_guard lock(logMutex_);
    if (log_.ClearIfFull()) {
        ++*logGeneration_;
        OnUi([](HostUi& ui) { ui.ClearLog(); });
    }
    const std::string& line = log_.AddNumbered(ShortAnswerLogText(address, command, texts_));
    OnUi([line, shown = logGeneration_, generation = logGeneration_->load()](HostUi& ui) {
        if (generation == shown->load()) ui.AddLogLine(line);
    });
}

void HostTransport::ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.Clear();
    ++*logGeneration_;
    OnUi([](HostUi& ui) { ui.ClearLog(); });
}

std::vector<std::string> HostTransport::LogLines() const {
    std::lock_guard lock(logMutex_);
    return log_.Lines();
}

// ---- Port and link state ----

int HostTransport::OpenPort(std::string_view name) {
    std::lock_guard lock(linkMutex_);
    return link_.OpenCommPort(name);
}

int HostTransport::ClosePort() {
    std::lock_guard lock(linkMutex_);
    return link_.CloseCommPort();
}

bool HostTransport::HasOpenPort() const {
    std::lock_guard lock(linkMutex_);
    return link_.ReceiveThreadRunning();
}

// Changes link, published copy and record together, taking the link mutex before the record mutex
// as RunExchange does.
void HostTransport::SetPollingAddress(std::uint8_t address) {
    std::lock_guard lock(linkMutex_);
    link_.SetPollingAddress(address);
    pollingAddress_ = address;
    std::lock_guard recordLock(recordMutex_);
    record_.pollingAddress = address;
}

// Counts as having an identity, so other commands can go out without a command 0 first.
void HostTransport::SetLongAddress(const std::array<std::uint8_t, 5>& address) {
    std::lock_guard lock(linkMutex_);
    link_.SetLongAddress(address);
    identityHeld_ = true;
    identityLost_ = false;
    std::lock_guard recordLock(recordMutex_);
    record_.longAddress = address;
}

void HostTransport::ForgetIdentity() {
    std::lock_guard lock(linkMutex_);
    std::lock_guard recordLock(recordMutex_);
    hart::ForgetIdentity(record_);
    link_.SetLongAddress(record_.longAddress);
    identityHeld_ = false;
    identityLost_ = false;
}

void HostTransport::ResetLinkState() {
    std::lock_guard lock(linkMutex_);
    link_.ResetLinkState();
    pollingAddress_ = link_.PollingAddress();
}

hart::HostDeviceRecord HostTransport::Record() const {
    std::lock_guard lock(recordMutex_);
    return record_;
}

// Replaces the record only; the link's addresses and the identity flags keep their values.
void HostTransport::SetRecord(const hart::HostDeviceRecord& record) {
    std::lock_guard lock(recordMutex_);
    record_ = record;
}

// ---- The five C functions ----

namespace {

// Calls take the lock shared; installing takes it alone, so a transport is
// never replaced or removed under a call in progress.
std::shared_mutex g_installMutex;
HostTransport* g_installed = nullptr;

// The shared lock lasts for the whole transaction, so an install waits until the command has
// ended.
extern "C" int HostSendHartCommand(int command) {
    std::shared_lock lock(g_installMutex);
    return g_installed ? g_installed->SendHartCommand(command) : 0;
}

extern "C" void HostGetHartResponse(std::uint8_t* buffer) {
    std::shared_lock lock(g_installMutex);
    if (g_installed) {
        g_installed->GetHartResponse(buffer);
    } else if (buffer) {
        std::fill_n(buffer, hart::kResponseBufferSize, std::uint8_t{0});
    }
}

extern "C" std::uint32_t HostSetHartRequest(std::uint32_t length, const std::uint8_t* data) {
    std::shared_lock lock(g_installMutex);
    return g_installed ? g_installed->SetHartRequest(length, data) : 0;
}

extern "C" int HostGetPollingAddress() {
    std::shared_lock lock(g_installMutex);
    return g_installed ? g_installed->GetPollingAddress() : 0;
}

extern "C" void HostSetProgressSteps(int n) {
    std::shared_lock lock(g_installMutex);
    if (g_installed) g_installed->SetProgressSteps(n);
}

}  // namespace

// Waits until running C calls have left, so it must not be called from inside one. Null removes
// the transport.
void InstallHostTransport(HostTransport* transport) {
    std::unique_lock lock(g_installMutex);
    g_installed = transport;
}

HostTransport* InstalledHostTransport() {
    std::shared_lock lock(g_installMutex);
    return g_installed;
}

// The order must match the members of HartCallbacks. The table holds free functions, so it stays
// valid when another transport is installed.
hart::HartCallbacks HostHartCallbacks() {
    return {HostSendHartCommand, HostGetHartResponse, HostSetHartRequest, HostGetPollingAddress,
            HostSetProgressSteps};
}

}  // namespace tvx::host
