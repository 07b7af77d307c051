#pragma once
// The device the host pretends to run on: screen, orientation, safe area, platform
// identity, connectivity and the app settings that a player changes at run time.
//
// The screen and application services read and write one DeviceProfile. It is chosen
// by the command line (`--device NAME|WxH`) or by a test; nothing here asks the real
// machine, so a run behaves the same on every desktop. Presets:
//
//   android-phone   the product's target and the default: Android, 1080 x 2400
//                   portrait, 96 px notch at the top, 48 px gesture bar at the bottom,
//                   internet through Wi-Fi
//   android-tablet  Android, 1600 x 2560 portrait, no cutout
//   iphone          iOS, 1170 x 2532 portrait, 141 px notch, 102 px home indicator
//   desktop         Linux, 1920 x 1080 landscape, no cutout, not mobile, no rotation
//   offline-phone   android-phone with the internet not reachable
//
// "WxH" (e.g. "1280x720") is android-phone with that screen, the whole screen safe, in
// portrait when H >= W and in landscape-left otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, LinuxPlayer, OSXPlayer, WebGLPlayer };

/// "Android", "IPhonePlayer", ... as the enumerator is named.
std::string_view RuntimePlatformName(RuntimePlatform platform);
/// True for Android and iOS.
bool IsMobilePlatform(RuntimePlatform platform);

/// Orientation codes as scripts and screen data use them (1 portrait ... 5 automatic).
enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

/// The part of the screen not covered by notches, rounded corners or system bars, in
/// pixels with the origin at the bottom-left corner of the screen.
struct SafeArea {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    friend bool operator==(const SafeArea&, const SafeArea&) = default;
};

struct DeviceProfile {
    /// sleepTimeout values with a special meaning (others are seconds).
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    std::string name;
    RuntimePlatform runningPlatform = RuntimePlatform::Android;

    int screenWidth = 0;   ///< pixels
    int screenHeight = 0;  ///< pixels
    float dpi = 0.f;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
    SafeArea safeArea;

    int sleepTimeout = SystemSetting;
    int targetFrameRate = -1;  ///< -1: the platform's default rate
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;

    std::string systemLanguage;  ///< English language name, e.g. "English"
    std::string deviceModel;
    std::string deviceUniqueIdentifier;
    std::string operatingSystem;

    bool quitRequested = false;
    int exitCode = 0;

    bool IsMobilePlatform() const { return Engine::IsMobilePlatform(runningPlatform); }
    /// Records a quit request; the run loop ends the frame loop and exits with `code`.
    void RequestQuit(int code = 0) {
        quitRequested = true;
        exitCode = code;
    }

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;

    /// The android-phone preset.
    static DeviceProfile Default();
    /// A preset by name (case-insensitive); nothing when there is no such preset.
    static std::optional<DeviceProfile> Named(std::string_view name);
    /// A preset name or "WxH" (1..16384 pixels each side). On failure returns nothing and,
    /// when `error` is given, stores a one-line reason naming the bad value and the
    /// accepted forms.
    static std::optional<DeviceProfile> Parse(std::string_view text, std::string* error = nullptr);
    /// The preset names, the default first.
    static std::vector<std::string> PresetNames();
};

}  // namespace Engine
