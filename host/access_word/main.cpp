// tavrix-access-word MODEL: reads an access word from standard input (one
// line, not echoed on a terminal) and prints the Keys.ini lines that make
// it the word of plug-in MODEL's prompt. The word itself is neither
// printed nor kept.
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "tvx/pages/flow/access_word.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty()) {
        std::fprintf(stderr, "usage: tavrix-access-word MODEL < word\n");
        return 2;
    }
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::fprintf(stderr, "Access word: ");
    }
    std::string word;
    std::getline(std::cin, word);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (word.empty()) {
        std::fprintf(stderr, "tavrix-access-word: no word given\n");
        return 1;
    }
    const std::string hash = tvx::pages::flow::AccessWord::MakeHash(word);
    sodium_memzero(word.data(), word.size());
    std::printf("[%s]\n%s=%s\n", std::string(tvx::pages::flow::kAccessWordSection).c_str(), argv[1], hash.c_str());
    return 0;
}
