#pragma once
// Reading descriptors into the type database with libprotobuf: serialized
// FileDescriptorSets (pb.load) and .proto texts compiled with libprotoc (pb.loadproto).
// Every entry point catches what libprotobuf throws and reports through its result, so
// these may be called from Lua C functions (nothing here touches Lua).
#include <cstddef>
#include <string_view>

#include "script/modules/pb/PbSchema.h"

namespace google::protobuf {
class FileDescriptorProto;
}

namespace Orvane::Pb {

struct LoadResult {
    bool ok = false;
    std::size_t pos = 0;  // 0-based offset where reading stopped (the whole size on success)
};

/// Loads a serialized FileDescriptorSet. All or nothing: on failure nothing is loaded and
/// pos is the offset of the record that could not be read.
LoadResult LoadDescriptorSet(TypeDb& db, std::string_view bytes) noexcept;

/// Compiles .proto `text` as the file `name` (its imports resolve to files loaded earlier
/// into `db` and to libprotobuf's built-in files such as google/protobuf/descriptor.proto)
/// and loads it with its imports. On failure nothing is loaded and `message` receives
/// "<name>:<line>:<column>: <reason>" (1-based; the first error), truncated to `size`.
bool LoadProtoText(TypeDb& db, std::string_view text, std::string_view name, char* message,
                   std::size_t size) noexcept;

/// Whether a file's types, fields and names are well-formed enough to load.
bool ValidFile(const google::protobuf::FileDescriptorProto& file);
/// Adds the file's types to the database (accumulating: existing types gain or replace fields)
/// and keeps its serialized form for later imports. May throw std::bad_alloc.
void ApplyFile(TypeDb& db, const google::protobuf::FileDescriptorProto& file);

}  // namespace Orvane::Pb
