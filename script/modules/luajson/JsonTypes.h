#pragma once
// The RapidJSON types the module uses. They allocate through ThrowingAllocator, so running out of
// memory inside RapidJSON is a std::bad_alloc (caught by the module's inner functions) rather
// than a null pointer that RapidJSON would not check.
#include <cstddef>
#include <cstdlib>
#include <new>

// Vectorised string and whitespace scanning where the target has SSE2. It reads whole aligned
// 16-byte blocks, so every text given to the reader has kReadPadding spare bytes after its NUL
// (see Reading.h). This header comes before any other RapidJSON header in the module.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Orvane::LuaRapidJson {

/// RapidJSON's CrtAllocator, raising std::bad_alloc when malloc/realloc fail.
class ThrowingAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size) {
        if (size == 0) return nullptr;
        void* p = std::malloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* Realloc(void* original, std::size_t, std::size_t newSize) {
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        void* p = std::realloc(original, newSize);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void Free(void* p) { std::free(p); }
};

using Encoding = rapidjson::UTF8<>;
using PoolAllocator = rapidjson::MemoryPoolAllocator<ThrowingAllocator>;
using JsonValue = rapidjson::GenericValue<Encoding, PoolAllocator>;
using JsonDocument = rapidjson::GenericDocument<Encoding, PoolAllocator, ThrowingAllocator>;
using JsonPointer = rapidjson::GenericPointer<JsonValue, ThrowingAllocator>;
using TextBuffer = rapidjson::GenericStringBuffer<Encoding, ThrowingAllocator>;
using TextWriter = rapidjson::Writer<TextBuffer, Encoding, Encoding, ThrowingAllocator>;
using PrettyTextWriter = rapidjson::PrettyWriter<TextBuffer, Encoding, Encoding, ThrowingAllocator>;
using JsonReader = rapidjson::GenericReader<Encoding, Encoding, ThrowingAllocator>;
using SchemaDocument = rapidjson::GenericSchemaDocument<JsonValue, ThrowingAllocator>;
using SchemaValidator =
    rapidjson::GenericSchemaValidator<SchemaDocument, rapidjson::BaseReaderHandler<Encoding, void>, ThrowingAllocator>;

}  // namespace Orvane::LuaRapidJson
