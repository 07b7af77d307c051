/*
 * Builds the profiles of the devices the host can pretend to be and turns text into one of them.
 * The other presets and the WxH sizes start from AndroidPhone and change the fields that differ,
 * so an edit there reaches them too unless they override it. Parse tries the preset table first,
 * then a size, and reports failures through Fail, which appends the accepted forms. Profiles are
 * returned by value, so callers share no state.
 */
#include "engine/platform/DeviceProfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace Engine {
namespace {

constexpr int kMaxScreenSide = 16384;

// The safe area starts at y = 48 because the origin is at the bottom-left; its height is 2400 - 96
// - 48 = 2256. Fields not set here, such as sleepTimeout, keep the defaults in DeviceProfile.
DeviceProfile AndroidPhone() {
    DeviceProfile p;
    p.name = "android-phone";
    p.runningPlatform = RuntimePlatform::Android;
    p.screenWidth = 1080;
    p.screenHeight = 2400;
    p.dpi = 405.f;  // a 6.5-inch 1080 x 2400 panel
    p.orientation = ScreenOrientation::Portrait;
    // 96 px camera notch at the top, 48 px gesture bar at the bottom.
    p.safeArea = {0.f, 48.f, 1080.f, 2400.f - 96.f - 48.f};
    // Wi-Fi: the usual case while playing, and the one the content update assumes.
    p.internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    p.systemLanguage = "English";
    p.deviceModel = "Generic Android Phone";
    p.deviceUniqueIdentifier = "5f1c9a2e7b0d4e6a8c3f2b1a0e9d8c7b";
    p.operatingSystem = "Android OS 13 / API-33";
    return p;
}

// Keeps the phone's platform, portrait orientation, operating system, language and reachability.
DeviceProfile AndroidTablet() {
    DeviceProfile p = AndroidPhone();
    p.name = "android-tablet";
    p.screenWidth = 1600;
    p.screenHeight = 2560;
    p.dpi = 300.f;  // a 10-inch panel
    p.safeArea = {0.f, 0.f, 1600.f, 2560.f};
    p.deviceModel = "Generic Android Tablet";
    p.deviceUniqueIdentifier = "a7e3d10b5c2f4a98b6e0c4d2f1a3b5c7";
    return p;
}

// The safe area height is 2532 - 141 - 102 = 2289, where 141 is 47 x 3 and 102 is 34 x 3.
DeviceProfile IPhone() {
    DeviceProfile p = AndroidPhone();
    p.name = "iphone";
    p.runningPlatform = RuntimePlatform::IPhonePlayer;
    p.screenWidth = 1170;
    p.screenHeight = 2532;
    p.dpi = 460.f;
    // 47 pt notch and 34 pt home indicator at 3 px per point.
    p.safeArea = {0.f, 102.f, 1170.f, 2532.f - 141.f - 102.f};
    p.deviceModel = "iPhone13,2";
    p.deviceUniqueIdentifier = "3B8F1E2A-6C4D-4F7A-9E0B-2D5C8A1F6E3B";
    p.operatingSystem = "iOS 16.5";
    return p;
}

// The orientation is set and all four autorotate flags are cleared because the phone base is
// portrait with rotation on.
DeviceProfile Desktop() {
    DeviceProfile p = AndroidPhone();
    p.name = "desktop";
    p.runningPlatform = RuntimePlatform::LinuxPlayer;
    p.screenWidth = 1920;
    p.screenHeight = 1080;
    p.dpi = 96.f;
    p.orientation = ScreenOrientation::LandscapeLeft;
    p.autorotateToPortrait = false;
    p.autorotateToPortraitUpsideDown = false;
    p.autorotateToLandscapeLeft = false;
    p.autorotateToLandscapeRight = false;
    p.safeArea = {0.f, 0.f, 1920.f, 1080.f};
    p.deviceModel = "Generic Desktop PC";
    p.deviceUniqueIdentifier = "c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f0";
    p.operatingSystem = "Linux 6.1 64bit";
    return p;
}

// Only the name and reachability differ, so it shares android-phone's unique identifier.
DeviceProfile OfflinePhone() {
    DeviceProfile p = AndroidPhone();
    p.name = "offline-phone";
    p.internetReachability = NetworkReachability::NotReachable;
    return p;
}

struct Preset {
    std::string_view name;
    DeviceProfile (*make)();
};

// The first row must stay the default, since PresetNames promises it first and Default calls
// AndroidPhone directly. Raise the count with each new row; a count above the number of rows would
// leave entries whose make is null.
constexpr std::array<Preset, 5> kPresets{{
    {"android-phone", AndroidPhone},
    {"android-tablet", AndroidTablet},
    {"iphone", IPhone},
    {"desktop", Desktop},
    {"offline-phone", OfflinePhone},
}};

// Sizes are compared first because std::equal reads as many characters from b as a holds. The
// lambda takes unsigned char since std::tolower is undefined for most negative values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Listing the names from kPresets keeps the message in step with the table.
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
    if (digits.empty()) {
        problem = std::string("missing ") + what;
        return false;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports a number too large for long long through ec; 0 and 20000 parse but fall
    // outside 1..16384. out is written only on success.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > kMaxScreenSide) {
        problem = std::string(what) + " " + std::string(digits) + " is out of range";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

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
    // Reached only by a value that matches no enumerator.
    return "Android";
}

bool IsMobilePlatform(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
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

    // A size has exactly one x and otherwise digits. "x720" passes this test and then fails in
    // ParseSide as a missing width, while "1x2x3" is reported as an unknown device.
    const std::size_t cross = text.find_first_of("xX");
    const bool looksLikeSize = cross != std::string_view::npos && text.find_first_of("xX", cross + 1) == std::string_view::npos &&
                               std::all_of(text.begin(), text.end(), [](unsigned char c) {
                                   return std::isdigit(c) != 0 || c == 'x' || c == 'X';
                               });
    if (!looksLikeSize) return Fail(error, "unknown device \"" + std::string(text) + "\"");

    int width = 0, height = 0;
    std::string problem;
    if (!ParseSide(text.substr(0, cross), "width", width, problem) ||
        !ParseSide(text.substr(cross + 1), "height", height, problem)) {
        return Fail(error, problem + " in \"" + std::string(text) + "\"");
    }

    DeviceProfile p = AndroidPhone();
    // Rebuilt from the numbers, so "0720X1280" is named "720x1280".
    p.name = std::to_string(width) + "x" + std::to_string(height);
    p.screenWidth = width;
    p.screenHeight = height;
    p.safeArea = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
    // A square such as 800x800 counts as portrait.
    p.orientation = height >= width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    return p;
}

std::vector<std::string> DeviceProfile::PresetNames() {
    std::vector<std::string> names;
    for (const Preset& preset : kPresets) names.emplace_back(preset.name);
    return names;
}

}  // namespace Engine
