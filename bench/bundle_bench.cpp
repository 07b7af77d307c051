// Asset bundle reading speed.
//
// Many small assets: open a bundle of 1,000 text assets (about 200 bytes each, stored or
// deflated) and load every one of them by full path, then unload it; reported as assets
// per second (items_per_second).
//
// One big asset: load a 64 MiB text asset stored uncompressed in a bundle, beside a plain
// fread of the same bytes from a file of their own, both from the page cache; compare
// bytes_per_second and the wall times (the bundle read also checks the entry's CRC).
// Target: the bundle read at 0.9x the plain read or better.
//
// Opening many entries: libzip converts each entry's date with mktime, which re-reads the
// zone file while TZ is unset; the bundle code names the system zone in TZ when the
// process starts, so the small-asset figures hold with and without TZ in the environment.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Runtime.h"

namespace {

// Also the multiplier for the items counter, so the reported rate is assets per second, not
// bundles per second.
constexpr int kSmallAssets = 1000;
// 64 * 1,048,576 = 67,108,864 bytes. The bundled text and the plain file both have exactly this
// length, and both big readers treat any other length as a failure.
constexpr std::size_t kBigBytes = 64u << 20;

struct Entry {
    std::string name;
    std::string bytes;
};

// Writes all entries to a new archive, replacing an existing one, and throws if libzip reports an
// error. The sources only borrow the entries' bytes (last argument 0) and libzip reads them in
// zip_close, so `entries` must stay alive and unchanged until then.
void WriteZip(const std::filesystem::path& file, const std::vector<Entry>& entries, bool deflate) {
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) throw std::runtime_error("zip_open failed");
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        // A successful add hands the source to the archive; only on failure is it still ours to
        // free. A null source takes the same failure path with index -1.
        const zip_int64_t index = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("zip_file_add failed");
        }
        // Set for stored entries too, because libzip's default method would compress them.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("zip_close failed");
    }
}

/// The benchmark's files, written once and removed at exit.
class Files {
public:
    // Built on the first call. The benchmarks call this before their timed loops, so writing the
    // files is never measured.
    static Files& Get() {
        static Files files;
        return files;
    }
    ~Files() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string SmallBundle(bool deflate) const { return (dir_ / (deflate ? "small-deflated" : "small-stored")).string(); }
    const std::vector<std::string>& smallNames() const { return smallNames_; }
    std::string BigBundle() const { return (dir_ / "big-bundle").string(); }
    std::string BigPlain() const { return (dir_ / "big.txt").string(); }

private:
    // The process id in the folder name keeps simultaneous runs apart.
    Files() : dir_(std::filesystem::temp_directory_path() / ("orvane-bundle-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        std::vector<Entry> entries;
        std::string index = "{\"name\": \"small\", \"assets\": [";
        for (int i = 0; i < kSmallAssets; ++i) {
            const std::string n = std::to_string(i);
            smallNames_.push_back("assets/luabytes/game/lua/module" + n + ".lua.bytes");
            // "path" is the name the benchmark loads by, "entry" the name inside the zip: module0
            // pairs assets/luabytes/game/lua/module0.lua.bytes with lua/module0.lua.bytes.
            index += std::string(i ? ", " : "") + "{\"path\": \"" + smallNames_.back() +
                     "\", \"kind\": \"text\", \"entry\": \"lua/module" + n + ".lua.bytes\"}";
            // Whole lines are added until 200 bytes are reached: module 0 has 34-byte lines, so
            // six of them give 204 bytes; module 999 has 38-byte lines and ends at 228.
            std::string text;
            while (text.size() < 200) text += "local value" + n + " = require('module" + n + "')\n";
            entries.push_back({"lua/module" + n + ".lua.bytes", text});
        }
        entries.push_back({"bundle.json", index + "]}"});
        WriteZip(SmallBundle(false), entries, false);
        WriteZip(SmallBundle(true), entries, true);

        std::string big;
        big.reserve(kBigBytes);
        for (std::size_t line = 0; big.size() < kBigBytes; ++line) big += "line " + std::to_string(line) + " of the big text asset\n";
        // The last line usually overshoots, so the text is cut to the exact size.
        big.resize(kBigBytes);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(BigPlain(), std::ios::binary) << big;
        WriteZip(BigBundle(),
                 {{"big.txt", big},
                  {"bundle.json", R"({"name": "big", "assets": [{"path": "assets/big.txt", "kind": "text", "entry": "big.txt"}]})"}},
                 false);
    }

    std::filesystem::path dir_;
    std::vector<std::string> smallNames_;
};

// Argument 0 reads the stored bundle, 1 the deflated one. Opening, loading and unloading are all
// timed.
void BM_OpenAndLoadSmallTextAssets(benchmark::State& state) {
    const bool deflate = state.range(0) != 0;
    Files& files = Files::Get();
    Engine::Runtime runtime;
    const std::string path = files.SmallBundle(deflate);
    for (auto _ : state) {
        Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(path);
        if (bundle == nullptr) {
            state.SkipWithError("bundle failed to open");
            break;
        }
        for (const auto& name : files.smallNames())
            benchmark::DoNotOptimize(bundle->LoadAsset<Engine::TextAsset>(name));
        bundle->Unload(true);
    }
    state.SetItemsProcessed(state.iterations() * kSmallAssets);
    state.SetLabel(deflate ? "deflated" : "stored");
}
BENCHMARK(BM_OpenAndLoadSmallTextAssets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadBigStoredTextAsset(benchmark::State& state) {
    Files& files = Files::Get();
    Engine::Runtime runtime;
    for (auto _ : state) {
        Engine::AssetBundle* bundle = Engine::AssetBundle::LoadFromFile(files.BigBundle());
        auto* text = bundle ? bundle->LoadAsset<Engine::TextAsset>("big") : nullptr;
        // The length check keeps a truncated load from being reported as a speed.
        if (text == nullptr || text->text().size() != kBigBytes) {
            state.SkipWithError("big asset failed to load");
            break;
        }
        benchmark::DoNotOptimize(text->text().data());
        bundle->Unload(true);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBigBytes));
}
BENCHMARK(BM_LoadBigStoredTextAsset)->Unit(benchmark::kMillisecond);

void BM_ReadBigPlainFile(benchmark::State& state) {
    Files& files = Files::Get();
    for (auto _ : state) {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(files.BigPlain().c_str(), "rb"), &std::fclose);
        // Allocated and zero-filled in every iteration, so this cost is part of the plain read's
        // time.
        std::string bytes(kBigBytes, '\0');
        // The null test comes first, so fread never gets a null file; unique_ptr likewise skips
        // fclose for one.
        if (!f || std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
            state.SkipWithError("plain read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBigBytes));
}
BENCHMARK(BM_ReadBigPlainFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
