/*
 * Pins down the simulated device description: its presets, the geometry of a turned screen,
 * automatic rotation, quit requests, and the parsing of a device name or size. Profiles are plain
 * values, so tests copy one, change fields or call its methods, and compare the whole against
 * another profile. The requested orientation and the shown one are separate fields, and several
 * tests depend on the two differing. Changing a rotation permission has its effect once
 * ApplyAutoRotation is called.
 */
#include "engine/platform/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

using Engine::DeviceProfile;
using Engine::NetworkReachability;
using Engine::RuntimePlatform;
using Engine::SafeArea;
using Engine::ScreenOrientation;

// Spells out the default values that other tests here build on. The safe area starts 48 px up and
// is 2256 px high, which leaves 2400 - 48 - 2256 = 96 px at the top.
TEST(DeviceProfileTest, DefaultIsTheAndroidPhone) {
    const DeviceProfile p = DeviceProfile::Default();
    EXPECT_EQ("android-phone", p.name);
    EXPECT_EQ(RuntimePlatform::Android, p.runningPlatform);
    EXPECT_TRUE(p.IsMobilePlatform());
    EXPECT_EQ(1080, p.screenWidth);
    EXPECT_EQ(2400, p.screenHeight);
    EXPECT_EQ(ScreenOrientation::Portrait, p.orientation);
    // The numeric values are checked as well as the names, so reordering the enumerators would
    // fail here.
    EXPECT_EQ(1, static_cast<int>(ScreenOrientation::Portrait));
    EXPECT_EQ(5, static_cast<int>(ScreenOrientation::AutoRotation));
    // Bottom-left origin: the gesture bar below, the notch above.
    EXPECT_EQ((SafeArea{0.f, 48.f, 1080.f, 2256.f}), p.safeArea);
    EXPECT_EQ(DeviceProfile::SystemSetting, p.sleepTimeout);
    EXPECT_EQ(-1, p.targetFrameRate);
    EXPECT_EQ(NetworkReachability::ReachableViaLocalAreaNetwork, p.internetReachability);
    EXPECT_EQ(2, static_cast<int>(p.internetReachability));
    EXPECT_EQ("English", p.systemLanguage);
    EXPECT_FALSE(p.deviceModel.empty());
    EXPECT_FALSE(p.deviceUniqueIdentifier.empty());
    EXPECT_FALSE(p.operatingSystem.empty());
    EXPECT_FALSE(p.quitRequested);
    EXPECT_EQ(0, p.exitCode);
}

// Checks rules that hold for every listed preset, then a few presets by name. A preset added to
// PresetNames is covered by the loop without further changes.
TEST(DeviceProfileTest, PresetsAreConsistent) {
    const auto names = DeviceProfile::PresetNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("android-phone", names.front());
    for (const auto& name : names) {
        const auto p = DeviceProfile::Named(name);
        // Stops the test here on an unknown name, because the lines below dereference the result.
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(name, p->name);
        // The safe area lies inside the screen.
        EXPECT_GE(p->safeArea.x, 0.f) << name;
        EXPECT_GE(p->safeArea.y, 0.f) << name;
        EXPECT_LE(p->safeArea.x + p->safeArea.width, static_cast<float>(p->screenWidth)) << name;
        EXPECT_LE(p->safeArea.y + p->safeArea.height, static_cast<float>(p->screenHeight)) << name;
        // Portrait exactly when the height is at least the width, so a square screen would count
        // as portrait.
        EXPECT_EQ(p->screenHeight >= p->screenWidth, p->orientation == ScreenOrientation::Portrait) << name;
        EXPECT_EQ(p->orientation, p->shownOrientation) << name;
        for (const Engine::ScreenRect& c : p->cutouts) {
            EXPECT_GE(c.x, 0.f) << name;
            EXPECT_GE(c.y, 0.f) << name;
            EXPECT_LE(c.x + c.width, static_cast<float>(p->screenWidth)) << name;
            EXPECT_LE(c.y + c.height, static_cast<float>(p->screenHeight)) << name;
        }
    }
    const auto desktop = DeviceProfile::Named("desktop");
    EXPECT_EQ(RuntimePlatform::LinuxPlayer, desktop->runningPlatform);
    EXPECT_FALSE(desktop->IsMobilePlatform());
    EXPECT_EQ(RuntimePlatform::IPhonePlayer, DeviceProfile::Named("iphone")->runningPlatform);
    EXPECT_TRUE(DeviceProfile::Named("iphone")->IsMobilePlatform());

    // Undoing the reachability and the name must give back the default profile, which shows that
    // the two presets differ in nothing else that equality compares.
    auto offline = *DeviceProfile::Named("offline-phone");
    EXPECT_EQ(NetworkReachability::NotReachable, offline.internetReachability);
    offline.internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    offline.name = "android-phone";
    EXPECT_EQ(DeviceProfile::Default(), offline);
}

