// MD5 throughput of FileTool beside plain OpenSSL EVP on the same 64 MiB, in memory and
// from a file (the file is written once and is then read from the page cache by both).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <unistd.h>

#include "foundation/FileTool.h"

namespace {

// Hashes one block of pseudo-random data four ways: FileTool and OpenSSL, each from memory and
// from a file. Data creates the bytes once, and File writes those same bytes to disk through
// BenchFile, so all four digest identical input. Each benchmark fetches its input before its loop,
// which keeps generation and writing out of the measured time.
constexpr std::size_t kSize = std::size_t{64} << 20;
constexpr std::size_t kBlock = std::size_t{1} << 20;

const std::vector<std::uint8_t>& Data() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(kSize);
        // The fixed seed gives the same bytes in every run.
        std::mt19937_64 gen(42);
        // Fills eight bytes per step with no check inside the step, so kSize must stay a multiple
        // of 8.
        for (std::size_t i = 0; i < d.size(); i += 8) {
            const std::uint64_t r = gen();
            // Takes the low byte first whatever the host's byte order: 0x0102 stores 0x02, then
            // 0x01.
            for (std::size_t k = 0; k < 8; ++k) d[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
        }
        return d;
    }();
    return data;
}

// The 64 MiB file, written on first use and removed at exit.
class BenchFile {
public:
    // The process id in the name keeps benchmarks running at the same time from sharing a file.
    BenchFile()
        : path_(std::filesystem::temp_directory_path() / ("orvane-md5-bench-" + std::to_string(::getpid()) + ".bin")) {
        // The handle closes when the constructor ends, flushing buffered data before a benchmark
        // opens the path.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path_.c_str(), "wb"), &std::fclose);
        if (!f || std::fwrite(Data().data(), 1, Data().size(), f.get()) != Data().size())
            throw std::runtime_error("cannot write " + path_.string());
    }
    ~BenchFile() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove(path_, ec);
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

const BenchFile& File() {
    // Built on the first call and kept until exit, so both file benchmarks read one file.
    static const BenchFile file;
    return file;
}

void BM_GetMD5Hash_64MiB(benchmark::State& state) {
    const auto& data = Data();
    for (auto _ : state) benchmark::DoNotOptimize(FileTool::GetMD5Hash(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void BM_OpenSSL_EVP_64MiB(benchmark::State& state) {
    const auto& data = Data();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void BM_GetFileMd5_64MiB(benchmark::State& state) {
    const std::string path = File().Path();
    for (auto _ : state) benchmark::DoNotOptimize(FileTool::GetFileMd5(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// What a careful user writes by hand: unbuffered stdio, one reused 1 MiB block, EVP updates.
void BM_OpenSSL_EVP_File_64MiB(benchmark::State& state) {
    const std::string path = File().Path();
    std::vector<unsigned char> block(kBlock);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    for (auto _ : state) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
        // Must precede the first read. Without buffering, stdio need not copy the data through a
        // buffer of its own on the way to block.
        std::setvbuf(f.get(), nullptr, _IONBF, 0);
        // A new context for each pass, so its creation and release are part of the measured time,
        // as are opening and closing the file.
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
        std::size_t n = 0;
        while ((n = std::fread(block.data(), 1, block.size(), f.get())) > 0) EVP_DigestUpdate(ctx.get(), block.data(), n);
        EVP_DigestFinal_ex(ctx.get(), md, &len);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

}  // namespace

BENCHMARK(BM_GetMD5Hash_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_EVP_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFileMd5_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_EVP_File_64MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
