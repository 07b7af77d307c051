// The render back ends: off-screen drawing of quads read back at chosen pixels, PNG
// screenshots, the texture cache, and the headless back end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/Backends.h"
#include "engine/render/SdlBackend.h"
#include "support/TempDir.h"

namespace RenderTest {
namespace {

using Engine::Color;
using Engine::DrawList;
using Engine::DrawQuad;
using Engine::PixelImage;
using ::testing::HasSubstr;

// Draws small lists of quads through a render back end and compares chosen pixels with expected
// colours. The off-screen tests share a fixture that runs a whole frame and reads it back; they
// cover placement, texture sampling, rotation, blending, PNG screenshots and the texture cache.
// Screen positions count from the bottom left, while image rows are stored top first, so many
// checks pin down which way up things are. Separate tests cover rejected sizes and the headless
// back end, which counts frames but yields no pixels.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

/// A 4x4 image in four 2x2 quadrants: red top-left, green top-right, blue bottom-left,
/// white bottom-right (rows top first).
PixelImage Quadrants() {
    PixelImage image(4, 4);
    Fill(image, 0, 0, 2, 2, kRed);
    Fill(image, 2, 0, 2, 2, kGreen);
    Fill(image, 0, 2, 2, 2, kBlue);
    Fill(image, 2, 2, 2, 2, kWhite);
    return image;
}

// GoogleTest builds a new fixture for each test, so frame numbers, cached textures and screenshot
// requests start afresh every time.
class RenderOffscreenTest : public ::testing::Test {
protected:
    // Runs one complete frame and reads the pixels after EndFrame. Every call advances the frame
    // number, which the screenshot and cache tests count on.
    PixelImage DrawFrame(const DrawList& list, const Color& clear = Color::black) {
        backend->BeginFrame(clear);
        backend->Draw(list);
        backend->EndFrame();
        PixelImage frame;
        EXPECT_TRUE(backend->ReadPixels(frame));
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 64);
        return frame;
    }

