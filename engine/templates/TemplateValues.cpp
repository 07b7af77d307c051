// JSON values to reflected field values (see Template.h for the accepted forms).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <locale>
#include <sstream>

#include "engine/reflect/Registry.h"
#include "engine/templates/TemplateReader.h"

namespace Engine::detail {
namespace {

std::string Got(const JsonNode& json) { return ", got " + std::string(json.Describe()); }

std::string TypeLabel(const TypeDesc& type) { return type.ToString(); }

// The classic locale keeps a point as decimal separator whatever the global locale is. The
// stream's default precision gives six significant digits, so 2.5 prints as "2.5" and 1234567.5 as
// "1.23457e+06".
std::string NumberText(double d) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << d;
    return out.str();
}

/// Struct types written positionally: their reflected fields, in order, and how many
/// elements an array must have at least (all of them unless noted).
struct PositionalForm {
    std::vector<std::string_view> fields;
    std::size_t minimum;
};

// Built on the first call and kept for the life of the program, so the pointers FindPositionalForm
// hands out stay valid.
const std::vector<PositionalForm>& PositionalForms() {
    static const std::vector<PositionalForm> forms = {
        {{"x", "y"}, 2},
        {{"x", "y", "z"}, 3},
        {{"x", "y", "z", "w"}, 4},
        {{"r", "g", "b", "a"}, 4},
        {{"x", "y", "width", "height"}, 4},
        {{"time", "value", "inTangent", "outTangent"}, 2},  // keyframes: tangents default to 0
    };
    return forms;
}

// The names must match in number and in order, so a struct that declares the same names in another
// order has no positional form and must be written as an object.
const PositionalForm* FindPositionalForm(const std::vector<const FieldInfo*>& fields) {
    for (const PositionalForm& form : PositionalForms()) {
        if (form.fields.size() != fields.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < fields.size() && same; ++i) same = fields[i]->name == form.fields[i];
        if (same) return &form;
    }
    return nullptr;
}

std::string JoinNames(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

/// Range of an integer width label ("int8" ... "uint64").
struct IntRange {
    bool isUnsigned = false;
    int bits = 32;
};

// Only the ending and a leading 'u' count: "uint16" gives unsigned with 16 bits. A label with none
// of the three endings, an empty one included, is treated as 32 bits wide.
IntRange RangeOf(std::string_view label) {
    IntRange r;
    r.isUnsigned = !label.empty() && label.front() == 'u';
    if (label.ends_with("8"))
        r.bits = 8;
    else if (label.ends_with("16"))
        r.bits = 16;
    else if (label.ends_with("64"))
        r.bits = 64;
    else
        r.bits = 32;
    return r;
}

// For "uint8" the bound is 1 << 8, so 0 to 255 pass; for "int8" the limit is 1 << 7, so -128 to
// 127 pass. The 64-bit cases are answered before the shift, because shifting an int64 by 64 is
// undefined and 1 << 63 does not fit it as a positive value.
bool InRange(std::int64_t v, const IntRange& r) {
    if (r.isUnsigned) {
        if (v < 0) return false;
        return r.bits == 64 || v < (std::int64_t{1} << r.bits);
    }
    if (r.bits == 64) return true;
    const std::int64_t limit = std::int64_t{1} << (r.bits - 1);
    return v >= -limit && v < limit;
}

/// An integral JSON number as int64; false for fractions and numbers out of the int64 range.
bool IntegralValue(const JsonNode& json, std::int64_t& out) {
    if (json.kind() == JsonNode::Kind::Int) {
        out = json.AsInt();
        return true;
    }
    if (json.kind() == JsonNode::Kind::Float) {
        const double d = json.AsDouble();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // Accepts floats with a whole value, so 3.0 counts as 3 while 2.5 does not. The upper
        // bound is exclusive because 2^63 is one more than the largest int64, whereas -2^63 is
        // itself valid. Casting a double outside this range would be undefined.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -limit && d < limit) {
            out = static_cast<std::int64_t>(d);
            return true;
        }
    }
    return false;
}

// Converts one JSON value by the kind of its target type, calling itself for list elements and
// struct members with a longer field path such as "items[2]" or "style.size". An empty Value is a
// successful null and must not be confused with nullopt, which means there is nothing to store.
class Converter {
public:
    explicit Converter(ValueContext& context) : ctx_(context) {}

