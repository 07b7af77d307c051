#include "script/LuaStateMemory.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace Orvane {

namespace {

// Under a sanitizer every block goes to the C library, so that it still sees each use after
// free and each overrun of a Lua block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolSmallBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kPoolSmallBlocks = false;
#else
constexpr bool kPoolSmallBlocks = true;
#endif
#else
constexpr bool kPoolSmallBlocks = true;
#endif

class SmallBlockPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxSmall = kPoolSmallBlocks ? 512 : 0;
    static constexpr std::size_t kClasses = kMaxSmall / kGranule + 1;
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    SmallBlockPool() = default;
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;
    ~SmallBlockPool() {
        while (slabs_) {
            Slab* next = slabs_->next;
            std::free(slabs_);
            slabs_ = next;
        }
    }

    /// The allocation function of lua_newstate (see lua_Alloc): for a new block `ptr` is null
    /// and `osize` is a type tag, not a size.
    static void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) noexcept {
        auto* pool = static_cast<SmallBlockPool*>(ud);
        if (ptr == nullptr) return nsize == 0 ? nullptr : pool->New(nsize);
        if (nsize == 0) {
            pool->Free(ptr, osize);
            // lua_close freed the state's last block: the pool goes with the state.
            if (pool->live_ == 0 && pool->ownedByState_) std::unique_ptr<SmallBlockPool>{pool}.reset();
            return nullptr;
        }
        return pool->Resize(ptr, osize, nsize);
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };
    static constexpr std::size_t kSlabHeader = (sizeof(Slab) + kGranule - 1) / kGranule * kGranule;

    static std::size_t ClassOf(std::size_t size) noexcept { return (size + kGranule - 1) / kGranule - 1; }

    void* New(std::size_t size) noexcept {
        void* p = size <= kMaxSmall ? NewSmall(ClassOf(size)) : std::malloc(size);
        if (p) ++live_;
        return p;
    }

    void Free(void* p, std::size_t size) noexcept {
        --live_;
        if (size > kMaxSmall) {
            std::free(p);
            return;
        }
        auto* block = static_cast<FreeBlock*>(p);
        const std::size_t c = ClassOf(size);
        block->next = free_[c];
        free_[c] = block;
    }

    void* Resize(void* p, std::size_t osize, std::size_t nsize) noexcept {
        if (osize > kMaxSmall && nsize > kMaxSmall) return std::realloc(p, nsize);
        if (osize <= kMaxSmall && nsize <= kMaxSmall && ClassOf(osize) == ClassOf(nsize)) return p;
        void* q = New(nsize);
        if (!q) return nullptr;  // the old block stays valid, as realloc's does
        std::memcpy(q, p, osize < nsize ? osize : nsize);
        Free(p, osize);
        return q;
    }

    void* NewSmall(std::size_t c) noexcept {
        if (FreeBlock* block = free_[c]) {
            free_[c] = block->next;
            return block;
        }
        const std::size_t bytes = (c + 1) * kGranule;
        if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
            // The rest of the current slab goes onto the free lists of the sizes it still holds.
            while (static_cast<std::size_t>(end_ - cursor_) >= kGranule) {
                const std::size_t rest = static_cast<std::size_t>(end_ - cursor_);
                const std::size_t rc = ClassOf(rest < kMaxSmall ? rest : kMaxSmall);
                const std::size_t take = (rc + 1) * kGranule;
                auto* block = reinterpret_cast<FreeBlock*>(cursor_);
                block->next = free_[rc];
                free_[rc] = block;
                cursor_ += take;
            }
            auto* slab = static_cast<Slab*>(std::malloc(kSlabBytes));
            if (!slab) return nullptr;
            slab->next = slabs_;
            slabs_ = slab;
            cursor_ = reinterpret_cast<char*>(slab) + kSlabHeader;
            end_ = reinterpret_cast<char*>(slab) + kSlabBytes;
        }
        void* p = cursor_;
        cursor_ += bytes;
        return p;
    }

    FreeBlock* free_[kClasses] = {};
    Slab* slabs_ = nullptr;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    std::size_t live_ = 0;

public:
    bool ownedByState_ = false;  // set once the state exists
};

/// luaL_newstate's panic function: the message, then the process aborts (Lua does that).
int Panic(lua_State* L) {
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message);
    return 0;
}

// luaL_newstate's warning functions: off until "@on"; a message of several pieces is continued.
void WarnOff(void* ud, const char* message, int tocont);
void WarnOn(void* ud, const char* message, int tocont);
void WarnContinue(void* ud, const char* message, int tocont);

/// Handles "@on" / "@off"; true when `message` was such a control message.
bool Control(lua_State* L, const char* message, int tocont) {
    if (tocont || *(message++) != '@') return false;
    if (std::strcmp(message, "off") == 0) lua_setwarnf(L, WarnOff, L);
    else if (std::strcmp(message, "on") == 0) lua_setwarnf(L, WarnOn, L);
    return true;
}

void WarnOff(void* ud, const char* message, int tocont) { Control(static_cast<lua_State*>(ud), message, tocont); }

void WarnContinue(void* ud, const char* message, int tocont) {
    auto* L = static_cast<lua_State*>(ud);
    std::fputs(message, stderr);
    if (tocont) {
        lua_setwarnf(L, WarnContinue, L);
    } else {
        std::fputs("\n", stderr);
        std::fflush(stderr);
        lua_setwarnf(L, WarnOn, L);
    }
}

void WarnOn(void* ud, const char* message, int tocont) {
    if (Control(static_cast<lua_State*>(ud), message, tocont)) return;
    std::fputs("Lua warning: ", stderr);
    WarnContinue(ud, message, tocont);
}

}  // namespace

lua_State* NewPooledLuaState() {
    std::unique_ptr<SmallBlockPool> pool;
    try {
        pool = std::make_unique<SmallBlockPool>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    lua_State* L = lua_newstate(&SmallBlockPool::Allocate, pool.get());
    if (!L) return nullptr;  // a state that failed to start freed its blocks: the pool goes here
    pool.release()->ownedByState_ = true;
    lua_atpanic(L, &Panic);
    lua_setwarnf(L, WarnOff, L);
    return L;
}

}  // namespace Orvane
