#include "varnex/arena.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnex {

namespace {

// Under AddressSanitizer the large blocks come from the heap, whose memory LeakSanitizer
// scans: the tokens in them hold heap objects of their own.
#if defined(__linux__) && !defined(VARNEX_ARENA_ASAN)
#define VARNEX_ARENA_MAPPED 1
#endif

/// A large block from the system, aligned to its size so that it can be one huge page.
void* mapLargeBlock(std::size_t size) {
#if defined(VARNEX_ARENA_MAPPED)
    // Twice the size, cut down to the aligned part.
    void* mapped =
        mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + size - 1) & ~(size - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // A large tree touches fresh memory all the time: in huge pages where the system offers
    // them, each fault brings in a whole block instead of one small page.
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
#else
    return std::aligned_alloc(size, size);
#endif
}

void unmapLargeBlock(void* block, std::size_t size) noexcept {
#if defined(VARNEX_ARENA_MAPPED)
    munmap(block, size);
#else
    (void)size;
    std::free(block);
#endif
}

/// A few large blocks that arenas gave back, for the next runs: fresh memory costs a page
/// fault and the clearing of a page. Only a few, so that a process that parsed one large
/// input does not keep its size; the rest goes back to the system.
class BlockCache {
public:
    static constexpr std::size_t maxBlocks = 8;

    void* take() {
        const std::lock_guard<std::mutex> lock(_mutex);
        return _count == 0 ? nullptr : _blocks[--_count];
    }
    bool keep(void* block) {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_count == maxBlocks)
            return false;
        _blocks[_count++] = block;
        return true;
    }

private:
    std::mutex _mutex;
    void* _blocks[maxBlocks] = {};
    std::size_t _count = 0;
};

// Never destroyed: arenas of tokens held by static objects go after every static.
BlockCache& blockCache() {
    static BlockCache& cache = *new BlockCache();
    return cache;
}

/// The arenas' blocks on the heap, and what arenas gave back to it since it was last trimmed.
std::atomic<std::size_t> heapHeld{0};
std::atomic<std::size_t> freedSinceTrim{0};
constexpr std::size_t smallestTrimBound = std::size_t{32} << 20;

void trimHeap() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

/// The heap keeps what is freed between pieces still in use, so many runs held at once and
/// then dropped would keep their size: once arenas have freed enough, it is asked to give its
/// free pages back. Called before an arena frees its `bytes`, which the next run is likely to
/// take again.
void trimHeapBeforeFreeing(std::size_t bytes) noexcept {
    // A trim visits every free piece of the heap: while arenas still hold much, trims are
    // rarer, so that dropping many trees costs each of them alike. An eighth of what they hold
    // may then stay free.
    const std::size_t held = heapHeld.fetch_sub(bytes, std::memory_order_relaxed) - bytes;
    const std::size_t bound = std::max(smallestTrimBound, held / 8);
    if (freedSinceTrim.fetch_add(bytes, std::memory_order_relaxed) + bytes < bound)
        return;
    // Of threads that pass the bound at once, one trims.
    if (freedSinceTrim.exchange(bytes, std::memory_order_relaxed) >= bound)
        trimHeap();
}

constexpr std::size_t headerSize =
    (sizeof(void*) + sizeof(std::size_t) + alignof(std::max_align_t) - 1) /
    alignof(std::max_align_t) * alignof(std::max_align_t);

} // namespace

TokenArena::~TokenArena() {
    trimHeapBeforeFreeing(_heapBytes);
    bool unmapped = false;
    while (_last) {
        Block* previous = _last->previous;
        const std::size_t size = _last->size;
        unpoison(_last, size);
        if (size != largestBlockSize) {
            std::free(_last);
        } else if (!blockCache().keep(_last)) {
            unmapLargeBlock(_last, size);
            unmapped = true;
        }
        _last = previous;
    }
    // A run large enough to unmap a block also left freed memory in the heap (its first,
    // smaller blocks, the lexer's list and the parser's stacks).
    if (unmapped) {
        freedSinceTrim.store(0, std::memory_order_relaxed);
        trimHeap();
    }
}

void TokenArena::countRunHeapBlocks() noexcept {
    heapHeld.fetch_add(_heapBytes, std::memory_order_relaxed);
}

void TokenArena::destroy() noexcept {
    delete this;
}

void* TokenArena::allocateAfterRun(std::size_t bytes, std::size_t alignment) {
    const std::size_t size = listPieceSize(bytes, alignment);
    // The caller's allocator holds a reference, so the arena stays while this runs.
    const std::lock_guard<std::mutex> lock(_afterRun);
    if (!_freeLists) {
        _freeLists = new (carve(sizeof(FreeLists), alignof(FreeLists))) FreeLists();
        _phase.store(Phase::ReusingLists, std::memory_order_relaxed);
    }
    void* piece = nullptr;
    // A piece given back is aligned to the granule only.
    if (void*& head = _freeLists->heads[FreeLists::indexOf(size)];
        head && alignment <= minimumGranule) {
        piece = head;
        unpoison(piece, size);
        head = *static_cast<void**>(piece);
    } else {
        piece = carve(size, alignment);
    }
    _references.fetch_add(1, std::memory_order_relaxed);
    return piece;
}

std::shared_ptr<const std::string> TokenArena::sharedCopy(std::string_view text) {
    const std::lock_guard<std::mutex> lock(_sharedCopyLock);
    if (!_sharedCopy || *_sharedCopy != text)
        _sharedCopy = std::make_shared<const std::string>(text);
    return _sharedCopy;
}

void TokenArena::deallocateListOutOfLine(void* piece, std::size_t bytes,
                                         std::size_t alignment) noexcept {
    const std::size_t size = listPieceSize(bytes, alignment);
    if (running()) {
        poison(piece, size);
        --_runPieces;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(_afterRun);
        void*& head = _freeLists->heads[FreeLists::indexOf(size)];
        *static_cast<void**>(piece) = head;
        head = piece;
        // Poisoned under the lock: once it is let go, another list may take it.
        poison(piece, size);
    }
    // Not under the lock: the last reference deletes the arena and its lock.
    release();
}

void TokenArena::addBlock(std::size_t atLeast) {
    std::size_t size = _nextBlockSize;
    if (_nextBlockSize < largestBlockSize)
        _nextBlockSize *= 2;
    if (size < atLeast + headerSize)
        size = atLeast + headerSize;
    void* memory = nullptr;
    if (size == largestBlockSize) {
        memory = blockCache().take();
        if (!memory)
            memory = mapLargeBlock(largestBlockSize);
    } else {
        memory = std::malloc(size);
    }
    if (!memory)
        throw std::bad_alloc();
    if (size != largestBlockSize) {
        _heapBytes += size;
        // Those of the run are counted when it ends.
        if (!running())
            heapHeld.fetch_add(size, std::memory_order_relaxed);
    }
    Block* block = static_cast<Block*>(memory);
    block->previous = _last;
    block->size = size;
    _last = block;
    _next = static_cast<std::byte*>(memory) + headerSize;
    _end = static_cast<std::byte*>(memory) + size;
    poison(_next, static_cast<std::size_t>(_end - _next));
}

} // namespace varnex