    std::optional<Value> Convert(const JsonNode& json, const TypeDesc& type, const std::string& field) {
        switch (type.kind()) {
            case TypeDescKind::Any:
                return Natural(json, field);
            case TypeDescKind::Bool:
                if (json.IsBool()) return Value(json.AsBool());
                return Fail(field, "expected a boolean" + Got(json));
            case TypeDescKind::Int:
                return Integer(json, type.label(), field);
            case TypeDescKind::Float:
                return Floating(json, type.label(), field);
            case TypeDescKind::String:
            case TypeDescKind::Bytes:
                if (json.IsString()) return Value(json.AsString());
                return Fail(field, "expected a string" + Got(json));
            case TypeDescKind::Enum:
                return Enumeration(json, type, field);
            case TypeDescKind::Object:
                return Reference(json, type, field);
            case TypeDescKind::Boxed:
                return Structure(json, type, field);
            case TypeDescKind::List:
                return List(json, type, field);
            // Only null makes the optional empty; other input is converted, and reported, as the
            // element type.
            case TypeDescKind::Optional:
                if (json.IsNull()) return Value();
                return Convert(json, type.element(), field);
            case TypeDescKind::Void:
            case TypeDescKind::Function:
            case TypeDescKind::Map:
                break;
        }
        return Fail(field, "a value of type " + TypeLabel(type) + " cannot be written in a template");
    }

private:
    // Reports the problem and returns nullopt in one expression, so that callers can return its
    // result directly.
    std::optional<Value> Fail(const std::string& field, const std::string& detail) {
        ctx_.Problem(field, detail);
        return std::nullopt;
    }

    // Used where the field's type does not say what to expect, so the JSON kind decides the type
    // of the value. Objects are refused.
    std::optional<Value> Natural(const JsonNode& json, const std::string& field) {
        switch (json.kind()) {
            case JsonNode::Kind::Null:
                return Value();
            case JsonNode::Kind::Bool:
                return Value(json.AsBool());
            case JsonNode::Kind::Int:
                return Value(json.AsInt());
            // An integer above the int64 range becomes a double here, which can round it: 2^64 - 1
            // has no exact double form.
            case JsonNode::Kind::BigUInt:
            case JsonNode::Kind::Float:
                return Value(json.AsDouble());
            case JsonNode::Kind::String:
                return Value(json.AsString());
            case JsonNode::Kind::Array: {
                Value::List list;
                list.reserve(json.size());
                for (std::size_t i = 0; i < json.size(); ++i) {
                    std::optional<Value> item = Natural(json.items()[i], field + "[" + std::to_string(i) + "]");
                    // The element's problem is already reported at its own index, and a null takes
                    // its place so that later elements keep their positions.
                    list.push_back(item ? std::move(*item) : Value());
                }
                return Value(std::move(list));
            }
            case JsonNode::Kind::Object:
                break;
        }
        return Fail(field, "expected a number, string, boolean or array" + Got(json));
    }

    std::optional<Value> Integer(const JsonNode& json, std::string_view label, const std::string& field) {
        std::int64_t v = 0;
        if (!json.IsNumber()) return Fail(field, "expected an integer" + Got(json));
        if (!IntegralValue(json, v)) {
            // Separates the two ways an integral conversion fails: 2.5 is reported as not an
            // integer, while 1e300 has no fraction and is reported as out of range.
            if (json.kind() == JsonNode::Kind::Float && std::isfinite(json.AsDouble()) &&
                std::trunc(json.AsDouble()) != json.AsDouble())
                return Fail(field, "expected an integer, got " + NumberText(json.AsDouble()));
            return Fail(field, "integer out of range for " + std::string(label));
        }
        // First the number had to fit int64, now it must fit the field's own width: 300 for
        // "uint8" is refused because the bound is 256.
        if (!InRange(v, RangeOf(label)))
            return Fail(field, std::to_string(v) + " is out of range for " + std::string(label));
        return Value(v);
    }

    std::optional<Value> Floating(const JsonNode& json, std::string_view label, const std::string& field) {
        if (!json.IsNumber()) return Fail(field, "expected a number" + Got(json));
        const double d = json.AsDouble();
        // Only the "float" label has a range check: 1e39 is refused for it but accepted for other
        // labels. The value is passed on as a double in both cases.
        if (label == "float" && std::fabs(d) > FLT_MAX)
            return Fail(field, NumberText(d) + " is out of range for float");
        return Value(d);
    }

    std::optional<Value> Enumeration(const JsonNode& json, const TypeDesc& type, const std::string& field) {
        const TypeInfo* info = type.Resolve();
        if (json.IsString()) {
            // A name can be looked up only in a registered enum. A number needs no type
            // information, so it still works for an unregistered one.
            if (info != nullptr) {
                if (const EnumValueInfo* e = info->FindEnumValue(json.AsString())) return Value(e->value);
                std::string names;
                for (const EnumValueInfo& e : info->EnumValues()) names += (names.empty() ? "" : ", ") + e.name;
                return Fail(field, "unknown value '" + json.AsString() + "' of " + info->DisplayName() +
                                       " (one of: " + names + ")");
            }
            return Fail(field, "enum " + TypeLabel(type) + " is not registered; write its value as a number");
        }
        std::int64_t v = 0;
        // The number is not compared with the enum's listed values. A whole float such as 1.0 is
        // accepted as 1.
        if (json.IsNumber() && IntegralValue(json, v)) return Value(v);
        return Fail(field, "expected a value name or an integer of " + TypeLabel(type) + Got(json));
    }

