// The window back end: an SDL window with a hardware renderer where available (software
// otherwise). Its input pump turns SDL events into the runtime's input state.
#include <SDL.h>

#include <map>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/Backends.h"
#include "engine/render/SdlBackend.h"

namespace Engine {

namespace {
// Both deleters are stateless, and unique_ptr calls them only for non-null pointers, so a
// constructor that throws halfway still frees whatever SDL objects it had already made.
struct WindowDeleter {
    void operator()(SDL_Window* window) const noexcept { SDL_DestroyWindow(window); }
};
struct WindowRendererDeleter {
    void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};

/// SDL video initialisation, held for the window's lifetime (SDL counts the users).
class VideoSubsystem {
public:
    // Throwing here means no object exists and the destructor never runs, so each quit matches an
    // init that succeeded.
    VideoSubsystem() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw EngineError("cannot start SDL video: " + SdlError());
    }
    ~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    // A copy would quit the subsystem a second time for a single init.
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

/// SDL's mouse buttons to the engine's indices (0 left, 1 right, 2 middle); -1 others.
int ButtonIndex(Uint8 button) {
    // SDL counts left 1, middle 2, right 3, so the last two swap places: SDL's 3 becomes 1 and its
    // 2 stays 2.
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

class WindowBackend final : public SdlBackend {
public:
    // The video_ member is initialised before this body runs, so a driver is already chosen when
    // it is queried. If the body throws, the members are still destroyed but ~WindowBackend() does
    // not run.
    WindowBackend(const std::string& title, int width, int height) : SdlBackend(width, height) {
        // SDL falls back to its invisible 'offscreen' (or 'dummy') driver when there is no
        // display; a window nobody sees is an error unless that driver was asked for.
        const char* driver = SDL_GetCurrentVideoDriver();
        // A null driver name becomes an empty string, because building a std::string from a null
        // pointer is undefined.
        const std::string driverName = driver ? driver : "";
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        // With SDL_VIDEODRIVER unset, finding 'offscreen' throws; with it set to 'offscreen' the
        // window goes ahead. Asking for 'dummy' and getting 'offscreen' throws too, since the
        // names must match.
        if ((driverName == "offscreen" || driverName == "dummy") &&
            (requested == nullptr || driverName != requested))
            throw EngineError("cannot open the window: no display (SDL found only its '" + driverName +
                              "' video driver); set DISPLAY or use the off-screen back end");
        window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_SHOWN));
        if (!window_) throw EngineError("cannot open the window: " + SdlError());
        // Index -1 lets SDL pick the first render driver that supports the requested flags.
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!renderer_) {
            Log::Warning("no hardware renderer (" + SdlError() + "); using the software renderer");
            renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        }
        if (!renderer_) throw EngineError("cannot make the window's renderer: " + SdlError());
        // A failed query is tolerated: the name just stays empty, and here it serves only the log
        // line and rendererName().
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name != nullptr) rendererName_ = info.name;
        Log::Info("window " + std::to_string(width) + "x" + std::to_string(height) + " on the '" + driverName +
                  "' video driver with the '" + rendererName_ + "' renderer");
        // The base receives a raw pointer; ownership stays with renderer_.
        AttachRenderer(renderer_.get());
    }
    // Must happen in this destructor body: renderer_ is destroyed right after it, and SDL frees a
    // renderer's textures along with it. The base destructor runs later still, which would be too
    // late.
    ~WindowBackend() override { ReleaseTextures(); }

    bool interactive() const noexcept override { return true; }

    // Ageing comes before polling, so a touch that ends during this pump stays visible as Ended
    // until the next one. A close request only clears the result; the loop still drains the queue.
    // Pointer events are appended here and not cleared.
    bool PumpInput(InputState& input, const Vector2& toScreen) override {
        AgeTouches(input);
        bool keepOpen = true;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            switch (event.type) {
                case SDL_QUIT: keepOpen = false; break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) keepOpen = false;
                    break;
                case SDL_MOUSEMOTION:
                    if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers
                    input.mousePosition = MousePoint(event.motion.x, event.motion.y, toScreen);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (event.button.which == SDL_TOUCH_MOUSEID) break;
                    input.mousePosition = MousePoint(event.button.x, event.button.y, toScreen);
                    // The position is updated for every button, but unmapped ones (-1) must not
                    // reach the array index.
                    if (int index = ButtonIndex(event.button.button); index >= 0) {
                        input.mouseButtons[index] = event.type == SDL_MOUSEBUTTONDOWN;
                        // Only the left button acts as a pointer. Its id -1 cannot clash with
                        // fingers, whose ids start at 0.
                        if (index == 0)
                            input.pointerEvents.push_back({-1,
                                                           event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down
                                                                                             : PointerEvent::Kind::Up,
                                                           input.mousePosition});
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: Finger(input, event.tfinger, toScreen); break;
                default: break;
            }
        }
        return keepOpen;
    }

    bool Resize(int width, int height) override {
        // A refused size leaves both the window and the frame size unchanged.
        if (width < 1 || height < 1) return false;
        SDL_SetWindowSize(window_.get(), width, height);
        SetFrameSize(width, height);
        return true;
    }

    const std::string& rendererName() const noexcept { return rendererName_; }

