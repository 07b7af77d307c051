// pb.encode, pb.decode, pb.pack and pb.unpack. Each runs its work in a protected call so the
// state's busy count and the output buffer's lock are always released before an error
// (from malformed data or from a hook) is raised again.
#include "script/modules/pb/PbBuffer.h"
#include "script/modules/pb/PbCodec.h"
#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

namespace {

// Scratch output larger than this is released after the call.
constexpr std::size_t kKeepScratch = 1u << 20;

struct Job {
    State* state = nullptr;
    const Type* type = nullptr;
    ByteBuffer* out = nullptr;     // encode
    const char* data = nullptr;    // decode
    std::size_t size = 0;
    bool intoTable = false;        // decode into the table given
    bool topHooks = true;          // run the top type's hook (pb.pack / pb.unpack do not)
};

// Protected bodies: stack 1 = Job, 2 = value (table or nil), 3 = state object.
int EncodeBody(lua_State* L) {
    auto* job = static_cast<Job*>(lua_touserdata(L, 1));
    Codec c;
    OpenCodec(L, c, job->state, 3, CodecUse::Encode);
    if (job->topHooks)
        PushAfterEncodeHook(c, job->type, 2);
    else
        lua_pushvalue(L, 2);
    if (lua_type(L, -1) != LUA_TTABLE)
        return luaL_error(L, "table expected from the encode hook of '%s', got %s", job->type->name.c_str(),
                          luaL_typename(L, -1));
    EncodeMessage(c, *job->out, job->type, -1);
    return 0;
}

int DecodeBody(lua_State* L) {
    auto* job = static_cast<Job*>(lua_touserdata(L, 1));
    Codec c;
    OpenCodec(L, c, job->state, 3, CodecUse::Decode);
    c.base = job->data;
    if (job->intoTable) {
        lua_pushvalue(L, 2);
        DecodeMessage(c, job->type, job->data, job->data + job->size, -1, false);
    } else {
        PushNewMessage(c, job->type);
        const std::uint64_t present = DecodeMessage(c, job->type, job->data, job->data + job->size, -1, true);
        FinishMessage(c, job->type, -1, present);
    }
    if (job->topHooks) ApplyDecodeHook(c, job->type);
    return 1;
}

int RunProtected(lua_State* L, lua_CFunction body, Job& job, int valueIdx, int stateIdx, int results) {
    valueIdx = lua_absindex(L, valueIdx);
    stateIdx = lua_absindex(L, stateIdx);
    lua_pushcfunction(L, body);
    lua_pushlightuserdata(L, &job);
    lua_pushvalue(L, valueIdx);
    lua_pushvalue(L, stateIdx);
    ++job.state->busy;
    const int rc = lua_pcall(L, 3, results, 0);
    --job.state->busy;
    return rc;
}

const Type* CheckType(lua_State* L, const State* state, int idx) {
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, idx, &len);
    const Type* t = state->db->FindDefined(std::string_view(name, len));
    if (t == nullptr || t->kind != Type::Kind::Message) luaL_error(L, "type '%s' does not exists", name);
    return t;
}

// Encodes the table at tableIdx; pushes the bytes, or returns the buffer at bufferIdx when given.
int EncodeTo(lua_State* L, const Type* t, State* state, int stateIdx, int tableIdx, int bufferIdx,
             bool topHooks = true) {
    Job job;
    job.state = state;
    job.type = t;
    job.topHooks = topHooks;
    LuaBuffer* user = bufferIdx != 0 ? CheckBuffer(L, bufferIdx) : nullptr;
    if (user != nullptr) {
        job.out = &user->bytes;
        const std::size_t mark = user->bytes.size;
        ++user->lock;
        const int rc = RunProtected(L, EncodeBody, job, tableIdx, stateIdx, 0);
        --user->lock;
        if (rc != LUA_OK) {
            user->bytes.size = mark;  // a failed encode leaves the buffer as it was
            return lua_error(L);
        }
        lua_pushvalue(L, bufferIdx);
        return 1;
    }
    if (state->busy == 0) {  // not nested in a hook: the state's scratch buffer is free
        state->scratch.size = 0;
        job.out = &state->scratch;
    } else {
        job.out = &PushNewBuffer(L)->bytes;
    }
    const int rc = RunProtected(L, EncodeBody, job, tableIdx, stateIdx, 0);
    if (rc == LUA_OK) lua_pushlstring(L, job.out->data, job.out->size);
    if (job.out == &state->scratch && state->scratch.capacity > kKeepScratch) FreeBuffer(L, state->scratch);
    if (rc != LUA_OK) return lua_error(L);
    return 1;
}

