#pragma once
// A strict structural check of an Ogg Vorbis stream's three header packets, run before
// the stream reaches the decoder (libvorbisfile). Only headers that are well formed and
// within sane bounds (channels, rate, codebook sizes, comment lengths) are handed on, and a
// refused stream gets a message naming the header at fault. Engine internal.
#include <cstdint>
#include <span>
#include <string>

namespace Engine {

/// True when the identification, comment and setup headers parse cleanly and stay within
/// bounds (channels, rate, codebook sizes); false with `error` naming the first problem.
bool CheckVorbisHeaders(std::span<const std::uint8_t> ogg, std::string& error);

}  // namespace Engine
