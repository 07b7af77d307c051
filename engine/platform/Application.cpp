#include "engine/platform/Application.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Preferences.h"

namespace Engine {
namespace {
DeviceProfile& Device() { return Runtime::Current().device(); }
Preferences& Prefs() { return Runtime::Current().preferences(); }
}  // namespace

RuntimePlatform Application::platform() { return Device().runningPlatform; }
bool Application::isMobilePlatform() { return Device().IsMobilePlatform(); }
NetworkReachability Application::internetReachability() { return Device().internetReachability; }
int Application::targetFrameRate() { return Device().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Device().targetFrameRate = fps; }
std::string Application::systemLanguage() { return Device().systemLanguage; }
std::string Application::dataPath() { return Runtime::Current().options().packageFolder.generic_string(); }
std::string Application::streamingAssetsPath() { return Runtime::Current().options().packageFolder.generic_string(); }
std::string Application::persistentDataPath() { return Runtime::Current().options().dataFolder.generic_string(); }
void Application::Quit(int exitCode) { Runtime::Current().RequestQuit(exitCode); }
bool Application::isQuitRequested() { return Runtime::Current().quitRequested(); }

int Screen::width() { return Device().screenWidth; }
int Screen::height() { return Device().screenHeight; }
float Screen::dpi() { return static_cast<float>(Device().dpi); }
ScreenOrientation Screen::orientation() { return Device().orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { Device().orientation = orientation; }
bool Screen::autorotateToPortrait() { return Device().autorotateToPortrait; }
void Screen::SetAutorotateToPortrait(bool value) { Device().autorotateToPortrait = value; }
bool Screen::autorotateToPortraitUpsideDown() { return Device().autorotateToPortraitUpsideDown; }
void Screen::SetAutorotateToPortraitUpsideDown(bool value) { Device().autorotateToPortraitUpsideDown = value; }
bool Screen::autorotateToLandscapeLeft() { return Device().autorotateToLandscapeLeft; }
void Screen::SetAutorotateToLandscapeLeft(bool value) { Device().autorotateToLandscapeLeft = value; }
bool Screen::autorotateToLandscapeRight() { return Device().autorotateToLandscapeRight; }
void Screen::SetAutorotateToLandscapeRight(bool value) { Device().autorotateToLandscapeRight = value; }
Rect Screen::safeArea() {
    const SafeArea& s = Device().safeArea;
    return Rect(s.x, s.y, s.width, s.height);
}
int Screen::sleepTimeout() { return Device().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { Device().sleepTimeout = value; }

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
