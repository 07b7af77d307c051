#include "script/modules/pb/PbSchema.h"

#include <algorithm>

#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

// Field numbers below this are found by direct index.
constexpr std::uint64_t kDenseLimit = 1024;

// Drops one leading dot, so ".pkg.M" and "pkg.M" lead to the same key. The result is a view into
// the argument.
std::string_view WithoutDot(std::string_view name) {
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return name;
}

}  // namespace

const char* FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Double: return "double";
    case FieldType::Float: return "float";
    case FieldType::Int64: return "int64";
    case FieldType::UInt64: return "uint64";
    case FieldType::Int32: return "int32";
    case FieldType::Fixed64: return "fixed64";
    case FieldType::Fixed32: return "fixed32";
    case FieldType::Bool: return "bool";
    case FieldType::String: return "string";
    case FieldType::Group: return "group";
    case FieldType::Message: return "message";
    case FieldType::Bytes: return "bytes";
    case FieldType::UInt32: return "uint32";
    case FieldType::Enum: return "enum";
    case FieldType::SFixed32: return "sfixed32";
    case FieldType::SFixed64: return "sfixed64";
    case FieldType::SInt32: return "sint32";
    case FieldType::SInt64: return "sint64";
    }
    return "unknown";
}

bool IsPackable(FieldType type) {
    return type != FieldType::String && type != FieldType::Bytes && type != FieldType::Message &&
           type != FieldType::Group;
}

bool Is64Bit(FieldType type) {
    return type == FieldType::Int64 || type == FieldType::UInt64 || type == FieldType::Fixed64 ||
           type == FieldType::SFixed64 || type == FieldType::SInt64;
}

// A placeholder entry type has mapEntry false, so the same field can become a map once that type
// is loaded.
bool Field::IsMap() const {
    return repeated && kind == FieldType::Message && type != nullptr && type->mapEntry;
}

