// Page 6.3, the key test: after "启动" a worker asks the instrument for its
// key states (command 244) every 200 ms and the page shows each of the four
// local keys as pressed or not, until "停止" or a page switch. Showing the
// page sends nothing and draws every key released. Each answer reaches the
// page as a copy of the record posted to the user-interface thread; one
// arriving after the stop was asked for is dropped.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_worker.h"

namespace tvx::pages {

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

    // One key: where its bit is in the answer, and its controls.
    struct Key {
        const char* name;
        int byte;
        std::uint8_t bit;
        int stateText;
        int pressedPicture;    // bitmap 19059
        int releasedPicture;   // bitmap 19060
    };
    static constexpr std::array<Key, 4> kKeys{{
        {"+Z", 0, 0x02, 19020, 19141, 19033},
        {"-Z", 0, 0x04, 19028, 19143, 19144},
        {"+S", 0, 0x10, 19021, 19142, 19032},
        {"-S", 2, 0x01, 19031, 19146, 19145},
    }};

    // The pressed mask of an answer: bit i for key i of kKeys, set when
    // the key's bit in the answer is 0.
    static std::uint8_t PressedMask(const std::array<std::uint8_t, 5>& keyStates);

    explicit CKeyTestDlg(const plugin::PageEntry& entry);
    ~CKeyTestDlg() override;

    void StopWorker() override { StopKeyTest(); }

    bool Testing() const { return worker_.Running(); }
    std::uint8_t ShownMask() const { return pressedMask_; }

    // The two buttons (also called by tests).
    void OnStart();
    void OnStop();

protected:
    void Refresh() override;
    void InitPage() override;

private:
    void ShowAllReleased();
    void ShowKeyStates(std::uint8_t mask);
    void StopKeyTest();

    std::uint8_t pressedMask_ = 0;
    std::atomic<bool> stopRequested_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages
