// Page 6.3 of the Lumvar family: the instrument's local keys, each with a
// text and a lamp. After "启动" a worker asks for the key states (command
// 244) one poll after the other and the page shows each key, until "停止"
// or a page switch. Showing the page sends nothing and leaves the lamps and
// texts as they were (a form may release the lamps at every showing). The worker hands what each answer shows to the
// user-interface thread; one arriving after the stop was asked for is
// dropped.
//
// The keys are the entry's data (KeyTestOptions): Lumvar's three ZERO, SPAN
// and MODE in its first key byte by default; a plug-in with other keys, or
// one that checks the instrument with command 0 before it starts, or waits
// a while for the stop, says so on its entry.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "tvx/pages/key_lamp_static.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_worker.h"

namespace tvx::pages {

struct KeyTestOptions {
    // One key: its bit in key byte `byte` of the answer (0: held down), its
    // state text, its lamp and its name label.
    struct Key {
        const char* name;
        int byte;
        std::uint8_t bit;
        int stateText;
        int lamp;
        int nameLabel;
    };
    std::vector<Key> keys{
        {"ZERO", 0, 0x02, 19020, 19029, 19023},
        {"SPAN", 0, 0x04, 19021, 19030, 19024},
        {"MODE", 0, 0x10, 19022, 19031, 19025},
    };
    // "启动" first asks command 0 whether the instrument answers; without
    // an answer the box "启动按键检测失败" / "错误" and the test stays idle.
    bool startCheck = false;
    // The stop lasts at least this long, with the wait cursor, serving the
    // windows (none: until the worker has ended).
    std::chrono::milliseconds stopWait{0};
    // Font heights of the key names and of the state texts.
    int nameFontSize = 16;
    int stateFontSize = 16;
    // Every showing sets the lamps released (the state texts keep their
    // last values).
    bool releaseLampsOnShow = false;
};

class CThreeKeyTestDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19043;
    static constexpr int kCommandKeys = 244;
    static constexpr int kCommandCheck = 0;
    static constexpr int kStartButton = 19000;
    static constexpr int kStopButton = 19001;
    static constexpr const char* kPressedText = "按下";
    static constexpr const char* kReleasedText = "未按下";
    static constexpr const char* kStartFailedText = "启动按键检测失败";
    static constexpr const char* kStartFailedCaption = "错误";
    // The most keys a page shows (the rest of a longer table is left out).
    static constexpr std::size_t kMaxKeys = 4;

    // The pressed mask of an answer's key bytes: bit i for key i of `keys`,
    // set when the key's bit is 0.
    static std::uint8_t PressedMask(const std::vector<KeyTestOptions::Key>& keys,
                                    const std::array<std::uint8_t, 5>& keyStates);

    explicit CThreeKeyTestDlg(const plugin::PageEntry& entry);
    ~CThreeKeyTestDlg() override;

    // A page switch stops a test that runs (the page is then in front); a
    // page that runs none has nothing to stop and waits for nothing.
    void StopWorker() override {
        if (worker_.Running()) StopKeyTest();
    }

    bool Testing() const { return worker_.Running(); }
    const CKeyLampStatic& Lamp(std::size_t key) const { return lamps_[key]; }
    const KeyTestOptions& Options() const;

    // The two buttons (also called by tests).
    void OnStart();
    void OnStop();

protected:
    void Refresh() override;
    void InitPage() override;
    void StyleLabels() override;

private:
    std::size_t KeyCount() const;
    void ShowKeyStates(std::uint8_t mask);
    void ClearKeyLamps();
    void StopKeyTest();

    std::array<CKeyLampStatic, kMaxKeys> lamps_;
    std::atomic<bool> stopRequested_{false};
    // What the latest answer shows, and whether a showing of it is already posted.
    std::atomic<std::uint8_t> latestMask_{0};
    std::atomic<bool> showPosted_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages
