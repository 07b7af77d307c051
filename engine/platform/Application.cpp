/*
 * Static Application, Screen and PlayerPrefs calls are answered here by forwarding to the device
 * profile, options and preferences store of the current Runtime. No state is kept in this code, so
 * a value written through a setter is read back from the runtime's own objects. Screen changes can
 * have wider effects than the one field named, because the profile may turn the screen and alter
 * its size, safe area and cutouts together. The registration function at the end binds most of
 * these calls to reflection names, which is how scripts reach them.
 */
#include "engine/platform/Application.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Preferences.h"

namespace Engine {
namespace {
// Fetched again on each call instead of being cached, so every accessor follows whichever runtime
// is current at that moment.
DeviceProfile& Device() { return Runtime::Current().device(); }
Preferences& Prefs() { return Runtime::Current().preferences(); }
}  // namespace

RuntimePlatform Application::platform() { return Device().runningPlatform; }
bool Application::isMobilePlatform() { return Device().IsMobilePlatform(); }
NetworkReachability Application::internetReachability() { return Device().internetReachability; }
int Application::targetFrameRate() { return Device().targetFrameRate; }
// The rate is stored without a range check; the profile treats -1 as the platform's default rate.
void Application::SetTargetFrameRate(int fps) { Device().targetFrameRate = fps; }
std::string Application::systemLanguage() { return Device().systemLanguage; }
// generic_string() writes the path with forward slashes on every host, so code that joins or
// compares these paths needs no separator handling.
std::string Application::dataPath() { return Runtime::Current().options().packageFolder.generic_string(); }
// Deliberately the same folder as dataPath(), so shipped content resolves under either name; a
// change to one has to be matched in the other to keep that true.
std::string Application::streamingAssetsPath() { return Runtime::Current().options().packageFolder.generic_string(); }
std::string Application::persistentDataPath() { return Runtime::Current().options().dataFolder.generic_string(); }
void Application::Quit(int exitCode) { Runtime::Current().RequestQuit(exitCode); }
bool Application::isQuitRequested() { return Runtime::Current().quitRequested(); }

int Screen::width() { return Device().screenWidth; }
int Screen::height() { return Device().screenHeight; }
float Screen::dpi() { return static_cast<float>(Device().dpi); }
ScreenOrientation Screen::orientation() { return Device().orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) {
    // The profile refuses codes outside 1..5, such as 0 or 6, and changes nothing, so a bad value
    // ends in a log entry and the previous orientation stays. A successful call on a mobile
    // profile can swap the dimensions: 1080 x 2400 in portrait becomes 2400 x 1080 in landscape
    // left. Callers must therefore read width, height, safe area and cutouts again afterwards.
    if (!Device().SetOrientation(orientation))
        Log::Error("Screen.orientation: " + std::to_string(static_cast<int>(orientation)) +
                   " is not an orientation (1 portrait ... 5 automatic rotation)");
}
// Can differ from orientation(): under automatic rotation the setting reads 5 while this still
// gives one of 1..4, and a desktop profile records a new setting without turning.
ScreenOrientation Screen::shownOrientation() { return Device().shownOrientation; }
namespace {
// A permission change under automatic rotation may turn the screen at once.
void SetPermission(bool DeviceProfile::*flag, bool value) {
    // The member pointer selects which of the four permission flags to write, so their setters
    // share one body and none can forget the rotation step.
    DeviceProfile& device = Device();
    // The flag has to be stored before ApplyAutoRotation() runs, because that call reads the flags
    // to decide whether the shown orientation is still allowed.
    device.*flag = value;
    // With a fixed orientation this does nothing and the flag only waits for later. Under
    // AutoRotation, a phone shown in portrait that loses the portrait permission turns to
    // landscape left if that is allowed.
    device.ApplyAutoRotation();
}
}  // namespace
bool Screen::autorotateToPortrait() { return Device().autorotateToPortrait; }
void Screen::SetAutorotateToPortrait(bool value) { SetPermission(&DeviceProfile::autorotateToPortrait, value); }
bool Screen::autorotateToPortraitUpsideDown() { return Device().autorotateToPortraitUpsideDown; }
void Screen::SetAutorotateToPortraitUpsideDown(bool value) {
    SetPermission(&DeviceProfile::autorotateToPortraitUpsideDown, value);
}
bool Screen::autorotateToLandscapeLeft() { return Device().autorotateToLandscapeLeft; }
void Screen::SetAutorotateToLandscapeLeft(bool value) { SetPermission(&DeviceProfile::autorotateToLandscapeLeft, value); }
bool Screen::autorotateToLandscapeRight() { return Device().autorotateToLandscapeRight; }
void Screen::SetAutorotateToLandscapeRight(bool value) {
    SetPermission(&DeviceProfile::autorotateToLandscapeRight, value);
}
Rect Screen::safeArea() {
    // Reads the area as currently turned. The android-phone preset gives (0, 48, 1080, 2256) in
    // portrait and (96, 0, 2256, 1080) after a turn to landscape left.
    const SafeArea& s = Device().safeArea;
    return Rect(s.x, s.y, s.width, s.height);
}
std::vector<Rect> Screen::cutouts() {
    // The caller gets its own list, empty when the screen has no cutouts; editing it does not
    // reach the profile, and it goes stale once the screen turns.
    std::vector<Rect> out;
    for (const ScreenRect& c : Device().cutouts) out.emplace_back(c.x, c.y, c.width, c.height);
    return out;
}
int Screen::sleepTimeout() { return Device().sleepTimeout; }
// Stored as given: -1 and -2 carry the special meanings declared in DeviceProfile, and other
// values count as seconds.
void Screen::SetSleepTimeout(int value) { Device().sleepTimeout = value; }

// The fallback is handed to the store together with the key, so the decision when to use it is
// made there and not in this layer.
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Prefs().GetInt(key, defaultValue); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Prefs().SetInt(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Prefs().GetFloat(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Prefs().SetFloat(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Prefs().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Prefs().SetString(key, value); }
bool PlayerPrefs::HasKey(const std::string& key) { return Prefs().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Prefs().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Prefs().DeleteAll(); }
void PlayerPrefs::Save() { Prefs().Save(); }

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// Binds the C++ functions above to the names that reflection exposes. A property given one
// function has only a getter bound, while one given two can also be written. The strings are the
// contract with scripts, so renaming a C++ function leaves scripts working as long as its string
// stays.
void RegisterApplicationTypes(Registry& r) {
    r.Add<RuntimePlatform>("Engine::RuntimePlatform", TypeKind::Enum)
        .ScriptPath("Host.Engine.RuntimePlatform")
        .EnumValue("Android", RuntimePlatform::Android)
        .EnumValue("IPhonePlayer", RuntimePlatform::IPhonePlayer)
        .EnumValue("WindowsPlayer", RuntimePlatform::WindowsPlayer)
        .EnumValue("LinuxPlayer", RuntimePlatform::LinuxPlayer)
        .EnumValue("OSXPlayer", RuntimePlatform::OSXPlayer)
        .EnumValue("WebGLPlayer", RuntimePlatform::WebGLPlayer);
    // AutoRotation is listed beside the four real directions because the orientation property
    // carries the setting, which may be 5.
    r.Add<ScreenOrientation>("Engine::ScreenOrientation", TypeKind::Enum)
        .ScriptPath("Host.Engine.ScreenOrientation")
        .EnumValue("Portrait", ScreenOrientation::Portrait)
        .EnumValue("PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown)
        .EnumValue("LandscapeLeft", ScreenOrientation::LandscapeLeft)
        .EnumValue("LandscapeRight", ScreenOrientation::LandscapeRight)
        .EnumValue("AutoRotation", ScreenOrientation::AutoRotation);
    r.Add<NetworkReachability>("Engine::NetworkReachability", TypeKind::Enum)
        .ScriptPath("Host.Engine.NetworkReachability")
        .EnumValue("NotReachable", NetworkReachability::NotReachable)
        .EnumValue("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork)
        .EnumValue("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);

    // Quit is bound twice because a default argument is not part of a function's type: the first
    // lambda lets C++ fill in exit code 0, the second passes the script's code on.
    // isQuitRequested() is not bound here and serves C++ callers.
    r.Add<Application>("Engine::Application", TypeKind::Static)
        .ScriptPath("Host.Engine.Application")
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("internetReachability", &Application::internetReachability)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("systemLanguage", &Application::systemLanguage)
        .StaticProperty("dataPath", &Application::dataPath)
        .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticMethod("Quit", [] { Application::Quit(); })
        .StaticMethod("Quit", [](int code) { Application::Quit(code); }, {"exitCode"});

    // The orientation bound here is the setting, not shownOrientation(), so a script that needs to
    // know how the screen is turned under automatic rotation has to compare width with height.
    r.Add<Screen>("Engine::Screen", TypeKind::Static)
        .ScriptPath("Host.Engine.Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("orientation", &Screen::orientation, &Screen::SetOrientation)
        .StaticProperty("autorotateToPortrait", &Screen::autorotateToPortrait, &Screen::SetAutorotateToPortrait)
        .StaticProperty("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown,
                        &Screen::SetAutorotateToPortraitUpsideDown)
        .StaticProperty("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft,
                        &Screen::SetAutorotateToLandscapeLeft)
        .StaticProperty("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight,
                        &Screen::SetAutorotateToLandscapeRight)
        .StaticProperty("safeArea", &Screen::safeArea)
        .StaticProperty("cutouts", &Screen::cutouts)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);

    // Each getter has a one-argument lambda that applies the default declared in the header, 0 for
    // GetInt and 0.0f for GetFloat, and a two-argument form bound directly. The name lists must
    // match the parameters of their overload in number and order.
    r.Add<PlayerPrefs>("Engine::PlayerPrefs", TypeKind::Static)
        .ScriptPath("Host.Engine.PlayerPrefs")
        .StaticMethod("GetInt", [](const std::string& k) { return PlayerPrefs::GetInt(k); }, {"key"})
        .StaticMethod("GetInt", &PlayerPrefs::GetInt, {"key", "defaultValue"})
        .StaticMethod("SetInt", &PlayerPrefs::SetInt, {"key", "value"})
        .StaticMethod("GetFloat", [](const std::string& k) { return PlayerPrefs::GetFloat(k); }, {"key"})
        .StaticMethod("GetFloat", &PlayerPrefs::GetFloat, {"key", "defaultValue"})
        .StaticMethod("SetFloat", &PlayerPrefs::SetFloat, {"key", "value"})
        .StaticMethod("GetString", [](const std::string& k) { return PlayerPrefs::GetString(k); }, {"key"})
        .StaticMethod("GetString", &PlayerPrefs::GetString, {"key", "defaultValue"})
        .StaticMethod("SetString", &PlayerPrefs::SetString, {"key", "value"})
        .StaticMethod("HasKey", &PlayerPrefs::HasKey, {"key"})
        .StaticMethod("DeleteKey", &PlayerPrefs::DeleteKey, {"key"})
        .StaticMethod("DeleteAll", &PlayerPrefs::DeleteAll)
        .StaticMethod("Save", &PlayerPrefs::Save);
}

}  // namespace Engine