protected:
    // SDL treats the back buffer as invalid after a present, so earlier pixels cannot be relied
    // on.
    bool pixelsSurvivePresent() const noexcept override { return false; }
    void Present() override { SDL_RenderPresent(renderer_.get()); }

private:
    // SDL counts rows from the top and the engine from the bottom. In a frame 600 high, row 0
    // becomes 599 and row 599 becomes 0, before scaling by toScreen.
    Vector2 MousePoint(int x, int y, const Vector2& toScreen) const {
        return {static_cast<float>(x) * toScreen.x, static_cast<float>(height() - 1 - y) * toScreen.y};
    }

    /// Last frame's ended touches go; the others stand still until an event moves them.
    void AgeTouches(InputState& input) {
        // The predicate also drops the finger's map entry, which frees its id for reuse. Until
        // then the id stays reserved, so no new touch shares it while the old one is still listed.
        std::erase_if(input.touches, [this](const Touch& t) {
            const bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            if (gone) std::erase_if(fingers_, [&t](const auto& entry) { return entry.second == t.fingerId; });
            return gone;
        });
        // Zeroing the delta matters because Finger() adds to it for each motion event.
        for (Touch& t : input.touches) {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = {};
        }
    }

    /// The smallest finger id not in use.
    int FreeFingerId() const {
        // Ends because the map is finite; with 0 and 2 taken it returns 1.
        for (int id = 0;; ++id) {
            bool used = false;
            for (const auto& entry : fingers_) used = used || entry.second == id;
            if (!used) return id;
        }
    }

    void Finger(InputState& input, const SDL_TouchFingerEvent& finger, const Vector2& toScreen) {
        // SDL gives finger coordinates as fractions of the window, y downwards. In an 800x600
        // frame, (0.25, 0.25) becomes (200, 450) before scaling by toScreen.
        const Vector2 position{finger.x * static_cast<float>(width()) * toScreen.x,
                               (1.0f - finger.y) * static_cast<float>(height()) * toScreen.y};
        auto known = fingers_.find(finger.fingerId);
        Touch* touch = nullptr;
        if (known != fingers_.end())
            for (Touch& t : input.touches)
                if (t.fingerId == known->second) touch = &t;
        // A finger lifted and put down again within one pump still has its Ended touch, say id 0.
        // The new press takes id 1 and overwrites the map entry, so ageing touch 0 later leaves
        // the new touch's entry alone.
        if (finger.type == SDL_FINGERDOWN || touch == nullptr) {
            if (finger.type != SDL_FINGERDOWN) return;  // motion of a finger we never saw go down
            const int id = FreeFingerId();
            fingers_[finger.fingerId] = id;
            input.touches.push_back(Touch{id, position, {}, TouchPhase::Began});
            input.pointerEvents.push_back({id, PointerEvent::Kind::Down, position});
            return;
        }
        // Motions within one pump add up: x going 10, 14, 20 gives a delta of 10.
        touch->deltaPosition += position - touch->position;
        touch->position = position;
        // Lifting overrides Began, so a quick tap shows up in touches only as Ended, while
        // pointerEvents keeps both Down and Up. Motion does not override Began, so a new touch
        // that moves at once is still reported as new.
        if (finger.type == SDL_FINGERUP) {
            touch->phase = TouchPhase::Ended;
            input.pointerEvents.push_back({touch->fingerId, PointerEvent::Kind::Up, position});
        }
        else if (touch->phase != TouchPhase::Began)
            touch->phase = TouchPhase::Moved;
    }

    // Members are destroyed in reverse order, so the renderer goes before its window and the
    // window before SDL video. Keep these three in this order.
    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, WindowRendererDeleter> renderer_;
    std::string rendererName_;
    // Maps SDL's finger ids to the small ids used in Touch.
    std::map<SDL_FingerID, int> fingers_;
};
}  // namespace

std::unique_ptr<RenderBackend> MakeWindowBackend(const std::string& title, int width, int height) {
    // Checked before construction, so a bad size fails without starting SDL video.
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw ArgumentError("window size must be 1..16384 pixels each side, got " + std::to_string(width) + "x" +
                            std::to_string(height));
    return std::make_unique<WindowBackend>(title, width, height);
}

}  // namespace Engine