    std::unique_ptr<Engine::RenderBackend> backend = Engine::MakeOffscreenBackend(64, 64);
};

TEST_F(RenderOffscreenTest, SolidQuadsAreDrawnInScreenPixelsFromTheBottomLeftInListOrder) {
    DrawList list;
    // Red covers 8 to 24 on both axes and green 16 to 32, so (20, 20) lies in the overlap and
    // tells the drawing order.
    list.Add(SolidQuad(8, 8, 16, 16, Color::red));
    list.Add(SolidQuad(16, 16, 16, 16, Color::green));  // later: on top where they overlap
    const PixelImage frame = DrawFrame(list, Color::blue);

    EXPECT_SCREEN_PIXEL(frame, 10, 10, kRed);
    EXPECT_SCREEN_PIXEL(frame, 20, 20, kGreen);
    EXPECT_SCREEN_PIXEL(frame, 30, 30, kGreen);
    EXPECT_SCREEN_PIXEL(frame, 5, 5, kBlue);
    EXPECT_SCREEN_PIXEL(frame, 40, 40, kBlue);
    EXPECT_SCREEN_PIXEL(frame, 10, 60, kBlue);  // top-left corner of the screen stays clear
    // The bottom-left origin: the red quad lies in the image's lower rows.
    EXPECT_TRUE(Near({frame.Pixel(10, 53)[0], frame.Pixel(10, 53)[1], frame.Pixel(10, 53)[2], 255}, kRed));
}

TEST_F(RenderOffscreenTest, TexturedQuadsSampleTheirSourceRectangleTheRightWayUp) {
    const PixelImage image = Quadrants();
    struct Case {
        const char* name;
        Engine::Rect source;  // top-left origin in image pixels
        Rgba atTopLeft, atTopRight, atBottomLeft, atBottomRight;
    };
    // Each source rectangle is stretched over the whole quad. The bottom row therefore shows blue
    // and white at the upper sample points as well as the lower ones.
    const Case cases[] = {
        {"whole image", {0, 0, 4, 4}, kRed, kGreen, kBlue, kWhite},
        {"top-right quadrant", {2, 0, 2, 2}, kGreen, kGreen, kGreen, kGreen},
        {"bottom row", {0, 2, 4, 2}, kBlue, kWhite, kBlue, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quad spans 16 to 48 on both axes. The sample points at 20 and 44 sit near its
        // corners, well away from the seam at 32 where colours could mix. The id stays 101 because
        // only the source rectangle changes, not the image.
        DrawQuad quad = ImageQuad(image, 101, 16, 16, 32, 32);
        quad.source = c.source;
        DrawList list;
        list.Add(quad);
        const PixelImage frame = DrawFrame(list);
        EXPECT_SCREEN_PIXEL(frame, 20, 44, c.atTopLeft);
        EXPECT_SCREEN_PIXEL(frame, 44, 44, c.atTopRight);
        EXPECT_SCREEN_PIXEL(frame, 20, 20, c.atBottomLeft);
        EXPECT_SCREEN_PIXEL(frame, 44, 20, c.atBottomRight);
        EXPECT_SCREEN_PIXEL(frame, 10, 10, (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(RenderOffscreenTest, RotatedQuadFollowsItsCorners) {
    // A 40 x 6 bar around (32, 32), turned by 90 degrees: it now stands upright.
    const float angle = 3.14159265f / 2.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Corners run bottom-left, top-left, top-right, bottom-right. The texture is mapped by this
    // order, so the textured quads below must keep it.
    const Engine::Vector2 local[4] = {{-20, -3}, {-20, 3}, {20, 3}, {20, -3}};
    DrawQuad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {32 + local[i].x * c - local[i].y * s, 32 + local[i].x * s + local[i].y * c};
    // No image is set, so the tint alone gives the colour.
    quad.tint = Color::white;
    DrawList list;
    list.Add(quad);
    const PixelImage frame = DrawFrame(list);
    // A quarter turn maps (x, y) to (-y, x), so the bar now covers about x 29 to 35 and y 12 to
    // 52.
    EXPECT_SCREEN_PIXEL(frame, 32, 48, kWhite);
    EXPECT_SCREEN_PIXEL(frame, 32, 16, kWhite);
    EXPECT_SCREEN_PIXEL(frame, 48, 32, (Rgba{0, 0, 0, 255}));
    EXPECT_SCREEN_PIXEL(frame, 16, 32, (Rgba{0, 0, 0, 255}));

    // A rotated textured quad carries its texture along: its "top" now faces left.
    const PixelImage image = Quadrants();
    // The position and size passed here are placeholders; the loop replaces all four corners.
    DrawQuad textured = ImageQuad(image, 102, 0, 0, 1, 1);
    for (int i = 0; i < 4; ++i) {
        // The local top-left corner (-10, 15) turns to (-15, -10) and lands at (17, 22), so red is
        // expected near the lower left. The opposite corner lands at (47, 42), near the white
        // sample.
        const Engine::Vector2 l{local[i].x * 0.5f, local[i].y * 5.0f};  // 20 x 30
        textured.corners[i] = {32 + l.x * c - l.y * s, 32 + l.x * s + l.y * c};
    }
    DrawList list2;
    list2.Add(textured);
    const PixelImage frame2 = DrawFrame(list2);
    // Texture top-left (red) ends up at the screen's lower-left of the rotated quad.
    EXPECT_SCREEN_PIXEL(frame2, 22, 26, kRed);
    EXPECT_SCREEN_PIXEL(frame2, 42, 38, kWhite);

    // Mirrored left to right (a negative x scale): red at the top right.
    DrawQuad mirrored = ImageQuad(image, 102, 0, 0, 1, 1);
    // The first two corners, which carry the texture's left side, are placed at x = 48, so the
    // image is flipped without any change to its source rectangle.
    mirrored.corners[0] = {48, 16};
    mirrored.corners[1] = {48, 48};
    mirrored.corners[2] = {16, 48};
    mirrored.corners[3] = {16, 16};
    DrawList list3;
    list3.Add(mirrored);
    const PixelImage frame3 = DrawFrame(list3);
    EXPECT_SCREEN_PIXEL(frame3, 44, 44, kRed);
    EXPECT_SCREEN_PIXEL(frame3, 20, 44, kGreen);
    EXPECT_SCREEN_PIXEL(frame3, 44, 20, kBlue);
    EXPECT_SCREEN_PIXEL(frame3, 20, 20, kWhite);
}

TEST_F(RenderOffscreenTest, TintAndAlphaBlendOverWhatIsBelow) {
    PixelImage white(2, 2);
    Fill(white, 0, 0, 2, 2, kWhite);
    PixelImage halfGreen(2, 2);
    Fill(halfGreen, 0, 0, 2, 2, {0, 255, 0, 128});
    PixelImage transparent(2, 2);  // all zero

    DrawList list;
    // Over blue, half-opaque red gives 255 * 0.5, about 128, in red and leaves about 127 of the
    // blue.
    list.Add(ImageQuad(white, 201, 0, 0, 16, 16, Color(1, 0, 0, 0.5f)));       // tinted, half alpha
    list.Add(ImageQuad(halfGreen, 202, 16, 0, 16, 16));                         // alpha in the texture
    // Texture alpha and tint alpha multiply: 128 / 255 * 0.5 is about 0.25, so green reaches 64
    // and blue keeps 191. Reusing id 202 is right because the pixels are the same.
    list.Add(ImageQuad(halfGreen, 202, 32, 0, 16, 16, Color(1, 1, 1, 0.5f)));  // both: a quarter
    list.Add(ImageQuad(transparent, 203, 48, 0, 16, 16));                       // nothing shows
    list.Add(SolidQuad(0, 32, 16, 16, Color(1, 1, 1, 0.25f)));                  // solid with alpha
    list.Add(ImageQuad(white, 201, 16, 32, 16, 16, Color(0.5f, 0.5f, 0.5f)));  // grey tint, opaque
    const PixelImage frame = DrawFrame(list, Color::blue);

    // The tolerance of 3 absorbs rounding in the blend. Each sample is the centre of a 16 pixel
    // quad.
    EXPECT_SCREEN_PIXEL(frame, 8, 8, (Rgba{128, 0, 127, 255}), 3);
    EXPECT_SCREEN_PIXEL(frame, 24, 8, (Rgba{0, 128, 127, 255}), 3);
    EXPECT_SCREEN_PIXEL(frame, 40, 8, (Rgba{0, 64, 191, 255}), 3);
    EXPECT_SCREEN_PIXEL(frame, 56, 8, kBlue);
    EXPECT_SCREEN_PIXEL(frame, 8, 40, (Rgba{64, 64, 255, 255}), 3);
    EXPECT_SCREEN_PIXEL(frame, 24, 40, (Rgba{128, 128, 128, 255}), 3);
}

// A background that opaquely covers the frame replaces its clear (and is copied without
// blending), also when it is an opaque region of an atlas with translucent sprites;
// anything less must still show the clear colour or blend over it, whatever
// the frame before left in the surface.
TEST_F(RenderOffscreenTest, FrameIsClearedUnlessAnOpaqueBackgroundCoversIt) {
    PixelImage red(4, 4);
    Fill(red, 0, 0, 4, 4, kRed);
    PixelImage redWithHole = red;  // one translucent texel (bottom-left on screen)
    Fill(redWithHole, 0, 3, 1, 1, {255, 0, 0, 0});
    // An atlas: opaque red on the left, the translucent texel's copy on the right.
    PixelImage atlas(8, 4);
    Fill(atlas, 0, 0, 8, 4, kRed);
    Fill(atlas, 4, 3, 1, 1, {255, 0, 0, 0});
    const auto atlasRegion = [&atlas](float left, const Color& tint) {
        DrawQuad q = ImageQuad(atlas, 303, 0, 0, 64, 64, tint);
        q.source = Engine::Rect(left, 0, 4, 4);
        return q;
    };
    struct Case {
        const char* name;
        DrawQuad background;
        Rgba bottomLeft;  // screen pixel (0, 0)
        Rgba topRight;    // screen pixel (63, 63)
    };
    const Case cases[] = {
        {"opaque image covering the frame", ImageQuad(red, 301, 0, 0, 64, 64), kRed, kRed},
        {"opaque image stretched beyond the frame", ImageQuad(red, 301, -8.5f, -8.5f, 80, 80), kRed, kRed},
        {"solid colour covering the frame", SolidQuad(0, 0, 64, 64, Color::red), kRed, kRed},
        {"opaque image half a pixel short", ImageQuad(red, 301, 0, 0, 63.5f, 63.5f), kBlue, kBlue},
        {"opaque image one pixel in", ImageQuad(red, 301, 1, 1, 63, 63), kBlue, kRed},
        {"image with a translucent texel", ImageQuad(redWithHole, 302, 0, 0, 64, 64), kBlue, kRed},
        {"opaque image at half tint alpha", ImageQuad(red, 301, 0, 0, 64, 64, Color(1, 1, 1, 0.5f)),
         Rgba{128, 0, 127, 255}, Rgba{128, 0, 127, 255}},
        {"opaque region of a translucent atlas", atlasRegion(0, Color::white), kRed, kRed},
        {"atlas region with a translucent texel", atlasRegion(4, Color::white), kBlue, kRed},
        {"opaque atlas region at half tint alpha", atlasRegion(0, Color(1, 1, 1, 0.5f)), Rgba{128, 0, 127, 255},
         Rgba{128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList before;  // leaves green everywhere
        before.Add(SolidQuad(0, 0, 64, 64, Color::green));
        DrawFrame(before);
        DrawList list;
        list.Add(c.background);
        const PixelImage frame = DrawFrame(list, Color::blue);
        EXPECT_SCREEN_PIXEL(frame, 0, 0, c.bottomLeft, 3);
        EXPECT_SCREEN_PIXEL(frame, 63, 63, c.topRight, 3);
    }
}

TEST_F(RenderOffscreenTest, ScreenshotOfTheChosenFrameIsWrittenAsPng) {
    TestSupport::TempDir dir("orvane-render");
    const std::string path = dir("shots/frame3.png");  // the folder is made
    // Frames count from 1, so frame 3 is the one cleared to blue. A fourth frame follows to show
    // that a later one does not replace the file.
    backend->SetScreenshot(3, path);
    const Color clears[] = {Color::red, Color::green, Color::blue, Color::white};
    for (const Color& clear : clears) {
        DrawList list;
        list.Add(SolidQuad(0, 0, 8, 8, Color::black));
        DrawFrame(list, clear);
        if (backend->frameNumber() < 3) {
            EXPECT_FALSE(backend->screenshotWritten());
        }
    }
    ASSERT_TRUE(backend->screenshotWritten()) << backend->screenshotError();
    EXPECT_EQ(backend->screenshotError(), "");

    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds, which matches the
    // layout of PixelImage. The deleter is stbi_image_free because the library allocated the
    // buffer.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    PixelImage read(w, h);
    // The size checks above must come first: the copy length is taken from read, not from the
    // decoded buffer.
    std::copy(pixels.get(), pixels.get() + read.rgba.size(), read.rgba.begin());
    EXPECT_SCREEN_PIXEL(read, 32, 32, kBlue);  // frame 3, not the last one (white)
    EXPECT_SCREEN_PIXEL(read, 2, 2, (Rgba{0, 0, 0, 255}));
    // Black at the bottom and blue at the top of the same column show that the PNG is stored the
    // right way up.
    EXPECT_SCREEN_PIXEL(read, 2, 60, kBlue);
}

TEST_F(RenderOffscreenTest, ScreenshotWriteErrorNamesTheFile) {
    TestSupport::TempDir dir("orvane-render");
    { std::ofstream(dir("file")) << "x"; }
    const std::string path = dir("file/shot.png");  // below a plain file: cannot be made
    backend->SetScreenshot(1, path);
    // The capture has to be in place before the frame is drawn, since the failed write is logged
    // during that frame.
    Engine::ScopedLogCapture cap;
    DrawFrame(DrawList{});
    EXPECT_FALSE(backend->screenshotWritten());
    EXPECT_THAT(backend->screenshotError(), HasSubstr(path));
    EXPECT_EQ(cap.Count(Engine::LogLevel::Error, path), 1);
}

TEST_F(RenderOffscreenTest, UploadsAreCachedByIdAndDroppedWhenUnused) {
    // The cache count is read through the concrete back end, so the off-screen factory has to
    // return an SdlBackend here.
    auto* sdl = dynamic_cast<Engine::SdlBackend*>(backend.get());
    ASSERT_NE(sdl, nullptr);
    PixelImage red(2, 2);
    Fill(red, 0, 0, 2, 2, kRed);
    PixelImage green(2, 2);
    Fill(green, 0, 0, 2, 2, kGreen);

    DrawList both;
    both.Add(ImageQuad(red, 301, 0, 0, 8, 8));
    both.Add(ImageQuad(green, 302, 8, 0, 8, 8));
    DrawFrame(both);
    EXPECT_EQ(sdl->cachedTextureCount(), 2u);

    // The id stands for the content: the same id draws the cached pixels.
    DrawList sameId;
    // Green pixels are offered under the id already cached as red, and red is drawn. Changed
    // content therefore needs a new id.
    sameId.Add(ImageQuad(green, 301, 0, 0, 8, 8));
    PixelImage frame = DrawFrame(sameId);
    EXPECT_SCREEN_PIXEL(frame, 4, 4, kRed);

    // 301 is drawn in every one of these frames and stays cached. 302 was last used in the first
    // frame, so with the sameId frame above it has been idle for kEvictAfterFrames + 1 frames.
    for (long long i = 0; i < Engine::SdlBackend::kEvictAfterFrames; ++i) DrawFrame(sameId);
    EXPECT_EQ(sdl->cachedTextureCount(), 1u);  // 302 unused for long enough
    // This extra frame gives 301 the same idle time, kEvictAfterFrames + 1, that 302 had when its
    // eviction was checked.
    DrawFrame(DrawList{});
    for (long long i = 0; i < Engine::SdlBackend::kEvictAfterFrames; ++i) DrawFrame(DrawList{});
    EXPECT_EQ(sdl->cachedTextureCount(), 0u);
}

TEST(RenderBackendFactoryTest, OffscreenRejectsBadSizes) {
    EXPECT_THROW(Engine::MakeOffscreenBackend(0, 10), Engine::ArgumentError);
    // The width is fine here; the height of 20000 alone is beyond the accepted range.
    EXPECT_THROW(Engine::MakeOffscreenBackend(10, 20000), Engine::ArgumentError);
}

TEST(RenderNullBackendTest, CountsFramesAndKeepsNoPixels) {
    auto backend = Engine::MakeNullBackend(32, 16);
    EXPECT_EQ(backend->width(), 32);
    EXPECT_EQ(backend->height(), 16);
    EXPECT_FALSE(backend->interactive());
    // The loop below runs past frame 2, so the request comes due. It must end in an error that
    // names the path, not in a silent skip.
    backend->SetScreenshot(2, "/nonexistent/shot.png");
    for (int i = 0; i < 5; ++i) {
        backend->BeginFrame(Color::red);
        DrawList list;
        list.Add(SolidQuad(0, 0, 4, 4, Color::white));
        backend->Draw(list);
        backend->EndFrame();
    }
    EXPECT_EQ(backend->frameNumber(), 5);
    // Starts at 1x1 so the width check can show that a failed ReadPixels leaves the caller's image
    // as it was.
    PixelImage out(1, 1);
    EXPECT_FALSE(backend->ReadPixels(out));
    EXPECT_EQ(out.width, 1);
    EXPECT_FALSE(backend->screenshotWritten());
    EXPECT_THAT(backend->screenshotError(), HasSubstr("/nonexistent/shot.png"));
    Engine::InputState input;
    EXPECT_TRUE(backend->PumpInput(input, {1, 1}));
}

}  // namespace
}  // namespace RenderTest
