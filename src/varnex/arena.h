// Memory for the tokens of one lexing or parsing run: one heap allocation per block of tokens
// instead of one per token.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// g++ names AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VARNEX_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEX_ARENA_ASAN 1
#endif
#endif
#if defined(VARNEX_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace varnex {

/// Hands out memory from large blocks, one piece after another, and frees the blocks only when
/// the run and every piece it handed out are gone. Each piece holds a reference to the arena,
/// so a token kept after its tree, lexer and language keeps its memory.
///
/// Lists of children may take pieces after the run too; the pieces they give back then are
/// reused by later lists, so that a tree edited in place keeps what its lists hold.
///
/// Pieces are handed out on the run's own thread while the run lasts. Until it ends, no other
/// thread can hold one, so the run counts them without atomic operations and adds the count
/// to the shared one when it ends; pieces given back after that may come from any thread.
class TokenArena {
public:
    /// A new arena for a run that has begun, holding one reference for the run.
    static TokenArena* create() { return new TokenArena(); }

    TokenArena(const TokenArena&) = delete;
    TokenArena& operator=(const TokenArena&) = delete;

    /// A piece of `bytes` aligned to `alignment` (a power of two); it holds a reference until
    /// given back. On the run's thread, while the run lasts.
    void* allocate(std::size_t bytes, std::size_t alignment) {
        void* piece = carve(bytes, alignment);
        ++_runPieces;
        return piece;
    }
    /// A piece for a list that its holder may grow after the run, from any thread: while the
    /// run lasts as `allocate`, after it under a lock, reusing what lists gave back.
    void* allocateList(std::size_t bytes, std::size_t alignment) {
        if (running())
            return allocate(listPieceSize(bytes, alignment), alignment);
        return allocateAfterRun(bytes, alignment);
    }
    /// Gives a list's piece back: after the run for reuse by later lists of the run.
    void deallocateList(void* piece, std::size_t bytes, std::size_t alignment) noexcept {
        if (_phase.load(std::memory_order_relaxed) != Phase::Ended) [[unlikely]]
            return deallocateListOutOfLine(piece, bytes, alignment);
        poison(piece, listPieceSize(bytes, alignment));
        release();
    }
    /// A reference held by something other than a piece, counted the way pieces are.
    void addReference() noexcept {
        if (running())
            ++_runPieces;
        else
            _references.fetch_add(1, std::memory_order_relaxed);
    }
    void dropReference() noexcept {
        if (running())
            --_runPieces;
        else
            release();
    }
    /// Gives a piece back: its memory is not reused, but no one may touch it any more.
    void deallocate(void* piece, std::size_t bytes, std::size_t alignment) noexcept {
        poison(piece, pieceSize(bytes, alignment));
        dropReference();
    }

    /// Keeps `object` as long as the arena: what the run's tokens refer to without counting
    /// references. On the run's thread, while the run lasts.
    void keep(std::shared_ptr<const void> object) { _kept.push_back(std::move(object)); }

    /// A counted copy of `text` for the run's tokens to share, such as their file's name: the
    /// one handed out last when it holds the same text, else a new one. From any thread.
    std::shared_ptr<const std::string> sharedCopy(std::string_view text);

    /// Ends the run and drops its reference: from now on the pieces count atomically.
    void endRun() noexcept {
        _phase.store(Phase::Ended, std::memory_order_relaxed);
        countRunHeapBlocks();
        _references.fetch_add(_runPieces, std::memory_order_relaxed);
        _runPieces = 0;
        release();
    }

private:
    /// The next piece of the blocks, not yet counted.
    void* carve(std::size_t bytes, std::size_t alignment) {
        const std::size_t size = pieceSize(bytes, alignment);
        const std::size_t granule = alignment < minimumGranule ? minimumGranule : alignment;
        auto address = (reinterpret_cast<std::uintptr_t>(_next) + granule - 1) & ~(granule - 1);
        if (_next == nullptr || address + size > reinterpret_cast<std::uintptr_t>(_end)) {
            addBlock(size + granule);
            address = (reinterpret_cast<std::uintptr_t>(_next) + granule - 1) & ~(granule - 1);
        }
        auto* piece = reinterpret_cast<std::byte*>(address);
        _next = piece + size;
        unpoison(piece, size);
        return piece;
    }

    struct Block {
        Block* previous;
        std::size_t size; ///< of the whole block, this header included
    };
    static constexpr std::size_t minimumGranule = 8; ///< what ASan poisons at once
    static constexpr std::size_t firstBlockSize = std::size_t{4} << 10;
    static constexpr std::size_t largestBlockSize = std::size_t{2} << 20; ///< a huge page

