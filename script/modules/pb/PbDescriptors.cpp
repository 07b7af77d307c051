/*
 * Loads a serialized FileDescriptorSet into the type database in two passes. LoadDescriptorSet
 * first walks the records, parsing and validating each file, and only when all of them pass does
 * ApplyFile turn them into types, so malformed input leaves the database as it was. Types are
 * registered under full names with a leading dot. A field may refer to a type that has not been
 * applied yet: GetOrCreate supplies an entry, which is filled in and marked defined when its own
 * descriptor is reached.
 */
#include "script/modules/pb/PbDescriptors.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

namespace gp = google::protobuf;

constexpr std::uint32_t kFileField = 1;  // FileDescriptorSet.file

// Brings names to the one form used as database key: "pkg.Msg" and ".pkg.Msg" both give
// ".pkg.Msg".
std::string FullTypeName(const std::string& name) {
    return !name.empty() && name.front() == '.' ? name : "." + name;
}

bool IsReferenceKind(FieldType kind) {
    return kind == FieldType::Message || kind == FieldType::Group || kind == FieldType::Enum;
}

// Checks what MakeField takes for granted. The sign test comes before the unsigned cast, so a
// negative number cannot pass as a large one. A missing type is allowed if a type name is given,
// and an extension must also name the message it extends.
bool ValidField(const gp::FieldDescriptorProto& f, bool extension) {
    if (f.name().empty() || f.number() <= 0 || static_cast<std::uint32_t>(f.number()) > kMaxFieldNumber) return false;
    if (!f.has_type() && f.type_name().empty()) return false;
    if (f.has_type() && IsReferenceKind(static_cast<FieldType>(f.type())) && f.type_name().empty()) return false;
    return !extension || !f.extendee().empty();
}

bool ValidEnum(const gp::EnumDescriptorProto& e) {
    if (e.name().empty()) return false;
    for (const auto& v : e.value())
        if (v.name().empty()) return false;
    return true;
}

// Covers the whole tree of nested types, because the Apply functions check nothing themselves.
bool ValidMessage(const gp::DescriptorProto& m) {
    if (m.name().empty()) return false;
    for (const auto& f : m.field())
        if (!ValidField(f, false)) return false;
    for (const auto& x : m.extension())
        if (!ValidField(x, true)) return false;
    for (const auto& n : m.nested_type())
        if (!ValidMessage(n)) return false;
    for (const auto& e : m.enum_type())
        if (!ValidEnum(e)) return false;
    return true;
}

std::unique_ptr<Field> MakeField(TypeDb& db, Type* owner, const gp::FieldDescriptorProto& p, bool proto3,
                                 int oneofCount) {
    auto f = std::make_unique<Field>();
    f->name = p.name();
    f->number = p.number();
    f->owner = owner;
    f->repeated = p.label() == gp::FieldDescriptorProto::LABEL_REPEATED;
    if (p.has_type()) {
        // The cast relies on FieldType using the same numbers as the descriptor's type enum.
        f->kind = static_cast<FieldType>(p.type());
    } else {  // an unresolved reference (hand-made descriptors): an enum only if known as one
        const Type* known = db.Find(FullTypeName(p.type_name()));
        f->kind = known != nullptr && known->kind == Type::Kind::Enum ? FieldType::Enum : FieldType::Message;
    }
    // The pointer may lead to a type that is not defined yet. When the definition comes, it is
    // written into the entry found under the same name.
    if (IsReferenceKind(f->kind))
        f->type = db.GetOrCreate(FullTypeName(p.type_name()),
                                 f->kind == FieldType::Enum ? Type::Kind::Enum : Type::Kind::Message);
    f->hasDefault = p.has_default_value();
    f->defaultValue = p.default_value();
    // Repeated numbers are packed by default in proto3 and only on request in proto2.
    f->packed = f->repeated && IsPackable(f->kind) &&
                (p.options().has_packed() ? p.options().packed() : proto3);
    // Stored 1-based so that 0 can mean "in no oneof": index 0 becomes 1. Extensions pass a
    // oneofCount of 0 and so never join one.
    if (p.has_oneof_index() && p.oneof_index() >= 0 && p.oneof_index() < oneofCount) f->oneof = p.oneof_index() + 1;
    return f;
}

// Adds the field to the extended message, which may be unknown so far. Its `defined` flag is left
// alone, since an extension does not define the type.
void ApplyExtension(TypeDb& db, const gp::FieldDescriptorProto& x, bool proto3) {
    Type* extended = db.GetOrCreate(FullTypeName(x.extendee()), Type::Kind::Message);
    extended->PutField(MakeField(db, extended, x, proto3, 0));
}

void ApplyEnum(TypeDb& db, const std::string& fullName, const gp::EnumDescriptorProto& e) {
    Type* t = db.GetOrCreate(fullName, Type::Kind::Enum);
    // The name may already stand for a message, for example when an earlier reference assumed one.
    // The old content is dropped before the kind changes.
    if (t->kind != Type::Kind::Enum) {
        t->Reset();
        t->kind = Type::Kind::Enum;
    }
    t->defined = true;
    for (const auto& v : e.value()) t->PutValue({v.name(), v.number()});
}

