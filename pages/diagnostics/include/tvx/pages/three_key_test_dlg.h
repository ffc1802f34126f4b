// Page 6.3 of the Lumvar family: the three local keys ZERO, SPAN and MODE.
// After "启动" a worker asks for the key states (command 244) one poll after
// the other and the page shows for each key a text and a lamp, until
// "停止" or a page switch. Showing the page sends nothing and leaves the
// lamps and texts as they were. The worker hands each answer's key byte to
// the user-interface thread; one arriving after the stop was asked for is
// dropped.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "tvx/pages/key_lamp_static.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_worker.h"

namespace tvx::pages {

class CThreeKeyTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19043;
    static constexpr int kCommandKeys = 244;
    static constexpr int kStartButton = 19000;
    static constexpr int kStopButton = 19001;
    static constexpr const char* kPressedText = "按下";
    static constexpr const char* kReleasedText = "未按下";

    // One key: its bit in the first key byte (0: held down), its state text
    // and its lamp.
    struct Key {
        const char* name;
        std::uint8_t bit;
        int stateText;
        int lamp;
    };
    static constexpr std::array<Key, 3> kKeys{{
        {"ZERO", 0x02, 19020, 19029},
        {"SPAN", 0x04, 19021, 19030},
        {"MODE", 0x10, 19022, 19031},
    }};

    explicit CThreeKeyTestDlg(const plugin::PageEntry& entry);
    ~CThreeKeyTestDlg() override;

    void StopWorker() override { StopKeyTest(); }

    bool Testing() const { return worker_.Running(); }
    const CKeyLampStatic& Lamp(std::size_t key) const { return lamps_[key]; }

    // The two buttons (also called by tests).
    void OnStart();
    void OnStop();

protected:
    void Refresh() override {}
    void InitPage() override;
    void StyleLabels() override;

private:
    void ShowKeyStates(std::uint8_t keyByte);
    void StopKeyTest();

    std::array<CKeyLampStatic, kKeys.size()> lamps_;
    std::atomic<bool> stopRequested_{false};
    // The latest key byte, and whether a showing of it is already posted.
    std::atomic<std::uint8_t> latestKeys_{0};
    std::atomic<bool> showPosted_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages
