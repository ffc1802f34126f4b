// The offline download: the checked values of a configuration file written
// into the connected instrument in eleven steps of thirteen transactions.
//
//   step  command(s)              data
//    1    182, then 0             device id (3 bytes); command 0 re-reads the identity
//    2    17                      message, packed (24)
//    3    18                      tag (6) and descriptor (12) packed, day, month, year - 1900
//    4    19                      final assembly number (3)
//    5    34                      damping, float
//    6    49                      sensor serial number (3)
//    7    132 (standard)          guard, MODULE, RANGE_CODE, 12 (kPa), upper and lower sensor limit in kPa
//         145 (0x85 types 9, 10)  guard, 0, 2, 0, floats 0.0, 850.0, -200.0
//    8    44, then 35             MasterUnit; MasterUnit, upper and lower range value
//    9    47 (standard)           transfer-function index
//         0 (0x85 types 9, 10)    no data; its outcome is not counted
//   10    163                     alarm-selection index
//   11    169                     write-protection index
//
// Every step runs whether or not an earlier one failed, and every
// transaction of a step is sent; a step fails when any counted transaction
// of it fails. Steps 7 and 9 take their form from the identity that the
// answer to step 1's command 0 left in the record (or an earlier one).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tvx/pages/offline/download_values.h"
#include "tvx/hart/hart_transport.h"

namespace tvx::pages::offline {

// The host's progress bar covers this many transactions.
inline constexpr int kDownloadProgressSteps = 13;

// The instrument the download writes into decides steps 7 and 9.
enum class InstrumentForm {
    Standard,          // every instrument but the two below
    Maker85Type9or10,  // manufacturer 0x85, device type 9 or 10
};
InstrumentForm FormFor(std::uint8_t manufacturerId, std::uint8_t deviceType);

// The constants of command 145 for manufacturer 0x85, types 9 and 10.
inline constexpr std::uint8_t kSensorCodes145[3] = {0, 2, 0};
inline constexpr float kSensorValues145[3] = {0.0f, 850.0f, -200.0f};
// The unit of the sensor limits command 132 sends.
inline constexpr std::uint8_t kSensorLimitUnit = 12;   // kPa

struct Transaction {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    bool counted = true;   // a failure fails the step
    bool operator==(const Transaction&) const = default;
};

struct DownloadStep {
    std::string_view name;                  // the key or keys it writes, for the log
    std::vector<Transaction> transactions;
    // Nothing of the step can be sent (the sensor limits of a unit that is
    // not a pressure unit): the step fails without a transaction.
    bool refused = false;
};

// The eleven steps for the values and the form.
std::vector<DownloadStep> DownloadSteps(const DownloadValues& values, InstrumentForm form);

struct DownloadReport {
    int failedSteps = 0;
    std::vector<std::string_view> failed;   // names of the failed steps
    InstrumentForm form = InstrumentForm::Standard;
    bool Succeeded() const { return failedSteps == 0; }
};

// Announces the transactions, runs the steps in order on `hart` and reports
// which failed. Runs on the calling thread, one transaction at a time.
DownloadReport RunDownload(const DownloadValues& values, tvx::hart::HartTransport& hart);

}  // namespace tvx::pages::offline
