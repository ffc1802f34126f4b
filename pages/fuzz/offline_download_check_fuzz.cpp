// Any text in any field of the offline page: the check either refuses with a
// key or gives values that fit their wire form; the steps built from them
// never exceed the host's 38 request bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tvx/pages/offline/download_values.h"
#include "tvx/pages/offline/offline_download.h"
#include "tvx/pages/offline/user_file.h"

// Newlines cut the input into sixteen texts that fill one download request for CheckDownload. A
// refusal ends the run early; accepted values are tested against their limits and then expanded
// into steps for both instrument forms. A broken rule aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(16);
    std::size_t k = 0;
    // Fields the input never reaches stay empty, and the sixteenth newline ends the reading:
    // "A\n\nB" gives parts[0] "A", parts[1] empty and parts[2] "B". Other bytes, NUL included, are
    // kept as they come.
    for (std::size_t i = 0; i < size && k < parts.size(); ++i) {
        if (data[i] == '\n') {
            ++k;
        } else {
            parts[k] += static_cast<char>(data[i]);
        }
    }
    tvx::pages::offline::DownloadInput in;
    in.deviceId = parts[0];
    in.message = parts[1];
    in.tag = parts[2];
    in.descriptor = parts[3];
    in.finalAssembly = parts[4];
    in.date = parts[5];
    in.sensorSerial = parts[6];
    in.sensorHigh = parts[7];
    in.sensorLow = parts[8];
    in.upperRange = parts[9];
    in.lowerRange = parts[10];
    in.damping = parts[11];
    in.module = parts[12];
    in.rangeCode = parts[13];
    in.masterUnit = parts[14];
    in.sensorUnit = parts[15];
    (void)tvx::pages::offline::UnitCode(parts[14]);

    const tvx::pages::offline::CheckResult r = tvx::pages::offline::CheckDownload(in);
    if (const auto* refusal = std::get_if<tvx::pages::offline::Refusal>(&r)) {
        if (refusal->key.empty()) std::abort();
        return 0;
    }
    // The refusal branch has returned, so the result must hold values here; std::get would throw
    // otherwise.
    const auto& v = std::get<tvx::pages::offline::DownloadValues>(r);
    if (v.deviceId > tvx::pages::offline::kMaxId24 || v.finalAssembly > tvx::pages::offline::kMaxId24 || v.sensorSerial > tvx::pages::offline::kMaxId24)
        std::abort();
    if (!std::isfinite(v.damping) || !std::isfinite(v.upperRange) || !std::isfinite(v.lowerRange)) std::abort();
    if (v.date.month < 1 || v.date.month > 12 || v.date.day < 1 || v.date.day > 31) std::abort();
    // The limit holds for each transaction alone, not for a step's sum: exactly 38 bytes pass, 39
    // abort.
    for (auto form : {tvx::pages::offline::InstrumentForm::Standard, tvx::pages::offline::InstrumentForm::Maker85Type9or10})
        for (const tvx::pages::offline::DownloadStep& step : tvx::pages::offline::DownloadSteps(v, form))
            for (const tvx::pages::offline::Transaction& t : step.transactions)
                if (t.data.size() > 38) std::abort();
    return 0;
}