// pb.encode(type, table [, buffer]) -> bytes | buffer
int Encode(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    const bool toBuffer = !lua_isnoneornil(L, 3);
    if (toBuffer) CheckBuffer(L, 3);
    lua_settop(L, 3);
    State* state = PushCurrentState(L);
    const Type* t = CheckType(L, state, 1);
    return EncodeTo(L, t, state, 4, 2, toBuffer ? 3 : 0);
}

// Decodes bytes (pushed keeper at top) as t; pushes the table.
int DecodeFrom(lua_State* L, const Type* t, State* state, int stateIdx, const char* data, std::size_t size,
               int tableIdx, bool topHooks = true) {
    Job job;
    job.state = state;
    job.type = t;
    job.topHooks = topHooks;
    job.data = data;
    job.size = size;
    job.intoTable = tableIdx != 0;
    if (tableIdx == 0) {
        lua_pushnil(L);
        tableIdx = lua_gettop(L);
    }
    if (RunProtected(L, DecodeBody, job, tableIdx, stateIdx, 1) != LUA_OK) return lua_error(L);
    return 1;
}

// pb.decode(type [, bytes [, table]]) -> table
int Decode(lua_State* L) {
    lua_settop(L, 3);
    const bool intoTable = !lua_isnil(L, 3);
    if (intoTable) luaL_checktype(L, 3, LUA_TTABLE);
    State* state = PushCurrentState(L);  // 4
    const Type* t = CheckType(L, state, 1);
    std::size_t size = 0;
    const char* data = "";
    if (!lua_isnil(L, 2)) data = PushBytesArg(L, 2, &size);
    return DecodeFrom(L, t, state, 4, data, size, intoTable ? 3 : 0);
}

// pb.pack(type [, buffer], ...) -> bytes | buffer: the values are the fields in field-number
// order; with a buffer the bytes are appended to it. The type's own encode hook is not run.
int Pack(lua_State* L) {
    const int bufferIdx = TestBuffer(L, 2) != nullptr ? 2 : 0;
    const int first = bufferIdx != 0 ? 3 : 2;
    State* state = PushCurrentState(L);
    const int stateIdx = lua_gettop(L);
    const Type* t = CheckType(L, state, 1);
    const int values = stateIdx - first;
    lua_createtable(L, 0, values);
    const int table = lua_gettop(L);
    int i = 0;
    for (const auto& f : t->Fields()) {
        if (i == values) break;
        const int arg = first + i++;
        if (lua_isnil(L, arg)) continue;
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_pushvalue(L, arg);
        lua_rawset(L, table);
    }
    return EncodeTo(L, t, state, stateIdx, table, bufferIdx, false);
}

// pb.unpack(type, bytes) -> the field values in field-number order (the type's own decode
// hook is not run)
int Unpack(lua_State* L) {
    lua_settop(L, 2);
    State* state = PushCurrentState(L);  // 3
    const Type* t = CheckType(L, state, 1);
    std::size_t size = 0;
    const char* data = PushBytesArg(L, 2, &size);
    DecodeFrom(L, t, state, 3, data, size, 0, false);
    const int table = lua_gettop(L);
    const int count = static_cast<int>(t->Fields().size());
    luaL_checkstack(L, count, "pb.unpack: too many fields");
    for (const auto& f : t->Fields()) {
        lua_pushlstring(L, f->name.data(), f->name.size());
        lua_rawget(L, table);
    }
    return count;
}

}  // namespace

void AddCodecFunctions(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"encode", Encode}, {"decode", Decode}, {"pack", Pack}, {"unpack", Unpack}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}

}  // namespace Orvane::Pb
