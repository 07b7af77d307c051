// Timed pointer events from a text file: when each one is due, what it does to the input
// state, and the errors that name the file and line.
#include <gtest/gtest.h>

#include <string>

#include "app/InputScript.h"
#include "engine/platform/Input.h"

namespace {

using Orvane::App::InputScript;
using Kind = Engine::PointerEvent::Kind;

// A parse failure is recorded with its message and an empty script is returned, so the caller
// carries on. ASSERT_TRUE would not compile here, because it returns without a value.
InputScript Parse(const std::string& text) {
    std::string error;
    auto script = InputScript::Parse(text, "clicks.txt", error);
    EXPECT_TRUE(script) << error;
    return script.value_or(InputScript{});
}

TEST(InputScriptTest, EventsAreDueByFrameOrTimeAndInFileOrder) {
    InputScript script = Parse(
        "# a click, a move, and a fast click within one frame\n"
        "3 down 10 20\n"
        "4 up 10 20   # released a frame later\n"
        "0.5s move 30 40\n"
        "0.5s down 30 40\n"
        "0.5s up 30 40\n"
        "2 down 1 1\n");  // due long ago, but waits for the events before it
    Engine::InputState input;
    // The last line, due at frame 2, is already due here but is held behind the line for frame 3,
    // so nothing comes out.
    script.Apply(2, 0.03, input);
    EXPECT_TRUE(input.pointerEvents.empty());
    script.Apply(3, 0.05, input);
    ASSERT_EQ(input.pointerEvents.size(), 1u);
    EXPECT_EQ(input.pointerEvents[0].kind, Kind::Down);
    EXPECT_TRUE(input.mouseButtons[0]);
    EXPECT_EQ(input.mousePosition, Engine::Vector2(10, 20));
    // Emptied by hand so that the next size check counts only what the next Apply adds.
    input.pointerEvents.clear();
    // Frame 4 releases the button, while the 0.5s lines still wait at 0.49.
    script.Apply(4, 0.49, input);
    ASSERT_EQ(input.pointerEvents.size(), 1u);
    EXPECT_EQ(input.pointerEvents[0].kind, Kind::Up);
    EXPECT_FALSE(input.mouseButtons[0]);
    input.pointerEvents.clear();
    // A time is due once it is reached, not only when passed. Four lines apply in this one call,
    // but the move only sets the position, which leaves three pointer events.
    script.Apply(5, 0.5, input);
    ASSERT_EQ(input.pointerEvents.size(), 3u);  // the fast click, then the late one
    EXPECT_EQ(input.pointerEvents[0].kind, Kind::Down);
    EXPECT_EQ(input.pointerEvents[0].position, Engine::Vector2(30, 40));
    EXPECT_EQ(input.pointerEvents[1].kind, Kind::Up);
    EXPECT_EQ(input.pointerEvents[2].kind, Kind::Down);
    // Each event keeps its own position, (30, 40) for the fast click, while the mouse position
    // ends at that of the last line applied.
    EXPECT_EQ(input.mousePosition, Engine::Vector2(1, 1));
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTest, BadLinesAreNamedByFileAndLine) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"1 down 5\n", "clicks.txt:1: expected \"<frame or seconds> down|up|move <x> <y>\""},
        {"\n0 down 5 5\n", "clicks.txt:2: '0' is not a frame number (1 or more) or a time such as 1.5s"},
        {"soon down 5 5\n", "clicks.txt:1: 'soon' is not a frame number"},
        {"-1s up 5 5\n", "clicks.txt:1: '-1s' is not a time (seconds such as 1.5s)"},
        {"1 tap 5 5\n", "clicks.txt:1: unknown event 'tap' (down, up or move)"},
        {"1 up 5 y\n", "clicks.txt:1: the position '5 y' is not two numbers"},
        {"1 up 5 5 6\n", "clicks.txt:1: unexpected '6' after the position"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "clicks.txt", error)) << c.text;
        // Only the beginning is compared, so a case may give a shortened message, as the one for
        // 'soon' does.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

}  // namespace
