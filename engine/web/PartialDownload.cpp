/*
 * Carries the bytes of a broken transfer over to the next attempt. Prepare asks for what is
 * missing, Finish sorts the outcome into complete, kept or dropped, and Hold decides whether a
 * broken body may be kept. held_ and validator_ are set together and cleared together, since the
 * offset means nothing without the validator. body_ owns nothing: it views the request's buffer or
 * whole_.
 */
#include "engine/web/PartialDownload.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/web/WebRequest.h"

namespace Engine {
namespace {

constexpr long kPartialContent = 206;

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == lower(word[k])) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// The first byte of a 206's "Content-Range: bytes <first>-<last>/<length>".
std::optional<std::uint64_t> RangeStart(const WebRequest& request) {
    const std::string range = request.GetResponseHeader("Content-Range");
    constexpr std::string_view kUnit = "bytes ";
    if (!range.starts_with(kUnit)) return std::nullopt;
    std::uint64_t first = 0;
    const char* begin = range.data() + kUnit.size();
    const auto [end, error] = std::from_chars(begin, range.data() + range.size(), first);
    // std::from_chars stops at the first non-digit: "bytes 1000-1999/2000" gives 1000 with end on
    // '-'. If the digits run to the end, *end is the string's terminating NUL, which fails the
    // test.
    if (error != std::errc{} || end == begin || *end != '-') return std::nullopt;
    return first;
}

// The validator If-Range can name: a strong ETag, else Last-Modified; "" when none.
std::string ValidatorOf(const WebRequest& request) {
    std::string etag = request.GetResponseHeader("ETag");
    if (!etag.empty() && !etag.starts_with("W/")) return etag;
    return request.GetResponseHeader("Last-Modified");
}

}  // namespace

void PartialDownload::Prepare(WebRequest& request) const {
    if (held_.empty()) return;
    // Offsets start at 0, so 1000 held bytes cover 0 to 999 and the request asks for
    // "bytes=1000-".
    request.SetRequestHeader("Range", "bytes=" + std::to_string(held_.size()) + "-");
    request.SetRequestHeader("If-Range", validator_);
}

void PartialDownload::Clear() noexcept {
    held_.clear();
    validator_.clear();
}

bool PartialDownload::Finish(const WebRequest& request) {
    // Reset first, so a failed attempt leaves no view of earlier bytes.
    body_ = {};
    whole_.clear();
    const long status = request.responseCode();
    switch (request.result()) {
        case WebRequestResult::Success:
            if (status != kPartialContent) {
                Clear();
                body_ = request.data();
                return true;
            }
            // A missing or malformed Content-Range gives nullopt, which equals no size, so that
            // 206 is refused.
            if (!held_.empty() && RangeStart(request) == held_.size()) {
                whole_ = std::move(held_);
                whole_ += request.text();
                Clear();
                body_ = BytesOf(whole_);
                return true;
            }
            Clear();  // a range that does not continue the held bytes
            return false;
        case WebRequestResult::ConnectionError:
            if (!Hold(request)) Clear();
            return false;
        case WebRequestResult::ProtocolError:
            // The server may be back later; only a refused range makes the held bytes useless.
            if (status == 412 || status == 416) Clear();
            return false;
        // After an abort the earlier bytes stay held, but nothing received this time is added.
        default:
            return false;
    }
}

bool PartialDownload::Hold(const WebRequest& request) {
    const long status = request.responseCode();
    const std::string& part = request.text();
    if (part.empty()) return !held_.empty();  // nothing new: keep what is held
    const std::string coding = request.GetResponseHeader("Content-Encoding");
    // Ranges count encoded bytes while the body here is already decoded, so held_.size() would be
    // the wrong offset.
    if (!coding.empty() && !ContainsNoCase(coding, "identity")) return false;
    const std::string validator = ValidatorOf(request);
    if (validator.empty()) return false;
    if (status == kPartialContent) {
        // With 1000 bytes held, a 206 from 1000 that breaks after 500 more leaves 1500 held, and
        // the next attempt asks from there.
        if (held_.empty() || RangeStart(request) != held_.size() || validator != validator_) return false;
        held_ += part;
        return true;
    }
    if (status != 200 || !ContainsNoCase(request.GetResponseHeader("Accept-Ranges"), "bytes")) return false;
    held_ = part;
    validator_ = validator;
    return true;
}

}  // namespace Engine
