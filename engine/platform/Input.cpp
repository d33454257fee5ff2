/*
 * Turns queued SDL events, real or injected, into a snapshot of touches, mouse, keys and gamepad
 * that stays steady for a frame. HandleEvent only queues; BeginFrame ages the old touches, clears
 * the pressed and released flags, passes the queue through Apply in arrival order and then builds
 * the touch lists. The query methods read that one shared InputState, so they show nothing of an
 * event until the next BeginFrame. The Inject methods build SDL events in SDL's own units and so
 * take the same path as a device. Polling must come before BeginFrame for events to count in the
 * same frame.
 */
#include "engine/platform/Input.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Application.h"

#include <SDL.h>
#include <SDL_gamecontroller.h>
#include <SDL_touch.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// What is remembered about a finger between frames, beyond the public Touch. It stays listed
// through the frame that reports its end and is erased at the start of the next one.
struct Finger {
    int64_t sdlId = 0;
    Touch touch;
    Vector2 lastPosition{0.0f};
    bool endPending = false; // went up in the frame it came down: reported next frame
    // Read only along with endPending: makes the delayed end a Canceled instead of an Ended.
    bool cancelPending = false;
    bool claimed = false; // taken by the UI: hidden from touchCount/GetTouch until it ends
};

// Enum values index the arrays directly, so None has a slot too, though Apply never sets it.
constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 5;
constexpr int kPadButtons = static_cast<int>(PadButton::Count);

// Ties an open controller to its SDL instance id, the value by which a removal event names it.
struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
};

struct InputState {
    std::vector<SDL_Event> queue;
    std::vector<Finger> fingers;
    std::vector<Touch> touches;    // this frame's view, in finger order, without claimed fingers
    std::vector<Touch> rawTouches; // every finger, claimed or not
    // keys is the held state and lasts across frames; keysDown and keysUp mark changes and last
    // one frame. A key pressed and released within one frame sets both marks while keys ends up
    // false.
    std::array<bool, kKeys> keys{}, keysDown{}, keysUp{};
    std::array<bool, kButtons> buttons{}, buttonsDown{}, buttonsUp{};
    Vector2 mouse{0.0f};
    std::array<bool, kPadButtons> pad{}, padDown{};
    Vector2 stick{0.0f};                   // left stick, -1..1, y down
    PadButton stickHeld = PadButton::None; // the direction the stick is pressing; None once re-armed
    std::vector<Pad> pads;
};

// The state is built on first use, and the second static makes sure the reset hook is registered
// just once.
InputState& InputS() {
    static InputState s;
    static const bool registered = [] {
        RegisterSingletonReset([] { Input::Reset(); });
        return true;
    }();
    (void)registered;
    return s;
}

// SDL finger coordinates are 0..1 from the top-left.
Vector2 FingerToPixels(float x, float y) {
    // Flips y to point up: on a screen 1000 pixels high, an SDL y of 0.25 becomes pixel 750.
    return Vector2(x * static_cast<float>(Screen::width()),
                   (1.0f - y) * static_cast<float>(Screen::height()));
}
// SDL mouse coordinates are window pixels from the top-left.
Vector2 MouseToPixels(int x, int y) {
    return Vector2(static_cast<float>(x), static_cast<float>(Screen::height() - y));
}

// Gives the lowest number not in use: with 0 and 2 taken it returns 1. A finger that has ended is
// still in the list for that frame, so its number is not handed out again until it has been
// erased.
int FreeFingerId(const std::vector<Finger>& fingers) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& f : fingers)
            used = used || f.touch.fingerId == id;
        if (!used) return id;
    }
}

// The pointer goes into the fingers vector, so it must not be kept past a push_back or erase.
Finger* FindFinger(int64_t sdlId) {
    for (auto& f : InputS().fingers)
        if (f.sdlId == sdlId) return &f;
    return nullptr;
}

// Marks a press only if the button is not already held. It leaves pad itself alone: the button
// event sets that afterwards, and the stick keeps its own state in stickHeld.
void PressPad(PadButton b) {
    InputState& s = InputS();
    const size_t i = static_cast<size_t>(b);
    if (!s.pad[i]) s.padDown[i] = true;
}

