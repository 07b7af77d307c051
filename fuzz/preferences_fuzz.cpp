// Fuzz target: the preferences file as the store finds it on disk. Whatever it holds, the
// store must load without crashing; a save must write a file that loads cleanly and saves to
// the same bytes again; a damaged file must have been kept as "<file>.bad", byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

namespace {

namespace fs = std::filesystem;

class NullSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

fs::path Folder() {
    Engine::Log::AddSink(std::make_shared<NullSink>());
    // Memory-backed where there is one: every input is written, saved and read back twice.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("orvane-prefs-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    static fs::path made;
    made = dir;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(made, ignored);
    });
    return dir;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = Folder();
    const fs::path file = dir / "prefs.json";
    const fs::path bad = dir / "prefs.json.bad";
    fs::remove(bad);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    bool clean = false;
    {
        Engine::Preferences prefs(file);
        clean = prefs.Load();
        if (!prefs.Save()) std::abort();
    }
    if (clean == fs::exists(bad)) std::abort();
    if (!clean && Read(bad) != input) std::abort();
    const std::string saved = Read(file);
    Engine::Preferences again(file);
    if (!again.Load() || !again.Save() || Read(file) != saved) std::abort();
    return 0;
}