// `prefix` is the enclosing scope without a trailing dot: ".pkg" gives ".pkg.Msg", and its nested
// types then get ".pkg.Msg.Inner".
void ApplyMessage(TypeDb& db, const std::string& prefix, const gp::DescriptorProto& m, bool proto3) {
    const std::string fullName = prefix + "." + m.name();
    Type* t = db.GetOrCreate(fullName, Type::Kind::Message);
    // A type that is already a message is not reset, so extension fields added before its
    // definition are kept.
    if (t->kind != Type::Kind::Message) {
        t->Reset();
        t->kind = Type::Kind::Message;
    }
    t->defined = true;
    t->proto3 = proto3;
    t->mapEntry = m.options().map_entry();
    // Rebuilt from scratch because each field's oneof number is a position in this list; names
    // left from an earlier load would shift it.
    t->oneofs.clear();
    for (const auto& o : m.oneof_decl()) t->oneofs.push_back(o.name());
    for (const auto& f : m.field()) t->PutField(MakeField(db, t, f, proto3, m.oneof_decl_size()));
    for (const auto& n : m.nested_type()) ApplyMessage(db, fullName, n, proto3);
    for (const auto& e : m.enum_type()) ApplyEnum(db, fullName + "." + e.name(), e);
    for (const auto& x : m.extension()) ApplyExtension(db, x, proto3);
}

// Skips one field of the set's own framing; false when it is malformed.
bool SkipField(const char*& p, const char* end, std::uint32_t wire) {
    std::uint64_t v = 0;
    switch (wire) {
    case kWireVarint: return ReadVarint(p, end, v);
    case kWire64:
        if (end - p < 8) return false;
        p += 8;
        return true;
    case kWire32:
        if (end - p < 4) return false;
        p += 4;
        return true;
    case kWireBytes:
        if (!ReadVarint(p, end, v) || v > static_cast<std::uint64_t>(end - p)) return false;
        p += v;
        return true;
    default: return false;
    }
}

}  // namespace

bool ValidFile(const gp::FileDescriptorProto& file) {
    for (const auto& m : file.message_type())
        if (!ValidMessage(m)) return false;
    for (const auto& e : file.enum_type())
        if (!ValidEnum(e)) return false;
    for (const auto& x : file.extension())
        if (!ValidField(x, true)) return false;
    return true;
}

// Expects a file that has passed ValidFile. Any syntax other than "proto3", or none, gets proto2
// rules. The serialized file is kept under its name, replacing an earlier one.
void ApplyFile(TypeDb& db, const gp::FileDescriptorProto& file) {
    const std::string prefix = file.package().empty() ? std::string() : "." + file.package();
    const bool proto3 = file.syntax() == "proto3";
    for (const auto& m : file.message_type()) ApplyMessage(db, prefix, m, proto3);
    for (const auto& e : file.enum_type()) ApplyEnum(db, prefix + "." + e.name(), e);
    for (const auto& x : file.extension()) ApplyExtension(db, x, proto3);
    if (!file.name().empty()) db.Files()[file.name()] = file.SerializeAsString();
}

// Returns success with the input size, or failure with the 0-based offset of the record at fault.
// Empty input succeeds. No exception leaves the function, as noexcept demands.
LoadResult LoadDescriptorSet(TypeDb& db, std::string_view bytes) noexcept {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    const char* record = begin;
    try {
        // Bad input is reported by the result; libprotobuf's log lines (invalid UTF-8 in a
        // name, say) would only repeat it on stderr.
        gp::LogSilencer quiet;
        std::vector<gp::FileDescriptorProto> files;
        while (p < end) {
            record = p;
            std::uint64_t tag = 0;
            if (!ReadVarint(p, end, tag)) return {false, static_cast<std::size_t>(record - begin)};
            const auto wire = static_cast<std::uint32_t>(tag & 7);
            if ((tag >> 3) == kFileField && wire == kWireBytes) {
                std::uint64_t len = 0;
                // ParseFromArray takes an int, so a length beyond INT_MAX is refused before the
                // cast.
                if (!ReadVarint(p, end, len) || len > static_cast<std::uint64_t>(end - p) || len > INT_MAX)
                    return {false, static_cast<std::size_t>(record - begin)};
                auto& file = files.emplace_back();
                if (!file.ParseFromArray(p, static_cast<int>(len)) || !ValidFile(file))
                    return {false, static_cast<std::size_t>(record - begin)};
                p += len;
            } else if (!SkipField(p, end, wire)) {
                return {false, static_cast<std::size_t>(record - begin)};
            }
        }
        // Runs only after every record has passed. If memory runs out here, some files may already
        // be applied, and the offset reported is that of the last record read.
        for (const auto& file : files) ApplyFile(db, file);
        return {true, bytes.size()};
    } catch (...) {  // out of memory: report where we were
        return {false, static_cast<std::size_t>(record - begin)};
    }
}

}  // namespace Orvane::Pb
