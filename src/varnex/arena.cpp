#include "varnex/arena.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnex {

namespace {

constexpr std::size_t largeBlockSize = std::size_t{2} << 20;

/// A large block from the system, aligned to its size so that it can be one huge page.
void* mapLargeBlock() {
#if defined(__linux__)
    // Twice the size, cut down to the aligned half in the middle.
    void* mapped = mmap(nullptr, 2 * largeBlockSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + largeBlockSize - 1) & ~(largeBlockSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + largeBlockSize - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + largeBlockSize), tail);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    // A large tree touches fresh memory all the time: in huge pages where the system offers
    // them, each fault brings in a whole block instead of one small page.
    madvise(block, largeBlockSize, MADV_HUGEPAGE);
#endif
    return block;
#else
    return std::aligned_alloc(largeBlockSize, largeBlockSize);
#endif
}

void unmapLargeBlock(void* block) noexcept {
#if defined(__linux__)
    munmap(block, largeBlockSize);
#else
    std::free(block);
#endif
}

/// Large blocks ready for the next arenas: a few that arenas gave back and fresh ones that a
/// helper thread has already faulted in. Fresh memory costs a page fault and the clearing of a
/// page, as much work as filling it; the helper does it on another core while a run fills the
/// block before. Beyond the few blocks, memory goes back to the system, so that a process
/// that parsed one large input does not keep its size.
class BlockCache {
public:
    static constexpr std::size_t maxBlocks = 8;
    /// How many fresh blocks the helper keeps ready while runs take them.
    static constexpr std::size_t readyAhead = 4;

    BlockCache() { pthread_atfork(lockForFork, unlockAfterFork, restartAfterFork); }

    /// A ready block, or null; asks the helper to have the next ones ready.
    void* take() {
        const std::lock_guard<std::mutex> lock(_mutex);
        startHelper();
        _wanted = true;
        _helperWork.notify_one();
        if (_count == 0)
            return nullptr;
        return _blocks[--_count];
    }
    bool keep(void* block) {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_count == maxBlocks)
            return false;
        _blocks[_count++] = block;
        return true;
    }

private:
    void startHelper() {
        if (_helperStarted)
            return;
        _helperStarted = true;
        try {
            std::thread([this] { prepareBlocks(); }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: runs fault their blocks in themselves.
        }
    }
    void prepareBlocks() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _helperWork.wait(lock, [this] { return _wanted && _count < readyAhead; });
            lock.unlock();
            void* block = mapLargeBlock();
            if (block)
                touchPages(block);
            lock.lock();
            if (!block || _count == maxBlocks) {
                _wanted = false;
                if (block)
                    unmapLargeBlock(block);
                continue;
            }
            _blocks[_count++] = block;
            if (_count >= readyAhead)
                _wanted = false;
        }
    }
    static void touchPages(void* block) {
        auto* bytes = static_cast<volatile std::byte*>(block);
        for (std::size_t offset = 0; offset < largeBlockSize; offset += smallPageSize)
            bytes[offset] = std::byte{0};
    }
    // A child of fork has no helper thread and must not find the lock taken by it.
    static void lockForFork();
    static void unlockAfterFork();
    static void restartAfterFork();

    static constexpr std::size_t smallPageSize = 4096;
    std::mutex _mutex;
    std::condition_variable _helperWork;
    void* _blocks[maxBlocks] = {};
    std::size_t _count = 0;
    bool _wanted = false;
    bool _helperStarted = false;
};

// Never destroyed: arenas of tokens held by static objects go after every static.
BlockCache& blockCache() {
    static BlockCache& cache = *new BlockCache();
    return cache;
}

void BlockCache::lockForFork() {
    blockCache()._mutex.lock();
}

void BlockCache::unlockAfterFork() {
    blockCache()._mutex.unlock();
}

void BlockCache::restartAfterFork() {
    BlockCache& cache = blockCache();
    cache._helperStarted = false;
    cache._mutex.unlock();
}

constexpr std::size_t headerSize =
    (sizeof(void*) + sizeof(std::size_t) + alignof(std::max_align_t) - 1) /
    alignof(std::max_align_t) * alignof(std::max_align_t);

} // namespace

TokenArena::~TokenArena() {
    bool unmapped = false;
    while (_last) {
        Block* previous = _last->previous;
        const std::size_t size = _last->size;
        unpoison(_last, size);
        if (size != largestBlockSize)
            std::free(_last);
        else if (!blockCache().keep(_last)) {
            unmapLargeBlock(_last);
            unmapped = true;
        }
        _last = previous;
    }
#if defined(__GLIBC__)
    // A run this large also freed a heap array of children per nonterminal; the heap keeps
    // such small pieces unless asked to give their pages back.
    if (unmapped)
        malloc_trim(0);
#endif
}

void TokenArena::addBlock(std::size_t atLeast) {
    std::size_t size = _nextBlockSize;
    if (_nextBlockSize < largestBlockSize)
        _nextBlockSize *= 2;
    if (size < atLeast + headerSize)
        size = atLeast + headerSize;
    static_assert(largestBlockSize == largeBlockSize);
    void* memory = nullptr;
    if (size == largestBlockSize) {
        memory = blockCache().take();
        if (!memory)
            memory = mapLargeBlock();
    } else {
        memory = std::malloc(size);
    }
    if (!memory)
        throw std::bad_alloc();
    Block* block = static_cast<Block*>(memory);
    block->previous = _last;
    block->size = size;
    _last = block;
    _next = static_cast<std::byte*>(memory) + headerSize;
    _end = static_cast<std::byte*>(memory) + size;
    poison(_next, static_cast<std::size_t>(_end - _next));
}

} // namespace varnex