std::string_view Type::Basename() const {
    const std::string_view full(name);
    const auto dot = full.rfind('.');
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

const char* Type::KindName() const {
    if (kind == Kind::Enum) return "enum";
    return mapEntry ? "map" : "message";
}

const Field* Type::FindSparseField(std::uint64_t number) const {
    if (number < kDenseLimit) return nullptr;
    const auto it = std::lower_bound(fields_.begin(), fields_.end(), number,
                                     [](const std::unique_ptr<Field>& f, std::uint64_t n) {
                                         return static_cast<std::uint64_t>(f->number) < n;
                                     });
    return it != fields_.end() && static_cast<std::uint64_t>((*it)->number) == number ? it->get() : nullptr;
}

const Field* Type::FindField(std::string_view fieldName) const {
    const auto it = byName_.find(fieldName);
    return it == byName_.end() ? nullptr : it->second;
}

const EnumValue* Type::FindValue(std::string_view valueName) const {
    const auto it = valueByName_.find(valueName);
    return it == valueByName_.end() ? nullptr : &values_[it->second];
}

const std::string* Type::ValueName(std::int32_t number) const {
    const auto it = valueByNumber_.find(number);
    return it == valueByNumber_.end() ? nullptr : &values_[it->second].name;
}

void Type::PutField(std::unique_ptr<Field> field) {
    // This can remove two fields: putting b = 1 into a type with a = 1 and b = 2 drops both, as
    // one matches by number and the other by name.
    std::erase_if(fields_, [&](const std::unique_ptr<Field>& f) {
        return f->number == field->number || f->name == field->name;
    });
    const auto at = std::upper_bound(fields_.begin(), fields_.end(), field->number,
                                     [](std::int32_t n, const std::unique_ptr<Field>& f) { return n < f->number; });
    fields_.insert(at, std::move(field));
    Reindex();
}

bool Type::RemoveField(std::string_view fieldName) noexcept {
    const auto n = std::erase_if(fields_, [&](const std::unique_ptr<Field>& f) { return f->name == fieldName; });
    Reindex();
    return n > 0;
}

bool Type::RemoveField(std::int32_t number) noexcept {
    const auto n = std::erase_if(fields_, [&](const std::unique_ptr<Field>& f) { return f->number == number; });
    Reindex();
    return n > 0;
}

void Type::PutValue(EnumValue value) {
    // Only names are compared, so a value with the same number under another name stays as an
    // alias.
    std::erase_if(values_, [&](const EnumValue& v) { return v.name == value.name; });
    values_.push_back(std::move(value));
    Reindex();
}

// The name, kind, proto3 and hook flags are kept. The name has to stay, because the key in TypeDb
// is a view into it.
void Type::Reset() noexcept {
    fields_.clear();
    values_.clear();
    oneofs.clear();
    defined = false;
    mapEntry = false;
    Reindex();
}

void Type::Reindex() noexcept {
    scalarBits_ = 0;
    repeatedBits_ = 0;
    for (std::size_t i = 0; i < fields_.size() && i < 64; ++i) {
        const Field& f = *fields_[i];
        const bool message = f.kind == FieldType::Message || f.kind == FieldType::Group;
        if (f.repeated) repeatedBits_ |= std::uint64_t{1} << i;
        else if (f.oneof == 0 && !message) scalarBits_ |= std::uint64_t{1} << i;
    }
    try {
        BuildIndexes();
    } catch (...) {  // out of memory: no index may keep pointers to removed fields
        byName_.clear();
        byNumber_.clear();
        valueByName_.clear();
        valueByNumber_.clear();
    }
}

void Type::BuildIndexes() {
    byName_.clear();
    byNumber_.clear();
    std::size_t dense = 0;
    int index = 0;
    for (const auto& f : fields_) {
        f->index = index++;
        byName_.emplace(f->name, f.get());
        if (static_cast<std::uint64_t>(f->number) < kDenseLimit)
            dense = std::max(dense, static_cast<std::size_t>(f->number) + 1);
    }
    byNumber_.assign(dense, nullptr);
    for (const auto& f : fields_)
        if (static_cast<std::uint64_t>(f->number) < dense) byNumber_[static_cast<std::size_t>(f->number)] = f.get();

    valueByName_.clear();
    valueByNumber_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        valueByName_.emplace(values_[i].name, i);
        valueByNumber_.insert_or_assign(values_[i].number, i);  // of aliases, the later wins
    }
}

Type* TypeDb::Find(std::string_view name) const {
    const auto it = types_.find(WithoutDot(name));
    return it == types_.end() ? nullptr : it->second.get();
}

Type* TypeDb::FindDefined(std::string_view name) const {
    Type* t = Find(name);
    return t != nullptr && t->defined ? t : nullptr;
}

Type* TypeDb::GetOrCreate(std::string_view name, Type::Kind kind) {
    // An existing type is returned as it is; kind applies only to a new one.
    if (Type* t = Find(name)) return t;
    auto type = std::make_unique<Type>("." + std::string(WithoutDot(name)));
    type->kind = kind;
    Type* raw = type.get();
    // The key views the name inside the heap-allocated Type, so it stays valid when the unique_ptr
    // moves into the map; the name must not change afterwards.
    types_.emplace(std::string_view(raw->name).substr(1), std::move(type));
    return raw;
}

const Type* TypeDb::NextDefined(std::string_view name) const {
    // Searching by name instead of keeping an iterator lets a caller pass each returned name back
    // in to walk the types. With a and c defined and b a placeholder, "a" leads to c.
    for (auto it = types_.upper_bound(WithoutDot(name)); it != types_.end(); ++it)
        if (it->second->defined) return it->second.get();
    return nullptr;
}

void TypeDb::Clear() noexcept {
    // Type and Field pointers obtained earlier are invalid after this, so entries keyed by such a
    // pointer must be dropped as well.
    types_.clear();
    files_.clear();
}

}  // namespace Orvane::Pb
