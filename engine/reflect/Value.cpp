/*
 * Reads typed data out of Value's variant and adapts argument lists for direct calls. kind()
 * classifies the stored alternative; the As* accessors return it, converting only between int and
 * float, or end in ThrowKind, which reports the actual type through TypeName(). The call adapters
 * hand CallDirect a count, a callback and a context pointer, and the callback then feeds the
 * arguments one by one into an ArgumentSink.
 */
#include "engine/reflect/Value.h"

#include <cmath>

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeName.h"

namespace Engine {

std::string_view ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Nil: return "nil";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::String: return "string";
        case ValueKind::Object: return "object";
        case ValueKind::Boxed: return "boxed";
        case ValueKind::List: return "list";
        case ValueKind::Function: return "function";
        case ValueKind::Map: return "map";
    }
    return "?";
}

namespace detail {

void ThrowNotRegistered(const std::type_info& type) {
    throw NotFoundError("type not registered: " + ReadableTypeName(type));
}

void ThrowIntegerRange(std::string_view detail) { throw ReflectionError("integer out of range: " + std::string(detail)); }

}  // namespace detail

// The case numbers are positions in the variant's list of alternatives, so reordering that list
// means changing them too.
ValueKind Value::kind() const noexcept {
    switch (data_.index()) {
        case 0: return ValueKind::Nil;
        case 1: return ValueKind::Bool;
        case 2: return ValueKind::Int;
        case 3: return ValueKind::Float;
        case 4: return ValueKind::String;
        // An empty object reference reports itself as nil, which matches AsObject returning null
        // for both.
        case 5: return std::get<Ref<Object>>(data_) ? ValueKind::Object : ValueKind::Nil;
        case 6: return ValueKind::Boxed;
        case 7: return ValueKind::List;
        case 8: return ValueKind::Function;
        default: return ValueKind::Map;
    }
}

// Accessors end in this call with no return statement after it, so it must never return normally.
void Value::ThrowKind(std::string_view expected) const {
    throw ReflectionError("expected " + std::string(expected) + ", got " + TypeName());
}

bool Value::AsBool() const {
    if (const bool* b = std::get_if<bool>(&data_)) return *b;
    ThrowKind("bool");
}

// Accepts a float only if it holds a whole number in range: 3.0 gives 3, while 3.5 throws.
std::int64_t Value::AsInt() const {
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
    if (const double* d = std::get_if<double>(&data_)) {
        // 2^63 is exactly representable; every double below it in magnitude converts exactly.
        constexpr double limit = 9223372036854775808.0;
        // The bounds are uneven because -2^63 fits in an int64 and 2^63 does not. The test has to
        // come before the cast, since converting an out-of-range double is undefined behaviour.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -limit && *d < limit)
            return static_cast<std::int64_t>(*d);
        throw ReflectionError("expected int, got float " + std::to_string(*d) + " (not an integral value)");
    }
    ThrowKind("int");
}

double Value::AsFloat() const {
    if (const double* d = std::get_if<double>(&data_)) return *d;
    // Integers beyond 2^53 in magnitude may be rounded: 9007199254740993 becomes 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
    ThrowKind("float");
}

// The reference points into this Value, so it ends when the Value is destroyed or given other
// content.
const std::string& Value::AsString() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    ThrowKind("string");
}

// Null is a normal result here, for nil and for an empty reference; other kinds throw. The raw
// pointer takes no share in ownership.
Object* Value::AsObject() const {
    if (const auto* ref = std::get_if<Ref<Object>>(&data_)) return ref->Get();
    if (data_.index() == 0) return nullptr;
    ThrowKind("object");
}

const Value::List& Value::AsList() const {
    // The first star reaches the shared_ptr and the second the list, so a stored pointer must not
    // be null. AsMap follows the same rule.
    if (const auto* list = std::get_if<std::shared_ptr<const List>>(&data_)) return **list;
    ThrowKind("list");
}

const Value::Map& Value::AsMap() const {
    if (const auto* map = std::get_if<std::shared_ptr<const Map>>(&data_)) return **map;
    ThrowKind("map");
}

const std::shared_ptr<const Callable>& Value::AsFunction() const {
    if (const auto* fn = std::get_if<std::shared_ptr<const Callable>>(&data_)) return *fn;
    ThrowKind("function");
}

const BoxedValue& Value::AsBoxed() const {
    if (const auto* box = std::get_if<BoxedValue>(&data_)) return *box;
    ThrowKind("boxed value");
}

std::string Value::TypeName() const {
    switch (kind()) {
        case ValueKind::Object: {
            // kind() reports Object only for a non-empty reference; an empty one reaches the
            // default case and prints as nil.
            const Object* object = ObjectOrNull();
            if (const TypeInfo* type = object->GetTypeInfo()) return type->DisplayName();
            // typeid on the dereferenced object names its dynamic class, not just Object.
            return ReadableTypeName(typeid(*object));
        }
        case ValueKind::Boxed: return BoxedType()->DisplayName();
        default: return std::string(ValueKindName(kind()));
    }
}

Value Value::Call(std::span<const Value> args) const {
    const auto* fn = std::get_if<std::shared_ptr<const Callable>>(&data_);
    if (!fn) ThrowKind("function");
    return (**fn)(args);
}

// Goes through the ordinary CallDirect and drops what it returns.
void DirectFunction::CallDirectVoid(std::size_t count, PushArguments push, void* context) const {
    (void)CallDirect(count, push, context);
}

// kind decides which member is read. Both string kinds use data and size but reach different sink
// methods, so the sink can tell them apart.
void DirectArgument::AddTo(ArgumentSink& sink) const {
    switch (kind) {
        case Kind::Bool: sink.AddBool(b); break;
        case Kind::Int: sink.AddInt(i); break;
        case Kind::Float: sink.AddFloat(f); break;
        case Kind::String: sink.AddString(std::string_view(data, size)); break;
        case Kind::CString: sink.AddCString(data, size); break;
    }
}

void DirectFunction::CallDirectPrimitives(std::span<const DirectArgument> args) const {
    // The lambda captures nothing and gets the span by address through context. That span is a
    // local parameter, so the callback must run before this call returns. It adds exactly as many
    // arguments as the count announces.
    CallDirectVoid(
        args.size(),
        [](ArgumentSink& sink, void* context) {
            for (const DirectArgument& a : *static_cast<std::span<const DirectArgument>*>(context)) a.AddTo(sink);
        },
        &args);
}

Value DirectCallable::operator()(std::span<const Value> args) const {
    return target->CallDirect(
        args.size(),
        [](ArgumentSink& sink, void* context) {
            // The cast must name the exact type whose address is passed as context below.
            for (const Value& v : *static_cast<std::span<const Value>*>(context)) sink.Add(v);
        },
        &args);
}

const Value& NilValue() noexcept {
    // Built on the first call, once even if threads race, and shared by all callers, so the
    // returned reference does not dangle like one to a temporary.
    static const Value nil;
    return nil;
}

}  // namespace Engine
