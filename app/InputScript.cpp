/*
 * Reads timed pointer events from text and replays them into the input state. Load hands the whole
 * file to Parse, which passes each line with content to ParseLine and gives up at the first bad
 * one, naming the file and line. The host then calls Apply before each step, and `next_` remembers
 * how far the replay has come. Events play in file order and are not sorted, so one with a late
 * time holds back those written after it.
 */
#include "app/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/platform/Input.h"

namespace Orvane::App {
namespace {

// from_chars also reads "inf" and "nan", which the isfinite test refuses; the end test refuses
// trailing text such as "3px".
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool ParseFrame(std::string_view text, long long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The problem with one line, or "" when `event` was filled.
std::string ParseLine(const std::string& line, InputScript::Event& event) {
    std::istringstream fields(line);
    std::string when, kind, x, y, extra;
    fields >> when >> kind >> x >> y;
    // `y` is read last, so it is empty whenever any field is missing. This also guarantees that
    // `when` has a last character to look at below.
    if (y.empty()) return "expected \"<frame or seconds> down|up|move <x> <y>\"";
    if (fields >> extra) return "unexpected '" + extra + "' after the position";
    // The trailing s decides the clock: "90" is frame 90 and "90s" is ninety seconds. "1.5"
    // without it is refused, since the frame parser stops at the point.
    if (when.back() == 's') {
        double seconds = 0;
        if (!ParseNumber(std::string_view(when).substr(0, when.size() - 1), seconds) || seconds < 0)
            return "'" + when + "' is not a time (seconds such as 1.5s)";
        event.seconds = seconds;
    } else if (!ParseFrame(when, event.frame) || event.frame < 1) {
        return "'" + when + "' is not a frame number (1 or more) or a time such as 1.5s";
    }
    if (kind == "down") event.kind = InputScript::Kind::Down;
    else if (kind == "up") event.kind = InputScript::Kind::Up;
    else if (kind == "move") event.kind = InputScript::Kind::Move;
    else return "unknown event '" + kind + "' (down, up or move)";
    double px = 0, py = 0;
    if (!ParseNumber(x, px) || !ParseNumber(y, py)) return "the position '" + x + " " + y + "' is not two numbers";
    event.position = Engine::Vector2(static_cast<float>(px), static_cast<float>(py));
    return {};
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& name, std::string& error) {
    InputScript script;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The comment is cut before the blank test so that a line holding only a comment is
        // skipped. Skipped lines still advance `number`, which keeps error positions true to the
        // file.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Event event;
        if (const std::string problem = ParseLine(line, event); !problem.empty()) {
            error = name + ":" + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.events_.push_back(event);
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

// Delivers every event that has come due since the last call, which may be several or none, and
// returns at the first that has not. `frame` counts from 1 and `seconds` is the summed run time,
// so both must not go backwards between calls.
void InputScript::Apply(long long frame, double seconds, Engine::InputState& input) {
    for (; next_ < events_.size(); ++next_) {
        const Event& event = events_[next_];
        // The small allowance absorbs rounding in the summed frame times, so a 1.5s event is not
        // put off by a frame when the sum lands just under 1.5.
        if (event.seconds ? seconds + 1e-9 < *event.seconds : frame < event.frame) return;
        input.mousePosition = event.position;
        // A move changes only the position and queues no pointer event.
        if (event.kind == Kind::Move) continue;
        const bool down = event.kind == Kind::Down;
        input.mouseButtons[0] = down;
        // Queued as well as stored in the button state: if a down and an up fall in one frame, the
        // state shows only the up, but the queue holds both.
        input.pointerEvents.push_back(
            {-1, down ? Engine::PointerEvent::Kind::Down : Engine::PointerEvent::Kind::Up, event.position});
    }
}

}  // namespace Orvane::App
