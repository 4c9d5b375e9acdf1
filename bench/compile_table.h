// The table of the generator's rows: generating and compiling the calculator's and the large
// grammar's modules, and the ratios the targets name.
#pragma once

#include "compile_rows.h"

#include <string>
#include <vector>

namespace bench {

struct CompileFigures {
    std::string compiler; ///< as the build names it: "GNU 12.2.0"
    std::string flags;
    GrammarCompileFigures calc, big;
};

/// The lines of the table, without line ends.
std::vector<std::string> formatCompileTable(const CompileFigures& figures);

} // namespace bench
