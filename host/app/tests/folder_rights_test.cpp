// A program folder the program cannot use (missing, a file, another user's
// folder it may not search): the start ends with one box naming the folder,
// before anything is read, asked or written. Run as root, these tests run
// under an unprivileged user, so the folder's mode is what counts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/host_app.h"
#include "fakes.h"
#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::FakeLink;
using testing::FakePrompts;
using testing::TestFolder;

TEST(HostAppFolderRights, AProgramFolderThatCannotBeUsedEndsTheStartWithABoxNamingIt) {
    struct Case {
        const char* what;
        int error;
    };
    const Case cases[] = {
        {"missing", ENOENT},
        {"a file", ENOTDIR},
        {"not searchable", EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder runtime;
        const std::string program = runtime.Path() + "program/";
        if (c.error == ENOTDIR) runtime.WriteFile("program", "");
        if (c.error == EACCES) {
            runtime.WriteFile("program/Infor.sys", "[LANGUAGE]\r\nLanguage=NONE\r\n");
            ASSERT_EQ(::chmod(program.c_str(), 0600), 0);
        }
        FakeLink link;
        FakePrompts prompts;
        HostAppOptions options;
        options.programFolder = program;
        options.runtimeFolder = runtime.Path();
        options.ports.present = [](const std::string&) { return false; };
        options.ports.deviceFolder = runtime.Path() + "nodev";
        std::vector<std::string> log;
        options.log = [&log](std::string_view text) { log.emplace_back(text); };
        HostApp app(link, prompts, options);
        EXPECT_EQ(app.Startup(), HostApp::StartResult::FolderUnusable);
        const std::string text = "Cannot use the program folder \"" + program + "\": " + std::strerror(c.error);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, text);
        EXPECT_EQ(prompts.shown[0].caption, "警告");
        EXPECT_EQ(log, std::vector<std::string>{text});
        // Nothing asked, opened or written.
        EXPECT_EQ(prompts.languageAsked, 0);
        EXPECT_TRUE(link.calls.empty());
        if (c.error == EACCES) {
            ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
            EXPECT_EQ(runtime.ReadFile("program/Infor.sys"), "[LANGUAGE]\r\nLanguage=NONE\r\n");
        }
    }
}

}  // namespace
}  // namespace tvx::host
