#include "engine/assets/BundleArchive.h"

#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/assets/BundleLimits.h"

namespace Engine {
namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back and has no failure to report,
    // which suits a noexcept deleter.
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

/// The archive-level problem for a libzip error code.
std::string OpenProblem(zip_error_t& error) {
    // The default text belongs to the error object. Returning a std::string copies it before the
    // caller runs zip_error_fini.
    switch (zip_error_code_zip(&error)) {
        case ZIP_ER_NOZIP: return "not a zip archive";
        case ZIP_ER_INCONS: return "not a zip archive (inconsistent archive)";
        case ZIP_ER_NOENT: return "file not found";
        default: return zip_error_strerror(&error);
    }
}

/// libzip converts every entry's date with mktime, and glibc re-reads the zone file
/// (/etc/localtime) on each call while TZ is unset: most of the cost of opening a bundle of
/// many entries. Naming that same file in TZ makes glibc read it once; nothing changes for
/// the user. Done while the process starts, before any thread could read the environment.
[[maybe_unused]] const bool kZoneNamed = [] {
    if (std::getenv("TZ") == nullptr) {
        setenv("TZ", ":/etc/localtime", 0);
        tzset();
    }
    return true;
}();

}  // namespace

struct BundleArchive::Impl {
    // Members are destroyed in reverse order of declaration, so zip is closed while these bytes
    // still exist. Keep this member above zip.
    std::vector<std::uint8_t> memory;  // backing bytes of a memory archive (must outlive zip)
    ZipPtr zip;
    std::uint64_t archiveBytes = 0;
};

BundleArchive::BundleArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
BundleArchive::~BundleArchive() = default;

std::unique_ptr<BundleArchive> BundleArchive::OpenFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = std::filesystem::exists(path) ? "cannot read file (" + ec.message() + ")" : "file not found";
        return nullptr;
    }
    if (size == 0) {  // libzip would take an empty file for an empty archive
        error = "not a zip archive";
        return nullptr;
    }
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (z == nullptr) {
        zip_error_t ze;
        // zip_open reports a bare integer, so it is wrapped in a zip_error_t to share OpenProblem
        // with the memory path.
        zip_error_init_with_code(&ze, code);
        error = OpenProblem(ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->zip.reset(z);
    impl->archiveBytes = size;
    return std::make_unique<BundleArchive>(std::move(impl));
}

std::unique_ptr<BundleArchive> BundleArchive::OpenMemory(std::vector<std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "not a zip archive";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // The bytes move to their final place before libzip is given their address, since the source
    // refers to the buffer without copying it. The 0 passed as the third argument below leaves
    // freeing the buffer to Impl.
    impl->memory = std::move(bytes);
    impl->archiveBytes = impl->memory.size();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(impl->memory.data(), impl->memory.size(), 0, &ze);
    if (src == nullptr) {
        error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (z == nullptr) {
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open the archive owns it.
        zip_source_free(src);
        error = OpenProblem(ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    impl->zip.reset(z);
    return std::make_unique<BundleArchive>(std::move(impl));
}

std::uint64_t BundleArchive::entryCount() const noexcept {
    const zip_int64_t n = zip_get_num_entries(impl_->zip.get(), 0);
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::optional<std::uint64_t> BundleArchive::Find(const std::string& name) const {
    // With no flags set the match is exact and case-sensitive; a negative result means there is no
    // such entry.
    const zip_int64_t i = zip_name_locate(impl_->zip.get(), name.c_str(), 0);
    if (i < 0) return std::nullopt;
    return static_cast<std::uint64_t>(i);
}

bool BundleArchive::Read(std::uint64_t index, std::string& out, std::uint64_t maxBytes, std::string& error) const {
    zip_t* z = impl_->zip.get();
    const char* rawName = zip_get_name(z, index, 0);
    // Appended rather than "#" + ...: g++ 12 warns falsely (-Wrestrict) on that form when optimising.
    const std::string name = rawName ? rawName : std::string("#").append(std::to_string(index));
    const auto fail = [&](const std::string& problem) {
        error = "entry '" + name + "' " + problem;
        return false;
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return fail("cannot be read");
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & kNeeded) != kNeeded) return fail("has no size information");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return fail("is encrypted");
    if (st.comp_size > impl_->archiveBytes) return fail("is damaged (larger than its archive)");
    if (st.comp_method == ZIP_CM_STORE) {
        if (st.size != st.comp_size) return fail("is damaged (stored size mismatch)");
    } else if (st.comp_method == ZIP_CM_DEFLATE) {
        if (st.size > st.comp_size * BundleLimits::kMaxDeflateRatio + 64) return fail("is damaged (impossible size)");
    } else {
        return fail("uses an unsupported compression method");
    }
    if (st.size > maxBytes) return fail("is too large (" + std::to_string(st.size) + " bytes)");

    ZipFilePtr file(zip_fopen_index(z, index, 0));
    if (!file) return fail(std::string("cannot be opened (") + zip_error_strerror(zip_get_error(z)) + ")");
    out.resize(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    while (done < out.size()) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + done, out.size() - done);
        if (n < 0) return fail(std::string("is damaged (") + zip_error_strerror(zip_file_get_error(file.get())) + ")");
        if (n == 0) return fail("is damaged (truncated)");
        done += static_cast<std::size_t>(n);
    }
    // One more read reaches the end of the data, where libzip checks the CRC.
    char extra = 0;
    const zip_int64_t tail = zip_fread(file.get(), &extra, 1);
    if (tail < 0) return fail(std::string("is damaged (") + zip_error_strerror(zip_file_get_error(file.get())) + ")");
    if (tail > 0) return fail("is damaged (longer than stated)");
    return true;
}

}  // namespace Engine
