/*
 * Runs a parsed script against the live widget tree, a command at a time between frames. Tick
 * takes the command at index_, Execute hands it to its handler, and the returned Outcome decides
 * between a retry on a later tick, the next command and the end of the run. A handler that cannot
 * succeed yet goes through FailOrWait and is later called again from its first line, so it keeps
 * no progress of its own. ToastWatch records the app's toasts alongside, stamped with index_, so
 * that ExpectToast can still find one that has left the screen. RunVirtual drives the same Tick
 * but moves the engine's clock itself.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/ApplicationDialogManager.h"
#include "app/DialogHelpers.h"
#include "app/ToastController.h"
#include "platform/device/NativeStandIns.h"
#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

namespace script_internal {
std::string_view TrimView(std::string_view s);
}

namespace {

using Kind = ScriptCommand::Kind;

// The kinds after which Tick holds the next command back for SettleFrames; a new command that
// changes the interface belongs here too.
bool IsAction(Kind k) { return k == Kind::Tap || k == Kind::TapText || k == Kind::Type || k == Kind::Set; }

// The text of the app's toast on screen, or "".
ui::Node* AppToast() {
    // Null until a dialog manager exists, and it may have no toast controller; both cases read as
    // "no toast".
    ApplicationDialogManager* dialogs = ApplicationDialogManager::Instance;
    ToastController* toast = dialogs ? dialogs->Toast() : nullptr;
    return toast ? toast->CurrentToast() : nullptr;
}

std::string ToastText(const ui::Node* toast) {
    const ui::Text* text = toast ? toast->GetBehaviourInChildren<ui::Text>(true) : nullptr;
    return text ? text->Content() : std::string();
}

}  // namespace

// Notes every toast the app shows, at the end of each frame, with the command running then.
struct ScriptRunner::ToastWatch final : FrameSystem {
    // `command` is the value of index_ when the toast was first noticed, which ExpectToast
    // compares with its own index.
    struct Seen {
        std::string text;
        size_t command;
    };
    Engine& engine;
    // A reference to the runner's index_, so each note gets the current value. It is bound before
    // index_ is initialized (toasts_ is declared earlier), so the constructor must not read it.
    const size_t& command;
    std::vector<Seen> seen;
    ui::NodeRef last;

    ToastWatch(Engine& e, const size_t& index) : engine(e), command(index) { engine.AttachSystem(this); }
    ~ToastWatch() override { engine.DetachSystem(this); }
    int Order() const override { return 100000; }
    void FrameEnded() override { Observe(); }
    // A toast counts as new when its node differs from the one seen last, so repeated calls within
    // a frame add nothing. `last` is also updated when no toast is up, so a node that goes away
    // and comes back is noted again.
    void Observe() {
        ui::Node* now = AppToast();
        if (now && ui::NodeRef(now) != last) seen.push_back({ToastText(now), command});
        last = now;
        // Bounds the memory of a long run: the 257th entry drops the oldest 128 and leaves 129,
        // the newest ones that ExpectToast needs.
        if (seen.size() > 256) seen.erase(seen.begin(), seen.begin() + 128);
    }
};

ScriptRunner::ScriptRunner(Runtime& runtime, std::vector<ScriptCommand> commands, ScriptHooks hooks,
                           std::string scriptName)
    : runtime_(runtime),
      commands_(std::move(commands)),
      hooks_(std::move(hooks)),
      name_(std::move(scriptName)),
      toasts_(std::make_unique<ToastWatch>(runtime.engine, index_)) {}

// Defined here because the header only declares ToastWatch, and unique_ptr needs the complete type
// to delete it.
ScriptRunner::~ScriptRunner() = default;

// Errors in the script carry the bare file name, as do the runner's later messages, while a file
// that cannot be opened is reported with the path as given.
Result<std::unique_ptr<ScriptRunner>> ScriptRunner::Load(Runtime& runtime, const std::filesystem::path& file,
                                                         ScriptHooks hooks) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError("cannot read the script " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto commands = ParseScript(text.str());
    if (!commands) return Error{file.filename().string() + ": " + commands.error()};
    return std::make_unique<ScriptRunner>(runtime, std::move(*commands), std::move(hooks), file.filename().string());
}

double ScriptRunner::Now() const { return runtime_.engine.GetClock().Now(); }

// The precision argument bounds the print, since a string_view need not end in a null character.
void ScriptRunner::Say(std::string_view text) const {
    if (output)
        output(text);
    else
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Pending leaves started_ and commandStart_ alone, so all retries of a command share one time
// budget counted from its first try.
bool ScriptRunner::Tick() {
    if (finished_) return true;
    // The app is quitting (a signal, the window closed): the rest of the script does not run.
    if (runtime_.screens.QuitRequested()) {
        // exitCode_ is still 0 here, so a run cut short by quitting does not count as a failure.
        finished_ = true;
        return true;
    }
    toasts_->Observe();
    // Commands that finish at once run back to back; the guard only stops a script of thousands.
    for (int guard = 0; guard < 100000; ++guard) {
        // Checked before the command's clock starts, so the settling frames do not use up its
        // grace time. After a tap in frame 100, the next command starts in frame 102.
        if (runtime_.engine.Time().frameCount < resumeFrame_) return false;
        if (index_ >= commands_.size()) {
            finished_ = true;
            return true;
        }
        const ScriptCommand& c = commands_[index_];
        if (!started_) {
            started_ = true;
            commandStart_ = Now();
        }
        const Outcome o = Execute(c);
        toasts_->Observe();  // a toast the command itself raised belongs to it
        if (o == Outcome::Pending) return false;
        if (o == Outcome::Failed) {
            finished_ = true;
            exitCode_ = 1;
            return true;
        }
        started_ = false;
        ++index_;
        // Ends the run even when more commands follow in the script.
        if (c.kind == Kind::Quit) {
            finished_ = true;
            return true;
        }
        if (IsAction(c.kind)) resumeFrame_ = runtime_.engine.Time().frameCount + SettleFrames;
    }
    // The guard ran out with commands left; the next tick goes on from index_.
    return false;
}

double ScriptRunner::WakeDelay() const {
    if (finished_ || index_ >= commands_.size()) return 0;
    if (runtime_.engine.Time().frameCount < resumeFrame_) return 0;
    const ScriptCommand& c = commands_[index_];
    // Only a wait that has begun knows when it will be done: "wait 5" after 1.5 s gives 3.5. Other
    // pending commands depend on what the app does, so they are polled every frame.
    if (c.kind == Kind::Wait && started_) return std::max(0.0, c.seconds - Elapsed());
    return 0;
}

int ScriptRunner::RunVirtual(double limitSeconds) {
    Engine& engine = runtime_.engine;
    const double end = Now() + limitSeconds;
    constexpr double kFrame = 1.0 / 60.0;
    while (!Tick()) {
        if (Now() >= end) {
            // index_ can be one past the end while the last action settles, hence the clamp. An
            // empty script never gets here, because its first Tick returns true, so size() - 1
            // cannot wrap.
            const ScriptCommand& c = commands_[std::min(index_, commands_.size() - 1)];
            Fail(c, "the run took longer than " + std::to_string(static_cast<long long>(limitSeconds)) + " s");
            // Fail only records and prints the report; ending the run is normally Tick's part, so
            // it is done by hand here.
            finished_ = true;
            exitCode_ = 1;
            break;
        }
        // At least a frame: a wait's last sliver could be too small to move the clock at all.
        engine.Advance(std::max(WakeDelay(), kFrame));
    }
    return exitCode_;
}

ScriptRunner::Outcome ScriptRunner::Fail(const ScriptCommand& c, const std::string& reason) {
    failure_ = Report(c, reason);
    Say(failure_);
    return Outcome::Failed;
}

// For conditions that may still come true. The command is retried on later ticks until
// GraceSeconds (2 s) have passed since its first try; only then is the reason reported.
ScriptRunner::Outcome ScriptRunner::FailOrWait(const ScriptCommand& c, const std::string& reason) {
    if (Elapsed() < GraceSeconds) return Outcome::Pending;
    return Fail(c, reason);
}

ScriptRunner::Outcome ScriptRunner::Execute(const ScriptCommand& c) {
    ScreenManager& screens = runtime_.screens;
    switch (c.kind) {
        case Kind::Tap:
            return Tap(c);
        case Kind::TapText:
            return TapText(c);
        case Kind::ExpectText:
            return ExpectText(c);
        case Kind::SaveText:
            return SaveText(c);
        case Kind::Type:
            return Type(c);
        case Kind::Set:
            return Set(c);
        case Kind::Wait:
            // "wait 0" is done on its first try, as zero elapsed seconds already satisfy it.
            return Elapsed() >= c.seconds ? Outcome::Done : Outcome::Pending;
        case Kind::WaitScreen:
            // The name alone is not enough: while another load is pending, the active screen is
            // about to be replaced.
            if (screens.ActiveScreenName() == c.name && screens.PendingScreenName().empty()) return Outcome::Done;
            if (Elapsed() < c.seconds) return Outcome::Pending;
            return Fail(c, "screen \"" + c.name + "\" not loaded within " + std::to_string(c.seconds) + " s");
        case Kind::WaitShown:
            if (runtime_.tree.FindShown(c.name)) return Outcome::Done;
            if (Elapsed() < c.seconds) return Outcome::Pending;
            return Fail(c, "no widget \"" + c.name + "\" shown within " + std::to_string(c.seconds) + " s");
        case Kind::ExpectScreen:
            if (screens.ActiveScreenName() == c.name && screens.PendingScreenName().empty()) return Outcome::Done;
            // Grace is given only while a load is in progress; with none pending, a wrong screen
            // fails at once.
            if (!screens.PendingScreenName().empty()) return FailOrWait(c, "expected screen \"" + c.name + "\"");
            return Fail(c, "expected screen \"" + c.name + "\"");
        case Kind::ExpectToast:
            return ExpectToast(c);
        case Kind::Screenshot: {
            // Calling an empty std::function would throw, so a missing hook is turned into a
            // script failure first.
            if (!hooks_.screenshot) return Fail(c, "screenshots need the client's window (none here)");
            auto r = hooks_.screenshot(c.text);
            return r ? Outcome::Done : Fail(c, r.error());
        }
        case Kind::Autoplay: {
            if (!hooks_.autoplay) return Fail(c, "autoplay is not available in this client");
            auto r = hooks_.autoplay(c.on);
            return r ? Outcome::Done : Fail(c, r.error());
        }
        case Kind::MeasureFrames: {
            if (!hooks_.measureFrames) return Fail(c, "measure-frames needs the client's window (none here)");
            auto r = hooks_.measureFrames(c.count);
            if (!r) return Fail(c, r.error());
            Say(*r);
            return Outcome::Done;
        }
        case Kind::PickImage:
            ImagePickerStandIn::SetPickFile(c.text == "none" ? std::filesystem::path() : std::filesystem::path(c.text));
            return Outcome::Done;
        case Kind::ExpectBrowser: {
            const std::string& url = WebView::Current().url;
            // A plain, case-sensitive substring test on the address.
            if (WebView::IsOpen() && url.find(c.text) != std::string::npos) return Outcome::Done;
            return FailOrWait(c, WebView::IsOpen() ? "the browser shows " + url : std::string("the browser is not open"));
        }
        case Kind::CloseBrowser:
            if (WebView::Close()) return Outcome::Done;
            return FailOrWait(c, "the browser is not open");
        case Kind::Quit:
            // Nothing to do here; Tick ends the run when it sees this kind.
            return Outcome::Done;
    }
    // Every kind has returned above; this only gives the function a value for one outside the
    // enumeration.
    return Outcome::Done;
}

namespace {

// The node a person's finger would meet at the centre of `node`'s visible part, when that is not
// `node` or one of its children (a dialog or panel lies over it); null when the tap reaches it.
ui::Node* Cover(const ui::Tree& tree, const ui::Node* node) {
    const ui::Vec2 canvas = tree.CanvasSize();
    // Clipped to the canvas so that a widget partly off screen is tested where it can be seen: on
    // a canvas 1000 wide, one spanning 900 to 1100 is tested at 950, not at 1000. With no visible
    // part, its own centre is used.
    const ui::Rect visible = node->WorldRect().Intersect({0, 0, canvas.x, canvas.y});
    ui::Node* hit = tree.HitTest(visible.w > 0 && visible.h > 0 ? visible.Center() : node->WorldRect().Center());
    if (hit && hit->IsChildOf(node)) return nullptr;
    // When nothing is hit, the root stands for the cover, because null would tell the callers that
    // the tap gets through.
    return hit ? hit : tree.Root();
}

std::string CoverText(const ui::Node* cover) { return cover->Path(); }

}  // namespace

ScriptRunner::Outcome ScriptRunner::Tap(const ScriptCommand& c) {
    ui::Node* node = runtime_.tree.FindVisible(c.name);
    if (!node) return FailOrWait(c, "no shown, interactable widget \"" + c.name + "\"");
    // As for a person, a widget under a dialog or panel cannot be tapped.
    if (ui::Node* cover = Cover(runtime_.tree, node))
        return FailOrWait(c, "\"" + c.name + "\" is covered by " + CoverText(cover));
    bool tapped = false;
    // The first behaviour found decides, so a node with both a button and a toggle is tapped as a
    // button. These are called directly; only the last branch sends a pointer tap through the
    // tree.
    if (auto* b = node->GetBehaviour<ui::Button>())
        tapped = b->Tap();
    else if (auto* t = node->GetBehaviour<ui::Toggle>())
        tapped = t->Tap();
    else if (auto* f = node->GetBehaviour<ui::InputField>())
        tapped = f->Focus();
    else  // anything else that takes presses (a pawn, a panel): a pointer tap at its centre
        tapped = runtime_.tree.TapAt(node->WorldRect().Center());
    if (!tapped) return FailOrWait(c, "\"" + c.name + "\" did not take the tap");
    return Outcome::Done;
}

namespace {

// The text a widget shows: its own label, its input field's text, else its first label.
std::optional<std::string> ShownText(const ui::Node* node) {
    if (!node) return std::nullopt;
    if (const auto* t = node->GetBehaviour<ui::Text>()) return t->Content();
    // Comes before the search of the children, so a field reports its own text and not that of a
    // label inside it.
    if (const auto* f = node->GetBehaviour<ui::InputField>()) return f->GetText();
    if (const auto* t = node->GetBehaviourInChildren<ui::Text>()) return t->Content();
    return std::nullopt;
}

// The button or toggle that a tap on `node` reaches: its own, or its nearest parent's.
ui::Selectable* TapTarget(ui::Node* node) {
    // Starts at the label's own node and stops at the first button or toggle, even one that is not
    // interactable; TapText then skips that label and does not look further up.
    for (ui::Node* n = node; n; n = n->Parent()) {
        if (auto* b = n->GetBehaviour<ui::Button>()) return b;
        if (auto* t = n->GetBehaviour<ui::Toggle>()) return t;
    }
    return nullptr;
}

}  // namespace

ScriptRunner::Outcome ScriptRunner::TapText(const ScriptCommand& c) {
    const std::string want(script_internal::TrimView(c.text));
    ui::Selectable* target = nullptr;
    std::string covered;
    // Labels come in drawing order, so the last that fits is the front-most.
    for (ui::Text* label : runtime_.tree.Root()->GetBehavioursInChildren<ui::Text>()) {
        if (script_internal::TrimView(label->Content()) != want || !runtime_.tree.IsShown(label->GetNode())) continue;
        ui::Selectable* s = TapTarget(label->GetNode());
        if (!s || !s->IsInteractable()) continue;
        if (ui::Node* cover = Cover(runtime_.tree, s->GetNode())) {
            // Kept for the message only. A covered match does not rule out an uncovered one
            // elsewhere, and is reported only when no target is found.
            covered = CoverText(cover);
            continue;
        }
        target = s;
    }
    if (!target) {
        if (!covered.empty()) return FailOrWait(c, "the widget showing \"" + want + "\" is covered by " + covered);
        return FailOrWait(c, "no shown, interactable widget showing \"" + want + "\"");
    }
    bool tapped = false;
    if (auto* b = dynamic_cast<ui::Button*>(target)) tapped = b->Tap();
    else if (auto* t = dynamic_cast<ui::Toggle*>(target)) tapped = t->Tap();
    if (!tapped) return FailOrWait(c, "the widget showing \"" + want + "\" did not take the tap");
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::ExpectText(const ScriptCommand& c) {
    ui::Node* node = runtime_.tree.FindShown(c.name);
    if (!node) return FailOrWait(c, "no shown widget \"" + c.name + "\"");
    const std::string want(script_internal::TrimView(c.text));
    const std::optional<std::string> shown = ShownText(node);
    // No text behaviour at all is final, whereas an empty or different text may still change and
    // is waited for below.
    if (!shown) return Fail(c, "\"" + c.name + "\" shows no text");
    if (script_internal::TrimView(*shown) == want) return Outcome::Done;
    return FailOrWait(c, "\"" + c.name + "\" shows \"" + *shown + "\", not \"" + want + "\"");
}

ScriptRunner::Outcome ScriptRunner::SaveText(const ScriptCommand& c) {
    ui::Node* node = runtime_.tree.FindShown(c.name);
    const std::optional<std::string> shown = ShownText(node);
    // Blank text counts as not there yet, so a label that is filled in later is waited for and no
    // empty file is written. ShownText accepts the null node.
    if (!node || !shown || script_internal::TrimView(*shown).empty())
        return FailOrWait(c, node ? "\"" + c.name + "\" shows no text" : "no shown widget \"" + c.name + "\"");
    std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
    out << script_internal::TrimView(*shown) << "\n";
    // Covers a failed open as well, since writing to a stream that did not open leaves it in the
    // failed state.
    if (!out) return Fail(c, "cannot write " + c.text);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::Type(const ScriptCommand& c) {
    std::string text = c.text;
    constexpr std::string_view kFile = "@file:";
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (text.rfind(kFile, 0) == 0) {
        const std::filesystem::path file = text.substr(kFile.size());
        std::ifstream in(file, std::ios::binary);
        // Retried like a missing widget, because another script may not have written the file yet.
        if (!in) return FailOrWait(c, "cannot read " + file.string());
        std::ostringstream content;
        content << in.rdbuf();
        // Trimming removes the line end that SaveText adds, which would otherwise be typed too.
        text = std::string(script_internal::TrimView(content.str()));
    }
    ui::Node* node = runtime_.tree.FindVisible(c.name);
    ui::InputField* field = node ? node->GetBehaviour<ui::InputField>() : nullptr;
    if (!node) return FailOrWait(c, "no shown, interactable input field \"" + c.name + "\"");
    // A widget of the wrong sort will not turn into an input field, so this fails without the
    // grace time.
    if (!field) return Fail(c, "\"" + c.name + "\" is not an input field");
    if (ui::Node* cover = Cover(runtime_.tree, node))
        return FailOrWait(c, "\"" + c.name + "\" is covered by " + CoverText(cover));
    if (!field->TypeText(text)) return FailOrWait(c, "\"" + c.name + "\" did not take the focus");
    // A field keeps only the characters its content type and limit accept, as on the phone.
    if (field->GetText() != text && field->GetText().find(text) == std::string::npos)
        Say(name_ + ":" + std::to_string(c.line) + ": note: " + c.name + " holds \"" + field->GetText() + "\"");
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::Set(const ScriptCommand& c) {
    ui::Node* node = runtime_.tree.FindVisible(c.name);
    if (!node) return FailOrWait(c, "no shown, interactable toggle \"" + c.name + "\"");
    auto* toggle = node->GetBehaviour<ui::Toggle>();
    auto* filter = node->GetBehaviour<ButtonFilterToggle>();
    if (!toggle && !filter) return Fail(c, "\"" + c.name + "\" is not a toggle");
    // Tested before the cover, so a toggle already in the wanted state passes even with a dialog
    // over it.
    if ((toggle ? toggle->IsOn() : filter->isOn()) == c.on) return Outcome::Done;
    if (ui::Node* cover = Cover(runtime_.tree, node))
        return FailOrWait(c, "\"" + c.name + "\" is covered by " + CoverText(cover));
    auto* button = node->GetBehaviour<ui::Button>();
    // A ButtonFilterToggle is switched through the button on the same node; without one the tap
    // counts as not taken.
    const bool tapped = toggle ? toggle->Tap() : button && button->Tap();
    if (!tapped) return FailOrWait(c, "\"" + c.name + "\" did not take the tap");
    const bool now = toggle ? toggle->IsOn() : filter->isOn();
    // The state is read again because a toggle may take the tap and yet not change. This is final,
    // as a retry would tap it a second time.
    if (now != c.on) return Fail(c, "\"" + c.name + "\" stayed " + (now ? "on" : "off"));
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::ExpectToast(const ScriptCommand& c) {
    toasts_->Observe();
    const std::string want(script_internal::TrimView(c.text));
    auto same = [&](const std::string& text) { return script_internal::TrimView(text) == want; };
    if (same(ShownToast())) return Outcome::Done;
    for (const ToastWatch::Seen& s : toasts_->seen)
        if (s.command + 1 >= index_ && same(s.text)) return Outcome::Done;
    return FailOrWait(c, "expected the toast \"" + want + "\"");
}

std::string ScriptRunner::ShownToast() const {
    if (ui::Node* toast = AppToast()) return ToastText(toast);
    // A screen's own message bar (the game's) uses the same toast controller.
    ui::Node* root = runtime_.tree.Root();
    // Reached only when the app has no toast of its own. These toasts are not recorded by
    // ToastWatch, so ExpectToast can match them only while they are on screen.
    for (ToastController* t : root->GetBehavioursInChildren<ToastController>())
        if (ui::Node* shown = t->CurrentToast(); shown && runtime_.tree.IsShown(shown)) return ToastText(shown);
    return {};
}

}  // namespace ludo
