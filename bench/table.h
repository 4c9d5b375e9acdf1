// The benchmark's one table of figures.
#pragma once

#include "memory.h"
#include "timing.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace bench {

/// The figures of one input size; an empty figure prints as "n/a".
struct SizeFigures {
    size_t bytes = 0;
    uint64_t treeNodes = 0; ///< of the peer's tree, the same for every parser
    std::optional<Measured> loadedLexing;
    std::optional<Measured> loadedParsing;
    std::optional<Measured> staticParsing;
    std::optional<Measured> peerParsing;
    std::optional<Measured> peerLexing; ///< flex alone, the same token nodes as for bison
    /// Loaded, of a run of characters that no token matches.
    std::optional<Measured> unmatchedLexing;
    std::optional<MemoryUse> loadedMemory;
    std::optional<MemoryUse> staticMemory;
    std::optional<MemoryUse> peerMemory;
    std::optional<Measured> wideLexing;      ///< text past ASCII on the table of large sets
    std::optional<Measured> wideAsciiLexing; ///< the same characters in ASCII, fewer bytes
};

struct Figures {
    std::string buildType;
    std::string cgtPath;
    size_t repetitions = 0;
    std::optional<Measured> loading;
    std::optional<Measured> largeLoading; ///< the large grammar's table
    std::string largeCgtPath;
    std::string wideCgtPath; ///< the table of large character sets
    std::array<SizeFigures, 4> sizes;
    std::optional<Measured> loadedSmallRuns; ///< batches of 1 KB runs
    std::optional<Measured> staticSmallRuns;
};

/// The lines of the table, without line ends.
std::vector<std::string> formatTable(const Figures& figures);

} // namespace bench
