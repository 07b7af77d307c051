#include "script/LuaStateMemory.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#ifdef __has_include
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace Orvane {

namespace {

// Under AddressSanitizer the pool keeps working (so that its own bookkeeping is what the
// sanitizer checks), with every byte that is not part of a live block poisoned: a free block,
// the unused rest of a slab, and a redzone of one granule after each block. A use after free
// or an overrun of a pooled block is then reported as for the C library's blocks.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_POOL_ASAN 1
#endif
#endif

#ifdef ORVANE_POOL_ASAN
constexpr std::size_t kRedzone = 16;
void Poison(const void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void Unpoison(const void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
constexpr std::size_t kRedzone = 0;
void Poison(const void*, std::size_t) {}
void Unpoison(const void*, std::size_t) {}
#endif

class SmallBlockPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxSmall = 512;
    static constexpr std::size_t kClasses = kMaxSmall / kGranule + 1;
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    SmallBlockPool() = default;
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;
    ~SmallBlockPool() {
        while (slabs_) {
            Unpoison(slabs_, kSlabBytes);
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

    /// The size class of a block of `size` bytes (with its redzone under ASan).
    static std::size_t ClassOf(std::size_t size) noexcept { return (size + kRedzone + kGranule - 1) / kGranule - 1; }
    static std::size_t ClassBytes(std::size_t c) noexcept { return (c + 1) * kGranule; }

    void* New(std::size_t size) noexcept {
        void* p = nullptr;
        if (size <= kMaxSmall) {
            p = NewSmall(ClassOf(size));
            if (p) Unpoison(p, size);
        } else {
            p = std::malloc(size);
            if (p) largeBytes_ += size;
        }
        if (p) ++live_;
        return p;
    }

    void Free(void* p, std::size_t size) noexcept {
        --live_;
        if (size > kMaxSmall) {
            largeBytes_ -= size;
            std::free(p);
            return;
        }
        const std::size_t c = ClassOf(size);
        PushFree(c, p);
    }

    void PushFree(std::size_t c, void* p) noexcept {
        Unpoison(p, sizeof(FreeBlock));
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free_[c];
        free_[c] = block;
        Poison(p, ClassBytes(c));
    }

    void* Resize(void* p, std::size_t osize, std::size_t nsize) noexcept {
        if (osize > kMaxSmall && nsize > kMaxSmall) {
            void* q = std::realloc(p, nsize);
            if (q) largeBytes_ += nsize - osize;  // wraps back correctly when shrinking
            return q;
        }
        if (osize <= kMaxSmall && nsize <= kMaxSmall && ClassOf(osize) == ClassOf(nsize)) {
            Poison(p, ClassBytes(ClassOf(osize)));
            Unpoison(p, nsize);
            return p;
        }
        void* q = New(nsize);
        if (!q) return nullptr;  // the old block stays valid, as realloc's does
        std::memcpy(q, p, osize < nsize ? osize : nsize);
        Free(p, osize);
        return q;
    }

    void* NewSmall(std::size_t c) noexcept {
        if (FreeBlock* block = free_[c]) {
            Unpoison(block, sizeof(FreeBlock));
            free_[c] = block->next;
            return block;
        }
        const std::size_t bytes = ClassBytes(c);
        if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
            // The rest of the current slab goes onto the free lists of the sizes it still holds
            // (whole granules: a class of `rest` bytes, without the redzone ClassOf adds).
            while (static_cast<std::size_t>(end_ - cursor_) >= kGranule) {
                const std::size_t rest = static_cast<std::size_t>(end_ - cursor_);
                const std::size_t largest = ClassBytes(ClassOf(kMaxSmall));
                const std::size_t rc = (rest < largest ? rest : largest) / kGranule - 1;
                PushFree(rc, cursor_);
                cursor_ += ClassBytes(rc);
            }
            auto* slab = static_cast<Slab*>(std::malloc(kSlabBytes));
            if (!slab) return nullptr;
            slab->next = slabs_;
            slabs_ = slab;
            ++slabCount_;
            cursor_ = reinterpret_cast<char*>(slab) + kSlabHeader;
            end_ = reinterpret_cast<char*>(slab) + kSlabBytes;
            Poison(cursor_, static_cast<std::size_t>(end_ - cursor_));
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
    std::size_t largeBytes_ = 0;  // live blocks from the C library
    std::size_t slabCount_ = 0;

public:
    bool ownedByState_ = false;  // set once the state exists

    /// Bytes held from the C library: every slab (its free blocks included) and the large blocks.
    std::size_t HeldBytes() const noexcept { return slabCount_ * kSlabBytes + largeBytes_; }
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

std::size_t PooledLuaStateBytes(lua_State* L) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &SmallBlockPool::Allocate) return 0;
    return static_cast<const SmallBlockPool*>(ud)->HeldBytes();
}

}  // namespace Orvane
