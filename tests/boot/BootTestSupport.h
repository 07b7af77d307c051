#pragma once
// Shared fixture of the boot tests: a fresh runtime whose data and package folders are
// empty temporary folders, and helpers to write and read files and to drive frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "support/Wait.h"

namespace BootTest {

namespace fs = std::filesystem;

/// A folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("orvane-boot-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void Put(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A behaviour to run frame-stepped tasks on.
class TaskHost : public Engine::Behaviour {};

class BootFixture : public ::testing::Test {
protected:
    static Engine::RuntimeOptions Options(const fs::path& root) {
        Engine::RuntimeOptions o;
        o.randomSeed = 1234;
        o.dataFolder = root / "data";
        o.packageFolder = root / "package";
        return o;
    }

    void SetUp() override {
        fs::create_directories(data);
        fs::create_directories(package);
    }

    /// Steps frames until `done` holds; false when it still does not after
    /// TestSupport::kPatience of wall time (a safety net for a broken test, not a timing check).
    bool StepUntil(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [this] { runtime.Step(0.02f); });
    }

    TempDir tmp;
    fs::path data = tmp.path() / "data";
    fs::path package = tmp.path() / "package";
    Engine::Runtime runtime{Options(tmp.path())};
};

}  // namespace BootTest
