/*
 * Turns checked values into an ordered list of HART transactions and sends them to the instrument.
 * DownloadSteps only builds the requests and RunStep sends one step; RunDownload joins them and
 * collects the names of the steps that failed. The list depends on the instrument's form, which is
 * known only after step 1 has run command 0, so RunDownload builds it twice: once for its first
 * step and once for the rest. A failed step does not stop the later ones.
 */
#include "sarnive/offline_download.h"

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"

namespace sarnive {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 24 bits, highest byte first: 4096 becomes 00 10 00. Higher bits are dropped, so
// the value must not exceed 0xFFFFFF.
void PutU24(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutFloat(Bytes& out, float value) {
    std::uint8_t b[4];
    tvx::hart::PutFloatBE(b, value);
    out.insert(out.end(), b, b + 4);
}

// `chars` is the field width in characters, not in packed bytes.
void PutPacked(Bytes& out, const std::string& text, std::size_t chars) {
    const Bytes packed = tvx::hart::PackAsciiField(text, chars);
    out.insert(out.end(), packed.begin(), packed.end());
}

// These bytes must come first in the data of commands 145 and 132, before the sensor values.
void PutGuard(Bytes& out) {
    const tvx::hart::KeyPair guard = tvx::hart::RequestGuard();
    out.insert(out.end(), guard.begin(), guard.end());
}

// With `counted` false the transaction is still sent, but its failure does not make the step fail.
Transaction Command(std::uint8_t command, Bytes data = {}, bool counted = true) {
    Transaction t;
    t.command = command;
    t.data = std::move(data);
    t.counted = counted;
    return t;
}

DownloadStep Step(std::string_view name, std::vector<Transaction> transactions) {
    DownloadStep step;
    step.name = name;
    step.transactions = std::move(transactions);
    return step;
}

}  // namespace

// Both conditions must hold: type 9 of another manufacturer is Standard, and so is a record that
// is still all zero.
InstrumentForm FormFor(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    if (manufacturerId == 0x85 && (deviceType == 9 || deviceType == 10)) return InstrumentForm::Maker85Type9or10;
    return InstrumentForm::Standard;
}

// Both forms give eleven steps in the same order, and the first is identical in both. RunDownload
// relies on that when it sends step 0 from one list and goes on at index 1 of the other.
std::vector<DownloadStep> DownloadSteps(const DownloadValues& v, InstrumentForm form) {
    const bool maker85 = form == InstrumentForm::Maker85Type9or10;
    std::vector<DownloadStep> steps;
    steps.reserve(11);

    Bytes id;
    PutU24(id, v.deviceId);
    // Command 0 follows the new number so that the identity is read again; RunDownload takes the
    // form from the record after this step.
    steps.push_back(Step("DeviceNo", {Command(182, id), Command(0)}));

    Bytes message;
    PutPacked(message, v.message, tvx::hart::kMessageChars);
    steps.push_back(Step("Message", {Command(17, message)}));

    Bytes tagDate;
    PutPacked(tagDate, v.tag, tvx::hart::kTagChars);
    PutPacked(tagDate, v.descriptor, tvx::hart::kDescriptorChars);
    tagDate.push_back(v.date.day);
    tagDate.push_back(v.date.month);
    tagDate.push_back(v.date.yearByte);
    steps.push_back(Step("StationTag, Describe, Date", {Command(18, tagDate)}));

    Bytes finalAssembly;
    PutU24(finalAssembly, v.finalAssembly);
    steps.push_back(Step("FinialNo", {Command(19, finalAssembly)}));

    Bytes damping;
    PutFloat(damping, v.damping);
    steps.push_back(Step("Damping", {Command(34, damping)}));

    Bytes serial;
    PutU24(serial, v.sensorSerial);
    steps.push_back(Step("SensorNo", {Command(49, serial)}));

    // This form gets fixed codes and values; the sensor fields of `v` are not used.
    if (maker85) {
        Bytes sensor;
        PutGuard(sensor);
        sensor.insert(sensor.end(), std::begin(kSensorCodes145), std::end(kSensorCodes145));
        for (float f : kSensorValues145) PutFloat(sensor, f);
        steps.push_back(Step("sensor settings", {Command(145, sensor)}));
    } else if (v.sensorUpperKpa && v.sensorLowerKpa) {
        Bytes sensor;
        PutGuard(sensor);
        sensor.push_back(v.module);
        sensor.push_back(v.rangeCode);
        sensor.push_back(kSensorLimitUnit);
        PutFloat(sensor, *v.sensorUpperKpa);
        PutFloat(sensor, *v.sensorLowerKpa);
        steps.push_back(Step("MODULE, RANGE_CODE, SensorHigh, SensorLow", {Command(132, sensor)}));
    } else {
        // Without both limits the step has no transactions. It stays in the list so that it is
        // reported as failed while the other steps still go out.
        DownloadStep refused = Step("SensorUnit (not a pressure unit)", {});
        refused.refused = true;
        steps.push_back(std::move(refused));
    }

    // The braces make a vector of one byte holding the unit, not a vector of that length. The
    // upper value goes before the lower one.
    Bytes range{v.masterUnit};
    PutFloat(range, v.upperRange);
    PutFloat(range, v.lowerRange);
    steps.push_back(Step("MasterUnit, MasterHigh, MasterLow", {Command(44, Bytes{v.masterUnit}), Command(35, range)}));

    if (maker85) {
        steps.push_back(Step("identity", {Command(0, {}, false)}));
    } else {
        steps.push_back(Step("Function", {Command(47, Bytes{v.transferFunction})}));
    }

    steps.push_back(Step("Alarm", {Command(163, Bytes{v.alarm})}));
    steps.push_back(Step("Protect", {Command(169, Bytes{v.protect})}));
    return steps;
}

namespace {

// Runs every transaction of the step; false when a counted one failed or
// the step could not be sent at all.
bool RunStep(const DownloadStep& step, tvx::hart::HartTransport& hart) {
    // A failure is remembered but does not end the loop, so the remaining transactions of the step
    // are still sent.
    bool ok = !step.refused;
    for (const Transaction& t : step.transactions) {
        hart.SetRequest(t.data);
        const bool sent = hart.RunHartCommand(t.command) == 1;
        if (t.counted && !sent) ok = false;
    }
    return ok;
}

}  // namespace

DownloadReport RunDownload(const DownloadValues& values, tvx::hart::HartTransport& hart) {
    DownloadReport report;
    hart.StartProgress(kDownloadProgressSteps);

    // Step 1 is the same in both forms; its command 0 tells the form of the rest.
    const std::vector<DownloadStep> first = DownloadSteps(values, InstrumentForm::Standard);
    auto account = [&report](const DownloadStep& step, bool ok) {
        if (ok) return;
        ++report.failedSteps;
        report.failed.push_back(step.name);
    };
    account(first[0], RunStep(first[0], hart));

    // To be read only after step 1, whose command 0 supplies the identity. If that step failed,
    // the form follows from whatever the record holds.
    const tvx::hart::DeviceRecord& record = hart.Record();
    report.form = FormFor(record.manufacturerId, record.deviceType);
    const std::vector<DownloadStep> steps = DownloadSteps(values, report.form);
    for (std::size_t i = 1; i < steps.size(); ++i) account(steps[i], RunStep(steps[i], hart));
    return report;
}

}  // namespace sarnive
