// COfflineFileDlg, the only page of the offline plug-in: the values of a
// saved user configuration file in editable fields (dialog 22000), and the
// download of them into the connected instrument.
//
// It follows the framework's menu page: one global object made from its
// profile entry, its window made on the first show, placed at (165, 62) and
// shown; every show re-reads the file (discarding what the user typed). It
// reads nothing from an instrument and uses no language file: the captions
// are the template's own, and the template declares the grey captions and
// the editable fields; which field shows which key is one table.
//
// A missing file, section or key is reported when the page loads; a
// download of a value that is missing, empty, not a number or out of range
// is refused before anything is sent.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "tvx/pages/offline/download_values.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::offline {

inline constexpr int kOfflineDialogId = 22000;
// The page's pictures (the profile's PagePictures).
inline constexpr int kSkinBitmapId = 22001;
inline constexpr int kPageCursorId = 22003;
inline constexpr int kEditCursorId = 22005;

// Controls of dialog 22000.
enum OfflineControl : int {
    kSaveFileButton = 22001,
    kDownloadButton = 22002,
    kDeviceIdEdit = 22004,
    kMessageEdit = 22005,
    kTagEdit = 22006,
    kDescriptorEdit = 22007,
    kFinalAssemblyEdit = 22008,
    kDateEdit = 22009,
    kSensorSerialEdit = 22010,
    kSensorUnitEdit = 22011,
    kSensorHighEdit = 22012,
    kSensorLowEdit = 22013,
    kSensorSpanEdit = 22014,
    kMasterUnitEdit = 22018,
    kMasterHighEdit = 22019,
    kMasterLowEdit = 22020,
    kDampingEdit = 22021,
    kProtectList = 22022,
    kFunctionList = 22024,
    kAlarmList = 22026,
    kFirstCaption = 22027,   // the group box and the labels: 22027 .. 22045
    kLastCaption = 22045,
};

// Texts of the page (fixed Chinese, whatever language the host uses).
inline constexpr std::string_view kDownloadQuestion = "是否下载组态数据!";
inline constexpr std::string_view kQuestionCaption = "提示";
inline constexpr std::string_view kDownloadFailedText = "下载失败!!!";
// The caption of the failure box: the plug-in's own title.
inline constexpr std::string_view kApplicationTitle = "Sarnive";
inline constexpr std::string_view kLoadWarningCaption = "警告";
inline constexpr std::string_view kRefusalCaption = "错误";

class COfflineFileDlg : public tvx::plugin::MenuPage {
public:
    explicit COfflineFileDlg(const tvx::plugin::PageEntry& entry);
    ~COfflineFileDlg() override;

    // SetBtnDown(1, ...): makes the window on the first show, reads the file,
    // places the page at (165, 62) and shows it. It hides no page: there is
    // no other, and this one stays up while the file loads and its warning
    // box shows.
    void ShowPage();

    // GetSaveFilePath: keeps a copy of the path; nothing is read yet.
    void SetFilePath(std::string path) { path_ = std::move(path); }
    const std::string& FilePath() const { return path_; }

    // A value of section `section` of the file (default "Not found",
    // 1023 bytes at most, backslash-n expanded).
    std::string GetFileText(std::string_view section, std::string_view key) const;
    // Fills the controls from the file and reports what is missing.
    void LoadFile();
    // The unit name of a unit code as the file holds it (UnitCode); the
    // unit table's not-found text for a text that is no unit code.
    std::string UnitNameOf(std::string_view text);
    // Button 22001: no action.
    void OnSaveFile() {}
    // Button 22002: the download.
    void OnDownload();

    // The fields and selections as the download takes them (with the
    // file's codes read now).
    DownloadInput CollectInput() const;

protected:
    // Showing the page reads the file, not the instrument.
    void Refresh() override { LoadFile(); }
    void InitPage() override;

private:
    std::string path_;
    // Keys missing at the last load whose fields the user has not replaced.
    std::set<std::string, std::less<>> missing_;
    // Lists whose file value matched no item at the last load and that the
    // user has not chosen since: key -> the file's value.
    std::map<std::string, std::string, std::less<>> unmatched_;
    // Fields whose file value may not be whole at the last load: key -> the
    // text the field was given (a list's entry goes once the user chooses).
    std::map<std::string, std::string, std::less<>> broken_;
};

}  // namespace tvx::pages::offline
