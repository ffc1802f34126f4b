// TrimData.ini: the temperature-compensation tables of the instruments being
// calibrated, one record per instrument, found again by its device id. Every
// plug-in that carries the temperature-compensation page shares this one
// file in the program folder and this one layout, so a record saved by one
// plug-in is found by another.
//
//   [FILERECORD]
//   RecordCount=<n>            the newest record section (missing: 0; no
//                              whole count: nothing is written)
//   [<k>]                      one record per section, "0", "1", ...
//   IDC_DEVICENO=<tag>
//   IDC_ADDRESS=<device id as one 24-bit decimal number>
//   IDC_TEMPPOINT, IDC_PRESSPOINT, IDC_UNIT, IDC_PRESS1..3,
//   IDC_DEMTEMP1..R, IDC_TEMPSENSOR1..R, IDC_PRESS1_1 .. IDC_PRESSR_3
//
// R is the number of rows of the page that saves: 5 on the standard page
// (33 keys), 6 on the six-row form (38 keys). A page of fewer rows reads a
// longer record's first rows; a row the record lacks reads "0.000", and is
// never used: a record that lacks a key its use needs, or holds its value
// broken (see ini::IniDocument::GetChecked) or a count that is no whole
// integer, is refused by name (TrimRecord::Refusal).
//
// Records are never deleted or renumbered. A save looks for the
// instrument's record among the 64 newest sections and overwrites it in
// place, else it starts a record in the newest section; that section is
// never another instrument's: when it already holds one, the counter moves
// on first. Each save writes the whole record at once (the INI engine's
// document: temporary file and rename), so a cut-off save leaves the file
// with the old record.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::pages {

// One instrument's table: every value the text its field showed.
struct TrimRecord {
    static constexpr int kStandardTemperatures = 5;
    static constexpr int kMostTemperatures = 6;
    static constexpr int kPressures = 3;

    // How many rows the record holds: a save writes the keys of rows 1 to
    // `rows` (at most kMostTemperatures); a load reads every row there can be.
    int rows = kStandardTemperatures;

    std::string tag;            // "IDC_DEVICENO", for the reader of the file
    std::string deviceId;       // "IDC_ADDRESS": the device id text
    int tempCount = 1;          // "IDC_TEMPPOINT"
    int pressureCount = 0;      // "IDC_PRESSPOINT"
    std::string unit;           // "IDC_UNIT", for the reader of the file
    std::array<std::string, kPressures> calPressure;
    std::array<std::string, kMostTemperatures> calTemp;
    std::array<std::string, kMostTemperatures> sensorOut;
    std::array<std::array<std::string, kPressures>, kMostTemperatures> rowPressure;   // [row][column]

    // What a load found: whether the section held any entry, and the keys
    // it lacks or holds broken (the counts: no whole integer).
    bool found = false;
    std::vector<std::string> missingKeys;
    std::vector<std::string> brokenKeys;

    // How a page uses a loaded record: the newest settings (counts,
    // calibration pressures and temperatures) or the whole table.
    enum class Use { Settings, Table };
    // The refusal naming the file and the first key this use needs (for a
    // page of `rows` rows, by the record's counts) that the record lacks or
    // holds broken; "" when it holds them all, or when there is no record.
    std::string Refusal(Use use, int rows) const;
};

class TrimRecordFile {
public:
    static constexpr std::string_view kFileName = "TrimData.ini";
    static constexpr std::string_view kCounterSection = "FILERECORD";
    static constexpr std::string_view kCounterKey = "RecordCount";
    // How many of the newest sections a save and the newest settings look
    // at; continuing looks one section further back.
    static constexpr int kSearchWindow = 64;

    explicit TrimRecordFile(std::filesystem::path file) : file_(std::move(file)) {}
    // The program folder's file (the folder as it is found now).
    static TrimRecordFile InProgramFolder();

    const std::filesystem::path& Path() const { return file_; }

    // The record counter n: "RecordCount" as a whole decimal integer (0 when
    // the key or the file is missing); nothing when the file holds it
    // damaged (split, cut, no whole integer).
    std::optional<int> RecordCount() const;
    // The refusal naming the file and its counter when RecordCount() is
    // nothing; "" otherwise.
    std::string CounterRefusal() const;
    // Whether section "<number>" has at least one entry.
    bool HasEntries(int number) const;

    // Every write below refuses a file whose counter is damaged (ReadFailed,
    // the file left alone; CounterRefusal() says why): it cannot tell which
    // section is the newest, and a guess may be another instrument's.
    //
    // Moves the counter on when the newest section is in use; nothing to
    // write otherwise (Ok).
    ini::IniStatus AdvanceRecordCount();
    // The section of the record whose "IDC_ADDRESS" is `deviceId` among
    // start, start - 1, ... start - 63; else "<start>".
    std::string FindTrimRecord(int start, std::string_view deviceId) const;
    // Writes `record` as its instrument's record (every key of its rows, in
    // the layout's order, one write of the file). When the instrument has no record in
    // the window and the newest section holds another instrument's, the
    // counter moves on first, past every section in use, and the record
    // starts in the first free one.
    ini::IniStatus SaveTrimRecord(const TrimRecord& record);
    // The number of this instrument's record among the sections n down to
    // max(0, n - 64); -1 when there is none (or the counter is negative).
    int FindDeviceRecord(std::string_view deviceId) const;
    // The newest of the 64 newest sections that has entries; "0" when none.
    std::string FindLatestRecord() const;
    // The record of a section; a missing key reads "0.000" (a count then
    // reads 0) and is listed in missingKeys.
    TrimRecord LoadTrimRecord(std::string_view section) const;

private:
    std::filesystem::path file_;
};

}  // namespace tvx::pages
