// A host process killed (SIGKILL) at random moments of the first start or of an update:
// whatever the moment, every file the data folder's manifest lists must hold exactly the
// listed MD5, a kept-aside set (for rollback) must be whole, and the next start must
// complete the update. The content is signed and rollback is on.
//
// The kill delays come from a seeded generator; the seed is printed and can be given
// with ORVANE_E2E_SEED to replay a run.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"

namespace {

using namespace E2e;

constexpr int kFiles = 54;
constexpr int kAddedFiles = 6;
constexpr int kTrials = 60;

std::uint32_t Seed() {
    if (const char* text = std::getenv("ORVANE_E2E_SEED")) return static_cast<std::uint32_t>(std::stoul(text));
    return std::random_device{}();
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

TEST(CrashConsistency, KilledStartsLeaveAConsistentDataFolderAndTheNextStartCompletes) {
    const std::uint32_t seed = Seed();
    std::cout << "crash trials: seed " << seed << " (ORVANE_E2E_SEED=" << seed << " replays it)\n";
    RecordProperty("seed", std::to_string(seed));

    TempDir temp("orvane-e2e-crash");
    const fs::path www = temp.path() / "www", package = temp.path() / "package";
    fs::create_directories(www);
    ContentServer server(www.string());

    // Small content, one bundle per file, so that an update is many separate downloads;
    // signed manifests and rollback on, so that their steps are cut by the kills too.
    ContentSource src(temp.path() / "src", server.url());
    const fs::path key = temp.path() / "content.key";
    RunPack({"keygen", "--out", key.string()});
    std::string publicKey = ReadFile(key.string() + ".pub");
    while (!publicKey.empty() && publicKey.back() == '\n') publicKey.pop_back();
    src.SetExtraConfig(R"("rollback": true, "contentPublicKey": ")" + publicKey + "\"");
    src.SignWith(key);
    std::mt19937 content(7);
    std::uniform_int_distribution<std::size_t> size(4 * 1024, 64 * 1024);
    for (int i = 0; i < kFiles; ++i) {
        src.Put("data/f" + std::to_string(i) + ".txt", RandomText(size(content), content));
        src.SetBundle("data/f" + std::to_string(i), {"data/f" + std::to_string(i) + ".txt"});
    }
    src.Package("1.0.0", package);
    src.Publish("1.0.0", www);

    // The state before the update: the package copied, nothing newer on the server.
    const fs::path base = temp.path() / "base";
    const ProcessResult first = RunHost(package, base, temp.path() / "base.txt");
    ASSERT_EQ(first.exitCode, 0) << first.Describe();

    for (int i = 0; i < kFiles; ++i)
        if (i % 3 != 0) src.Put("data/f" + std::to_string(i) + ".txt", RandomText(size(content), content));
    for (int i = kFiles; i < kFiles + kAddedFiles; ++i) {
        src.Put("data/f" + std::to_string(i) + ".txt", RandomText(size(content), content));
        src.SetBundle("data/f" + std::to_string(i), {"data/f" + std::to_string(i) + ".txt"});
    }
    src.Publish("1.0.1", www);
    const std::optional<Manifest> latest = ReadManifest(VersionFolder(www, "1.0.1") / "versions.csv");
    const std::optional<Manifest> shipped = ReadManifest(package / "versions.csv");
    ASSERT_TRUE(latest && shipped);
    const std::vector<ManifestEntry> changed = ChangedEntries(*shipped, *latest, AnyContent);
    // How many of the changed files a data folder holds in their new form.
    auto arrived = [&](const fs::path& folder) {
        std::size_t n = 0;
        for (const ManifestEntry& e : changed) n += FileMd5(folder / e.path) == e.md5;
        return n;
    };

    // How long an undisturbed start takes from either state: an update of the copied
    // content, and a first start (copy, then the update).
    const fs::path data = temp.path() / "data";
    auto prepare = [&](bool empty) {
        if (empty) fs::remove_all(data);
        else CopyFolder(base, data);
    };
    // The median of three runs, so that one slow run does not stretch the kill window.
    std::chrono::duration<double> duration[2];
    for (const bool empty : {false, true}) {
        std::vector<std::chrono::duration<double>> runs;
        for (int i = 0; i < 3; ++i) {
            prepare(empty);
            const ProcessResult r = RunHost(package, data, temp.path() / "measure.txt");
            ASSERT_EQ(r.exitCode, 0) << r.Describe();
            ASSERT_EQ(Lines(ContentProblems(data, *latest, AnyContent)), "");
            runs.push_back(r.elapsed);
        }
        std::sort(runs.begin(), runs.end());
        duration[empty] = runs[1];
    }
    std::cout << "crash trials: an update takes " << duration[0].count() << " s, a first start "
              << duration[1].count() << " s\n";

    std::mt19937 rng(seed);
    int killed = 0, midUpdate = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool empty = trial % 3 == 2;
        prepare(empty);
        const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(duration[empty]);
        const std::chrono::microseconds delay{std::uniform_int_distribution<long long>(0, limit.count())(rng)};
        SCOPED_TRACE("trial " + std::to_string(trial) + (empty ? " (first start)" : " (update)") + ", kill after " +
                     std::to_string(delay.count()) + " us, seed " + std::to_string(seed));

        RunOptions options;
        options.killAfter = delay;
        const ProcessResult cut = RunHost(package, data, temp.path() / "cut.txt", options);
        if (cut.signal == SIGKILL) ++killed;
        else ASSERT_EQ(cut.exitCode, 0) << cut.Describe();
        ASSERT_EQ(Lines(ManifestProblems(data)), "") << "right after the kill";
        // A kept-aside set with a manifest is whole: each file it lists is kept or still in place.
        if (const std::optional<Manifest> kept = ReadManifest(data / ".previous" / "versions.csv")) {
            for (const ManifestEntry& e : kept->entries) {
                ASSERT_TRUE(FileMd5(data / ".previous" / e.path) == e.md5 || FileMd5(data / e.path) == e.md5)
                    << "kept set lacks " << e.path;
            }
        }
        const std::size_t done = arrived(data);
        midUpdate += done > 0 && done < changed.size();

        const ProcessResult next = RunHost(package, data, temp.path() / "next.txt");
        ASSERT_EQ(next.exitCode, 0) << next.Describe();
        ASSERT_TRUE(next.Has("e2e: GameMain.Start(all)")) << next.Describe();
        ASSERT_EQ(Lines(ContentProblems(data, *latest, AnyContent)), "");
        ASSERT_EQ(Lines(ManifestProblems(data)), "");
    }
    std::cout << "crash trials: " << killed << " of " << kTrials << " runs killed before they ended, " << midUpdate
              << " of them part-way through the download\n";
}

}  // namespace
