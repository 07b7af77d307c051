#pragma once
// Script-facing registration of the byte buffer, the stream buffers and their pool
// (Host.ByteBuffer, Host.CustomDataStruct.StreamBuffer,
// Host.CustomDataStruct.StreamBufferPool) and of the stream, reader and writer that a
// StreamBuffer exposes (Host.Orvane.IO.*). Byte arrays cross to scripts as strings.
// Idempotent: only the first call registers.

namespace Engine {
class Registry;
}

void RegisterByteBufferTypes(Engine::Registry& registry);
