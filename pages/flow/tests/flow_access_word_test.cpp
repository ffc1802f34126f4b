// The access word of the protected key mode: the built-in default, a word
// of the program folder's Keys.ini, kept as a salted hash only, and what a
// damaged entry gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tvx/pages/flow/access_word.h"

namespace tvx::pages::flow {
namespace {

namespace fs = std::filesystem;

// The maker's word, which the default accepts.
constexpr const char* kMakersWord = "tamqol";

// Gives each test an empty folder of its own to stand for the program folder. The process id and
// the test's name make the path unique, so tests running side by side do not read each other's
// Keys.ini, and a test that writes none sees the default.
class AccessWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("tvx_access_word_" + std::to_string(getpid()) + "_" + info->name());
        // A folder left by an earlier run under the same process id could still hold a Keys.ini;
        // removing a path that does not exist is no error.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // ForPlugin reads it. Opening truncates, so each call replaces the whole file.
    void WriteKeys(const std::string& text) const { std::ofstream(folder_ / "Keys.ini", std::ios::binary) << text; }
    std::string ReadKeys() const {
        std::ifstream in(folder_ / "Keys.ini", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder_;
};

TEST_F(AccessWordTest, TheDefaultTakesTheMakersWordInAnyCaseAndNothingElse) {
    const AccessWord word = AccessWord::ForPlugin("Wendrik", folder_);   // no Keys.ini
    // Two hashes of one word differ by their salt, so equal hashes show that the fallback is the
    // stored default itself and not a fresh hash of the same word.
    EXPECT_EQ(word.Hash(), AccessWord::Default().Hash());
    EXPECT_TRUE(word.Problems().empty());
    struct Case {
        std::string entry;
        bool accepted;
    };
    const std::string w = kMakersWord;
    // Only the case is folded; spaces are not trimmed and no prefix is enough. "tamqo1" ends in
    // the digit one. The last entry passes its length, 7, so that the zero byte and the "ol" after
    // it stay in the string.
    const Case cases[] = {
        {w, true},           {"TAMQOL", true},  {"TamQol", true},       {w + " ", false}, {" " + w, false},
        {w.substr(0, 5), false}, {"", false},   {w + w, false},         {"tamqo1", false},
        {std::string("tamq\0ol", 7), false},
    };
    for (const Case& c : cases) EXPECT_EQ(word.Matches(c.entry), c.accepted) << "\"" << c.entry << "\"";
}

TEST_F(AccessWordTest, AWordOfTheProgramFolderReplacesTheDefault) {
    // The hash is made from "Flow7" yet must take "flow7", so the case has to be folded when a
    // hash is made as well as when an entry is matched. The section in front checks that other
    // content of the file does not disturb the entry.
    WriteKeys("[REQUEST KEYS]\nRequestGuard=5A 5A\n[ACCESS WORDS]\nWendrik=" + AccessWord::MakeHash("Flow7") + "\n");
    const AccessWord word = AccessWord::ForPlugin("Wendrik", folder_);
    EXPECT_TRUE(word.Problems().empty());
    EXPECT_TRUE(word.Matches("flow7"));
    EXPECT_TRUE(word.Matches("FLOW7"));
    EXPECT_FALSE(word.Matches(kMakersWord));
    // The file holds a hash: neither word can be read in it.
    const std::string text = ReadKeys();
    EXPECT_EQ(text.find("flow7"), std::string::npos);
    EXPECT_EQ(text.find("Flow7"), std::string::npos);
    EXPECT_NE(text.find("$argon2id$"), std::string::npos);
    // Another plug-in's entry is its own.
    EXPECT_TRUE(AccessWord::ForPlugin("Xarvel", folder_).Matches(kMakersWord));
}

TEST_F(AccessWordTest, TheDefaultIsAHashThatNamesNoWord) {
    const std::string hash = AccessWord::Default().Hash();
    EXPECT_TRUE(AccessWord::IsHash(hash));
    EXPECT_EQ(hash.find(kMakersWord), std::string::npos);
    // Two hashes of one word differ by their salt.
    EXPECT_NE(AccessWord::MakeHash(kMakersWord), AccessWord::MakeHash(kMakersWord));
}

TEST_F(AccessWordTest, ADamagedEntryIsRefusedAndTheDefaultUsed) {
    const std::string good = AccessWord::MakeHash("other");
    const std::string damaged[] = {
        "other",                                   // a word in the clear
        "",                                        // empty
        good.substr(0, good.size() - 10),          // cut short
        "$argon2id$v=19$m=65536,t=2,p=1$abc",      // no hash part
        "$2y$10$abcdefghijklmnopqrstuv",           // another scheme
    };
    for (const std::string& entry : damaged) {
        SCOPED_TRACE(entry);
        WriteKeys("[ACCESS WORDS]\nWendrik=" + entry + "\n");
        ::testing::internal::CaptureStderr();
        const AccessWord word = AccessWord::ForPlugin("Wendrik", folder_);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // An entry that is present but empty counts as a problem, unlike a missing one, which
        // gives the default silently.
        ASSERT_EQ(word.Problems().size(), 1u);
        EXPECT_NE(said.find("Keys.ini [ACCESS WORDS] Wendrik"), std::string::npos);
        // The entry may be a word in the clear, so the message may name its place but not its
        // text. An empty string is found in every string, hence the condition.
        if (!entry.empty()) { EXPECT_EQ(said.find(entry), std::string::npos) << "the entry is not repeated"; }
        EXPECT_TRUE(word.Matches(kMakersWord));
        EXPECT_FALSE(word.Matches("other"));
    }
}

TEST_F(AccessWordTest, TheToolMakesTheEntryFromAWordOnItsInput) {
    const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
    ASSERT_NE(dir, nullptr);
    const std::string tool = std::string(dir) + "/tavrix-access-word";
    // The shell's printf turns the \n into a line end, so the word reaches the tool on its
    // standard input and not among its arguments. The quotes keep a path with spaces in one piece.
    const std::string command = "printf 'Flow7\\n' | '" + tool + "' Wendrik";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) out += chunk.data();
    // The status of a pipeline is that of its last command, here the tool, so 0 means that the
    // tool itself ended well.
    ASSERT_EQ(pclose(pipe), 0) << out;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the text.
    EXPECT_EQ(out.rfind("[ACCESS WORDS]\nWendrik=$argon2id$", 0), 0u) << out;
    EXPECT_EQ(out.find("Flow7"), std::string::npos);
    EXPECT_EQ(out.find("flow7"), std::string::npos);
    // The output goes into the file unedited, which shows that it is a complete section as
    // ForPlugin reads it.
    WriteKeys(out);
    const AccessWord word = AccessWord::ForPlugin("Wendrik", folder_);
    EXPECT_TRUE(word.Problems().empty());
    EXPECT_TRUE(word.Matches("flow7"));
    EXPECT_FALSE(word.Matches(kMakersWord));
}

}  // namespace
}  // namespace tvx::pages::flow
