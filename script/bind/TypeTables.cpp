// The metatables of host values and the type tables, built from the reflection registry.
//
// Instance side: one metatable per type. Its members table maps every member name of the type
// and its bases (nearest type first, so a derived member hides a base one) to a method closure
// or to a light userdata naming a field/property record; types without fields or properties use
// the members table directly as __index. Static side: the type table holds the static methods
// and enum values as plain entries; static fields and properties go through its metatable.
#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"

namespace Orvane::Bind::detail {

namespace {

constexpr std::size_t kInlineArgs = 6;

/// The Lua value at `index` as a Value; numbers, booleans and nil without the general switch.
inline Engine::Value ArgValue(State& state, lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            int isInteger = 0;
            const lua_Integer i = lua_tointegerx(L, index, &isInteger);
            if (isInteger) return Engine::Value(static_cast<std::int64_t>(i));
            return Engine::Value(static_cast<double>(lua_tonumber(L, index)));
        }
        case LUA_TBOOLEAN: return Engine::Value(lua_toboolean(L, index) != 0);
        case LUA_TNIL:
        case LUA_TNONE: return Engine::Value();
        default: return ToValue(state, L, index);
    }
}

/// The Lua arguments first..first+count-1 as Values; small arities live in place and only the
/// Values actually passed are constructed.
class Args {
public:
    Args(State& state, lua_State* L, int first, int count) {
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (n <= kInlineArgs) {
            auto* slots = reinterpret_cast<Engine::Value*>(storage_);
            for (; built_ < n; ++built_) new (slots + built_) Engine::Value(ArgValue(state, L, first + static_cast<int>(built_)));
            view_ = std::span<const Engine::Value>(slots, n);
        } else {
            heap_.reserve(n);
            for (std::size_t i = 0; i < n; ++i) heap_.push_back(ArgValue(state, L, first + static_cast<int>(i)));
            view_ = heap_;
        }
    }
    ~Args() {
        auto* slots = reinterpret_cast<Engine::Value*>(storage_);
        for (std::size_t i = 0; i < built_; ++i) slots[i].~Value();
    }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    std::span<const Engine::Value> view() const noexcept { return view_; }

private:
    alignas(Engine::Value) unsigned char storage_[sizeof(Engine::Value) * kInlineArgs];
    std::size_t built_ = 0;
    std::vector<Engine::Value> heap_;
    std::span<const Engine::Value> view_;
};

[[noreturn]] void ThrowDestroyed(const std::string& member, const Handle& h) {
    if (h.closed) throw Engine::InvalidOperationError(member + ": the host object has been closed");
    throw Engine::InvalidOperationError(member + ": object has been destroyed (" + h.type->DisplayName() + ")");
}

/// The receiver of an instance member; raises naming the member when it is missing, of
/// another type, destroyed or closed.
Handle& Receiver(lua_State* L, const std::string& member, const Engine::TypeInfo& declaring) {
    Handle* h = ToHandle(L, 1);
    if (!h || !h->type->IsA(declaring))
        throw Engine::ReflectionError(member + ": expected a " + declaring.DisplayName() + " receiver, got " +
                                      LuaTypeName(L, 1) + " (call it with ':')");
    if (h->closed || (h->type->kind() == Engine::TypeKind::Class && !h->value.ObjectOrNull()))
        ThrowDestroyed(member, *h);
    return *h;
}

/// "WriteInt(int value) -> void: argument 1 (value): <detail>", as MethodOverload::Invoke words it.
std::string ArgumentMessage(const Engine::MethodOverload& o, const Engine::detail::ArgumentConversionError& e) {
    std::string where = "argument " + std::to_string(e.index() + 1);
    if (e.index() < o.paramNames.size()) where += " (" + o.paramNames[e.index()] + ")";
    return o.Signature() + ": " + where + ": " + e.detail();
}

