#pragma once
// Timed pointer events for runs without a display (--input FILE), one event a line:
//
//   # comment
//   30    down 540 960      at frame 30 (1 = the first frame)
//   0.6s  up   540 960      once 0.6 s of run time have passed
//   1.2s  move 100 200
//
// Positions are screen pixels of the device, origin bottom-left; the events are the
// mouse's first button. Each event waits for its moment and for the events before it, so
// the file reads in order; several events due in one frame all reach the UI in order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace Engine {
struct InputState;
}

namespace Orvane::App {

class InputScript {
public:
    enum class Kind { Down, Up, Move };
    struct Event {
        long long frame = 0;            // due from this frame on (when no time is given)
        std::optional<double> seconds;  // due once this much run time has passed
        Kind kind = Kind::Move;
        Engine::Vector2 position;
    };

    /// Reads `text`; none with "<name>:<line>: <problem>" in `error` for a bad line.
    static std::optional<InputScript> Parse(std::string_view text, const std::string& name, std::string& error);
    /// Reads the file at `path` (its path names the errors).
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    /// Feeds the events due at `frame` (the frame about to run) after `seconds` of run time
    /// into `input`: the pointer's position and button, and each press and release queued.
    void Apply(long long frame, double seconds, Engine::InputState& input);
    bool finished() const noexcept { return next_ >= events_.size(); }
    const std::vector<Event>& events() const noexcept { return events_; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

}  // namespace Orvane::App
