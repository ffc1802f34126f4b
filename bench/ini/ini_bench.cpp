// Times text look-ups in a 60 MB language file: the first reads and parses
// the file, every later one must take under 10 ms. Exit code 1 when one
// does not.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uintmax_t kFileBytes = 60u * 1024u * 1024u;
constexpr double kBarMs = 10.0;
constexpr int kLookups = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sections of 50 keys each, Chinese values, until the file is 60 MB.
void WriteBigFile(const fs::path& file, int& sections) {
    std::ofstream out(file, std::ios::binary);
    std::uintmax_t written = 0;
    sections = 0;
    while (written < kFileBytes) {
        std::string block = "[IDD_DIALOG" + std::to_string(sections) + "]\r\n";
        for (int k = 0; k < 50; ++k)
            block += "IDC_STATIC" + std::to_string(k) + "=设备信息 " + std::to_string(sections) + "-" +
                     std::to_string(k) + " 压力变送器的量程上限\r\n";
        out << block;
        written += block.size();
        ++sections;
    }
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/tavrix-ini-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 2;
    const fs::path dir = tmpl;
    const fs::path file = dir / "Language" / "CHINESE" / "Bench_CH.INI";
    fs::create_directories(file.parent_path());
    int sections = 0;
    WriteBigFile(file, sections);
    // A file changed a moment ago is read again at every look-up (its
    // timestamp may not show a second change yet); a language file is old.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file, old);
    ::setenv("TAVRIX_PROGRAM_DIR", dir.c_str(), 1);

    tvx::texts::LoadLanguageFile(0, "Bench");   // reads the warning texts: the first read
    auto start = Clock::now();
    const std::string first = tvx::texts::GetLangText("IDD_DIALOG0", "IDC_STATIC0");
    const double firstMs = Ms(Clock::now() - start);

    double worst = 0.0;
    double total = 0.0;
    for (int i = 0; i < kLookups; ++i) {
        const int s = (i * 7919) % sections;
        start = Clock::now();
        const std::string text = tvx::texts::GetLangText("IDD_DIALOG" + std::to_string(s), "IDC_STATIC" + std::to_string(i % 50));
        const double ms = Ms(Clock::now() - start);
        if (text == tvx::texts::kLangTextDefault) {
            std::fprintf(stderr, "look-up %d found nothing\n", i);
            return 2;
        }
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("file: %.1f MB, %d sections\n", static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0), sections);
    std::printf("first look-up after the load: %.3f ms (\"%s\")\n", firstMs, first.c_str());
    std::printf("%d further look-ups: mean %.3f ms, worst %.3f ms (bar %.0f ms)\n", kLookups, total / kLookups, worst,
                kBarMs);
    fs::remove_all(dir);
    return worst < kBarMs ? 0 : 1;
}