int CallMethod(lua_State* L) {
    const auto* rec = static_cast<const MethodRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guarded(L, [&]() -> int {
        State& state = *rec->state;
        if (rec->isStatic) {
            int count = lua_gettop(L);
            if (rec->unary && count > 1) count = 1;
            const Args args(state, L, 1, count);
            if (rec->equality && !rec->method->Resolve(args.view())) {
                lua_pushboolean(L, 0);
                return 1;
            }
            return PushValue(state, L, rec->method->Call(Engine::Value(), args.view()));
        }
        Handle& self = Receiver(L, rec->qualifiedName, *rec->declaring);
        const BusyScope busy(self);
        const int given = lua_gettop(L) - 1;
        if (rec->direct && static_cast<std::size_t>(given) == rec->single->params.size()) {
            // Primitive parameters with every argument given: read straight off the stack.
            const Engine::MethodOverload& o = *rec->single;
            LuaStackArgs in(state, L, 2);
            LuaPushSink out(state, L);
            try {
                o.direct(self.value, in, out);
            } catch (const Engine::detail::ArgumentConversionError& e) {
                throw Engine::ReflectionError(ArgumentMessage(o, e));
            }
            return rec->returnsNothing ? 0 : 1;
        }
        const Args args(state, L, 2, given);
        if (rec->single) {
            // One signature: called straight (Invoke's checks and wording, without its layers).
            const Engine::MethodOverload& o = *rec->single;
            if (args.view().size() > o.params.size()) return PushValue(state, L, o.Invoke(self.value, args.view()));
            Engine::Value result;
            try {
                result = o.invoker(self.value, args.view());
            } catch (const Engine::detail::ArgumentConversionError& e) {
                throw Engine::ReflectionError(ArgumentMessage(o, e));
            }
            return rec->returnsNothing ? 0 : PushValue(state, L, result);
        }
        const Engine::Value result = rec->method->Call(self.value, args.view());
        return rec->returnsNothing ? 0 : PushValue(state, L, result);
    });
}

// The type table's __call: constructors (the type table itself is argument 1).
int CallConstructor(lua_State* L) {
    const auto* rec = static_cast<const MethodRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guarded(L, [&]() -> int {
        State& state = *rec->state;
        const Args args(state, L, 2, lua_gettop(L) - 1);
        return PushValue(state, L, rec->method->Call(Engine::Value(), args.view()));
    });
}

// __index for types with fields or properties: upvalue 1 is the members table.
int InstanceIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));  // a miss asks the members table's resolver
    // The members table holds closures and light userdata records only.
    const auto* rec = static_cast<const MemberRecord*>(lua_touserdata(L, -1));
    if (!rec) return 1;  // a method, or nil for an unknown name
    return Guarded(L, [&]() -> int {
        Handle& self = Receiver(L, rec->qualifiedName, *rec->instance->declaringType);
        const BusyScope busy(self);
        if (rec->instance->directGetter) {
            LuaPushSink out(*rec->state, L);
            rec->instance->directGetter(self.value, out);
            return 1;
        }
        return PushValue(*rec->state, L, rec->instance->Get(self.value));
    });
}

// __newindex: upvalue 1 is the members table, upvalue 2 the type name.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    // The members table holds closures and light userdata records only (left on the stack).
    const auto* rec = static_cast<const MemberRecord*>(lua_touserdata(L, -1));
    if (!rec) {
        const char* type = lua_tostring(L, lua_upvalueindex(2));
        if (lua_isnil(L, -1))
            return luaL_error(L, "%s has no member named '%s'", type, luaL_tolstring(L, 2, nullptr));
        return luaL_error(L, "%s.%s is a method and cannot be assigned", type, luaL_tolstring(L, 2, nullptr));
    }
    return Guarded(L, [&]() -> int {
        Handle& self = Receiver(L, rec->qualifiedName, *rec->instance->declaringType);
        const BusyScope busy(self);
        if (rec->instance->readOnly || !rec->instance->setter)
            throw Engine::ReflectionError(rec->qualifiedName + " is read-only");
        LuaStackArgs in(*rec->state, L, 3);
        rec->instance->SetDirect(self.value, in);
        return 0;
    });
}

MethodRecord& AddMethodRecord(State& state, const Engine::MethodInfo& method, const Engine::TypeInfo& declaring,
                              const Engine::TypeInfo& owner, bool isStatic);
void PushMethodClosure(lua_State* L, MethodRecord& rec);
std::string PathWithoutHost(const Engine::TypeInfo& type);

MemberRecord& AddStaticRecord(State& state, const Engine::StaticMemberInfo& info, const Engine::TypeInfo& owner) {
    MemberRecord& rec = state.members.emplace_back();
    rec.state = &state;
    rec.statik = &info;
    rec.qualifiedName = owner.DisplayName() + "." + info.name;
    return rec;
}

MemberRecord& AddInstanceRecord(State& state, const Engine::InstanceMemberInfo& info, const Engine::TypeInfo& owner) {
    MemberRecord& rec = state.members.emplace_back();
    rec.state = &state;
    rec.instance = &info;
    rec.qualifiedName = owner.DisplayName() + "." + info.name;
    return rec;
}

