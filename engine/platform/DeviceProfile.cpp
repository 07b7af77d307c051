/*
 * Builds the simulated device from a preset name or a WxH size and keeps its screen geometry
 * consistent while it turns. Parse() tries the preset table first and then reads a size, and both
 * routes start from profiles derived from the android-phone one. Later orientation changes go
 * through SetOrientation() or ApplyAutoRotation(), which end in Turn(), the one place that rotates
 * the dimensions, safe area and cutouts together. That step counts from shownOrientation, so each
 * profile must start with a shown orientation that matches its width and height.
 */
#include "engine/platform/DeviceProfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace Engine {
namespace {

// Used both for the range check and for the error text, so the limit that is reported follows the
// one that is enforced.
constexpr int kMaxScreenSide = 16384;

// The base of every other preset and of WxH profiles, directly or through IPhone(). A field
// changed here reaches all of those that do not set it themselves. The rotation permissions keep
// their header default, which allows all four directions.
DeviceProfile AndroidPhone() {
    DeviceProfile p;
    p.name = "android-phone";
    p.runningPlatform = RuntimePlatform::Android;
    p.screenWidth = 1080;
    p.screenHeight = 2400;
    p.dpi = 405.f;  // a 6.5-inch 1080 x 2400 panel
    p.orientation = ScreenOrientation::Portrait;
    p.shownOrientation = ScreenOrientation::Portrait;
    // 96 px camera hole at the top, 48 px gesture bar at the bottom.
    p.safeArea = {0.f, 48.f, 1080.f, 2400.f - 96.f - 48.f};
    // Centred and touching the top edge: x is (1080 - 96) / 2 = 492 and y is 2400 - 96 = 2304,
    // measured from the bottom.
    p.cutouts = {{492.f, 2304.f, 96.f, 96.f}};
    // Wi-Fi: the usual case while playing, and the one the content update assumes.
    p.internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    p.systemLanguage = "English";
    p.deviceModel = "Generic Android Phone";
    p.deviceUniqueIdentifier = "5f1c9a2e7b0d4e6a8c3f2b1a0e9d8c7b";
    p.operatingSystem = "Android OS 13 / API-33";
    return p;
}

DeviceProfile AndroidTablet() {
    DeviceProfile p = AndroidPhone();
    p.name = "android-tablet";
    p.screenWidth = 1600;
    p.screenHeight = 2560;
    p.dpi = 300.f;  // a 10-inch panel
    // A preset with another screen size has to replace the safe area and the cutouts too, or it
    // would keep rectangles measured for 1080 x 2400.
    p.safeArea = {0.f, 0.f, 1600.f, 2560.f};
    p.cutouts.clear();
    p.deviceModel = "Generic Android Tablet";
    p.deviceUniqueIdentifier = "a7e3d10b5c2f4a98b6e0c4d2f1a3b5c7";
    return p;
}

DeviceProfile IPhone() {
    DeviceProfile p = AndroidPhone();
    p.name = "iphone";
    p.runningPlatform = RuntimePlatform::IPhonePlayer;
    p.screenWidth = 1170;
    p.screenHeight = 2532;
    p.dpi = 460.f;
    // 47 pt notch and 34 pt home indicator at 3 px per point.
    p.safeArea = {0.f, 102.f, 1170.f, 2532.f - 141.f - 102.f};
    // The notch is centred, 270 + 630 + 270 = 1170, and at 99 px it is shorter than the 141 px
    // kept clear at the top.
    p.cutouts = {{270.f, 2532.f - 99.f, 630.f, 99.f}};
    p.deviceModel = "iPhone13,2";
    p.deviceUniqueIdentifier = "3B8F1E2A-6C4D-4F7A-9E0B-2D5C8A1F6E3B";
    p.operatingSystem = "iOS 16.5";
    return p;
}

DeviceProfile Desktop() {
    DeviceProfile p = AndroidPhone();
    p.name = "desktop";
    p.runningPlatform = RuntimePlatform::LinuxPlayer;
    p.screenWidth = 1920;
    p.screenHeight = 1080;
    p.dpi = 96.f;
    p.orientation = ScreenOrientation::LandscapeLeft;
    // The size above is already landscape, so the shown orientation must say so as well as the
    // setting.
    p.shownOrientation = ScreenOrientation::LandscapeLeft;
    // With all four permissions off, AutorotatesTo() refuses every direction; Turn() also leaves
    // non-mobile platforms alone.
    p.autorotateToPortrait = false;
    p.autorotateToPortraitUpsideDown = false;
    p.autorotateToLandscapeLeft = false;
    p.autorotateToLandscapeRight = false;
    p.safeArea = {0.f, 0.f, 1920.f, 1080.f};
    p.cutouts.clear();
    p.deviceModel = "Generic Desktop PC";
    p.deviceUniqueIdentifier = "c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f0";
    p.operatingSystem = "Linux 6.1 64bit";
    return p;
}

DeviceProfile OfflinePhone() {
    DeviceProfile p = AndroidPhone();
    p.name = "offline-phone";
    p.internetReachability = NetworkReachability::NotReachable;
    return p;
}

// A phone whose only unsafe part is a 100 px notch at the top.
DeviceProfile AndroidNotch() {
    DeviceProfile p = AndroidPhone();
    p.name = "android-notch";
    p.screenWidth = 1080;
    p.screenHeight = 2500;
    p.safeArea = {0.f, 0.f, 1080.f, 2400.f};
    p.cutouts = {{390.f, 2400.f, 300.f, 100.f}};
    p.deviceModel = "Generic Android Notch Phone";
    p.deviceUniqueIdentifier = "8d2b6f40c1e94a37b5d0e2f6a9c4b1d3";
    return p;
}

// A tall 19:9 panel with an 80 px camera hole at the top.
DeviceProfile AndroidWide() {
    DeviceProfile p = AndroidPhone();
    p.name = "android-wide";
    p.screenWidth = 1440;
    p.screenHeight = 3040;
    p.dpi = 550.f;
    p.safeArea = {0.f, 0.f, 1440.f, 2960.f};
    // Centred at (1440 - 80) / 2 = 680, and its lower edge, 2960, is exactly where the safe area
    // ends.
    p.cutouts = {{680.f, 2960.f, 80.f, 80.f}};
    p.deviceModel = "Generic Android Wide Phone";
    p.deviceUniqueIdentifier = "e4a1c7b92d5f4806a3b1c9d7e5f2a0b8";
    return p;
}

// 44 pt notch and 34 pt home indicator at 3 px per point.
DeviceProfile IPhoneX() {
    DeviceProfile p = IPhone();
    p.name = "iphone-x";
    p.screenWidth = 1125;
    p.screenHeight = 2436;
    p.dpi = 458.f;
    p.safeArea = {0.f, 102.f, 1125.f, 2436.f - 132.f - 102.f};
    p.cutouts = {{249.f, 2436.f - 90.f, 627.f, 90.f}};
    p.deviceModel = "iPhone10,3";
    p.deviceUniqueIdentifier = "7C2E9A41-3B5D-4E8F-A6C0-1D9B2F7E4A53";
    p.operatingSystem = "iOS 15.7";
    return p;
}

// Holds a function instead of a finished profile, so the table can be constexpr and each lookup
// builds a fresh profile.
struct Preset {
    std::string_view name;
    DeviceProfile (*make)();
};

// The order is visible: PresetNames() and the error text list it, and android-phone must stay
// first because the default is promised to lead. The array size must equal the number of entries,
// since a larger one would leave an entry with a null function.
constexpr std::array<Preset, 8> kPresets{{
    {"android-phone", AndroidPhone},
    {"android-tablet", AndroidTablet},
    {"iphone", IPhone},
    {"desktop", Desktop},
    {"offline-phone", OfflinePhone},
    {"android-notch", AndroidNotch},
    {"android-wide", AndroidWide},
    {"iphone-x", IPhoneX},
}};

// Quarter turns counter-clockwise from portrait.
int QuarterTurns(ScreenOrientation o) {
    // A table is needed because the codes do not follow the turning order: codes 1, 3, 2, 4 stand
    // for 0, 1, 2, 3 quarter turns.
    switch (o) {
        case ScreenOrientation::LandscapeLeft: return 1;
        case ScreenOrientation::PortraitUpsideDown: return 2;
        case ScreenOrientation::LandscapeRight: return 3;
        default: return 0;
    }
}

// `r` on a width x height screen after the screen turned a quarter counter-clockwise
// (the old top edge becomes the left edge).
ScreenRect TurnQuarter(const ScreenRect& r, float height) { return {height - r.y - r.height, r.x, r.height, r.width}; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Comparing sizes first keeps std::equal from reading past the end of b. The unsigned char
    // parameters matter because std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string AcceptedForms() {
    std::string text = "expected a device name (";
    for (std::size_t i = 0; i < kPresets.size(); ++i) {
        if (i) text += ", ";
        text += kPresets[i].name;
    }
    text += ") or a screen size WIDTHxHEIGHT such as 1280x720 (1.." + std::to_string(kMaxScreenSide) + " pixels)";
    return text;
}

// Parses one side of "WxH" (already known to be digits only) within 1..kMaxScreenSide.
bool ParseSide(std::string_view digits, const char* what, int& out, std::string& problem) {
    // Reached by input such as "x720" or "1280x"; handled separately so the message says the side
    // is missing and not out of range.
    if (digits.empty()) {
        problem = std::string("missing ") + what;
        return false;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A digit string too long for long long is caught through ec, while 0 and 16385 fail the range
    // test. Leading zeros are accepted, so "0720" gives 720.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > kMaxScreenSide) {
        problem = std::string(what) + " " + std::string(digits) + " is out of range";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Returns the empty result itself, so Parse() can report and leave in one statement; without an
// error pointer no text is built.
std::optional<DeviceProfile> Fail(std::string* error, const std::string& problem) {
    if (error) *error = "bad device: " + problem + "; " + AcceptedForms();
    return std::nullopt;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    }
    // Reached only by a value that matches no enumerator, for example one cast from an integer.
    return "Android";
}

bool IsMobilePlatform(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

bool IsLandscape(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
}

bool IsOrientationCode(int code) { return code >= 1 && code <= 5; }

bool DeviceProfile::AutorotatesTo(ScreenOrientation o) const {
    switch (o) {
        case ScreenOrientation::Portrait: return autorotateToPortrait;
        case ScreenOrientation::PortraitUpsideDown: return autorotateToPortraitUpsideDown;
        case ScreenOrientation::LandscapeLeft: return autorotateToLandscapeLeft;
        case ScreenOrientation::LandscapeRight: return autorotateToLandscapeRight;
        // AutoRotation is a setting and not a direction, so it never counts as an allowed target.
        default: return false;
    }
}

namespace {
void Turn(DeviceProfile& p, ScreenOrientation to) {
    if (!p.IsMobilePlatform()) return;  // a desktop screen does not turn
    // Adding 4 keeps the remainder from going negative: landscape right to portrait is (0 - 3 + 4)
    // % 4 = 1 turn. The same orientation gives 0 turns and leaves the geometry alone.
    const int quarters = (QuarterTurns(to) - QuarterTurns(p.shownOrientation) + 4) % 4;
    for (int i = 0; i < quarters; ++i) {
        // Read again in each pass, because the swap below exchanges the sides, and that swap must
        // come after the rectangles have used the old height. On the android-phone preset, one
        // turn moves the camera hole from (492, 2304) to (0, 492), since 2400 - 2304 - 96 = 0.
        const float height = static_cast<float>(p.screenHeight);
        p.safeArea = TurnQuarter(p.safeArea, height);
        for (ScreenRect& cutout : p.cutouts) cutout = TurnQuarter(cutout, height);
        std::swap(p.screenWidth, p.screenHeight);
    }
    p.shownOrientation = to;
}
}  // namespace

bool DeviceProfile::SetOrientation(ScreenOrientation value) {
    // Checked before anything is written, so a refused value leaves both the setting and the
    // screen as they were.
    if (!IsOrientationCode(static_cast<int>(value))) return false;
    // Must precede the call below, as ApplyAutoRotation() returns at once unless the setting
    // already reads AutoRotation.
    orientation = value;
    if (value == ScreenOrientation::AutoRotation) ApplyAutoRotation();
    else Turn(*this, value);
    return true;
}

void DeviceProfile::ApplyAutoRotation() {
    if (orientation != ScreenOrientation::AutoRotation || AutorotatesTo(shownOrientation)) return;
    // The list order is the preference: if landscape left is shown and loses its permission,
    // portrait wins when allowed, even if landscape right is allowed too. When nothing is allowed
    // the loop ends and the screen stays as it is.
    for (ScreenOrientation o : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft,
                                ScreenOrientation::LandscapeRight, ScreenOrientation::PortraitUpsideDown}) {
        if (AutorotatesTo(o)) {
            Turn(*this, o);
            return;
        }
    }
}

DeviceProfile DeviceProfile::Default() { return AndroidPhone(); }

std::optional<DeviceProfile> DeviceProfile::Named(std::string_view name) {
    for (const Preset& preset : kPresets) {
        if (EqualsIgnoreCase(preset.name, name)) return preset.make();
    }
    return std::nullopt;
}

std::optional<DeviceProfile> DeviceProfile::Parse(std::string_view text, std::string* error) {
    if (text.empty()) return Fail(error, "empty device");
    if (auto preset = Named(text)) return preset;

    // A size has exactly one x in either case and otherwise only digits, so "1x2x3", "-5x10" and
    // "1280 x 720" are reported as unknown devices. The npos test must come first, because cross +
    // 1 would otherwise wrap to 0.
    const std::size_t cross = text.find_first_of("xX");
    const bool looksLikeSize = cross != std::string_view::npos && text.find_first_of("xX", cross + 1) == std::string_view::npos &&
                               std::all_of(text.begin(), text.end(), [](unsigned char c) {
                                   return std::isdigit(c) != 0 || c == 'x' || c == 'X';
                               });
    if (!looksLikeSize) return Fail(error, "unknown device \"" + std::string(text) + "\"");

    int width = 0, height = 0;
    std::string problem;
    // The sides are checked in order and the first problem stops the check, so "0x0" reports only
    // the width.
    if (!ParseSide(text.substr(0, cross), "width", width, problem) ||
        !ParseSide(text.substr(cross + 1), "height", height, problem)) {
        return Fail(error, problem + " in \"" + std::string(text) + "\"");
    }

    DeviceProfile p = AndroidPhone();
    // Built from the parsed numbers and not from the input, so "0800X600" is named "800x600".
    p.name = std::to_string(width) + "x" + std::to_string(height);
    p.screenWidth = width;
    p.screenHeight = height;
    p.safeArea = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    p.cutouts.clear();
    // A square counts as portrait, while 1280x720 starts in landscape left.
    p.orientation = height >= width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    // Turn() counts from this value. For 1280x720, a later change to portrait takes (0 - 1 + 4) %
    // 4 = 3 turns and ends at 720 x 1280; had it stayed portrait, no turn would happen.
    p.shownOrientation = p.orientation;
    return p;
}

std::vector<std::string> DeviceProfile::PresetNames() {
    std::vector<std::string> names;
    for (const Preset& preset : kPresets) names.emplace_back(preset.name);
    return names;
}

}  // namespace Engine