// The stick as a d-pad: one press per push, re-armed only back near the centre.
void UpdateStick() {
    InputState& s = InputS();
    const float ax = std::fabs(s.stick.x), ay = std::fabs(s.stick.y);
    // While a direction is held, nothing else can be pressed. After a push to x 0.6, easing back
    // to 0.3 keeps DPadRight held; only when both axes are at 0.25 or less is it let go. A swing
    // straight from right to left without passing the centre gives no second press.
    if (s.stickHeld != PadButton::None) {
        if (ax <= Input::kStickRelease && ay <= Input::kStickRelease) s.stickHeld = PadButton::None;
        return;
    }
    if (std::max(ax, ay) < Input::kStickPush) return;
    // The larger axis wins and a tie goes to the horizontal: x 0.6 with y -0.5 is DPadRight.
    const PadButton dir = ax >= ay ? (s.stick.x < 0.0f ? PadButton::DPadLeft : PadButton::DPadRight)
                                   : (s.stick.y < 0.0f ? PadButton::DPadUp : PadButton::DPadDown);
    PressPad(dir);
    s.stickHeld = dir;
}

void OpenPad(int deviceIndex) {
    // Tests push device events without a controller subsystem: nothing to open then.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
    InputState& s = InputS();
    // A device index can change as pads come and go, while the instance id stays with the pad as
    // long as it is connected, so the id is what gets stored and compared.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& p : s.pads)
        if (p.id == id) return; // SDL reports pads present at start-up once more
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    // A pad that fails to open is logged and left out of pads, so padCount does not include it.
    if (!c) {
        Log::Warning("cannot open gamepad ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    const char* name = SDL_GameControllerName(c);
    s.pads.push_back({id, c});
    Log::Info("gamepad connected: ", name ? name : "unnamed");
}

// Takes the instance id, not a device index. An id that was never opened is ignored.
void ClosePad(SDL_JoystickID id) {
    InputState& s = InputS();
    auto it = std::find_if(s.pads.begin(), s.pads.end(), [id](const Pad& p) { return p.id == id; });
    if (it == s.pads.end()) return;
    SDL_GameControllerClose(it->controller);
    s.pads.erase(it);
    Log::Info("gamepad disconnected");
    // A button held while the cable came out must not stay held.
    s.pad.fill(false);
    // Buttons and stick are merged over all pads with no record of which pad held what, so the
    // whole held state is cleared. padDown is kept, so a press already seen this frame is still
    // reported.
    s.stick = Vector2(0.0f);
    s.stickHeld = PadButton::None;
}

// Applies one event to the state. BeginFrame calls it after the one-frame flags are cleared;
// clearing them later would wipe the presses set here.
void Apply(const SDL_Event& e) {
    InputState& s = InputS();
    switch (e.type) {
    case SDL_FINGERDOWN: {
        if (FindFinger(e.tfinger.fingerId)) break; // a repeated down: ignore
        Finger f;
        f.sdlId = e.tfinger.fingerId;
        // The number is picked before the push_back, so the new finger's own default id of 0 does
        // not count as taken.
        f.touch.fingerId = FreeFingerId(s.fingers);
        f.touch.position = f.lastPosition = FingerToPixels(e.tfinger.x, e.tfinger.y);
        f.touch.phase = TouchPhase::Began;
        s.fingers.push_back(f);
        break;
    }
    case SDL_FINGERMOTION: {
        Finger* f = FindFinger(e.tfinger.fingerId);
        // The finger is already up and only waits for its end to be reported, so its position
        // stays where it lifted.
        if (!f || f->endPending) break;
        f->touch.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
        // A finger that comes down and moves in one frame stays Began, at its latest position;
        // otherwise the start of the touch would never be seen.
        if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
        break;
    }
    case SDL_FINGERUP: {
        Finger* f = FindFinger(e.tfinger.fingerId);
        if (!f) break;
        f->touch.position = FingerToPixels(e.tfinger.x, e.tfinger.y);
        // A touch that began this frame is reported as Began first, so a quick tap is still seen.
        if (f->touch.phase == TouchPhase::Began)
            f->endPending = true;
        else
            f->touch.phase = TouchPhase::Ended;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break; // made up from a touch
        // SDL numbers the middle button 2 and the right one 3, so these are mapped by name to get
        // 0 left, 1 right, 2 middle. The extra buttons 4 and 5 become 3 and 4, which fills the
        // five slots.
        const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                      : e.button.button == SDL_BUTTON_RIGHT  ? 1
                      : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                             : e.button.button - 1;
        if (b < 0 || b >= kButtons) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // A click carries its own position, so mousePosition is right for it even if no motion
        // event came first.
        s.mouse = MouseToPixels(e.button.x, e.button.y);
        // The marks compare with the old held state, so buttons must be updated after both tests.
        if (down && !s.buttons[static_cast<size_t>(b)]) s.buttonsDown[static_cast<size_t>(b)] = true;
        if (!down && s.buttons[static_cast<size_t>(b)]) s.buttonsUp[static_cast<size_t>(b)] = true;
        s.buttons[static_cast<size_t>(b)] = down;
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        s.mouse = MouseToPixels(e.motion.x, e.motion.y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode k = Input::FromSdlKey(e.key.keysym.sym);
        if (k == KeyCode::None) break;
        const size_t i = static_cast<size_t>(k);
        const bool down = e.type == SDL_KEYDOWN;
        if (down && !s.keys[i]) s.keysDown[i] = true; // auto-repeat is not a new press
        if (!down && s.keys[i]) s.keysUp[i] = true;
        s.keys[i] = down;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const PadButton b = Input::FromSdlButton(e.cbutton.button);
        if (b == PadButton::None) break;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // Must come before pad is written: PressPad looks at the old value to tell a new press
        // from a repeat.
        if (down) PressPad(b);
        s.pad[static_cast<size_t>(b)] = down;
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // SDL's axis range is -32768 to 32767, so full left would come out just below -1 without
        // the clamp.
        const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            s.stick.x = v;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            s.stick.y = v;
        else
            break;
        // An event carries one axis only; the other keeps its last value, and the direction is
        // judged from both.
        UpdateStick();
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        OpenPad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Here which is an instance id, whereas in the added event above it is a device index.
        ClosePad(e.cdevice.which);
        break;
    default:
        break;
    }
}

// Undoes FingerToPixels, so an injected pixel position comes back the same if the screen size has
// not changed by the time it is applied: y 750 of 1000 is sent as 0.25.
SDL_Event FingerEvent(Uint32 type, int64_t finger, const Vector2& pos) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = pos.x / static_cast<float>(Screen::width());
    e.tfinger.y = 1.0f - pos.y / static_cast<float>(Screen::height());
    // Must not be negative, since BeginFrame takes a finger-up with negative pressure as a cancel.
    e.tfinger.pressure = 1.0f;
    return e;
}

} // namespace

void Input::HandleEvent(const SDL_Event& e) {
    InputS().queue.push_back(e);
}

void Input::BeginFrame() {
    InputState& s = InputS();
    // Last frame's ended touches leave; the rest become Stationary until they move.
    std::erase_if(s.fingers, [](const Finger& f) {
        // Runs before the loop below, so an end set in that loop lasts one whole frame before the
        // finger is erased.
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    for (auto& f : s.fingers) {
        // Taken before this frame's events, so deltaPosition covers all the motion they bring.
        f.lastPosition = f.touch.position;
        // A tap that fits in one frame is thus spread over two: Began in the first, Ended or
        // Canceled in the second, and gone in the third.
        if (f.endPending) {
            f.touch.phase = f.cancelPending ? TouchPhase::Canceled : TouchPhase::Ended;
            f.endPending = f.cancelPending = false;
        } else {
            f.touch.phase = TouchPhase::Stationary;
        }
    }
    s.keysDown.fill(false);
    s.keysUp.fill(false);
    s.buttonsDown.fill(false);
    s.buttonsUp.fill(false);
    s.padDown.fill(false);
    // Swap out first: applying an event never queues another, but keep the loop safe anyway.
    std::vector<SDL_Event> events;
    events.swap(s.queue);
    for (const auto& e : events) {
        if (e.type == SDL_FINGERUP && e.tfinger.pressure < 0.0f) {
            // Our cancel marker (SDL has no cancel event; the harness and window loss use it).
            if (Finger* f = FindFinger(e.tfinger.fingerId)) {
                // Delays the cancel just as Apply delays an up, so that Began is still reported
                // first.
                if (f->touch.phase == TouchPhase::Began)
                    f->endPending = f->cancelPending = true;
                else
                    f->touch.phase = TouchPhase::Canceled;
            }
            // The marker skips Apply because its position is only a filler; the finger keeps its
            // last real one.
            continue;
        }
        Apply(e);
    }
    events.clear();
    if (s.queue.empty()) s.queue.swap(events); // keep the capacity
    s.touches.clear();
    s.rawTouches.clear();
    for (auto& f : s.fingers) {
        // Several moves in one frame add up: from x 10 through 14 to 20 gives a delta of 10. In
        // its first frame a touch has no earlier position, so its delta is zero.
        f.touch.deltaPosition =
            f.touch.phase == TouchPhase::Began ? Vector2(0.0f) : f.touch.position - f.lastPosition;
        s.rawTouches.push_back(f.touch);
        if (!f.claimed) s.touches.push_back(f.touch);
    }
}

// The flag hides the finger in later frames, and the erase hides it at once in this one. Later
// touches then move down an index, so a loop over GetTouch must read touchCount again. The flag
// goes with the Finger, so a new touch that gets the same number starts unclaimed.
void Input::ClaimTouch(int fingerId) {
    InputState& s = InputS();
    for (auto& f : s.fingers)
        if (f.touch.fingerId == fingerId) f.claimed = true;
    std::erase_if(s.touches, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
}

// A number that no finger holds counts as unclaimed.
bool Input::IsTouchClaimed(int fingerId) {
    for (const auto& f : InputS().fingers)
        if (f.touch.fingerId == fingerId) return f.claimed;
    return false;
}

int Input::rawTouchCount() {
    return static_cast<int>(InputS().rawTouches.size());
}

const Touch& Input::GetRawTouch(int i) {
    assert(i >= 0 && i < rawTouchCount() && "GetRawTouch index out of range");
    return InputS().rawTouches[static_cast<size_t>(i)];
}

void Input::PollSdlEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The application sees each event as it is read, while input only queues it.
        Application::HandleEvent(e);
        HandleEvent(e);
    }
}

// Polling and BeginFrame share one step in this order, so what SDL has waiting is applied in the
// same frame.
void Input::Install() {
    Engine::SetSystem(FramePhase::PlatformEvents, "input", [] {
        PollSdlEvents();
        BeginFrame();
    });
}

int Input::touchCount() {
    return static_cast<int>(InputS().touches.size());
}

const Touch& Input::GetTouch(int i) {
    RW_ASSERT(i >= 0 && i < touchCount(), "GetTouch index out of range");
    // Release builds carry no check: a stray index reads a default touch, not past the end.
    static const Touch none{};
    return i >= 0 && i < touchCount() ? InputS().touches[static_cast<size_t>(i)] : none;
}

// Here and in the two queries below, a button outside 0 to 4 reads as not pressed rather than
// indexing past the array.
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kButtons && InputS().buttons[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kButtons && InputS().buttonsDown[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kButtons && InputS().buttonsUp[static_cast<size_t>(b)];
}
Vector2 Input::mousePosition() {
    return InputS().mouse;
}

bool Input::GetKey(KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count && InputS().keys[static_cast<size_t>(k)];
}
bool Input::GetKeyDown(KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count && InputS().keysDown[static_cast<size_t>(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count && InputS().keysUp[static_cast<size_t>(k)];
}
// Counts new key and mouse button presses; touches and gamepad buttons do not count.
bool Input::anyKeyDown() {
    const InputState& s = InputS();
    return std::any_of(s.keysDown.begin(), s.keysDown.end(), [](bool b) { return b; }) ||
           std::any_of(s.buttonsDown.begin(), s.buttonsDown.end(), [](bool b) { return b; });
}

bool Input::GetPadButton(PadButton b) {
    if (b <= PadButton::None || b >= PadButton::Count) return false;
    // The stick's direction is tested separately instead of being written to pad, so centring the
    // stick cannot release a d-pad button that is still held.
    return InputS().pad[static_cast<size_t>(b)] || InputS().stickHeld == b;
}
bool Input::GetPadButtonDown(PadButton b) {
    return b > PadButton::None && b < PadButton::Count && InputS().padDown[static_cast<size_t>(b)];
}
int Input::padCount() {
    return static_cast<int>(InputS().pads.size());
}

void Input::InjectTouchDown(int64_t finger, const Vector2& pos) {
    HandleEvent(FingerEvent(SDL_FINGERDOWN, finger, pos));
}
void Input::InjectTouchMove(int64_t finger, const Vector2& pos) {
    HandleEvent(FingerEvent(SDL_FINGERMOTION, finger, pos));
}
void Input::InjectTouchUp(int64_t finger, const Vector2& pos) {
    HandleEvent(FingerEvent(SDL_FINGERUP, finger, pos));
}
// Sends a finger-up with negative pressure, the mark BeginFrame looks for.
void Input::InjectTouchCancel(int64_t finger) {
    SDL_Event e = FingerEvent(SDL_FINGERUP, finger, Vector2(0.0f));
    e.tfinger.pressure = -1.0f;
    HandleEvent(e);
}

void Input::InjectMouseButton(int button, bool down, const Vector2& pos) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;
    // Any button other than 0 or 1 is sent as the middle one.
    e.button.button = static_cast<Uint8>(button == 0   ? SDL_BUTTON_LEFT
                                         : button == 1 ? SDL_BUTTON_RIGHT
                                                       : SDL_BUTTON_MIDDLE);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(pos.x);
    e.button.y = static_cast<Sint32>(static_cast<float>(Screen::height()) - pos.y);
    HandleEvent(e);
}

// Looks the key up in a list, then works out digits and letters by offset: Alpha7 gives '7' and C
// gives 'c'. A key found by neither stays SDLK_UNKNOWN, which Apply drops.
void Input::InjectKey(KeyCode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    SDL_Keycode sym = SDLK_UNKNOWN;
    // Inverse of FromSdlKey for the keys we know.
    for (SDL_Keycode c :
         {SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_BACKSPACE, SDLK_TAB,  SDLK_UP,   SDLK_DOWN,
          SDLK_LEFT,   SDLK_RIGHT,  SDLK_F1,    SDLK_F2,        SDLK_F3,   SDLK_F4,   SDLK_F5,
          SDLK_F6,     SDLK_F7,     SDLK_F8,    SDLK_F9,        SDLK_F10,  SDLK_F11,  SDLK_F12,
          SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL,     SDLK_LALT, SDLK_RALT, SDLK_AC_BACK})
        if (FromSdlKey(c) == k) {
            // Stops at the first match, so Escape is sent as SDLK_ESCAPE and not as the back key
            // at the end of the list.
            sym = c;
            break;
        }
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9)
        sym = '0' + (static_cast<int>(k) - static_cast<int>(KeyCode::Alpha0));
    if (k >= KeyCode::A && k <= KeyCode::Z) sym = 'a' + (static_cast<int>(k) - static_cast<int>(KeyCode::A));
    e.key.keysym.sym = sym;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    HandleEvent(e);
}

void Input::InjectPadButton(PadButton b, bool down) {
    // Without this, None would match no SDL code and leave the button field at 0, which is SDL's A
    // button.
    if (b <= PadButton::None || b >= PadButton::Count) return;
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    for (int c = 0; c < SDL_CONTROLLER_BUTTON_MAX; ++c)
        if (FromSdlButton(c) == b) e.cbutton.button = static_cast<Uint8>(c);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    HandleEvent(e);
}

void Input::InjectPadAxis(int axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    // Rounding keeps the push threshold exact: 0.5 becomes 16384, which reads back as slightly
    // over 0.5 and so still presses.
    e.caxis.value = static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    HandleEvent(e);
}

// InjectPadButton searches this mapping backwards, so each PadButton should keep exactly one SDL
// code. SDL buttons not listed give None and are ignored.
PadButton Input::FromSdlButton(int b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::DPadRight;
    default:
        return PadButton::None;
    }
}

KeyCode Input::FromSdlKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    // Both enter keys read as Return, so holding one while pressing the other is not a new press.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        break;
    }
    // Works by offset, F5 being F1 plus 4, so F1 to F12 must stay consecutive and in order in
    // KeyCode. The digits and letters below need the same.
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    if (k >= '0' && k <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - '0'));
    // SDL key codes for letters are the lower-case characters whether or not Shift is held, so
    // capitals need no case.
    if (k >= 'a' && k <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - 'a'));
    return KeyCode::None;
}

void Input::Reset() {
    InputState& s = InputS();
    // Events still waiting are dropped too, so nothing sent before the reset shows up in the next
    // frame.
    s.queue.clear();
    s.fingers.clear();
    s.touches.clear();
    s.rawTouches.clear();
    s.keys.fill(false);
    s.keysDown.fill(false);
    s.keysUp.fill(false);
    s.buttons.fill(false);
    s.buttonsDown.fill(false);
    s.buttonsUp.fill(false);
    s.mouse = Vector2(0.0f);
    // Open pads stay open (they are devices, not frame state); only what they held is let go.
    s.pad.fill(false);
    s.padDown.fill(false);
    s.stick = Vector2(0.0f);
    s.stickHeld = PadButton::None;
}

} // namespace engine
