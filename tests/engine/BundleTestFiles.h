#pragma once
// Test support for asset bundles: zip files written with libzip, bundle indexes, and
// small images (stb_image_write), WAV and OGG files made in memory.
#include <stb/stb_image_write.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BundleOggWriter.h"

namespace BundleTestFiles {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool deflate = false;  // stored unless asked
};

/// Writes a zip archive; throws when libzip fails.
inline void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error),
                                                            &zip_discard);
    if (!archive) throw std::runtime_error("zip_open failed for " + file.string());
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(archive.get(), e.bytes.data(), e.bytes.size(), 0);
        if (!source) throw std::runtime_error("zip_source_buffer failed");
        const zip_int64_t index = zip_file_add(archive.get(), e.name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            throw std::runtime_error("zip_file_add failed for " + e.name);
        }
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
    }
    if (zip_close(archive.get()) != 0) throw std::runtime_error("zip_close failed for " + file.string());
    archive.release();  // zip_close freed it
}

/// One asset of a bundle index; `extra` is more JSON members (", \"rect\": [...]").
struct IndexAsset {
    std::string path;
    std::string kind;
    std::string entry;
    std::string extra = "";
};

/// bundle.json text (names are plain test text, nothing to escape).
inline std::string IndexJson(const std::string& name, const std::vector<IndexAsset>& assets) {
    std::string json = "{\"name\": \"" + name + "\", \"assets\": [";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const auto& a = assets[i];
        if (i) json += ", ";
        json += "{\"path\": \"" + a.path + "\", \"kind\": \"" + a.kind + "\", \"entry\": \"" + a.entry + "\"" + a.extra + "}";
    }
    return json + "]}";
}

namespace detail {
inline void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace detail

/// A PNG of width x height RGBA8 pixels (rows top first).
inline std::string Png(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    if (!stbi_write_png_to_func(&detail::Append, &out, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("PNG encoding failed");
    return out;
}

/// A JPEG of width x height RGB pixels.
inline std::string Jpeg(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::string out;
    if (!stbi_write_jpg_to_func(&detail::Append, &out, width, height, 3, rgb.data(), 90))
        throw std::runtime_error("JPEG encoding failed");
    return out;
}

inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

/// A PCM WAV file; `samples` are interleaved, stored as 8- or 16-bit.
inline std::string Wav(int channels, int rate, int bits, const std::vector<int>& samples) {
    std::string data;
    for (int v : samples) {
        if (bits == 8) data.push_back(static_cast<char>(v));
        else PutLe(data, static_cast<std::uint16_t>(v), 2);
    }
    std::string w = "RIFF";
    PutLe(w, static_cast<std::uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);
    PutLe(w, static_cast<std::uint32_t>(channels), 2);
    PutLe(w, static_cast<std::uint32_t>(rate), 4);
    PutLe(w, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    PutLe(w, static_cast<std::uint32_t>(channels * bits / 8), 2);
    PutLe(w, static_cast<std::uint32_t>(bits), 2);
    w += "data";
    PutLe(w, static_cast<std::uint32_t>(data.size()), 4);
    return w + data;
}

}  // namespace BundleTestFiles
