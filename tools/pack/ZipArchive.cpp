/*
 * Wraps libzip for writing and reading bundle archives, raising its failures as PackError. Add
 * only queues an entry; libzip compresses and writes the data when Close runs, so the bytes must
 * stay in `buffers_` until then. A writer destroyed before Close drops its pending changes. The
 * reader looks entries up by name or index on a handle that stays open for its lifetime.
 */
#include "tools/pack/ZipArchive.h"

#include <zip.h>

#include "tools/pack/PackError.h"

namespace Orvane::Pack {
namespace {

// 2020-01-01 00:00:00 in MS-DOS form.
constexpr zip_uint16_t kDosTime = 0;
// The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0: 40 * 512 + 1 * 32
// + 1 = 20513.
constexpr zip_uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
// A regular file readable by everyone, as made on Unix.
constexpr zip_uint32_t kUnixFileAttributes = 0100644u << 16;
constexpr zip_uint32_t kDeflateLevel = 9;

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied before zip_error_fini, which frees the text that libzip returned.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

struct ZipWriter::Handle {
    zip_t* zip = nullptr;
};

ZipWriter::ZipWriter(const std::filesystem::path& file) : file_(file), zip_(std::make_unique<Handle>()) {
    int code = 0;
    zip_->zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_->zip) throw PackError::In(file.string(), "cannot create archive: " + ZipErrorText(code));
}

ZipWriter::~ZipWriter() {
    if (zip_->zip) zip_discard(zip_->zip);
}

void ZipWriter::Add(const std::string& name, std::vector<std::uint8_t> bytes, bool compress) {
    std::vector<std::uint8_t>& buffer = buffers_.emplace_back(std::move(bytes));
    // The final 0 leaves ownership with `buffers_`: libzip neither copies nor frees the bytes.
    zip_source_t* source = zip_source_buffer(zip_->zip, buffer.empty() ? nullptr : buffer.data(), buffer.size(), 0);
    if (!source) throw PackError::In(file_.string(), std::string("cannot add ") + name + ": " + zip_strerror(zip_->zip));
    // Without an overwrite flag, a name that is already in the archive fails here. On success the
    // archive owns `source`; on failure it still belongs to the caller, hence the free below.
    const zip_int64_t index = zip_file_add(zip_->zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw PackError::In(file_.string(), std::string("cannot add ") + name + ": " + zip_strerror(zip_->zip));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const bool ok = zip_set_file_compression(zip_->zip, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                             compress ? kDeflateLevel : 0) == 0 &&
                    zip_file_set_dostime(zip_->zip, i, kDosTime, kDosDate, 0) == 0 &&
                    zip_file_set_external_attributes(zip_->zip, i, 0, ZIP_OPSYS_UNIX, kUnixFileAttributes) == 0;
    if (!ok) throw PackError::In(file_.string(), std::string("cannot add ") + name + ": " + zip_strerror(zip_->zip));
}

void ZipWriter::Close() {
    if (zip_close(zip_->zip) != 0)
        throw PackError::In(file_.string(), std::string("cannot write archive: ") + zip_strerror(zip_->zip));
    // zip_close has freed the handle on success, so the destructor must not discard it. After a
    // failure the handle stays set and the destructor does.
    zip_->zip = nullptr;
    buffers_.clear();
}

struct ZipReader::Handle {
    zip_t* zip = nullptr;
};

ZipReader::ZipReader(const std::filesystem::path& file) : file_(file), zip_(std::make_unique<Handle>()) {
    int code = 0;
    zip_->zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip_->zip) throw PackError::In(file.string(), "is not a bundle (zip archive): " + ZipErrorText(code));
}

ZipReader::~ZipReader() {
    if (zip_->zip) zip_discard(zip_->zip);
}

std::vector<ZipReader::Entry> ZipReader::Entries() const {
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_->zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        entries.push_back(Entry{st.name ? st.name : "", st.size, st.comp_size, st.comp_method != ZIP_CM_STORE});
    }
    return entries;
}

bool ZipReader::Has(const std::string& name) const { return zip_name_locate(zip_->zip, name.c_str(), 0) >= 0; }

std::vector<std::uint8_t> ZipReader::Read(const std::string& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_->zip, name.c_str(), 0, &st) != 0)
        throw PackError::In(file_.string(), "has no entry " + name);
    // The deleter closes the entry on every way out, the exceptions below included.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen(zip_->zip, name.c_str(), 0), zip_fclose);
    if (!entry) throw PackError::In(file_.string(), "cannot open entry " + name + ": " + zip_strerror(zip_->zip));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    // zip_fread may return less than asked: 10 bytes can arrive as 6 and then 4. Zero before
    // `done` reaches the size means the entry ended early and is an error, like a negative result.
    // An empty entry skips the loop.
    while (done < bytes.size()) {
        const zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw PackError::In(file_.string(), "cannot read entry " + name);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace Orvane::Pack
