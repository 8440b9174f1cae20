// The `ludo` executable headless: its flags, a script's exit code and report, and a screenshot.
// Runs the client built in this build tree (skipped until the `ludo` target has been built).
#include <array>
#include <cstdio>
#include <fstream>

#include <sys/wait.h>

#include "SdlTestSupport.h"

namespace ludo::testing {
namespace {

// Drives the built client as a child process and judges it from outside, by exit code and printed
// text alone. A test joins Headless and Script into one argument string, Run hands it to the
// shell, and the Outcome carries back what the client said. The tests tell three endings apart: 0
// for a finished run, 1 for a script step that failed, 2 for a start that was refused.
struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr
};

struct ClientRun : ::testing::Test {
    TempFolder temp;
    std::string exe;

    // A skip raised in SetUp keeps the test body from running, so Run is not reached with an empty
    // or stale path.
    void SetUp() override {
#ifdef LUDO_CLIENT_EXE
        exe = LUDO_CLIENT_EXE;
#endif
        if (exe.empty() || !std::filesystem::exists(exe)) GTEST_SKIP() << "build the ludo target first";
    }
    Outcome Run(const std::string& arguments) {
        // popen reads only stdout, so 2>&1 folds the error messages into the same text. The quotes
        // keep a path with spaces in one piece.
        const std::string command = "SDL_AUDIODRIVER=dummy '" + exe + "' " + arguments + " 2>&1";
        Outcome out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        std::array<char, 4096> buffer;
        while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.output.append(buffer.data(), n);
        // pclose waits for the child and gives a wait status, not the exit code: on Linux an exit
        // with 2 arrives as 512, and WEXITSTATUS turns it back into 2. An ending by signal leaves
        // -1.
        const int status = pclose(pipe);
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
    // Each call overwrites the same file, so a script must have been run before the next is
    // written. The unnamed stream closes at the end of its statement, which puts the text on disk
    // before the path is returned.
    std::string Script(const std::string& text) {
        const auto file = temp.path / "script.txt";
        std::ofstream(file) << text;
        return file.string();
    }
    std::string Headless() {
        return "--headless --virtual-time --no-network --window 225x400 --data-dir '" + (temp.path / "data").string() + "'";
    }
};

TEST_F(ClientRun, HelpListsTheFlagsAndAnUnknownFlagIsRefused) {
    const Outcome help = Run("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* flag : {"--headless", "--script", "--no-network", "--data-dir", "--server", "--config", "--aes-key",
                             "--window", "--renderer", "--help"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    const Outcome bad = Run("--frobnicate");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("unknown option \"--frobnicate\""), std::string::npos) << bad.output;
    const Outcome size = Run("--window 12x34");
    EXPECT_EQ(size.code, 2);
    const Outcome renderer = Run("--renderer vulkan");
    EXPECT_EQ(renderer.code, 2);
    EXPECT_NE(renderer.output.find("--renderer takes software or gpu"), std::string::npos) << renderer.output;
}

TEST_F(ClientRun, AScriptEndsTheClientWithItsExitCodeAndReport) {
    const auto shot = temp.path / "first.png";
    const Outcome ok = Run(Headless() + " --script '" + Script("wait 1\nscreenshot " + shot.string() + "\n") + "'");
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << ok.output;
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    const Outcome failed = Run(Headless() + " --script '" + Script("wait 1\nexpect-screen _Nowhere\n") + "'");
    EXPECT_EQ(failed.code, 1) << failed.output;
    EXPECT_NE(failed.output.find("script.txt:2: expect-screen _Nowhere"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("screen: _"), std::string::npos) << failed.output;
}

TEST_F(ClientRun, ABadScriptOrKeyStopsTheStart) {
    const Outcome script = Run(Headless() + " --script '" + Script("hop BtnLogin\n") + "'");
    EXPECT_EQ(script.code, 2);
    EXPECT_NE(script.output.find("line 1: unknown command \"hop\""), std::string::npos) << script.output;
    const Outcome key = Run(Headless() + " --aes-key short");
    EXPECT_EQ(key.code, 2);
    // The key doubles as the word searched for, so even a message calling the key "short" would
    // fail here.
    EXPECT_EQ(key.output.find("short"), std::string::npos) << "the key is never printed: " << key.output;
}

}  // namespace
}  // namespace ludo::testing