    // Chooses between an object reference and an asset by the keys present. An object with keys of
    // both forms, or of neither, falls through to the general message at the end.
    std::optional<Value> Reference(const JsonNode& json, const TypeDesc& type, const std::string& field) {
        if (json.IsNull()) return Value();
        const TypeInfo* expected = type.Resolve();
        if (json.IsObject()) {
            const bool isRef = json.Find("ref") != nullptr;
            const bool isAsset = json.Find("bundle") != nullptr || json.Find("asset") != nullptr;
            if (isRef && !isAsset) {
                // Runs before the values are read, because it also rejects duplicates; after it
                // the first member Find returns is the only one of that name.
                if (!OnlyKeys(json, {"ref", "component"}, field)) return std::nullopt;
                const JsonNode* path = json.Find("ref");
                const JsonNode* component = json.Find("component");
                if (!path->IsString()) return Fail(field, "\"ref\" must be a string" + Got(*path));
                if (component && !component->IsString())
                    return Fail(field, "\"component\" must be a string" + Got(*component));
                // A null component pointer tells the context that none was named, which differs
                // from an empty name.
                return ctx_.Reference(field, path->AsString(), component ? &component->AsString() : nullptr, expected);
            }
            if (isAsset && !isRef) {
                if (!OnlyKeys(json, {"bundle", "asset"}, field)) return std::nullopt;
                const JsonNode* bundle = json.Find("bundle");
                const JsonNode* asset = json.Find("asset");
                if (!bundle || !bundle->IsString() || !asset || !asset->IsString())
                    return Fail(field, "an asset reference needs \"bundle\" and \"asset\" strings");
                return ctx_.Asset(field, bundle->AsString(), asset->AsString(), expected);
            }
        }
        return Fail(field, "expected a reference {\"ref\": ...} or an asset {\"bundle\": ..., \"asset\": ...} for " +
                               TypeLabel(type) + Got(json));
    }

    // Goes through all the keys instead of stopping at the first bad one, so several problems can
    // be reported. A repeated key that is not allowed is reported as unexpected at each
    // occurrence, not as a duplicate.
    bool OnlyKeys(const JsonNode& json, std::initializer_list<std::string_view> allowed, const std::string& field) {
        bool ok = true;
        for (std::size_t i = 0; i < json.keys().size(); ++i) {
            const std::string& key = json.keys()[i];
            bool known = false;
            for (std::string_view a : allowed) known = known || key == a;
            if (!known) {
                ctx_.Problem(field, "unexpected key '" + key + "'");
                ok = false;
            }
            for (std::size_t j = 0; j < i && known; ++j)
                if (json.keys()[j] == key) {
                    ctx_.Problem(field, "duplicate key '" + key + "'");
                    ok = false;
                    break;
                }
        }
        return ok;
    }

    // Default-constructs the struct first and then overwrites the members the JSON gives, so those
    // left out keep their defaults. After a failed member the partly filled struct is dropped.
    std::optional<Value> Structure(const JsonNode& json, const TypeDesc& type, const std::string& field) {
        const TypeInfo* info = type.Resolve();
        if (info == nullptr) return Fail(field, "type " + TypeLabel(type) + " is not registered");
        if (info->kind() != TypeKind::Struct)
            return Fail(field, "a " + info->DisplayName() + " cannot be written in a template");
        if (!json.IsArray() && !json.IsObject())
            return Fail(field, "expected an array or an object for " + info->DisplayName() + Got(json));
        if (!info->IsConstructible()) return Fail(field, info->DisplayName() + " has no default constructor");
        Value box;
        // An exception from the constructor becomes a problem of this field, which lets the
        // remaining fields still be checked.
        try {
            box = info->Construct({});
        } catch (const std::exception& e) {
            return Fail(field, "cannot make a " + info->DisplayName() + ": " + e.what());
        }
        bool ok = json.IsArray() ? Positional(json, *info, box, field) : Record(json, *info, box, field);
        if (!ok) return std::nullopt;
        return box;
    }

