// Parses arbitrary bytes with ByteBuffer the way a script parses a packet body.
//
// Input: the first byte gives the number N of operation bytes that follow (at most 64);
// the rest is the packet body. Each operation byte picks a Read* (op % 8). Reads past
// the end must raise EndOfStreamError and nothing else. Every successful read is
// written back with the matching Write* (undoing the little-endian readers' order), and
// the re-encoded bytes must equal the consumed part of the body; ReadString's result
// must be valid UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/ByteOrder.h"
#include "net/StreamErrors.h"
#include "net/Utf8.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t opCount = std::min<std::size_t>({data[0], 64, size - 1});
    const std::uint8_t* ops = data + 1;
    const std::vector<std::uint8_t> body(data + 1 + opCount, data + size);

    using Orvane::IO::ReverseBytes;
    ByteBuffer in{std::vector<std::uint8_t>(body)};
    ByteBuffer echo;
    std::size_t consumed = 0;  // bytes accounted for by successful reads
    bool exact = true;         // false once a read's bytes cannot be re-encoded exactly
    for (std::size_t i = 0; i < opCount; ++i) {
        try {
            switch (ops[i] % 8) {
                case 0: echo.WriteByte(in.ReadByte()); consumed += 1; break;
                case 1: echo.WriteShort(static_cast<std::int16_t>(ReverseBytes(in.ReadShort()))); consumed += 2; break;
                case 2: echo.WriteInt(in.ReadInt()); consumed += 4; break;
                case 3: echo.WriteLong(ReverseBytes(in.ReadLong())); consumed += 8; break;
                case 4: echo.WriteFloat(in.ReadFloat()); consumed += 4; break;
                case 5: echo.WriteDouble(in.ReadDouble()); consumed += 8; break;
                case 6: {
                    const std::string text = in.ReadString();
                    Check(Orvane::IO::DecodeUtf8Lossy(std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                text.size())) == text);
                    consumed = body.size();
                    exact = false;
                    break;
                }
                default: {
                    const std::vector<std::uint8_t> rest = in.ReadBytes();
                    echo.WriteBytes(rest);
                    consumed += rest.size();
                    break;
                }
            }
        } catch (const Orvane::IO::EndOfStreamError&) {
            // What was left is consumed: the buffer is now exhausted.
            Check(in.ReadBytes().empty());
            exact = false;
        }
        Check(consumed <= body.size());
    }
    if (exact) {
        const std::vector<std::uint8_t> written = echo.ToBytes();
        Check(written.size() == consumed);
        Check(std::equal(written.begin(), written.end(), body.begin()));
    }
    in.Close();
    return 0;
}
