// ScriptRunner: reading a script text into commands.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/ScriptRunner.h"

namespace ludo {

namespace script_internal {

// The result is a view into the caller's characters, so the text behind `s` must outlive it. A
// text of only blanks is used up by the first loop and comes back empty.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The first word of `s` (up to a space or tab), and `s` after it, trimmed.
std::string_view TakeWord(std::string_view& s) {
    // `s` is moved on in place, so repeated calls give one word after another: with "set Music on"
    // the first call returns "set" and leaves "Music on". When nothing is left the word is empty,
    // which the callers treat as a missing argument.
    s = TrimView(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view word = s.substr(0, end);
    s = TrimView(s.substr(end));
    return word;
}

// "..." around a text keeps its spaces; the quotes are dropped.
std::string Unquote(std::string_view s) {
    // The size check keeps a lone quote, which is both front and back, from being taken for a
    // pair. Only the outer pair goes and there are no escapes, so `""` gives an empty text and
    // quotes further in stay.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

}  // namespace script_internal

namespace {

using script_internal::TakeWord;
using script_internal::TrimView;
using script_internal::Unquote;
using Kind = ScriptCommand::Kind;

Result<double> Seconds(std::string_view word, std::string_view what) {
    const std::string text(word);
    char* end = nullptr;
    // strtod reports an overflow such as 1e999 through errno but does not clear an older value, so
    // errno is zeroed first.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The comparison with `end` refuses trailing characters: in "2s" strtod stops after the 2. It
    // also reads "inf" and "nan" as numbers, which isfinite turns away.
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0)
        return MakeError(std::string(what) + " must be a number of seconds, not \"" + text + "\"");
    return v;
}

Result<bool> OnOff(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return MakeError("expected on or off, not \"" + std::string(word) + "\"");
}

// Expects a trimmed line that is not empty. The first word picks the branch, and the branch then
// takes its arguments off the front of `rest`: names, numbers and switches word by word, free text
// as whatever remains. Errors carry no line number here, because ParseScript puts it in front.
Result<ScriptCommand> ParseLine(std::string_view line) {
    ScriptCommand c;
    std::string_view rest = line;
    const std::string_view verb = TakeWord(rest);
    // This and `noMore` work on `rest` by reference, so the order of the calls must be the order
    // of the arguments in the line.
    auto needName = [&]() -> Result<std::string> {
        std::string_view name = TakeWord(rest);
        if (name.empty()) return MakeError(std::string(verb) + " needs a widget name");
        return std::string(name);
    };
    // Ends the commands with a fixed number of arguments, so that extra words are an error and not
    // silently dropped: "tap A B" fails with `unexpected "B" after tap`.
    auto noMore = [&]() -> Result<void> {
        if (!rest.empty()) return MakeError("unexpected \"" + std::string(rest) + "\" after " + std::string(verb));
        return {};
    };
    if (verb == "tap") {
        c.kind = Kind::Tap;
        auto n = needName();
        if (!n) return Error{n.error()};
        c.name = *n;
        LUDO_TRY(noMore());
    } else if (verb == "tap-text") {
        c.kind = Kind::TapText;
        // The raw remainder is tested, before any quotes are dropped: a bare tap-text is refused,
        // but one followed by `""` passes with an empty text.
        if (rest.empty()) return MakeError("tap-text needs the text shown on the widget");
        c.text = Unquote(rest);
    } else if (verb == "expect-text" || verb == "save-text") {
        // Both kinds fill the same two fields: `name` is the widget, and `text` is the expected
        // text for one and the file name for the other.
        c.kind = verb == "expect-text" ? Kind::ExpectText : Kind::SaveText;
        auto n = needName();
        if (!n) return Error{n.error()};
        c.name = *n;
        if (rest.empty())
            return MakeError(std::string(verb) + (c.kind == Kind::SaveText ? " needs a file name" : " needs the text"));
        c.text = Unquote(rest);
    } else if (verb == "type") {
        c.kind = Kind::Type;
        auto n = needName();
        if (!n) return Error{n.error()};
        c.name = *n;
        if (rest.empty()) return MakeError("type needs the text to type (\"\" for none)");
        c.text = Unquote(rest);
    } else if (verb == "set") {
        c.kind = Kind::Set;
        auto n = needName();
        if (!n) return Error{n.error()};
        c.name = *n;
        auto on = OnOff(TakeWord(rest));
        // OnOff does not know which command it serves, so the command's name is added to its
        // message here.
        if (!on) return Error{"set: " + on.error()};
        c.on = *on;
        LUDO_TRY(noMore());
    } else if (verb == "wait") {
        c.kind = Kind::Wait;
        auto s = Seconds(TakeWord(rest), "wait");
        if (!s) return Error{s.error()};
        c.seconds = *s;
        LUDO_TRY(noMore());
    } else if (verb == "wait-screen") {
        c.kind = Kind::WaitScreen;
        // The name ends at the first space or tab, so a name with a space in it would have its
        // second word read as the seconds.
        c.name = std::string(TakeWord(rest));
        if (c.name.empty()) return MakeError("wait-screen needs a screen name and seconds");
        auto s = Seconds(TakeWord(rest), "wait-screen");
        if (!s) return Error{s.error()};
        c.seconds = *s;
        LUDO_TRY(noMore());
    } else if (verb == "wait-shown") {
        c.kind = Kind::WaitShown;
        c.name = std::string(TakeWord(rest));
        if (c.name.empty()) return MakeError("wait-shown needs a widget name and seconds");
        auto s = Seconds(TakeWord(rest), "wait-shown");
        if (!s) return Error{s.error()};
        c.seconds = *s;
        LUDO_TRY(noMore());
    } else if (verb == "expect-screen") {
        c.kind = Kind::ExpectScreen;
        c.name = std::string(TakeWord(rest));
        if (c.name.empty()) return MakeError("expect-screen needs a screen name");
        LUDO_TRY(noMore());
    } else if (verb == "expect-toast") {
        c.kind = Kind::ExpectToast;
        if (rest.empty()) return MakeError("expect-toast needs the toast's text");
        c.text = Unquote(rest);
    } else if (verb == "screenshot") {
        c.kind = Kind::Screenshot;
        c.text = Unquote(rest);
        // Tested after unquoting, unlike the text commands above, so `""` is refused as well as no
        // argument at all.
        if (c.text.empty()) return MakeError("screenshot needs a file name");
    } else if (verb == "autoplay") {
        c.kind = Kind::Autoplay;
        auto on = OnOff(TakeWord(rest));
        if (!on) return Error{"autoplay: " + on.error()};
        c.on = *on;
        LUDO_TRY(noMore());
    } else if (verb == "measure-frames") {
        c.kind = Kind::MeasureFrames;
        const std::string n(TakeWord(rest));
        char* end = nullptr;
        const long v = std::strtol(n.c_str(), &end, 10);
        // strtol clamps a value too big for long to the type's limit, which is outside 1 to
        // 1000000, so errno need not be read. The upper bound also keeps the cast to int exact.
        if (n.empty() || end != n.c_str() + n.size() || v < 1 || v > 1000000)
            return MakeError("measure-frames needs a frame count from 1 to 1000000, not \"" + n + "\"");
        c.count = static_cast<int>(v);
        LUDO_TRY(noMore());
    } else if (verb == "pick-image") {
        c.kind = Kind::PickImage;
        c.text = Unquote(rest);
        if (c.text.empty()) return MakeError("pick-image needs a file (or none)");
    } else if (verb == "expect-browser") {
        c.kind = Kind::ExpectBrowser;
        // Without an argument the text simply stays empty; that is accepted here.
        c.text = Unquote(rest);
    } else if (verb == "close-browser") {
        c.kind = Kind::CloseBrowser;
        LUDO_TRY(noMore());
    } else if (verb == "quit") {
        c.kind = Kind::Quit;
        LUDO_TRY(noMore());
    } else {
        // The list of known commands is written by hand, so a new branch above needs its verb
        // added here too.
        return MakeError("unknown command \"" + std::string(verb) +
                         "\" (known: tap, tap-text, expect-text, save-text, type, set, wait, wait-screen, wait-shown, expect-screen, "
                         "expect-toast, screenshot, autoplay, measure-frames, pick-image, expect-browser, close-browser, quit)");
    }
    return c;
}

}  // namespace

// Stops at the first bad line, so the caller gets either the whole list of commands or a single
// error.
Result<std::vector<ScriptCommand>> ParseScript(std::string_view text) {
    std::vector<ScriptCommand> out;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // the script's text.
        ++number;
        const std::string_view line = TrimView(text.substr(start, end - start));
        start = end + 1;
        // A `#` starts a comment only as the first character after trimming; later in a line it
        // belongs to the arguments.
        if (line.empty() || line.front() == '#') continue;
        auto command = ParseLine(line);
        if (!command) return MakeError("line " + std::to_string(number) + ": " + command.error());
        // ScriptRunner::Report prints both fields when the command fails. The line is copied
        // because `line` only views the caller's text.
        command->line = number;
        command->source = std::string(line);
        out.push_back(std::move(*command));
    }
    return out;
}

}  // namespace ludo
