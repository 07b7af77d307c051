#pragma once
// App and screen settings as the engine's static Application, Screen and PlayerPrefs
// present them, read from and written to the current runtime's device profile and
// preferences store.
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/platform/DeviceProfile.h"

namespace Engine {

class Application {
public:
    static RuntimePlatform platform();
    static bool isMobilePlatform();
    static NetworkReachability internetReachability();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static std::string systemLanguage();
    /// The read-only package folder (content shipped with the app).
    static std::string dataPath();
    static std::string streamingAssetsPath();
    /// The writable per-user data folder.
    static std::string persistentDataPath();
    /// Asks the host to end the frame loop with `exitCode`.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    /// The orientation setting (1..5); setting it may turn the screen (DeviceProfile).
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    /// The way the screen is turned now (1..4).
    static ScreenOrientation shownOrientation();
    static bool autorotateToPortrait();
    static void SetAutorotateToPortrait(bool value);
    static bool autorotateToPortraitUpsideDown();
    static void SetAutorotateToPortraitUpsideDown(bool value);
    static bool autorotateToLandscapeLeft();
    static void SetAutorotateToLandscapeLeft(bool value);
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToLandscapeRight(bool value);
    /// The area not covered by notches and system bars, in pixels (origin bottom-left).
    static Rect safeArea();
    /// Notches and camera holes, in pixels (origin bottom-left).
    static std::vector<Rect> cutouts();
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
};

}  // namespace Engine
