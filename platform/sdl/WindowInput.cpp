// Window: SDL events -> the tree's pointer, text and key input, and the app's life events.
#include "platform/sdl/WindowImpl.h"
#include "platform/ui/InputField.h"

namespace ludo::sdl {

// Drains the SDL queue, then syncs text input once, and returns false as soon as a close was
// requested. Without a window there is nothing to poll, since Deliver has already handled any
// posted event.
bool Window::PumpEvents() {
    Impl& s = *impl_;
    if (!s.window) return !s.closeRequested;
    SDL_Event e;
    while (SDL_PollEvent(&e)) s.HandleEvent(e);
    // Runs after the queue is empty, so focus that moves several times within one pump costs at
    // most one start or stop.
    s.SyncTextInput();
    return !s.closeRequested;
}

// With a window, a posted event joins SDL's queue behind real input and takes effect at the next
// PumpEvents. Without one it is handled before this call returns.
void Window::Impl::Deliver(SDL_Event& e) {
    if (window)
        SDL_PushEvent(&e);
    else
        HandleEvent(e);
}

// Builds the event a real left button or drag would give. The zeroed `which` differs from
// SDL_TOUCH_MOUSEID, so HandleEvent does not filter it out; a Move still needs an earlier Press to
// reach the tree.
void Window::PostMouse(MouseAction action, int windowX, int windowY) {
    SDL_Event e{};
    if (action == MouseAction::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = windowX;
        e.motion.y = windowY;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.type = action == MouseAction::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = action == MouseAction::Press ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = windowX;
        e.button.y = windowY;
    }
    impl_->Deliver(e);
}

void Window::PostText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
    impl_->Deliver(e);
}

// The zeroed repeat field makes this count as a first press, which Back and Enter need to get
// through HandleEvent.
void Window::PostKey(KeyName key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key == KeyName::Back ? SDLK_ESCAPE : key == KeyName::Backspace ? SDLK_BACKSPACE : SDLK_RETURN;
    impl_->Deliver(e);
}

void Window::PostClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    impl_->Deliver(e);
}

// Text input follows the tree's focus. textInputOn remembers the last request, so SDL is called
// only when the wish changes.
void Window::Impl::SyncTextInput() {
    const bool want = runtime.tree.Focused() != nullptr;
    if (want == textInputOn) return;
    textInputOn = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Window::Impl::HandleEvent(const SDL_Event& e) {
    ui::Tree& tree = runtime.tree;
    switch (e.type) {
        case SDL_QUIT:
            closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    dirty = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    runtime.screens.SetApplicationPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also reports a restore when a maximised window returns to normal size,
                    // so only a paused app is resumed.
                    if (runtime.screens.IsPaused()) runtime.screens.SetApplicationPaused(false);
                    dirty = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    runtime.screens.SetApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    runtime.screens.SetApplicationFocus(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can mirror touches as mouse events marked SDL_TOUCH_MOUSEID; taking those too
            // would press twice for one tap. A real button is ignored while a finger is the
            // pointer.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown) break;
            mouseDown = true;
            tree.PointerDown(ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Motion without an accepted press is dropped, so the tree sees drags but no hovering.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            tree.PointerMove(ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after an accepted press, so the tree gets no PointerUp without
            // its PointerDown.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            tree.PointerUp(ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The first finger down is the pointer; others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN && !fingerDown && !mouseDown) {
                fingerDown = true;
                finger = e.tfinger.fingerId;
            } else if (!fingerDown || e.tfinger.fingerId != finger) {
                // Leaves the outer switch. This also drops a touch begun while the mouse button
                // was held, through its moves and its lift, because fingerDown was never set for
                // it.
                break;
            }
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            // Touch positions are fractions of the window, while ToCanvas is given window units as
            // for the mouse: x 0.25 in a window 800 wide becomes 200.
            const ui::Vec2 at = ToCanvas(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            if (e.type == SDL_FINGERDOWN) tree.PointerDown(at, 0);
            if (e.type == SDL_FINGERMOTION) tree.PointerMove(at, 0);
            if (e.type == SDL_FINGERUP) {
                fingerDown = false;
                tree.PointerUp(at, 0);
            }
            break;
        }
        case SDL_TEXTINPUT:
            tree.TextInput(e.text.text);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                // Holding the key must not go back several times, so repeats are dropped.
                // Backspace below lets them through, so holding it keeps deleting.
                if (!e.key.repeat) tree.KeyDown(ui::Key::Back);
            } else if (key == SDLK_BACKSPACE) {
                tree.KeyDown(ui::Key::Backspace);
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (!e.key.repeat) tree.KeyDown(ui::Key::Enter);
            } else if (key == SDLK_TAB) {
                if (!e.key.repeat) tree.KeyDown(ui::Key::Tab);
            } else if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && tree.Focused()) {
                // SDL hands over an allocated copy that must be released with SDL_free. The paste
                // enters the tree by the same call as typed text.
                if (char* clip = SDL_GetClipboardText()) {
                    tree.TextInput(clip);
                    SDL_free(clip);
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace ludo::sdl
