#pragma once
// The device the host pretends to run on: screen, orientation, safe area, platform
// identity, connectivity and the app settings that a player changes at run time.
//
// The screen and application services read and write one DeviceProfile. It is chosen
// by the command line (`--device NAME|WxH`) or by a test; nothing here asks the real
// machine, so a run behaves the same on every desktop. Presets:
//
//   android-phone   the product's target and the default: Android, 1080 x 2400
//                   portrait, 96 px camera hole at the top, 48 px gesture bar at the
//                   bottom, internet through Wi-Fi
//   android-tablet  Android, 1600 x 2560 portrait, no cutout
//   iphone          iOS, 1170 x 2532 portrait, 141 px notch, 102 px home indicator
//   desktop         Linux, 1920 x 1080 landscape, no cutout, not mobile, no rotation
//   offline-phone   android-phone with the internet not reachable
//   android-notch   Android, 1080 x 2500 portrait, a 100 px notch at the top and
//                   nothing else unsafe (landscape: 2500 x 1080, safe from x = 100 on,
//                   2400 wide)
//   android-wide    Android, 1440 x 3040 portrait, an 80 px camera hole at the top
//                   (landscape: a 2960 x 1440 safe area from x = 80 on)
//   iphone-x        iOS, 1125 x 2436 portrait, 132 px notch, 102 px home indicator
//
// "WxH" (e.g. "1280x720") is android-phone with that screen, the whole screen safe and
// no cutout, in portrait when H >= W and in landscape-left otherwise.
//
// Orientation. `orientation` is the setting scripts read and write (1..5);
// `shownOrientation` the way the screen is turned now (1..4). Setting a fixed
// orientation turns the screen there; setting AutoRotation keeps the shown orientation
// while rotation into it is allowed and otherwise turns to the first allowed one of
// portrait, landscape left, landscape right, portrait upside down (none allowed: it
// stays). Turning the screen by a quarter swaps screenWidth and screenHeight and turns
// the safe area and the cutouts with it (landscape left has the portrait top on the
// left). Only mobile platforms turn; a desktop records the setting and keeps its screen.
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

/// A rectangle of the screen in pixels with the origin at its bottom-left corner.
struct ScreenRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};
/// The part of the screen not covered by notches, rounded corners or system bars.
using SafeArea = ScreenRect;

/// Whether `orientation` is LandscapeLeft or LandscapeRight.
bool IsLandscape(ScreenOrientation orientation);
/// Whether `code` is one of the orientation codes 1..5.
bool IsOrientationCode(int code);

struct DeviceProfile {
    /// sleepTimeout values with a special meaning (others are seconds).
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    std::string name;
    RuntimePlatform runningPlatform = RuntimePlatform::Android;

    int screenWidth = 0;   ///< pixels
    int screenHeight = 0;  ///< pixels
    float dpi = 0.f;
    ScreenOrientation orientation = ScreenOrientation::Portrait;       ///< the setting (1..5)
    ScreenOrientation shownOrientation = ScreenOrientation::Portrait;  ///< as turned now (1..4)
    bool autorotateToPortrait = true;
    bool autorotateToPortraitUpsideDown = true;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
    SafeArea safeArea;
    std::vector<ScreenRect> cutouts;  ///< notches and camera holes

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

    /// Sets the orientation setting and turns the screen as described above. Returns
    /// false, changing nothing, for a value outside the codes 1..5.
    bool SetOrientation(ScreenOrientation value);
    /// Under AutoRotation, turns the screen to an allowed orientation when the shown one
    /// is no longer allowed (after a permission changed); otherwise does nothing.
    void ApplyAutoRotation();
    /// Whether rotation into `o` (1..4) is allowed.
    bool AutorotatesTo(ScreenOrientation o) const;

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