TEST(DeviceProfileTest, TurningTheScreenTurnsItsSafeAreaAndCutouts) {
    // A 100 px notch at the top of a 1080 x 2500 portrait screen, turned every way and back.
    struct Case {
        ScreenOrientation to;
        int width, height;
        SafeArea safe;
        Engine::ScreenRect cutout;
    };
    // The turns are cumulative: each case starts from the previous result. For LandscapeLeft from
    // portrait, the new x is 2500 - 2400 - 100 = 0, the new y is the old x, 390, and width and
    // height swap, giving {0, 390, 100, 300}. The notch is centred (390 + 300 + 390 = 1080), so
    // its offset along the short side is the same in all orientations. LandscapeLeft appears
    // twice, reached from portrait and from upside down, to show that the result does not depend
    // on the route.
    const Case cases[] = {
        {ScreenOrientation::LandscapeLeft, 2500, 1080, {100, 0, 2400, 1080}, {0, 390, 100, 300}},
        {ScreenOrientation::LandscapeRight, 2500, 1080, {0, 0, 2400, 1080}, {2400, 390, 100, 300}},
        {ScreenOrientation::PortraitUpsideDown, 1080, 2500, {0, 100, 1080, 2400}, {390, 0, 300, 100}},
        {ScreenOrientation::LandscapeLeft, 2500, 1080, {100, 0, 2400, 1080}, {0, 390, 100, 300}},
        {ScreenOrientation::Portrait, 1080, 2500, {0, 0, 1080, 2400}, {390, 2400, 300, 100}},
    };
    DeviceProfile p = *DeviceProfile::Named("android-notch");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.to));
        ASSERT_TRUE(p.SetOrientation(c.to));
        EXPECT_EQ(c.to, p.orientation);
        EXPECT_EQ(c.to, p.shownOrientation);
        EXPECT_EQ(c.width, p.screenWidth);
        EXPECT_EQ(c.height, p.screenHeight);
        EXPECT_EQ(c.safe, p.safeArea);
        ASSERT_EQ(1u, p.cutouts.size());
        EXPECT_EQ(c.cutout, p.cutouts[0]);
    }
    // After the full round the profile equals a fresh preset, so no turn leaves a rounding error
    // or stale field behind.
    EXPECT_EQ(*DeviceProfile::Named("android-notch"), p);
}

// Withdraws the permissions one at a time, which exposes the order of preference: LandscapeLeft,
// then LandscapeRight, then PortraitUpsideDown.
TEST(DeviceProfileTest, AutomaticRotationKeepsAnAllowedOrientationElseTakesTheFirstAllowed) {
    DeviceProfile p = DeviceProfile::Default();
    ASSERT_TRUE(p.SetOrientation(ScreenOrientation::AutoRotation));
    EXPECT_EQ(ScreenOrientation::Portrait, p.shownOrientation);
    p.autorotateToPortrait = false;
    p.ApplyAutoRotation();
    EXPECT_EQ(ScreenOrientation::LandscapeLeft, p.shownOrientation);
    // The screen size follows the shown orientation, so the 1080 x 2400 phone is now 2400 wide.
    EXPECT_EQ(2400, p.screenWidth);
    p.autorotateToLandscapeLeft = false;
    p.ApplyAutoRotation();
    EXPECT_EQ(ScreenOrientation::LandscapeRight, p.shownOrientation);
    p.autorotateToLandscapeRight = false;
    p.ApplyAutoRotation();
    EXPECT_EQ(ScreenOrientation::PortraitUpsideDown, p.shownOrientation);
    p.autorotateToPortraitUpsideDown = false;
    p.ApplyAutoRotation();  // nothing allowed: it stays
    EXPECT_EQ(ScreenOrientation::PortraitUpsideDown, p.shownOrientation);
    // Permissions matter only under automatic rotation.
    ASSERT_TRUE(p.SetOrientation(ScreenOrientation::Portrait));
    // LandscapeLeft is now the sole permitted orientation and portrait is not permitted, yet the
    // explicit portrait setting stays in force.
    p.autorotateToLandscapeLeft = true;
    p.ApplyAutoRotation();
    EXPECT_EQ(ScreenOrientation::Portrait, p.shownOrientation);

    // Codes outside 1..5 change nothing.
    const DeviceProfile before = p;
    // 0 and 6 are the nearest values on either side of the valid range; the comparison with the
    // saved copy shows that a refused call leaves no partial change.
    EXPECT_FALSE(p.SetOrientation(static_cast<ScreenOrientation>(0)));
    EXPECT_FALSE(p.SetOrientation(static_cast<ScreenOrientation>(6)));
    EXPECT_EQ(before, p);

    // A desktop records the setting and keeps its screen.
    DeviceProfile desktop = *DeviceProfile::Named("desktop");
    // The call still succeeds, so a true result does not mean that the screen turned;
    // shownOrientation tells that.
    ASSERT_TRUE(desktop.SetOrientation(ScreenOrientation::Portrait));
    EXPECT_EQ(ScreenOrientation::Portrait, desktop.orientation);
    EXPECT_EQ(ScreenOrientation::LandscapeLeft, desktop.shownOrientation);
    EXPECT_EQ(1920, desktop.screenWidth);
}

