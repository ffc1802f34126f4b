// Savrent's form of page 8.1, the multi-point linearisation: the frame's
// page (ostrel::LinearTrimForm) for 2 to 9 points (rows 10 to 15 hidden, a read without a table
// reads 9), the sensor record read after command 15 on show, the table
// closed with blocks 255 and 250, and a download that first makes sure a
// sensor is connected:
//   - the sensor record (block 48) is read before anything is written; a
//     type of 240, from this read or the last one that succeeded, refuses
//     the download with the no-sensor box and writes nothing;
//   - a failed transaction answered with code 15 (the layer's transport
//     keeps it) shows the no-sensor box, any other failure the page's
//     failure box; both empty the state fields.
#pragma once

#include "tvx/pages/linear_trim_dlg.h"

namespace tvx::pages::savrent {

// The options of the layer's 8.1 entry.
LinearTrimOptions LinearTrimForm();

class CSavrentLinearTrimDlg : public CLinearTrimDlg {
public:
    static constexpr int kMostPoints = 9;
    static constexpr std::uint8_t kSensorRecordBlock = 48;
    static constexpr const char* kNoSensorText = "错误: 未连接传感器!";
    static constexpr const char* kErrorCaption = "错误";

    explicit CSavrentLinearTrimDlg(const plugin::PageEntry& entry);

protected:
    bool DownloadTable(int n, int direction) override;

private:
    void ShowNoSensor();
};

}  // namespace tvx::pages::savrent
