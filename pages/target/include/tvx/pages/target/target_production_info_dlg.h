// Page 8.1 of the target flowmeters: production information and the target
// data. Shows and edits the product number (message, command 17), the
// nameplate (inspector, factory and installation dates, target number,
// command 173), the model (descriptor, command 18 with the tag and date as
// read) and the target data (medium, measured fluid's density, ratio beta
// and pipe diameter D, command 145); shows the calibration medium and
// density of record 2; resets the totalizer (command 143).
//
// Read on showing, silently (5 steps): 13, 12, 144, 172, record 2, stopping
// at the first failure; a field whose read failed or was not reached in
// this showing stays empty, and a changed group that would send one of its
// values as read (the tag and date with the model, a nameplate byte, the
// medium) without the user having entered all of them is refused with the
// read-failure box before anything is sent. "写入"
// sends the changed groups in that order: a failure of 17, 173 or 18 goes
// on with the next group, a failure of 145 ends the write with the box at
// once; with every group sent, 144 is read again. A list without a
// selection sends the byte as read; the density, beta and D must be
// numbers ("数据不合理 ! ! !") before anything is sent.
//
// With ProductionInfoOptions::coefficientK1 (the capacitive models, on their
// template with 19132 and 19011) the page also shows and edits the
// proportionality coefficient K1 of record 20: read sixth (6 steps), shown
// "%.03f", and written right after the product number as record 20 alone
// (its failure goes on with the next group, like 17, 173 and 18); a K1 that
// is not a number is refused like the target data.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::target {

struct ProductionInfoOptions {
    bool coefficientK1 = false;
};

class CProductionInfoDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kProductNumber = 19007, kInspector = 19008, kModel = 19009, kTargetNumber = 19010;
    static constexpr int kFactoryYear = 19018, kFactoryMonth = 19019, kFactoryDay = 19032;
    static constexpr int kInstallYear = 19042, kInstallMonth = 19043, kInstallDay = 19044;
    static constexpr int kCalMedium = 19015, kCalDensity = 19055, kCalDensityUnit = 19133;
    static constexpr int kMedium = 19045, kDensity = 19016, kDensityUnit = 19131;
    static constexpr int kBeta = 19052, kDiameter = 19051;
    static constexpr int kTotalizerButton = 19002;
    static constexpr int kCoefficientK1 = 19011, kCoefficientLabel = 19132;

    static constexpr int kLastYearByte = 55;   // 2055
    static constexpr const char* kFailedText = "命令发送失败!";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kTotalizerQuestion = "确定要执行“累积流量清零”操作吗？";
    static constexpr const char* kTotalizerDone = "     累积流量清零成功!     ";
    static constexpr const char* kTotalizerFailed = "    命令发送失败!     ";
    static constexpr const char* kQuestionCaption = "提示";

    explicit CProductionInfoDlg(const plugin::PageEntry& entry);

    void OnResetTotalizer();
    void OnMediumChanged();

    // A nameplate text as its eight bytes: the text's whole characters that
    // fit, blanks past its end.
    static std::string NameplateChars(std::string_view text);

protected:
    int ReadDevice() override;
    bool ValidateInput() override;
    void WriteChanges() override;
    void InitPage() override;

private:
    bool Read(int source) const { return read_.contains(source); }
    plugin::FieldFormat FromRead(int source, plugin::FieldFormat format) const;
    bool HasCoefficient() const { return Entry().options.Get<ProductionInfoOptions>().coefficientK1; }
    bool WriteProductNumber(const plugin::Entries& e);
    bool WriteCoefficient(const plugin::Entries& e);
    bool WriteNameplate(const plugin::Entries& e);
    bool WriteModel(const plugin::Entries& e);
    bool WriteTargetData(const plugin::Entries& e);
    void ShowFailure();

    // What this showing read: the commands, and the records as 256 + number.
    std::set<int> read_;
};

}  // namespace tvx::pages::target