/// A static member, enum value or nested type added after the type table was built: stored
/// in the type table (index 1) or, for static fields and properties, in `statics`; pushes
/// what the type table reads for `name` and returns true, or false when there is none.
bool ResolveLateStatic(State& state, lua_State* L, const Engine::TypeInfo& type, int statics, const std::string& name) {
    for (const Engine::TypeInfo* t = &type; t; t = t->base()) {
        for (const NativeMember& native : NativeMembersOf(PathWithoutHost(*t))) {
            if (!native.isStatic || native.name != name) continue;
            lua_pushcfunction(L, native.fn);
            lua_pushlstring(L, name.data(), name.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, 1);
            return true;
        }
    }
    if (const Engine::MethodInfo* m = type.FindStaticMethod(name)) {
        PushMethodClosure(L, AddMethodRecord(state, *m, *m->declaringType, type, true));
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, 1);
        return true;
    }
    const Engine::StaticMemberInfo* member = type.FindStaticField(name);
    if (!member) member = type.FindStaticProperty(name);
    if (member) {
        // Recorded for the caller to read through the record like any other.
        auto* rec = &AddStaticRecord(state, *member, type);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushlightuserdata(L, rec);
        lua_rawset(L, statics);
        lua_pushlightuserdata(L, rec);
        return true;
    }
    if (const Engine::EnumValueInfo* e = type.FindEnumValue(name)) {
        lua_pushinteger(L, static_cast<lua_Integer>(e->value));
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, 1);
        return true;
    }
    return PushLateEntry(state, L, 1, PathWithoutHost(type) + "." + name);
}

// The type table's __index: static fields and properties (upvalue 1 maps their names to
// records); upvalue 2 is the type, for members added later.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) == LUA_TNIL && lua_type(L, 2) == LUA_TSTRING) {
        lua_pop(L, 1);
        State& state = GetState(L);
        const auto* type = static_cast<const Engine::TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
        if (!ResolveLateStatic(state, L, *type, lua_upvalueindex(1), lua_tostring(L, 2))) return 0;
    }
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;
    const auto* rec = static_cast<const MemberRecord*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return Guarded(L, [&]() -> int { return PushValue(*rec->state, L, rec->statik->Get()); });
}

// __index of a members table: an instance method, native method or (for types whose
// metatable dispatches fields) field or property added after the metatable was built.
// Upvalue 1 is the type, upvalue 2 whether the metatable dispatches fields.
int MembersIndex(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    const auto* type = static_cast<const Engine::TypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const bool accessors = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    State& state = GetState(L);
    const std::string_view name = lua_tostring(L, 2);
    bool found = false;
    for (const Engine::TypeInfo* t = type; t && !found; t = t->base()) {
        for (const NativeMember& native : NativeMembersOf(PathWithoutHost(*t))) {
            if (native.isStatic || native.name != name) continue;
            lua_pushcfunction(L, native.fn);
            found = true;
            break;
        }
        if (found) break;
        for (const Engine::MethodInfo& m : t->methods()) {
            if (m.name != name) continue;
            PushMethodClosure(L, AddMethodRecord(state, m, *t, *type, false));
            found = true;
            break;
        }
        if (found || !accessors) continue;
        const Engine::InstanceMemberInfo* member = nullptr;
        for (const Engine::FieldInfo& f : t->fields())
            if (f.name == name) member = &f;
        for (const Engine::PropertyInfo& p : t->properties())
            if (p.name == name) member = &p;
        if (member) {
            lua_pushlightuserdata(L, &AddInstanceRecord(state, *member, *type));
            found = true;
        }
    }
    if (!found) return 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const auto* rec =
        lua_type(L, -1) == LUA_TLIGHTUSERDATA ? static_cast<const MemberRecord*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    if (!rec) {
        // Scripts may keep their own entries on a type table.
        lua_rawset(L, 1);
        return 0;
    }
    return Guarded(L, [&]() -> int {
        if (rec->statik->readOnly || !rec->statik->setter)
            throw Engine::ReflectionError(rec->qualifiedName + " is read-only");
        rec->statik->Set(ToValue(*rec->state, L, 3));
        return 0;
    });
}

int HandleGc(lua_State* L) {
    if (Handle* h = ToHandle(L, 1)) h->~Handle();
    return 0;
}

// __close of host objects: drops the script's share now.
int HandleClose(lua_State* L) {
    if (Handle* h = ToHandle(L, 1)) {
        h->closed = true;
        if (h->busy == 0) h->value = Engine::Value();
    }
    return 0;
}

