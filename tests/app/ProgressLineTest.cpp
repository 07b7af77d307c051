// The headless progress line: its text, and what reaches a pipe versus a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/ProgressLine.h"

namespace {

using Orvane::App::ProgressLine;
using Orvane::App::ProgressSample;
using Phase = ProgressSample::Phase;
using namespace std::chrono_literals;

// Everything written to a temporary stream.
std::string Contents(std::FILE* f) {
    // The stream was last written to and stands at its end; it must be flushed and rewound before
    // the same handle can be read from the start.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    return text;
}

ProgressSample Download(int done, int total, std::uint64_t bytes, std::uint64_t totalBytes) {
    return {Phase::Download, done, total, bytes, totalBytes};
}

TEST(ProgressLineTest, FormatShowsBarFilesBytesAndRate) {
    // The bar has 20 cells and follows the bytes when their total is known: 25 of 50 MB fills 10,
    // and 150 of 1200 KB is 2.5 cells, shown as 3, though no file is done. With a total of 0 it
    // follows the files, so 1 of 4 fills 5. The rate is bytes over seconds, 25 MB in 2 s giving
    // 12.5 MB/s, and a dash when no time has passed.
    const struct {
        ProgressSample sample;
        double seconds;
        std::string expected;
    } cases[] = {
        {Download(0, 500, 0, 50 << 20), 0.0, "[....................]  download  0/500 files  0.0/50.0 MB  - MB/s"},
        {Download(250, 500, 25 << 20, 50 << 20), 2.0,
         "[##########..........]  download  250/500 files  25.0/50.0 MB  12.5 MB/s"},
        {Download(500, 500, 60 << 20, 50 << 20), 1.0,  // more than announced: the bar stays full
         "[####################]  download  500/500 files  60.0/50.0 MB  60.0 MB/s"},
        // A slow link (15 KB/s) reads in KB/s rather than "0.0 MB/s".
        {Download(0, 1, 150 << 10, 1200 << 10), 10.0,
         "[###.................]  download  0/1 files  0.1/1.2 MB  15 KB/s"},
        // The copy knows no byte total: the bar follows the files.
        {{Phase::Copy, 1, 4, 1 << 20, 0}, 0.5, "[#####...............]  copy  1/4 files  1.0 MB  2.0 MB/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressLine::Format(c.sample, c.seconds), c.expected);
    EXPECT_EQ(ProgressLine::FormatDone({Phase::Copy, 4, 4, 3 << 20, 0}, 1.5),
              "copy done: 4/4 files, 3.0 MB in 1.5 s (2.0 MB/s)");
}

TEST(ProgressLineTest, PipeGetsPlainLinesAtStartEveryFewSecondsAndAtTheEnd) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ProgressLine line(out, false);
    // Every moment is passed in as an offset from this one, so the test covers eight seconds
    // without sleeping.
    const auto t0 = ProgressLine::Clock::time_point{} + 100s;
    line.Update(Download(0, 10, 0, 1000), t0);
    line.Update(Download(5, 10, 500, 1000), t0 + 1s);  // too soon for another line
    line.Update(Download(6, 10, 600, 1000), t0 + 6s);
    // The download's closing line uses its last sample, 6 of 10 files, and runs until this update,
    // 7 s after t0. The copy then counts from its own start, which is why its first line has no
    // rate and its end reads 1.0 s.
    line.Update({Phase::Copy, 1, 2, 10, 0}, t0 + 7s);   // a new phase ends the download's line
    line.Finish(t0 + 8s);
    const std::string text = Contents(out);
    std::fclose(out);
    EXPECT_EQ(text,
              "[....................]  download  0/10 files  0.0/0.0 MB  - MB/s\n"
              "[############........]  download  6/10 files  0.0/0.0 MB  0.0 MB/s\n"
              "download done: 6/10 files, 0.0 MB in 7.0 s (0.0 MB/s)\n"
              "[##########..........]  copy  1/2 files  0.0 MB  - MB/s\n"
              "copy done: 1/2 files, 0.0 MB in 1.0 s (0.0 MB/s)\n");
    // A carriage return belongs to redrawing in place, which a pipe must not receive.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ProgressLineTest, TerminalRedrawsInPlaceAndKeepsLogLinesAbove) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ProgressLine line(out, true);
    const auto t0 = ProgressLine::Clock::time_point{} + 100s;
    // Without a byte total the bar comes from the files, 1 of 2 filling 10 cells, and a single MB
    // figure is shown.
    line.Update(Download(1, 2, 0, 0), t0);
    line.WriteLog(Engine::LogLevel::Warning, "slow server");
    line.Finish(t0 + 1s);
    line.WriteLog(Engine::LogLevel::Info, "after");
    // Read before fclose, since closing a tmpfile stream deletes its contents.
    const std::string text = Contents(out);
    std::fclose(out);
    // Return to the first column, then clear to the end of the line, so a shorter text leaves no
    // tail of the longer one before it.
    const std::string erase = "\r\033[K";
    const std::string bar = "[##########..........]  download  1/2 files  0.0 MB  - MB/s";
    EXPECT_EQ(text, erase + bar +                       // drawn
                        erase + "[Warning] slow server\n" + erase + bar +  // log above, line redrawn
                        erase + "download done: 1/2 files, 0.0 MB in 1.0 s (0.0 MB/s)\n" +
                        "[Info] after\n");              // no line left to redraw
}

}  // namespace
