#pragma once
// Test support: pictures compared with reference PNGs kept next to the tests.
//
// CheckAgainstReference(shot, reference, tolerance, allowed) fails the test when more than
// `allowed` pixels of the PNG `shot` differ from `reference` by more than `tolerance` in a
// channel, keeping the shot in the temporary folder for a look. With the environment
// variable ORVANE_UPDATE_REFERENCE=1 it writes the reference instead (and skips the test):
// look at the new PNG before keeping it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/ImageDecoder.h"
#include "engine/render/PixelImage.h"

namespace TestSupport {

inline bool LoadPng(const std::filesystem::path& file, Engine::PixelImage& out) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Engine::DecodedImage image;
    std::string error;
    if (bytes.empty() ||
        !Engine::DecodeImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    return true;
}

/// Pixels whose channels differ by more than `tolerance` somewhere; -1 for other sizes.
inline long CountDifferent(const Engine::PixelImage& a, const Engine::PixelImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        count += differs ? 1 : 0;
    }
    return count;
}

inline void CheckAgainstReference(const std::filesystem::path& shot, const std::filesystem::path& reference,
                                  int tolerance, long allowed) {
    namespace fs = std::filesystem;
    Engine::PixelImage actual;
    ASSERT_TRUE(LoadPng(shot, actual)) << "no picture at " << shot;
    if (const char* update = std::getenv("ORVANE_UPDATE_REFERENCE"); update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference written to " << reference << "; look at it before keeping it";
    }
    Engine::PixelImage expected;
    ASSERT_TRUE(LoadPng(reference, expected)) << "no reference at " << reference
                                              << " (make it with ORVANE_UPDATE_REFERENCE=1)";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    const long different = CountDifferent(actual, expected, tolerance);
    if (different > allowed) {
        const fs::path kept = fs::temp_directory_path() / ("orvane-actual-" + reference.filename().string());
        fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << different << " pixels differ from " << reference << "; this run's picture is " << kept;
    }
}

}  // namespace TestSupport