// The request is just recorded in the profile: the process keeps running, and acting on the flag
// is left to the code that reads it.
TEST(DeviceProfileTest, RequestQuitRecordsTheExitCode) {
    DeviceProfile p = DeviceProfile::Default();
    p.RequestQuit(3);
    EXPECT_TRUE(p.quitRequested);
    EXPECT_EQ(3, p.exitCode);
}

TEST(DeviceProfileTest, ParseAcceptsNamesAndSizes) {
    struct Case {
        const char* text;
        const char* name;
        int width, height;
        ScreenOrientation orientation;
    };
    // Preset names and the size separator ignore case, and the resulting name is normalised:
    // "016384x1" loses its leading zero. 16384 is the largest side accepted, as 16385 is refused
    // in the next test. A square such as 500x500 counts as portrait.
    const Case cases[] = {
        {"android-phone", "android-phone", 1080, 2400, ScreenOrientation::Portrait},
        {"Desktop", "desktop", 1920, 1080, ScreenOrientation::LandscapeLeft},
        {"iphone", "iphone", 1170, 2532, ScreenOrientation::Portrait},
        {"1280x720", "1280x720", 1280, 720, ScreenOrientation::LandscapeLeft},
        {"720X1280", "720x1280", 720, 1280, ScreenOrientation::Portrait},
        {"500x500", "500x500", 500, 500, ScreenOrientation::Portrait},
        {"016384x1", "16384x1", 16384, 1, ScreenOrientation::LandscapeLeft},
    };
    for (const Case& c : cases) {
        // The text is just a marker for the failure message below; its value after a successful
        // parse is not checked.
        std::string error = "untouched";
        const auto p = DeviceProfile::Parse(c.text, &error);
        ASSERT_TRUE(p) << c.text << ": " << error;
        EXPECT_EQ(c.name, p->name) << c.text;
        EXPECT_EQ(c.width, p->screenWidth) << c.text;
        EXPECT_EQ(c.height, p->screenHeight) << c.text;
        EXPECT_EQ(c.orientation, p->orientation) << c.text;
    }
    // A size keeps the default phone's identity and makes the whole screen safe.
    const auto sized = DeviceProfile::Parse("1280x720");
    EXPECT_EQ(RuntimePlatform::Android, sized->runningPlatform);
    EXPECT_EQ((SafeArea{0.f, 0.f, 1280.f, 720.f}), sized->safeArea);
}

TEST(DeviceProfileTest, ParseRejectsBadInputWithAReason) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // A side out of range is reported by name and value, a missing side by name, and other
    // malformed text is quoted whole, including the leading space of " 10x10". The value
    // 99999999999 does not fit in 32 bits and must still appear with its own digits, not as a
    // wrapped number.
    const Case cases[] = {
        {"", "empty"},
        {"0x100", "width 0"},
        {"100x0", "height 0"},
        {"12x", "missing height"},
        {"x12", "missing width"},
        {"phone", "\"phone\""},
        {"99999999999x1", "width 99999999999"},
        {"16385x1", "width 16385"},
        {"-5x10", "\"-5x10\""},
        {"10x10x10", "\"10x10x10\""},
        {" 10x10", "\" 10x10\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DeviceProfile::Parse(c.text, &error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.mentions)) << c.text << " -> " << error;
        // Every reason lists what would have been accepted.
        EXPECT_NE(std::string::npos, error.find("android-phone")) << error;
        EXPECT_NE(std::string::npos, error.find("WIDTHxHEIGHT")) << error;
    }
    // The error argument is optional: passing null still gives an empty result for bad input.
    EXPECT_FALSE(DeviceProfile::Parse("phone", nullptr));
}

}  // namespace