int ObjectEq(lua_State* L) {
    const Handle* a = ToHandle(L, 1);
    const Handle* b = ToHandle(L, 2);
    bool equal = false;
    if (a && b) {
        const Engine::Object* oa = a->value.ObjectOrNull();
        if (oa) equal = oa == b->value.ObjectOrNull();
        else if (a->value.BoxedType() && b->value.BoxedType())
            equal = a->value.AsBoxed().object == b->value.AsBoxed().object;
    }
    lua_pushboolean(L, equal);
    return 1;
}

int HandleToString(lua_State* L) {
    const Handle* h = ToHandle(L, 1);
    if (!h) return luaL_error(L, "not a host value");
    // A registered ToString wins.
    lua_pushliteral(L, "ToString");
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isfunction(L, -1) && !h->closed && !h->value.IsNil()) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    const char* state = h->closed ? " (closed)" : h->value.IsNil() ? " (destroyed)" : "";
    lua_pushfstring(L, "%s: %p%s", h->type->DisplayName().c_str(), static_cast<const void*>(h), state);
    return 1;
}

int HandleIsNull(lua_State* L) {
    const Handle* h = ToHandle(L, 1);
    lua_pushboolean(L, !h || h->closed || h->value.IsNil());
    return 1;
}

MethodRecord& AddMethodRecord(State& state, const Engine::MethodInfo& method, const Engine::TypeInfo& declaring,
                              const Engine::TypeInfo& owner, bool isStatic) {
    MethodRecord& rec = state.methods.emplace_back();
    rec.state = &state;
    rec.method = &method;
    rec.declaring = &declaring;
    rec.qualifiedName = owner.DisplayName() + "." + method.name;
    rec.isStatic = isStatic;
    if (method.overloads.size() == 1) rec.single = &method.overloads.front();
    rec.direct = rec.single && rec.single->direct;
    rec.returnsNothing = !method.overloads.empty();
    for (const Engine::MethodOverload& o : method.overloads)
        if (!o.result.IsVoid()) rec.returnsNothing = false;
    return rec;
}

void PushMethodClosure(lua_State* L, MethodRecord& rec) {
    lua_pushlightuserdata(L, &rec);
    lua_pushcclosure(L, CallMethod, 1);
}

/// Sets members[name] = value on top of the stack unless the name is taken; pops the value.
void SetIfAbsent(lua_State* L, int members, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, members);
    const bool taken = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (taken) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, members);
}

std::string PathWithoutHost(const Engine::TypeInfo& type) {
    std::string_view path = type.scriptPath();
    if (path.starts_with("Host.")) path.remove_prefix(5);
    return std::string(path);
}

constexpr std::array<std::string_view, 10> kMetamethods{"__add", "__sub", "__mul", "__div", "__unm",
                                                        "__eq",  "__lt",  "__le",  "__mod", "__concat"};

