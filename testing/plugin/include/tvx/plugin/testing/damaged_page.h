// The damaged-file table at the page: every page that loads a file runs the
// same damages (damaged_files.h) through its load and its download against
// the simulated instrument, with one oracle: a damaged file is refused with
// a box, and nothing is sent, or the page sends exactly what the undamaged
// file sends. A page that skips its reader's refusal fails here.
//
//     const PageRun undamaged = run(file);
//     ExpectRefusedOrUnchanged("points.txt", file, damages, undamaged, run);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "ui/test.h"

namespace tvx::plugin::testing {

// What one run of a page over a file did: the commands that reached the
// instrument with their data, and the texts of the boxes the page showed.
struct PageRun {
    std::vector<CommandBytes> sent;
    std::vector<std::string> boxes;
};

// The next `count` boxes of the plug-in: each text kept in `boxes`, each
// answered with its left button ("go on" for a question, the only one for
// a notice).
inline void AnswerEveryBox(std::vector<std::string>& boxes, int count = 4) {
    for (int i = 0; i < count; ++i)
        ui::test::OnModal(controls::kMessageBoxDialogId, [&boxes](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            const int button = box.Item(controls::kMessageBoxLeftId).IsVisible() ? controls::kMessageBoxLeftId
                                                                                  : controls::kMessageBoxMiddleId;
            ui::test::Click(box, button);
        });
}

// The box of a damage that any refusal naming the file answers.
inline const std::string kNamesTheFile = "*file*";

// The box of a damage that any refusal beginning with `head` answers (a
// refusal that names its key first and its problem after).
inline std::string BoxBeginning(const std::string& head) { return "^" + head; }

// Whether the box text `shown` answers a damage's `box` (see
// ExpectRefusedOrUnchanged).
inline bool BoxAnswers(const std::string& box, const std::string& shown, const std::string& fileName) {
    if (box == "*") return true;
    if (box == kNamesTheFile) return shown.find(fileName) != std::string::npos;
    if (!box.empty() && box.front() == '^') return shown.rfind(box.substr(1), 0) == 0;
    return shown == box;
}

// The damages of the file as a whole: cut short at a quarter, a half and
// three quarters of its bytes (a cut past everything the page reads may
// leave its work as it was), and emptied. Each refuses with `box`.
inline std::vector<Damage> FileDamages(const std::string& file, const std::string& box = kNamesTheFile) {
    std::vector<Damage> damages;
    for (const std::size_t quarters : {1u, 2u, 3u})
        damages.push_back({"the file cut at " + std::to_string(quarters * 25) + " %", file,
                           file.substr(0, file.size() * quarters / 4), true, box, true});
    damages.push_back({"an empty file", file, "", true, box});
    return damages;
}

// Each damage of `file` through `run` (the load, the download, every
// question answered "go on"): the damage's box shown and nothing sent, or,
// for a damage where the page does not look (no box), what `undamaged`
// sent. "*" takes any box, kNamesTheFile any box that names `fileName`,
// BoxBeginning(head) any box that begins with head. A damage that may lie
// past what the page reads (orUnchanged) may also leave the undamaged run's
// work exactly. With a `question` (the download's "go on" question), a
// refusal comes instead of it: a refused run never asks it.
inline void ExpectRefusedOrUnchanged(const std::string& fileName, const std::string& file,
                                     const std::vector<Damage>& damages, const PageRun& undamaged,
                                     const std::function<PageRun(const std::string&)>& run,
                                     const std::string& question = "") {
    ASSERT_FALSE(undamaged.sent.empty()) << "the undamaged file sends its table";
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what + " (" + d.original.substr(0, 40) + ")");
        const PageRun damaged = run(Damaged(file, d));
        if (d.orUnchanged && damaged.sent == undamaged.sent && damaged.boxes == undamaged.boxes) continue;
        if (d.box.empty()) {
            EXPECT_EQ(damaged.sent, undamaged.sent);
            continue;
        }
        EXPECT_TRUE(damaged.sent.empty()) << damaged.sent.size() << " commands sent";
        ASSERT_FALSE(damaged.boxes.empty()) << "no refusal shown";
        bool shown = false;
        for (const std::string& b : damaged.boxes) {
            shown = shown || BoxAnswers(d.box, b, fileName);
            if (!question.empty()) { EXPECT_NE(b, question) << "asked before the refusal"; }
        }
        EXPECT_TRUE(shown) << "shown: " << damaged.boxes.front();
    }
}

}  // namespace tvx::plugin::testing
