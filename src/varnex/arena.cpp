#include "varnex/arena.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varnex {

namespace {

/// Large blocks given back by arenas that are gone, for the next runs: fresh memory costs a
/// page fault and the clearing of a page, which is more than the work that fills it. Kept up
/// to a bound, as the heap keeps what is freed.
class BlockCache {
public:
    static constexpr std::size_t maxBlocks = 1024;

    void* take() {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_blocks.empty())
            return nullptr;
        void* block = _blocks.back();
        _blocks.pop_back();
        return block;
    }
    bool keep(void* block) {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_blocks.size() >= maxBlocks)
            return false;
        _blocks.push_back(block);
        return true;
    }

private:
    std::mutex _mutex;
    std::vector<void*> _blocks;
};

// Never destroyed: arenas of tokens held by static objects go after every static.
BlockCache& blockCache() {
    static BlockCache& cache = *new BlockCache();
    return cache;
}

constexpr std::size_t headerSize =
    (sizeof(void*) + sizeof(std::size_t) + alignof(std::max_align_t) - 1) /
    alignof(std::max_align_t) * alignof(std::max_align_t);

} // namespace

TokenArena::~TokenArena() {
    while (_last) {
        Block* previous = _last->previous;
        unpoison(_last, _last->size);
        if (_last->size != largestBlockSize || !blockCache().keep(_last))
            std::free(_last);
        _last = previous;
    }
}

void TokenArena::addBlock(std::size_t atLeast) {
    std::size_t size = _nextBlockSize;
    if (_nextBlockSize < largestBlockSize)
        _nextBlockSize *= 2;
    if (size < atLeast + headerSize)
        size = atLeast + headerSize;
    void* memory = nullptr;
    if (size == largestBlockSize) {
        // A large tree touches fresh memory all the time: in huge pages where the system
        // offers them, each fault brings in a whole block instead of one small page.
        memory = blockCache().take();
        if (!memory) {
            memory = std::aligned_alloc(largestBlockSize, largestBlockSize);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (memory)
                madvise(memory, largestBlockSize, MADV_HUGEPAGE);
#endif
        }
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