/// Builds the metatable of instances of `type`; leaves it on the stack.
void BuildMetatable(State& state, lua_State* L, const Engine::TypeInfo& type) {
    lua_newtable(L);
    const int meta = lua_gettop(L);
    lua_newtable(L);
    const int members = lua_gettop(L);
    bool hasAccessors = false;
    const Engine::TypeInfo* behaviour = Engine::Registry::Instance().FindByName("Engine::Behaviour");

    for (const Engine::TypeInfo* t = &type; t; t = t->base()) {
        // Native members stand in for registered ones of the same name.
        for (const NativeMember& native : NativeMembersOf(PathWithoutHost(*t))) {
            if (native.isStatic) continue;
            lua_pushcfunction(L, native.fn);
            SetIfAbsent(L, members, native.name);
        }
        for (const Engine::MethodInfo& m : t->methods()) {
            PushMethodClosure(L, AddMethodRecord(state, m, *t, type, false));
            SetIfAbsent(L, members, m.name);
        }
        auto addAccessor = [&](const Engine::InstanceMemberInfo& info) {
            lua_pushlightuserdata(L, &AddInstanceRecord(state, info, type));
            SetIfAbsent(L, members, info.name);
            hasAccessors = true;
        };
        for (const Engine::FieldInfo& f : t->fields()) addAccessor(f);
        for (const Engine::PropertyInfo& p : t->properties()) addAccessor(p);
    }
    if (behaviour && type.IsA(*behaviour)) {
        lua_pushcfunction(L, StartScriptTask);
        SetIfAbsent(L, members, "StartCoroutine");
        lua_pushcfunction(L, StopScriptTask);
        SetIfAbsent(L, members, "StopCoroutine");
    }
    lua_pushcfunction(L, HandleIsNull);
    SetIfAbsent(L, members, "IsNull");

    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, const_cast<Engine::TypeInfo*>(&type));
    lua_pushboolean(L, hasAccessors);
    lua_pushcclosure(L, MembersIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, members);

    if (hasAccessors) {
        lua_pushvalue(L, members);
        lua_pushcclosure(L, InstanceIndex, 1);
    } else {
        lua_pushvalue(L, members);
    }
    lua_setfield(L, meta, "__index");
    lua_pushvalue(L, members);
    lua_pushstring(L, type.DisplayName().c_str());
    lua_pushcclosure(L, InstanceNewIndex, 2);
    lua_setfield(L, meta, "__newindex");

    lua_pushcfunction(L, HandleGc);
    lua_setfield(L, meta, "__gc");
    if (type.kind() == Engine::TypeKind::HostClass) {
        lua_pushcfunction(L, HandleClose);
        lua_setfield(L, meta, "__close");
    }
    lua_pushvalue(L, members);
    lua_pushcclosure(L, HandleToString, 1);
    lua_setfield(L, meta, "__tostring");
    lua_pushstring(L, type.DisplayName().c_str());
    lua_setfield(L, meta, "__name");

    // Operators: static methods named after metamethods, nearest type first.
    for (std::string_view op : kMetamethods) {
        const Engine::MethodInfo* m = type.FindStaticMethod(op);
        if (!m) continue;
        MethodRecord& rec = AddMethodRecord(state, *m, *m->declaringType, type, true);
        rec.unary = op == "__unm";
        rec.equality = op == "__eq";
        PushMethodClosure(L, rec);
        lua_setfield(L, meta, std::string(op).c_str());
    }
    lua_getfield(L, meta, "__eq");
    const bool hasEq = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!hasEq) {
        lua_pushcfunction(L, ObjectEq);
        lua_setfield(L, meta, "__eq");
    }
    lua_settop(L, meta);
}

}  // namespace

void PushMetatable(State& state, lua_State* L, const Engine::TypeInfo& type) {
    if (const auto it = state.metatables.find(&type); it != state.metatables.end()) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
        return;
    }
    BuildMetatable(state, L, type);
    lua_pushvalue(L, -1);
    state.metatables.emplace(&type, luaL_ref(L, LUA_REGISTRYINDEX));
}

void PushTypeTable(State& state, lua_State* L, const Engine::TypeInfo& type) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    lua_newtable(L);
    const int meta = lua_gettop(L);
    lua_newtable(L);
    const int statics = lua_gettop(L);

    for (const Engine::TypeInfo* t = &type; t; t = t->base()) {
        for (const NativeMember& native : NativeMembersOf(PathWithoutHost(*t))) {
            if (!native.isStatic) continue;
            lua_pushcfunction(L, native.fn);
            SetIfAbsent(L, table, native.name);
        }
        for (const Engine::MethodInfo& m : t->staticMethods()) {
            PushMethodClosure(L, AddMethodRecord(state, m, *t, type, true));
            SetIfAbsent(L, table, m.name);
        }
        auto addAccessor = [&](const Engine::StaticMemberInfo& info) {
            lua_pushlightuserdata(L, &AddStaticRecord(state, info, type));
            SetIfAbsent(L, statics, info.name);
        };
        for (const Engine::StaticMemberInfo& f : t->staticFields()) addAccessor(f);
        for (const Engine::StaticMemberInfo& p : t->staticProperties()) addAccessor(p);
    }
    for (const Engine::EnumValueInfo& e : type.EnumValues()) {
        lua_pushinteger(L, static_cast<lua_Integer>(e.value));
        lua_setfield(L, table, e.name.c_str());
    }
    lua_pushvalue(L, statics);
    lua_pushlightuserdata(L, const_cast<Engine::TypeInfo*>(&type));
    lua_pushcclosure(L, StaticIndex, 2);
    lua_setfield(L, meta, "__index");
    lua_pushvalue(L, statics);
    lua_pushcclosure(L, StaticNewIndex, 1);
    lua_setfield(L, meta, "__newindex");
    if (type.IsConstructible()) {
        MethodRecord& rec = AddMethodRecord(state, type.Constructors(), type, type, true);
        rec.qualifiedName = type.DisplayName();
        lua_pushlightuserdata(L, &rec);
        lua_pushcclosure(L, CallConstructor, 1);
        lua_setfield(L, meta, "__call");
    }
    lua_pushfstring(L, "%s", type.DisplayName().c_str());
    lua_setfield(L, meta, "__name");
    lua_settop(L, meta);
    lua_setmetatable(L, table);
}

}  // namespace Orvane::Bind::detail
