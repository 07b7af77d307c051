// Fuzz target: which local file a URL names (web requests for file URLs and plain paths).
// Whatever the URL, a path it gives is either empty (cannot be opened) or absolute without
// a NUL byte; a URL that is not a file URL or an absolute path names no local file.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/web/LocalFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto path = Engine::LocalPathOfUrl(url);
    if (!path) return 0;
    if (!path->empty() && (path->front() != '/' || path->find('\0') != std::string_view::npos)) std::abort();
    std::string scheme(url.substr(0, 5));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!url.starts_with("/") && scheme != "file:") std::abort();
    if (url.starts_with("/") && url.find('\0') == std::string_view::npos && *path != url) std::abort();
    return 0;
}
