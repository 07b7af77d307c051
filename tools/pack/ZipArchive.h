#pragma once
// Bundle files are zip archives. ZipWriter makes them reproducible: entries in the order
// given, every entry dated 2020-01-01 00:00 (DOS time, so no time zone enters), fixed
// file attributes, no comment and no extra fields, and deflate at a fixed level; the same
// entries therefore always give the same bytes. ZipReader reads entries back.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Pack {

class ZipWriter {
public:
    /// Creates (or truncates) the archive; raises PackError when it cannot.
    explicit ZipWriter(const std::filesystem::path& file);
    /// Discards an archive that was not closed.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Adds an entry; `compress` deflates it, otherwise it is stored as it is.
    void Add(const std::string& name, std::vector<std::uint8_t> bytes, bool compress);
    /// Writes the archive to its file; raises PackError on failure.
    void Close();

private:
    struct Handle;
    std::filesystem::path file_;
    std::unique_ptr<Handle> zip_;
    std::deque<std::vector<std::uint8_t>> buffers_;  // kept alive until Close
};

class ZipReader {
public:
    /// Opens an archive for reading; raises PackError when it is not one.
    explicit ZipReader(const std::filesystem::path& file);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    struct Entry {
        std::string name;
        std::uint64_t size = 0;            ///< uncompressed
        std::uint64_t compressedSize = 0;
        bool compressed = false;
    };
    /// Every entry in archive order.
    std::vector<Entry> Entries() const;
    /// Whether an entry of that exact name exists.
    bool Has(const std::string& name) const;
    /// An entry's bytes; raises PackError when it is missing or unreadable.
    std::vector<std::uint8_t> Read(const std::string& name) const;

private:
    struct Handle;
    std::filesystem::path file_;
    std::unique_ptr<Handle> zip_;
};

}  // namespace Orvane::Pack
