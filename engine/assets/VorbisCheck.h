#pragma once
// A strict structural check of an Ogg Vorbis stream's three header packets, run before
// the stream reaches stb_vorbis. stb_vorbis 1.22 trusts sizes in these headers (comment
// lengths, codebook entries times dimensions) in ways that can overflow its allocations,
// so only headers that are well formed and within sane bounds are handed to it.
// Engine internal.
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

/// True when the identification, comment and setup headers parse cleanly and stay within
/// bounds (channels, rate, codebook sizes); false with `error` naming the first problem.
bool CheckVorbisHeaders(std::span<const std::uint8_t> ogg, std::string& error);

}  // namespace Engine
