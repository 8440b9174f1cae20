#pragma once
// ScriptRunner: drives the client from a plain-text script, one command a line ('#' starts a
// comment line; blank lines are fine), as a person would use it:
//
//   tap NAME                 tap the front-most shown, interactable widget so named; "Parent/Name"
//                            picks one under a named parent
//   type NAME TEXT           type TEXT into that input field character by character (a value
//                            change each), then end the edit; "@file:PATH" types the file's
//                            trimmed content; "..." keeps spaces
//   tap-text TEXT            tap the front-most shown, interactable widget showing TEXT (a label
//                            of its own or of its button/toggle, such as a stake row)
//   expect-text NAME TEXT    the text a widget shows (its label, input field or first label)
//   save-text NAME FILE      writes the text a widget shows to FILE (a room code for another
//                            script to type with @file:)
//   set NAME on|off          tap a toggle only when it is not already in that state
//   wait SECONDS             let the app run
//   wait-screen NAME SECONDS wait until that screen is loaded; fails on time-out
//   wait-shown NAME SECONDS  wait until a widget so named is shown (a dialog that opens on its
//                            own, such as a match's result); fails on time-out
//   expect-screen NAME       the current screen (after a load in progress)
//   expect-toast TEXT        the toast on screen, or one shown since the previous command started
//   screenshot FILE.png      the current frame as a PNG
//   autoplay on|off          the user's own seat rolls and moves as the computer does
//   measure-frames N         draws N frames and prints the time per frame and resident memory
//   pick-image PATH|none     the file the image picker returns from now on (none: it is cancelled)
//   expect-browser TEXT      the in-app browser shows a page whose address contains TEXT
//   close-browser            closes the in-app browser, as its close button does
//   quit                     ends the run (exit code 0)
//
// Timing: commands run between frames (Tick after each frame). After tap, type and set the next
// command waits two frames, so a screen load or a dialog the action asked for has happened. A
// widget (or an @file) that is not there yet is retried for GraceSeconds; expectations also wait
// up to GraceSeconds for a toast or a screen that is on its way. Time is the engine's clock:
// real seconds in the app, virtual ones under RunVirtual.
// A failure prints what was there instead (the screen, the shown widgets nearest the name, the
// toast) and ends the run with exit code 1; the end of the script ends it with 0. Paths are
// taken relative to the working folder. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace ludo {

struct Runtime;

struct ScriptCommand {
    enum class Kind { Tap, TapText, ExpectText, SaveText, Type, Set, Wait, WaitScreen, WaitShown, ExpectScreen, ExpectToast, Screenshot, Autoplay, MeasureFrames, PickImage, ExpectBrowser, CloseBrowser, Quit };
    Kind kind = Kind::Quit;
    int line = 0;           // 1-based line in the script
    std::string source;     // the line as written (trimmed)
    std::string name;       // widget or screen name
    std::string text;       // typed text, toast text or file path
    double seconds = 0;
    bool on = false;
    int count = 0;
};

// The commands of a script text; an error names the line and what is wrong with it.
Result<std::vector<ScriptCommand>> ParseScript(std::string_view text);

// What the runner asks of the app around it; a missing hook makes its command fail clearly.
struct ScriptHooks {
    std::function<Result<void>(const std::filesystem::path& pngFile)> screenshot;
    std::function<Result<void>(bool on)> autoplay;
    // Draws `frames` frames and returns the report line.
    std::function<Result<std::string>(int frames)> measureFrames;
};

class ScriptRunner {
public:
    static constexpr double GraceSeconds = 2.0;
    static constexpr int SettleFrames = 2;

    // `scriptName` is used in messages ("login.txt:12: ...").
    ScriptRunner(Runtime& runtime, std::vector<ScriptCommand> commands, ScriptHooks hooks, std::string scriptName);
    // Reads and parses a script file.
    static Result<std::unique_ptr<ScriptRunner>> Load(Runtime& runtime, const std::filesystem::path& file,
                                                      ScriptHooks hooks);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the commands that can run now; call once after every frame. True once the run ended.
    bool Tick();
    bool Finished() const { return finished_; }
    int ExitCode() const { return exitCode_; }
    // The failure report ("" after a successful run).
    const std::string& Failure() const { return failure_; }
    // Clock seconds until Tick has work again (0: after the next frame).
    double WakeDelay() const;

    // On a virtual clock: ticks and advances the engine until the run ends, or fails it after
    // `limitSeconds` of virtual time. Returns the exit code.
    int RunVirtual(double limitSeconds = 24 * 3600.0);

    // Where notes and the failure report go; default stderr.
    std::function<void(std::string_view)> output;

private:
    enum class Outcome { Done, Pending, Failed };
    struct ToastWatch;

    Outcome Execute(const ScriptCommand& c);
    Outcome Tap(const ScriptCommand& c);
    Outcome TapText(const ScriptCommand& c);
    Outcome ExpectText(const ScriptCommand& c);
    Outcome SaveText(const ScriptCommand& c);
    Outcome Type(const ScriptCommand& c);
    Outcome Set(const ScriptCommand& c);
    Outcome ExpectToast(const ScriptCommand& c);
    Outcome Fail(const ScriptCommand& c, const std::string& reason);
    Outcome FailOrWait(const ScriptCommand& c, const std::string& reason);
    double Now() const;
    double Elapsed() const { return Now() - commandStart_; }
    void Say(std::string_view text) const;
    // The report of a failed command: the reason and what the screen shows.
    std::string Report(const ScriptCommand& c, const std::string& reason) const;
    std::string ShownToast() const;

    Runtime& runtime_;
    std::vector<ScriptCommand> commands_;
    ScriptHooks hooks_;
    std::string name_;
    std::unique_ptr<ToastWatch> toasts_;
    size_t index_ = 0;
    bool started_ = false;
    double commandStart_ = 0;
    uint64_t resumeFrame_ = 0;
    bool finished_ = false;
    int exitCode_ = 0;
    std::string failure_;
};

}  // namespace ludo
