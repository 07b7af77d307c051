// Fuzz target: BinaryReader over a MemoryStream of outside bytes, reads chosen by the input
// itself. The first byte picks the stream form (expandable after a write, fixed over taken
// bytes, fixed over a view); each following op byte one read, position move or close.
// Reads past the end may only raise EndOfStreamError, reads after a close
// ObjectDisposedError, and the position never moves backwards except by SetPosition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/core/Errors.h"
#include "net/BinaryReader.h"
#include "net/MemoryStream.h"
#include "net/StreamErrors.h"

namespace {

void Step(Orvane::IO::BinaryReader& reader, Orvane::IO::MemoryStream& stream, std::uint8_t op, std::uint8_t arg) {
    switch (op % 16) {
        case 0: reader.ReadByte(); break;
        case 1: reader.ReadSByte(); break;
        case 2: reader.ReadBoolean(); break;
        case 3: reader.ReadInt16(); break;
        case 4: reader.ReadUInt16(); break;
        case 5: reader.ReadInt32(); break;
        case 6: reader.ReadUInt32(); break;
        case 7: reader.ReadInt64(); break;
        case 8: reader.ReadUInt64(); break;
        case 9: reader.ReadSingle(); break;
        case 10: reader.ReadDouble(); break;
        case 11: {
            const auto bytes = reader.ReadBytes(arg - 16);
            if (bytes.size() > arg) std::abort();
            break;
        }
        case 12: {
            std::vector<std::uint8_t> into(arg % 32);
            reader.ReadExactly(into);
            break;
        }
        case 13: stream.SetPosition(static_cast<std::int64_t>(arg) - 8); break;
        case 14: stream.ReadByte(); break;
        case 15: if (arg == 0xFF) reader.Close(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t ops = std::min<std::size_t>((size - 1) / 2, 64) * 2;
    const std::span<const std::uint8_t> script(data + 1, ops);
    std::vector<std::uint8_t> bytes(data + 1 + ops, data + size);
    std::vector<std::uint8_t> storage = bytes;
    Orvane::IO::MemoryStream grown;
    Orvane::IO::MemoryStream taken(std::vector<std::uint8_t>(bytes), false);
    Orvane::IO::MemoryStream viewed(std::span<std::uint8_t>(storage), false);
    Orvane::IO::MemoryStream* streams[] = {&grown, &taken, &viewed};
    Orvane::IO::MemoryStream& stream = *streams[data[0] % 3];
    if (&stream == &grown) {
        grown.Write(bytes);
        grown.SetPosition(0);
    }
    Orvane::IO::BinaryReader reader(stream);
    for (std::size_t i = 0; i < script.size(); i += 2) {
        const std::int64_t before = stream.IsClosed() ? 0 : stream.Position();
        const bool moves = script[i] % 16 == 13;
        try {
            Step(reader, stream, script[i], script[i + 1]);
        } catch (const Orvane::IO::EndOfStreamError&) {
        } catch (const Orvane::IO::ObjectDisposedError&) {
            if (!reader.IsClosed() && !stream.IsClosed()) std::abort();
        } catch (const Engine::ArgumentError&) {
            // a negative count or position
        }
        if (!moves && !stream.IsClosed() && stream.Position() < before) std::abort();
    }
    return 0;
}
