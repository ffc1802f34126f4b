// Page 6.3, the key test: after "启动" a worker asks the instrument for its
// key states (command 244) every 200 ms and the page shows each of the four
// local keys as pressed or not, until "停止" or a page switch. Showing the
// page sends nothing and draws every key released. Each answer reaches the
// page through the user-interface thread (one showing of the latest answer
// queued at a time); one arriving after the stop was asked for is dropped.
//
// The keys and the timing are the entry's PictureKeyTestOptions: the
// standard four by default; the displacer family's three keys polled one
// after the other, with the wait before the start, says so on its entry.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/page_worker.h"

namespace tvx::pages {

// One key of the picture key test: where its bit is in the answer (0: held
// down), and its controls.
struct PictureKey {
    const char* name;
    int byte;
    std::uint8_t bit;
    int stateText;
    int pressedPicture;    // bitmap 19059
    int releasedPicture;   // bitmap 19060
};

// The options of the picture key test on its entry; the defaults are the
// standard page's.
struct PictureKeyTestOptions {
    struct Font {
        int control;
        int size;
    };
    std::vector<PictureKey> keys{
        {"+Z", 0, 0x02, 19020, 19141, 19033},
        {"-Z", 0, 0x04, 19028, 19143, 19144},
        {"+S", 0, 0x10, 19021, 19142, 19032},
        {"-S", 2, 0x01, 19031, 19146, 19145},
    };
    // The pause after each poll, and the further one after an answer that
    // changed what the page shows.
    std::chrono::milliseconds pollPause{200};
    std::chrono::milliseconds changePause{100};
    // The wait cursor's time of "启动" (after the worker started, or before
    // it with `waitBeforeStart`) and of "停止" (before the stop, or after the
    // run flag was cleared with `clearBeforeStopWait`).
    std::chrono::milliseconds buttonWait{500};
    bool waitBeforeStart = false;
    bool clearBeforeStopWait = false;
    // Showing the page draws every key released (false: the display stays
    // as the last test left it).
    bool releasedOnShow = true;
    // "停止" draws every key released, the state texts kept.
    bool releasedOnStop = false;
    // Font heights of the captions that differ from the page's.
    std::vector<Font> fonts{};
    // The plain box a page switch shows before it stops a running test.
    std::optional<plugin::PageBox> leftBox = std::nullopt;
};

class CKeyTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19043;
    static constexpr int kCommandKeys = 244;
    static constexpr int kStartButton = 19000;
    static constexpr int kStopButton = 19001;
    static constexpr const char* kPressedText = "按下";
    static constexpr const char* kReleasedText = "未按下";
    // The wait cursor's time after "启动" and before "停止" stops the test.
    static constexpr std::chrono::milliseconds kButtonWait{500};
    // The most keys a page shows (the rest of a longer table is left out).
    static constexpr std::size_t kMaxKeys = 8;

    using Key = PictureKey;
    // The standard keys (the default options').
    static constexpr std::array<Key, 4> kKeys{{
        {"+Z", 0, 0x02, 19020, 19141, 19033},
        {"-Z", 0, 0x04, 19028, 19143, 19144},
        {"+S", 0, 0x10, 19021, 19142, 19032},
        {"-S", 2, 0x01, 19031, 19146, 19145},
    }};

    // The pressed mask of an answer: bit i for key i of kKeys (or of
    // `keys`), set when the key's bit in the answer is 0; a key byte past
    // the answer reads as released.
    static std::uint8_t PressedMask(const std::array<std::uint8_t, 5>& keyStates);
    static std::uint8_t PressedMask(const std::vector<Key>& keys, const std::array<std::uint8_t, 5>& keyStates);

    explicit CKeyTestDlg(const plugin::PageEntry& entry);
    ~CKeyTestDlg() override;

    // A page switch stops the test. With the options' box: a running test
    // only, after the box, as "停止" stops it.
    void StopWorker() override;
    const PictureKeyTestOptions& Options() const;

    bool Testing() const { return worker_.Running(); }
    std::uint8_t ShownMask() const { return pressedMask_; }

    // The two buttons (also called by tests).
    void OnStart();
    void OnStop();

protected:
    void Refresh() override;
    void InitPage() override;
    void StyleLabels() override;

private:
    std::size_t KeyCount() const;
    void ShowAllReleased();
    void ShowKeyStates(std::uint8_t mask);
    void StopKeyTest();

    std::uint8_t pressedMask_ = 0;
    // The mask the texts and pictures show (none after ShowAllReleased,
    // which leaves the texts).
    std::optional<std::uint8_t> displayed_;
    std::atomic<bool> stopRequested_{false};
    // What the latest answer shows, and whether a showing of it is already posted.
    std::atomic<std::uint8_t> latestMask_{0};
    std::atomic<bool> showPosted_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages
