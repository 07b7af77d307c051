#pragma once
// The type database of the Lua "pb" module: message and enum types with their fields, as
// read from descriptors. Each Lua state has its own database (owned by its pb.state
// object). Lookups never allocate or throw, so they are safe between Lua API calls.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

/// Field types, numbered as in descriptor.proto (FieldDescriptorProto.Type).
enum class FieldType : std::uint8_t {
    Double = 1, Float, Int64, UInt64, Int32, Fixed64, Fixed32, Bool, String, Group, Message,
    Bytes, UInt32, Enum, SFixed32, SFixed64, SInt32, SInt64,
};

/// "int32", "message", ...: the type's name in .proto text.
const char* FieldTypeName(FieldType type);
/// The wire type a single value of this type is written with.
inline std::uint32_t WireTypeOf(FieldType type) {
    switch (type) {
    case FieldType::Double:
    case FieldType::Fixed64:
    case FieldType::SFixed64: return kWire64;
    case FieldType::Float:
    case FieldType::Fixed32:
    case FieldType::SFixed32: return kWire32;
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Message: return kWireBytes;
    case FieldType::Group: return kWireGroupStart;
    default: return kWireVarint;
    }
}
/// Numbers, bools and enums: the types a packed repeated field can hold.
bool IsPackable(FieldType type);
/// The 64-bit integer types (their decoded form follows the int64 option).
bool Is64Bit(FieldType type);

struct Type;

struct Field {
    std::string name;
    std::string defaultValue;      // as written in the descriptor (valid when hasDefault)
    Type* owner = nullptr;
    Type* type = nullptr;          // message, group or enum type; may be a placeholder
    std::int32_t number = 0;
    FieldType kind = FieldType::Int32;
    bool repeated = false;
    bool packed = false;
    bool hasDefault = false;
    int oneof = 0;                 // 1-based index into owner->oneofs, 0 when none
    mutable int nameSlot = 0;      // the name's index in the state's name table (0: not yet)
    int index = 0;                 // position in owner->Fields()

    bool IsMap() const;
    /// A message or group field whose type is not loaded (never, or cleared since): it is
    /// neither written nor read.
    inline bool Dead() const;
};

struct EnumValue {
    std::string name;
    std::int32_t number = 0;
};

struct Type {
    enum class Kind : std::uint8_t { Message, Enum };

    explicit Type(std::string fullName) : name(std::move(fullName)) {}

    std::string name;              // full name with the leading dot: ".pkg.Outer.Inner"
    Kind kind = Kind::Message;
    bool defined = false;          // false while only referenced (a placeholder)
    bool proto3 = false;
    bool mapEntry = false;
    bool hasDecodeHook = false;    // a pb.hook function is set for this type
    bool hasEncodeHook = false;    // a pb.encode_hook function is set for this type
    std::vector<std::string> oneofs;

    std::string_view Basename() const;
    /// "message", "enum" or "map".
    const char* KindName() const;

    /// Fields in field-number order.
    const std::vector<std::unique_ptr<Field>>& Fields() const { return fields_; }
    /// Bits (Field::index) of the singular scalar fields outside a oneof (those a default can
    /// be copied for) and of the repeated fields; only the first 64 fields have bits.
    std::uint64_t ScalarFieldBits() const { return scalarBits_; }
    std::uint64_t RepeatedFieldBits() const { return repeatedBits_; }
    /// More than 64 fields: the bits above do not cover them all.
    bool HasUntrackedFields() const { return fields_.size() > 64; }
    const Field* FindField(std::uint64_t number) const {
        return number < byNumber_.size() ? byNumber_[number] : FindSparseField(number);
    }
    const Field* FindField(std::string_view fieldName) const;

    /// Enum values in declaration order; the first is the proto3 default.
    const std::vector<EnumValue>& Values() const { return values_; }
    const EnumValue* FindValue(std::string_view valueName) const;
    /// The last declared name of `number` (of aliases, the later wins), or nullptr.
    const std::string* ValueName(std::int32_t number) const;

    /// Adds a field, replacing any with the same number or name.
    void PutField(std::unique_ptr<Field> field);
    bool RemoveField(std::string_view fieldName) noexcept;
    bool RemoveField(std::int32_t number) noexcept;
    /// Adds an enum value, replacing one with the same name.
    void PutValue(EnumValue value);
    /// Drops every field, value and oneof: the type becomes a placeholder again.
    void Reset() noexcept;

private:
    // Rebuilds the lookup indexes; on failure (out of memory) they are left empty, so a
    // lookup finds nothing rather than a removed field. Never throws.
    void Reindex() noexcept;
    const Field* FindSparseField(std::uint64_t number) const;
    void BuildIndexes();

    std::vector<std::unique_ptr<Field>> fields_;
    std::uint64_t scalarBits_ = 0;
    std::uint64_t repeatedBits_ = 0;
    std::vector<Field*> byNumber_;                         // dense index for small numbers
    std::unordered_map<std::string_view, Field*> byName_;  // views into the fields' names
    std::vector<EnumValue> values_;
    std::unordered_map<std::string_view, std::size_t> valueByName_;  // views into values_
    std::unordered_map<std::int32_t, std::size_t> valueByNumber_;
};

inline bool Field::Dead() const {
    return (kind == FieldType::Message || kind == FieldType::Group) && (type == nullptr || !type->defined);
}

class TypeDb {
public:
    /// The type of this name, with or without the leading dot; placeholders included.
    Type* Find(std::string_view name) const;
    /// A loaded (non-placeholder) type, or nullptr.
    Type* FindDefined(std::string_view name) const;
    /// The type of this full name, made as a placeholder of `kind` when absent.
    Type* GetOrCreate(std::string_view name, Type::Kind kind);
    /// The first defined type whose name sorts after `name` ("" for the first).
    const Type* NextDefined(std::string_view name) const;

    /// Forgets every type and stored file.
    void Clear() noexcept;

    /// Serialized FileDescriptorProtos by file name, kept so later .proto texts can import them.
    std::map<std::string, std::string, std::less<>>& Files() { return files_; }
    const std::map<std::string, std::string, std::less<>>& Files() const { return files_; }

private:
    // Keyed by the name without its leading dot (a view into Type::name).
    std::map<std::string_view, std::unique_ptr<Type>> types_;
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace Orvane::Pb
