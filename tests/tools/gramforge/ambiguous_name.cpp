// Compiled by a test that expects it to fail: a name that two symbols bear selects no class by
// itself. With BY_TYPE the same names, given their types, must compile.
#include "fixture/forge/token.h"

#ifdef BY_TYPE
using LineComment = fixture::forge::Token_forge<varnex::SymbolType::CommentLine, "Comment">;
using Bang = fixture::forge::Token_forge<varnex::SymbolType::Terminal, "Comment">;
static_assert(LineComment::staticId != Bang::staticId);
#else
using Ambiguous = fixture::forge::Token_forge<"Comment">;
#endif
