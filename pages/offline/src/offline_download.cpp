/*
 * Builds the download's requests from checked values and sends them one after another.
 * DownloadSteps only composes the list and touches no instrument; RunStep sends one step and
 * judges it. RunDownload builds the list twice: once to send step 1, whose command 0 refreshes the
 * identity, and again for the form that identity gives. Failures are collected and do not stop the
 * run.
 */
#include "tvx/pages/offline/offline_download.h"

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_writer.h"
#include "tvx/hart/request_keys.h"

namespace tvx::pages::offline {

namespace {

using tvx::hart::RequestWriter;

// Without a writer the command carries no data.
Transaction Command(std::uint8_t command, const RequestWriter& data = {}, bool counted = true) {
    Transaction t;
    t.command = command;
    t.data = data.ToVector();
    t.counted = counted;
    return t;
}

// A request that does not fit or holds a value that must not be sent
// refuses its step.
DownloadStep Step(std::string_view name, std::vector<Transaction> transactions,
                  std::initializer_list<const RequestWriter*> requests = {}) {
    DownloadStep step;
    step.name = name;
    step.transactions = std::move(transactions);
    for (const RequestWriter* r : requests)
        if (!r->Ok()) step.refused = true;
    return step;
}

}  // namespace

// Both numbers must match: type 11 of manufacturer 0x85 is still Standard.
InstrumentForm FormFor(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    if (manufacturerId == 0x85 && (deviceType == 9 || deviceType == 10)) return InstrumentForm::Maker85Type9or10;
    return InstrumentForm::Standard;
}

// The position in the list is the step number less one. RunDownload relies on this: entry 0 must
// be step 1 and must not depend on the form.
std::vector<DownloadStep> DownloadSteps(const DownloadValues& v, InstrumentForm form) {
    const bool maker85 = form == InstrumentForm::Maker85Type9or10;
    std::vector<DownloadStep> steps;
    steps.reserve(11);

    RequestWriter id;
    id.U24(v.deviceId);
    // Command 0 has to follow 182 here, because RunDownload reads the identity from the record
    // right after this step.
    steps.push_back(Step("DeviceNo", {Command(182, id), Command(0)}, {&id}));

    RequestWriter message;
    message.Packed(v.message, tvx::hart::kMessageChars);
    steps.push_back(Step("Message", {Command(17, message)}, {&message}));

    RequestWriter tagDate;
    // The order of the calls is the byte layout: 6 + 12 + 3 bytes make 21.
    tagDate.Packed(v.tag, tvx::hart::kTagChars)
        .Packed(v.descriptor, tvx::hart::kDescriptorChars)
        .Byte(v.date.day)
        .Byte(v.date.month)
        .Byte(v.date.yearByte);
    steps.push_back(Step("StationTag, Describe, Date", {Command(18, tagDate)}, {&tagDate}));

    RequestWriter finalAssembly;
    finalAssembly.U24(v.finalAssembly);
    steps.push_back(Step("FinialNo", {Command(19, finalAssembly)}, {&finalAssembly}));

    RequestWriter damping;
    damping.Float(v.damping);
    steps.push_back(Step("Damping", {Command(34, damping)}, {&damping}));

    RequestWriter serial;
    serial.U24(v.sensorSerial);
    steps.push_back(Step("SensorNo", {Command(49, serial)}, {&serial}));

    // This form sends constants only, so it is tested before the sensor refusal: bad sensor values
    // in the file do not matter to it.
    if (maker85) {
        RequestWriter sensor;
        sensor.Guard().Bytes(kSensorCodes145);
        for (float f : kSensorValues145) sensor.Float(f);
        steps.push_back(Step("sensor settings", {Command(145, sensor)}, {&sensor}));
    } else if (v.sensorRefusal) {
        // Not checked before the form was known, and not fit to be sent.
        // (The name points into the values, which outlive the report.)
        DownloadStep refused = Step(v.sensorRefusal->key, {});
        refused.refused = true;
        steps.push_back(std::move(refused));
    } else if (v.sensorUpperKpa && v.sensorLowerKpa) {
        RequestWriter sensor;
        // The limits were converted when the values were checked, so the unit byte is the constant
        // and not the file's SensorUnit.
        sensor.Guard().Byte(v.module).Byte(v.rangeCode).Byte(kSensorLimitUnit);
        sensor.Float(*v.sensorUpperKpa).Float(*v.sensorLowerKpa);
        steps.push_back(Step("MODULE, RANGE_CODE, SensorHigh, SensorLow", {Command(132, sensor)}, {&sensor}));
    } else {
        // Empty limits without a refusal mean a unit that cannot be converted. With no
        // transactions, RunStep sends nothing and reports a failure.
        DownloadStep refused = Step("SensorUnit (not a pressure unit)", {});
        refused.refused = true;
        steps.push_back(std::move(refused));
    }

    RequestWriter unit;
    unit.Byte(v.masterUnit);
    RequestWriter range;
    // The range values go out as the file has them, unconverted, so they need the same unit code
    // that command 44 sets.
    range.Byte(v.masterUnit).Float(v.upperRange).Float(v.lowerRange);
    steps.push_back(Step("MasterUnit, MasterHigh, MasterLow", {Command(44, unit), Command(35, range)}, {&unit, &range}));

    if (maker85) {
        // The only transaction is uncounted, so this step cannot fail. The transfer function is
        // not written in this form.
        steps.push_back(Step("identity", {Command(0, {}, false)}));
    } else {
        RequestWriter function;
        function.Byte(v.transferFunction);
        steps.push_back(Step("Function", {Command(47, function)}));
    }

    // The temporary writer lives until the statement ends, and Command has copied its bytes by
    // then.
    steps.push_back(Step("Alarm", {Command(163, RequestWriter().Byte(v.alarm))}));
    steps.push_back(Step("Protect", {Command(169, RequestWriter().Byte(v.protect))}));
    return steps;
}

namespace {

// Runs every transaction of the step; false when a counted one failed or
// the step could not be sent at all.
bool RunStep(const DownloadStep& step, tvx::hart::HartTransport& hart) {
    bool ok = !step.refused;
    for (const Transaction& t : step.transactions) {
        // Set for each command, even with no data, so that command 0 does not go out with the
        // three bytes of 182.
        hart.SetRequest(t.data);
        const bool sent = hart.RunHartCommand(t.command) == 1;
        // There is no early exit: command 35 is sent even if 44 failed.
        if (t.counted && !sent) ok = false;
    }
    return ok;
}

}  // namespace

DownloadReport RunDownload(const DownloadValues& values, tvx::hart::HartTransport& hart) {
    DownloadReport report;
    // The count is 2 for step 1, 2 for step 8 and 1 for each of the other nine, 13 in all; a step
    // 7 without transactions leaves it one short.
    hart.StartProgress(kDownloadProgressSteps);

    // Step 1 is the same in both forms; its command 0 tells the form of the rest.
    const std::vector<DownloadStep> first = DownloadSteps(values, InstrumentForm::Standard);
    auto account = [&report](const DownloadStep& step, bool ok) {
        if (ok) return;
        ++report.failedSteps;
        report.failed.push_back(step.name);
    };
    account(first[0], RunStep(first[0], hart));

    const tvx::hart::DeviceRecord& record = hart.Record();
    // Taken whether or not step 1 succeeded; if command 0 failed, the record's earlier identity
    // decides.
    report.form = FormFor(record.manufacturerId, record.deviceType);
    const std::vector<DownloadStep> steps = DownloadSteps(values, report.form);
    // Starts at 1 because step 1 has already been sent; starting at 0 would write the device id
    // twice.
    for (std::size_t i = 1; i < steps.size(); ++i) account(steps[i], RunStep(steps[i], hart));
    return report;
}

}  // namespace tvx::pages::offline
