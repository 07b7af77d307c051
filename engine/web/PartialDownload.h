#pragma once
// Resumes an interrupted download with an HTTP range request when the server supports
// it. A file transfer keeps one PartialDownload across its attempts:
//
//   PartialDownload partial;
//   for (;;) {
//       auto request = WebRequest::Get(url);
//       partial.Prepare(*request);          // asks for the rest when bytes are held
//       request->Send();
//       co_await request;
//       if (partial.Finish(*request)) { Verify(partial.body()); break; }
//       ... wait, then try again
//   }
//
// What a broken transfer received is held when the answer allows a resume: a 200 or 206
// with "Accept-Ranges: bytes" (implied by a 206), no content coding, and a validator (a
// strong ETag, else Last-Modified). The next attempt then sends "Range: bytes=<held>-"
// with "If-Range: <validator>": a 206 that starts where the held bytes end is appended;
// a 200 (the file changed, or the server ignores ranges) replaces them. Anything else is
// dropped and the attempt fails. The caller still checks the whole file (its digest).
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

class WebRequest;

class PartialDownload {
public:
    /// Before Send: adds the range headers when bytes of an earlier attempt are held.
    void Prepare(WebRequest& request) const;
    /// After the request is done: true when the file is complete, then body() is the whole
    /// file (valid while the request lives, until the next Prepare or Finish). False when
    /// the attempt failed; what it received is then held for the next one when it can be.
    bool Finish(const WebRequest& request);
    std::span<const std::uint8_t> body() const noexcept { return body_; }

    /// Bytes held from earlier attempts.
    std::uint64_t heldBytes() const noexcept { return held_.size(); }
    /// Drops the held bytes (body() stays as it is).
    void Clear() noexcept;

private:
    bool Hold(const WebRequest& request);

    std::string held_;
    std::string validator_;
    std::string whole_;  // a resumed file once complete
    std::span<const std::uint8_t> body_;
};

}  // namespace Engine