    bool Positional(const JsonNode& json, const TypeInfo& info, const Value& box, const std::string& field) {
        const std::vector<const FieldInfo*> fields = info.AllFields();
        // The form supplies the minimum count and the names for the message; the members
        // themselves are taken from the struct's reflected fields, which match it in order.
        const PositionalForm* form = FindPositionalForm(fields);
        if (form == nullptr) {
            Fail(field, "expected an object {\"field\": value} for " + info.DisplayName() + Got(json));
            return false;
        }
        // A keyframe takes 2 to 4 elements: [0.5, 2] sets time and value and leaves both tangents
        // as constructed. Where the minimum equals the field count the message gives a single
        // number.
        if (json.size() < form->minimum || json.size() > fields.size()) {
            const std::string count = form->minimum == fields.size()
                                          ? std::to_string(fields.size())
                                          : std::to_string(form->minimum) + " to " + std::to_string(fields.size());
            Fail(field, "expected an array of " + count + " numbers (" + JoinNames(form->fields) + ") for " +
                            info.DisplayName() + ", got " + std::to_string(json.size()) + " elements");
            return false;
        }
        bool ok = true;
        // Assign stands on the left of && so that it runs even after an earlier failure; the other
        // way round, elements after the first bad one would go unchecked.
        for (std::size_t i = 0; i < json.size(); ++i)
            ok = Assign(*fields[i], json.items()[i], box, field + "[" + std::to_string(i) + "]") && ok;
        return ok;
    }

    // Members are set in document order. A duplicate, unknown or read-only key is reported and
    // skipped, and the remaining keys are still converted.
    bool Record(const JsonNode& json, const TypeInfo& info, const Value& box, const std::string& field) {
        bool ok = true;
        for (std::size_t i = 0; i < json.size(); ++i) {
            const std::string& key = json.keys()[i];
            const std::string member = field + "." + key;
            bool duplicate = false;
            // Compares with the earlier keys only, so the first occurrence is used and the later
            // ones are reported, against the struct's field rather than the member.
            for (std::size_t j = 0; j < i && !duplicate; ++j) duplicate = json.keys()[j] == key;
            if (duplicate) {
                ctx_.Problem(field, "duplicate key '" + key + "'");
                ok = false;
                continue;
            }
            // The same order as for component fields: a reflected field comes before a property of
            // that name.
            const InstanceMemberInfo* target = info.FindField(key);
            if (target == nullptr) target = info.FindProperty(key);
            if (target == nullptr) {
                ctx_.Problem(member, "unknown field '" + key + "' of " + info.DisplayName());
                ok = false;
                continue;
            }
            if (target->readOnly) {
                ctx_.Problem(member, "field '" + key + "' of " + info.DisplayName() + " is read-only");
                ok = false;
                continue;
            }
            ok = Assign(*target, json.items()[i], box, member) && ok;
        }
        return ok;
    }

    /// Converts one member value and stores it in the struct; false after a problem.
    bool Assign(const InstanceMemberInfo& member, const JsonNode& json, const Value& box, const std::string& field) {
        std::optional<Value> v = Convert(json, member.type, field);
        if (!v) return !IsAssetReference(json);  // an unresolved asset leaves the member unset
        // Storing the value can fail even after a successful conversion, and the exception text is
        // then reported under the member's path.
        try {
            member.Set(box, *v);
        } catch (const std::exception& e) {
            ctx_.Problem(field, e.what());
            return false;
        }
        return true;
    }

    // Converts the elements one by one with the list's element type. After a failure the loop
    // continues to find further problems, but the list as a whole is then given up.
    std::optional<Value> List(const JsonNode& json, const TypeDesc& type, const std::string& field) {
        if (!json.IsArray()) return Fail(field, "expected an array for " + TypeLabel(type) + Got(json));
        Value::List list;
        list.reserve(json.size());
        bool ok = true;
        for (std::size_t i = 0; i < json.size(); ++i) {
            const JsonNode& item = json.items()[i];
            std::optional<Value> v = Convert(item, type.element(), field + "[" + std::to_string(i) + "]");
            if (!v && !IsAssetReference(item)) ok = false;
            list.push_back(v ? std::move(*v) : Value());  // an unresolved asset stays a null element
        }
        if (!ok) return std::nullopt;
        return Value(std::move(list));
    }

    static bool IsAssetReference(const JsonNode& json) {
        return json.IsObject() && json.Find("bundle") != nullptr && json.Find("ref") == nullptr;
    }

    ValueContext& ctx_;
};

}  // namespace

// The converter holds nothing but the context reference, so a new one for each call costs little
// and carries no state from one field to the next.
std::optional<Value> ConvertJson(const JsonNode& json, const TypeDesc& type, const std::string& field,
                                 ValueContext& context) {
    return Converter(context).Convert(json, type, field);
}

}  // namespace Engine::detail