    TokenArena() = default;
    ~TokenArena();
    static std::size_t pieceSize(std::size_t bytes, std::size_t alignment) {
        const std::size_t granule = alignment < minimumGranule ? minimumGranule : alignment;
        return (bytes + granule - 1) & ~(granule - 1);
    }
    /// Lists come in sizes that a list given back can be reused for: small ones exact, larger
    /// ones a power of two.
    static constexpr std::size_t largestExactList = 256;
    static std::size_t listPieceSize(std::size_t bytes, std::size_t alignment) {
        const std::size_t size = pieceSize(bytes, alignment);
        if (size <= largestExactList)
            return size == 0 ? minimumGranule : size; // room to link it when given back
        return std::bit_ceil(size);
    }
    /// Heads of the lists of pieces given back, one per size of `listPieceSize`.
    struct FreeLists {
        static constexpr std::size_t exactSizes = largestExactList / minimumGranule;
        static std::size_t indexOf(std::size_t size) {
            return size <= largestExactList
                       ? size / minimumGranule - 1
                       : exactSizes + std::bit_width(size) - std::bit_width(largestExactList) - 1;
        }
        void* heads[exactSizes + std::numeric_limits<std::size_t>::digits -
                    std::bit_width(largestExactList)] = {};
    };
    void addBlock(std::size_t atLeast);
    void countRunHeapBlocks() noexcept;
    void* allocateAfterRun(std::size_t bytes, std::size_t alignment);
    void deallocateListOutOfLine(void* piece, std::size_t bytes, std::size_t alignment) noexcept;
    // A piece given back stays poisoned, so a token used after its last reference went is
    // still reported, as it would be with one heap allocation per token.
    static void poison(void* address, std::size_t size) noexcept {
#if defined(VARNEX_ARENA_ASAN)
        ASAN_POISON_MEMORY_REGION(address, size);
#else
        (void)address, (void)size;
#endif
    }
    static void unpoison(void* address, std::size_t size) noexcept {
#if defined(VARNEX_ARENA_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
        (void)address, (void)size;
#endif
    }
    void release() noexcept {
        if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }
    /// Out of line, so that releasing a tree, which gives every list back, stays small enough
    /// to be inlined.
    void destroy() noexcept;

    std::atomic<std::size_t> _references{1};
    /// After the run, lists given back are reused once a list took memory: until then a
    /// tree is released without taking the lock for each list.
    enum class Phase : std::uint8_t { Ended, Running, ReusingLists };
    std::atomic<Phase> _phase{Phase::Running};
    bool running() const noexcept {
        return _phase.load(std::memory_order_relaxed) == Phase::Running;
    }
    std::size_t _runPieces = 0; ///< handed out and not given back while the run lasts
    Block* _last = nullptr;
    std::byte* _next = nullptr;
    std::byte* _end = nullptr;
    std::size_t _nextBlockSize = firstBlockSize;
    std::size_t _heapBytes = 0; ///< of the blocks from the heap
    std::vector<std::shared_ptr<const void>> _kept;
    std::mutex _afterRun;            ///< for pieces handed out after the run
    FreeLists* _freeLists = nullptr; ///< under `_afterRun`, from the phase ReusingLists
    std::mutex _sharedCopyLock;
    std::shared_ptr<const std::string> _sharedCopy;
};

/// A standard allocator over a run's arena, for std::allocate_shared.
template <typename T> class TokenArenaAllocator {
public:
    using value_type = T;

    explicit TokenArenaAllocator(TokenArena& arena) noexcept : _arena(&arena) {}
    template <typename U>
    TokenArenaAllocator(const TokenArenaAllocator<U>& other) noexcept : _arena(other.arena()) {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(_arena->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* piece, std::size_t count) noexcept {
        _arena->deallocate(piece, count * sizeof(T), alignof(T));
    }
    TokenArena* arena() const noexcept { return _arena; }

    template <typename U> bool operator==(const TokenArenaAllocator<U>& other) const noexcept {
        return _arena == other.arena();
    }

private:
    TokenArena* _arena;
};

/// A standard allocator for the lists of children that a parser makes: from its run's arena
/// (none: the heap). It holds a reference to the arena, so that a list may grow after its run,
/// from the same arena; a copy of a list lives on the heap.
template <typename T> class TokenListAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    TokenListAllocator() noexcept = default;
    explicit TokenListAllocator(TokenArena* arena) noexcept : _arena(arena) { hold(); }
    TokenListAllocator(const TokenListAllocator& other) noexcept : _arena(other._arena) { hold(); }
    template <typename U>
    TokenListAllocator(const TokenListAllocator<U>& other) noexcept : _arena(other.arena()) {
        hold();
    }
    TokenListAllocator& operator=(const TokenListAllocator& other) noexcept {
        if (_arena != other._arena) {
            drop();
            _arena = other._arena;
            hold();
        }
        return *this;
    }
    ~TokenListAllocator() { drop(); }

    TokenListAllocator select_on_container_copy_construction() const noexcept { return {}; }

    T* allocate(std::size_t count) {
        if (!_arena)
            return std::allocator<T>().allocate(count);
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(_arena->allocateList(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* piece, std::size_t count) noexcept {
        if (_arena)
            _arena->deallocateList(piece, count * sizeof(T), alignof(T));
        else
            std::allocator<T>().deallocate(piece, count);
    }
    TokenArena* arena() const noexcept { return _arena; }

    template <typename U> bool operator==(const TokenListAllocator<U>& other) const noexcept {
        return _arena == other.arena();
    }

private:
    void hold() noexcept {
        if (_arena)
            _arena->addReference();
    }
    void drop() noexcept {
        if (_arena)
            _arena->dropReference();
    }

    TokenArena* _arena = nullptr;
};

/// A run's arena, from its start to its end.
class TokenArenaHandle {
public:
    TokenArenaHandle() : _arena(TokenArena::create()) {}
    ~TokenArenaHandle() { _arena->endRun(); }
    TokenArenaHandle(const TokenArenaHandle&) = delete;
    TokenArenaHandle& operator=(const TokenArenaHandle&) = delete;

    template <typename T> TokenArenaAllocator<T> allocator() const noexcept {
        return TokenArenaAllocator<T>(*_arena);
    }
    template <typename T> TokenListAllocator<T> listAllocator() const noexcept {
        return TokenListAllocator<T>(_arena);
    }

    /// A pointer to `object` that counts no references: the arena keeps the object for as long
    /// as any piece of it lives.
    template <typename T> std::shared_ptr<const T> lend(std::shared_ptr<const T> object) const {
        const T* raw = object.get();
        _arena->keep(std::move(object));
        return std::shared_ptr<const T>(std::shared_ptr<const T>(), raw);
    }

private:
    TokenArena* _arena;
};

} // namespace varnex
