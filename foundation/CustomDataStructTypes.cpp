/*
 * Describes the CustomDataStruct types to the reflection registry, so that scripts reach them
 * under Host.CustomDataStruct paths. RegisterCustomDataStructTypes is the entry point and runs one
 * function per group of types. Most entries bind a C++ member directly; lambdas step in where a
 * signature does not suit scripts, for example to pass characters as one-byte strings, to take
 * arguments as Value, or to return the builder itself for chaining. That chaining goes through
 * Self, which needs the builder to be owned by a shared_ptr. Within a group, a base type is added
 * before the type that names it as its base.
 */
#include "foundation/CustomDataStructTypes.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentFactory.h"
#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/Value.h"
#include "foundation/BetterDelegate.h"
#include "foundation/BetterStringBuilder.h"
#include "foundation/CustomDataStructHelper.h"
#include "foundation/Helper.h"
#include "foundation/ObjPool.h"
#include "foundation/ValueObject.h"

namespace {

using namespace CustomDataStruct;
using Engine::Registry;
using Engine::TypeKind;
using Engine::Value;
using Builder = BetterStringBuilder;
using BufferType = BetterStringBuilderBufferType;
// The pool scripts reach: one of builders (a generic pool has no script form).
using ScriptObjPool = ObjPool<BetterStringBuilder>;

/// The builder itself, for chained calls (sb:Append("a"):Append("b")).
std::shared_ptr<Builder> Self(Builder& b) { return b.weak_from_this().lock(); }

/// A script character: a string of one byte.
char CharOf(const std::string& text, const char* what) {
    // Counts bytes, not visible characters: an empty string is refused, and so is a letter that
    // UTF-8 encodes in two bytes. `what` puts the script-side method name into the message.
    if (text.size() != 1) throw Engine::ArgumentError(std::string("BetterStringBuilder.") + what + ": needs one character");
    return text[0];
}

// GlobalOnly and None are two names for the value 0, so a script that passes None gets a builder
// that uses the global buffer and has no local one.
void RegisterBufferType(Registry& r) {
    r.Add<BufferType>("CustomDataStruct::BetterStringBuilderBufferType", TypeKind::Enum)
        .ScriptPath("Host.CustomDataStruct.BetterStringBuilderBufferType")
        .EnumValue("GlobalOnly", BufferType::GlobalOnly)
        .EnumValue("None", BufferType::None)
        .EnumValue("LocalOnly", BufferType::LocalOnly)
        .EnumValue("Both", BufferType::Both);
}

// Binds the members that deal with finished text: stored strings, formatting, in-place changes and
// comparison. ToString dereferences the shared string and returns a copy, so scripts receive the
// text and not the stored object. The pattern constants are turned from string_view into
// std::string for the same reason, to hand over a value of their own.
void RegisterStringBuilderText(Engine::TypeBuilder<Builder>& t) {
    t.StaticField("POOL_SIZE_LIMIT", [] { return Builder::POOL_SIZE_LIMIT; })
        .StaticField("pattern0", [] { return std::string(Builder::pattern0); })
        .StaticField("pattern1", [] { return std::string(Builder::pattern1); })
        .StaticField("pattern2", [] { return std::string(Builder::pattern2); })
        .StaticMethod("Cleanup", &Builder::Cleanup)
        .StaticMethod("CheckIsPattern", &Builder::CheckIsPattern, {"format", "index", "pattern"})
        .Method("ToString", [](Builder& b) { return *b.ToString(); })
        .Method("ToString", [](Builder& b, int startIndex, int length) { return *b.ToString(startIndex, length); },
                {"startIndex", "length"})
        .Method("TryGetFromBuffer",
                [](const Builder& b, int startIndex, int length) -> std::optional<std::string> {
                    // The optional keeps a miss apart from a stored empty string, which a script
                    // can put into the buffer through SaveToBuffer and look up with length 0.
                    if (auto s = b.TryGetFromBuffer(startIndex, length)) return *s;
                    return std::nullopt;
                },
                {"startIndex", "length"})
        .Method("SaveToBuffer", [](Builder& b, std::string s) { b.SaveToBuffer(std::make_shared<const std::string>(std::move(s))); },
                {"newString"})
        .Method("ClearBuffer", &Builder::ClearBuffer)
        .Property("BufferSize", &Builder::BufferSize)
        .Method("AppendFormat",
                [](Builder& b, const std::string& format, const Value& a0) {
                    // Collecting the values in an array selects the span overload of AppendFormat,
                    // which writes each one through TextOf. One call can therefore mix numbers,
                    // strings, booleans and nil; the format "{0}" with true appends "True".
                    const std::array args{a0};
                    return Self(b.AppendFormat(format, args));
                },
                {"format", "arg0"})
        .Method("AppendFormat",
                [](Builder& b, const std::string& format, const Value& a0, const Value& a1) {
                    // The array's size tells AppendFormat how many placeholders are live, so "{2}"
                    // stays in the text here.
                    const std::array args{a0, a1};
                    return Self(b.AppendFormat(format, args));
                },
                {"format", "arg0", "arg1"})
        .Method("AppendFormat",
                [](Builder& b, const std::string& format, const Value& a0, const Value& a1, const Value& a2) {
                    // Three is the most AppendFormat accepts; a longer form would need another
                    // pattern there as well as another overload here.
                    const std::array args{a0, a1, a2};
                    return Self(b.AppendFormat(format, args));
                },
                {"format", "arg0", "arg1", "arg2"})
        .Method("Wrap", &Builder::Wrap, {"startIndex", "endIndex"})
        .Method("LoopShift", &Builder::LoopShift, {"startIndex", "endIndex", "shift"})
        .Method("ToLower", &Builder::ToLower)
        .Method("ToUpper", &Builder::ToUpper)
        .Method("Equals", [](const Builder& b, const Builder& other) { return b.Equals(other); }, {"other"})
        .Method("Equals", [](const Builder& b, const std::string& s) { return b.Equals(s); }, {"str"})
        .Method("Equals", [](const Builder& b, const std::string& s, int startIndex, int length) {
                    return b.Equals(s, startIndex, length);
                },
                {"str", "startIndex", "length"})
        .Method("PartEquals", &Builder::PartEquals, {"str", "selfPartStartIndex", "slefPartLength"});
}

// Binds the members that treat the builder as an editable character buffer. The C++ overloads for
// the various integer widths shrink to one std::int64_t form, and the floating ones to double.
// Insert wraps booleans and numbers in a Value and goes through InsertObject, so they read the
// same as when appended: inserting true puts "True" into the text. Characters travel as strings of
// one byte in both directions, through get_Item and set_Item.
void RegisterStringBuilderBuffer(Engine::TypeBuilder<Builder>& t) {
    t.Method("get_Item", [](const Builder& b, int index) { return std::string(1, b.At(index)); }, {"index"})
        .Method("set_Item", [](Builder& b, int index, const std::string& c) { b.SetAt(index, CharOf(c, "set_Item")); },
                {"index", "value"})
        .Property("Capacity", &Builder::Capacity, &Builder::SetCapacity)
        .Property("Length", &Builder::Length, &Builder::SetLength)
        .Property("MaxCapacity", [](const Builder&) { return Builder::MaxCapacity(); })
        .Method("Append", [](Builder& b, bool v) { return Self(b.Append(v)); }, {"value"})
        .Method("Append", [](Builder& b, std::int64_t v) { return Self(b.Append(v)); }, {"value"})
        .Method("Append", [](Builder& b, double v) { return Self(b.Append(v)); }, {"value"})
        .Method("Append", [](Builder& b, const std::string& v) { return Self(b.Append(std::string_view(v))); }, {"value"})
        .Method("Append", [](Builder& b, double v, int precision) { return Self(b.Append(v, precision)); },
                {"value", "precision"})
        .Method("Append",
                [](Builder& b, const std::string& c, int repeatCount) {
                    // A string followed by a single number means a repeated character: "-" with 3
                    // appends "---". Longer text is refused by CharOf and not repeated; Insert
                    // with a count is the form that repeats whole strings.
                    return Self(b.Append(CharOf(c, "Append"), repeatCount));
                },
                {"value", "repeatCount"})
        .Method("Append",
                [](Builder& b, const std::string& v, int startIndex, int count) {
                    // With two numbers the string is a source to cut from: "hello" with 1 and 3
                    // appends "ell". The bounds are checked against that string, not against the
                    // builder.
                    return Self(b.Append(std::string_view(v), startIndex, count));
                },
                {"value", "startIndex", "count"})
        .Method("AppendLine", [](Builder& b) { return Self(b.AppendLine()); })
        .Method("AppendLine", [](Builder& b, const std::string& v) { return Self(b.AppendLine(v)); }, {"value"})
        // A script string cannot be written into: the filled copy of `destination` is returned.
        .Method("CopyTo",
                [](const Builder& b, int sourceIndex, std::string destination, int destinationIndex, int count) {
                    // `destination` is a by-value parameter, so the caller's string stays as it
                    // was, and its length limits how much can be copied. With the text "hello",
                    // copying 2 characters from index 1 to the start of "...." returns "el..".
                    b.CopyTo(sourceIndex, destination, destinationIndex, count);
                    return destination;
                },
                {"sourceIndex", "destination", "destinationIndex", "count"})
        .Method("EnsureCapacity", &Builder::EnsureCapacity, {"capacity"})
        .Method("Insert", [](Builder& b, int index, bool v) { return Self(b.InsertObject(index, Value(v))); },
                {"index", "value"})
        .Method("Insert", [](Builder& b, int index, std::int64_t v) { return Self(b.InsertObject(index, Value(v))); },
                {"index", "value"})
        .Method("Insert", [](Builder& b, int index, double v) { return Self(b.InsertObject(index, Value(v))); },
                {"index", "value"})
        .Method("Insert", [](Builder& b, int index, const std::string& v) { return Self(b.Insert(index, v)); },
                {"index", "value"})
        .Method("Insert",
                [](Builder& b, int index, const std::string& v, int count) { return Self(b.Insert(index, v, count)); },
                {"index", "value", "count"})
        .Method("Remove", [](Builder& b, int startIndex, int length) { return Self(b.Remove(startIndex, length)); },
                {"startIndex", "length"})
        .Method("Clear", [](Builder& b) { return Self(b.Clear()); })
        .Method("Replace",
                [](Builder& b, const std::string& oldValue, const std::string& newValue) {
                    // Searches the whole text; an empty oldValue raises ArgumentError, as in C++.
                    return Self(b.Replace(oldValue, newValue));
                },
                {"oldValue", "newValue"})
        .Method("Replace",
                [](Builder& b, const std::string& oldValue, const std::string& newValue, int startIndex, int count) {
                    // The range is given as a start and a count, not as a start and an end, unlike
                    // Wrap and LoopShift.
                    return Self(b.Replace(oldValue, newValue, startIndex, count));
                },
                {"oldValue", "newValue", "startIndex", "count"});
}

void RegisterStringBuilder(Registry& r) {
    // One TypeBuilder serves both halves below, which take it by reference and add to the same
    // type entry.
    auto t = r.Add<Builder>("CustomDataStruct::BetterStringBuilder", TypeKind::HostClass);
    t.ScriptPath("Host.CustomDataStruct.BetterStringBuilder")
        .ConstructWith(
            [](std::optional<int> stringCapacity, std::optional<int> localBufferCapacity,
               std::optional<BufferType> bufferType) {
                // The fallbacks repeat the defaults of the C++ constructor (16, 32, LocalOnly) and
                // have to be changed together with them. make_shared matters too: it sets up the
                // weak reference that Self locks, and without a shared owner the chained calls
                // would return null.
                return std::make_shared<Builder>(stringCapacity.value_or(16), localBufferCapacity.value_or(32),
                                                 bufferType.value_or(BufferType::LocalOnly));
            },
            {"stringCapacity", "localBufferCapacity", "bufferType"});
    // The members are split over two functions only by topic; both add to `t`.
    RegisterStringBuilderText(t);
    RegisterStringBuilderBuffer(t);
}

// Exposes pooled actions and the functions that make them. A script calls GetAction with a
// function and up to three values, receives an action, and runs it through Invoke with up to three
// more. Invoke and Release are bound on IDelegateAction, and DelegateAction names that type as its
// base, so they are not listed a second time.
void RegisterDelegates(Registry& r) {
    r.Add<IDelegateAction>("CustomDataStruct::IDelegateAction", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.IDelegateAction")
        .Method("Invoke", [](IDelegateAction& a) { a.Invoke(); })
        .Method("Invoke", [](IDelegateAction& a, const Value& a1) { a.Invoke(a1); }, {"arg1"})
        .Method("Invoke", [](IDelegateAction& a, const Value& a1, const Value& a2) { a.Invoke(a1, a2); },
                {"arg1", "arg2"})
        .Method("Invoke",
                [](IDelegateAction& a, const Value& a1, const Value& a2, const Value& a3) { a.Invoke(a1, a2, a3); },
                {"arg1", "arg2", "arg3"})
        .Method("Release", &IDelegateAction::Release);
    // Adds only the pool limit of its own.
    r.Add<BetterDelegate::DelegateAction>("CustomDataStruct::BetterDelegate::DelegateAction", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.BetterDelegate.DelegateAction")
        .Base<IDelegateAction>()
        .StaticField("POOL_SIZE_LIMIT", [] { return BetterDelegate::DelegateAction::POOL_SIZE_LIMIT; });
    // A script function takes any number of arguments; up to three are bound here.
    auto getAction = [](const Value& callback, std::vector<Value> bound) {
        // Checked when the action is made, so a wrong argument fails at the GetAction call and not
        // later, when something invokes the action.
        if (callback.kind() != Engine::ValueKind::Function)
            throw Engine::ArgumentError("BetterDelegate.GetAction: callback is not a function");
        // The callback is captured by value, so the script function stays referenced for as long
        // as the body exists. AnyCount hands over the arguments as one span, whatever their
        // number, and the function's result is ignored.
        DelegateCallback body = DelegateCallback::AnyCount([callback](std::span<const Value> args) { callback.Call(args); });
        // The body is moved into the action, while the bound values go along as a separate list.
        return BetterDelegate::GetAction(std::move(body), bound);
    };
    // Each overload differs only in how many values it collects into the vector for getAction. The
    // helper is captured by copy because it is a local of this function and is gone by the time a
    // script calls the registered lambdas.
    r.Add<BetterDelegate>("CustomDataStruct::BetterDelegate", TypeKind::Static)
        .ScriptPath("Host.CustomDataStruct.BetterDelegate")
        .StaticMethod("GetAction", [getAction](const Value& callback) { return getAction(callback, {}); }, {"callback"})
        .StaticMethod("GetAction", [getAction](const Value& callback, const Value& a1) { return getAction(callback, {a1}); },
                      {"callback", "arg1"})
        .StaticMethod("GetAction",
                      [getAction](const Value& callback, const Value& a1, const Value& a2) {
                          // The order in the list is the order in which the values are bound: a1
                          // first, then a2.
                          return getAction(callback, {a1, a2});
                      },
                      {"callback", "arg1", "arg2"})
        .StaticMethod("GetAction",
                      [getAction](const Value& callback, const Value& a1, const Value& a2, const Value& a3) {
                          // Three bound values are the most that scripts can pass, since no longer
                          // overload is registered.
                          return getAction(callback, {a1, a2, a3});
                      },
                      {"callback", "arg1", "arg2", "arg3"})
        .StaticMethod("Cleanup", &BetterDelegate::Cleanup);
}

// Registers the common base with Dispose and the static calls, then the single concrete pool that
// scripts can use, whose objects are builders.
void RegisterPools(Registry& r) {
    r.Add<ObjPoolBase>("CustomDataStruct::ObjPoolBase", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.ObjPoolBase")
        .Method("Dispose", &ObjPoolBase::Dispose)
        .StaticMethod("Cleanup", &ObjPoolBase::Cleanup)
        .StaticMethod("AddInstance", [](const std::shared_ptr<ObjPoolBase>& pool) { ObjPoolBase::AddInstance(pool.get()); },
                      {"pool"});
    // The instance handle comes from shared_ptr's aliasing constructor with an empty owner: it
    // points at the static pool but holds no reference count, so dropping the last script handle
    // destroys nothing. An ordinary shared_ptr made from that address would try to delete the
    // pool.
    r.Add<ScriptObjPool>("CustomDataStruct::ObjPool", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.ObjPool")
        .Base<ObjPoolBase>()
        .StaticField("POOL_SIZE_LIMIT", [] { return ScriptObjPool::POOL_SIZE_LIMIT; })
        // The process-wide pool lives as long as the process: the handle does not own it.
        .StaticProperty("instance", [] { return std::shared_ptr<ScriptObjPool>(std::shared_ptr<ScriptObjPool>(), &ScriptObjPool::instance()); })
        .Method("Get", &ScriptObjPool::Get)
        .Method("Release", &ScriptObjPool::Release, {"obj"})
        .Property("IdleCount", &ScriptObjPool::IdleCount);
}

// Value and ToObject are two script names for the same C++ method, so they return the same result.
// TryGet is static and takes the wrapper as its argument, while ToObject is called on the wrapper
// itself.
void RegisterValueObject(Registry& r) {
    r.Add<ValueObject>("CustomDataStruct::ValueObject", TypeKind::HostClass)
        .ScriptPath("Host.CustomDataStruct.ValueObject")
        .StaticMethod("Get", [](const Value& value) { return ValueObject::Get(value); }, {"value"})
        .StaticMethod("TryGet", &ValueObject::TryGet, {"valueObj"})
        .StaticMethod("Cleanup", &ValueObject::Cleanup)
        .Method("Value", &ValueObject::ToObject)
        .Method("ToObject", &ValueObject::ToObject)
        .Property("ValueType", &ValueObject::ValueTypeName)
        .Method("Release", &ValueObject::Release);
}

// Registers the static Helper functions and the scene component that belongs to them.
void RegisterHelpers(Registry& r) {
    r.Add<Helper>("CustomDataStruct::Helper", TypeKind::Static)
        .ScriptPath("Host.CustomDataStruct.Helper")
        .StaticMethod("Startup", &Helper::Startup)
        .StaticMethod("Cleanup", &Helper::Cleanup)
        .StaticMethod("HandleTypeFullName", [](const std::string& name) { return Helper::HandleTypeFullName(name); },
                      {"name"});
    // Unlike the builder, this type is a component, so it gets a component factory instead of a
    // ConstructWith function. Its script base is Engine::Behaviour, not the MonoSingleton
    // template, so the inherited Startup and DestroySelf are bound here by hand.
    r.Add<CustomDataStructHelper>("CustomDataStruct::CustomDataStructHelper", TypeKind::Class)
        .ScriptPath("Host.CustomDataStruct.CustomDataStructHelper")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<CustomDataStructHelper>())
        .StaticProperty("Instance", [] { return CustomDataStructHelper::Instance(); })
        .Method("Startup", &CustomDataStructHelper::Startup)
        .Method("DestroySelf", &CustomDataStructHelper::DestroySelf);
}

}  // namespace

// Adds the buffer type before the builder whose constructor takes it, and the builder before the
// pool that hands builders out. A new group needs its own call here, or scripts will not see its
// types.
void RegisterCustomDataStructTypes(Registry& registry) {
    RegisterBufferType(registry);
    RegisterStringBuilder(registry);
    RegisterDelegates(registry);
    RegisterPools(registry);
    RegisterValueObject(registry);
    RegisterHelpers(registry);
}
