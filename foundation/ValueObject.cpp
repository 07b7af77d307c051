/*
 * Holds the pool side of the value holders: one process-wide, mutex-guarded queue of idle holders,
 * plus the non-template code behind the header's templates. A holder leaves the queue through
 * TakeHolder, is filled by Get, and rejoins the queue in Release with its fields already cleared.
 * The conversion functions turn a stored value into a script value, which ToObject reaches through
 * the cell's virtual ObjectValue.
 */
#include "foundation/ValueObject.h"

#include <cstdio>
#include <deque>
#include <limits>

namespace CustomDataStruct {

namespace {

struct IdleQueue {
    std::mutex mutex;
    std::deque<std::shared_ptr<ValueObject>> holders;
};

IdleQueue& mValueObjPool() {
    static IdleQueue queue;
    return queue;
}

}  // namespace

namespace detail {

void ThrowUnknownType(const std::string& typeName) { throw InvalidCastError("Unknow type <" + typeName + ">"); }

void ThrowWrongType(const std::string& storedName, const std::type_info& asked) {
    throw InvalidCastError("ValueObject holds a " + storedName + ", not a " + Engine::DemangledTypeName(asked));
}

void ThrowReleased() { throw Engine::InvalidOperationError("ValueObject: the holder was released"); }

Engine::Value ToScriptValue(bool v) { return Engine::Value(v); }
Engine::Value ToScriptValue(std::int64_t v) { return Engine::Value(v); }
// 9223372036854775807 still goes as an integer; one more goes as a double, whose 53 significant
// bits may not keep the lowest digits.
Engine::Value ToScriptValue(std::uint64_t v) {
    // Script integers are 64-bit signed: larger values go as numbers.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Engine::Value(static_cast<double>(v));
    return Engine::Value(static_cast<std::int64_t>(v));
}
Engine::Value ToScriptValue(double v) { return Engine::Value(v); }
Engine::Value ToScriptValue(DateTime v) {
    // The cast drops the fraction towards zero: 1.9 ms after the epoch gives 1, and 1.9 ms before
    // it gives -1.
    return Engine::Value(
        static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(v.time_since_epoch()).count()));
}
Engine::Value ToScriptValue(TimeSpan v) { return Engine::Value(std::chrono::duration<double>(v).count()); }
Engine::Value ToScriptValue(const Guid& v) {
    // 32 hex digits, 4 dashes and the terminating null make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", v[0], v[1],
                  v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
    return Engine::Value(std::string(text));
}

}  // namespace detail

std::shared_ptr<ValueObject> ValueObject::TakeHolder() {
    IdleQueue& queue = mValueObjPool();
    {
        std::lock_guard lock(queue.mutex);
        if (!queue.holders.empty()) {
            std::shared_ptr<ValueObject> holder = std::move(queue.holders.front());
            queue.holders.pop_front();
            return holder;
        }
    }
    return std::make_shared<ValueObject>();
}

std::shared_ptr<ValueObject> ValueObject::Get(const Engine::Value& value) {
    switch (value.kind()) {
        case Engine::ValueKind::Bool: return Get(value.AsBool());
        case Engine::ValueKind::Int: return Get(value.AsInt());
        case Engine::ValueKind::Float: return Get(value.AsFloat());
        default: detail::ThrowUnknownType(std::string(Engine::ValueKindName(value.kind())));
    }
}

// A boxed holder that was released yields Nil, not the box; a box of another type comes back
// unchanged.
Engine::Value ValueObject::TryGet(const Engine::Value& valueObj) {
    if (valueObj.kind() == Engine::ValueKind::Boxed)
        if (ValueObject* holder = valueObj.Unbox<ValueObject>()) return holder->ToObject();
    return valueObj;
}

Engine::Value ValueObject::ToObject() const { return mTypeObj ? mTypeObj->ObjectValue() : Engine::Value(); }

std::string ValueObject::ValueTypeName() const {
    struct Name {
        std::type_index type;
        const char* name;
    };
    // A type added to IsSupported needs a row here too, or its name comes back empty in wrong-type
    // errors. typeid(void) matches no row, which gives released holders their empty name.
    static const std::array<Name, 15> names{{
        {typeid(bool), "bool"},         {typeid(std::uint8_t), "byte"},    {typeid(std::int8_t), "sbyte"},
        {typeid(char16_t), "char"},     {typeid(std::int16_t), "short"},   {typeid(std::uint16_t), "ushort"},
        {typeid(std::int32_t), "int"},  {typeid(std::uint32_t), "uint"},   {typeid(std::int64_t), "long"},
        {typeid(std::uint64_t), "ulong"}, {typeid(float), "float"},        {typeid(double), "double"},
        {typeid(DateTime), "DateTime"}, {typeid(TimeSpan), "TimeSpan"},    {typeid(Guid), "Guid"},
    }};
    for (const Name& n : names)
        if (n.type == mObjType) return n.name;
    return {};
}

void ValueObject::Release() {
    if (!mTypeObj) return;  // already released: queueing it again would hand it out twice
    // Must run before mTypeObjHolder is cleared, since that function knows the cell's concrete
    // type and so its pool.
    mTypeObjHolder(std::move(mTypeObj));
    mTypeObj.reset();
    mTypeObjHolder = nullptr;
    mObjType = typeid(void);
    IdleQueue& queue = mValueObjPool();
    std::lock_guard lock(queue.mutex);
    // Queued last, so another thread can only take a holder that is fully cleared. The caller must
    // not use its pointer afterwards, as a later Get may refill this same object.
    queue.holders.push_back(shared_from_this());
}

void ValueObject::Cleanup() {
    // Declared before the lock and so destroyed after it: the holders are freed once the mutex is
    // released.
    std::deque<std::shared_ptr<ValueObject>> dropped;
    IdleQueue& queue = mValueObjPool();
    std::lock_guard lock(queue.mutex);
    dropped.swap(queue.holders);
}

int ValueObject::IdleCount() {
    IdleQueue& queue = mValueObjPool();
    std::lock_guard lock(queue.mutex);
    return static_cast<int>(queue.holders.size());
}

}  // namespace CustomDataStruct
