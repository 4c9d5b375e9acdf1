// Every module of the grammar engine. One header on purpose: the generator reads it as the
// template of a generated language package's own "all" module.
//
// The comments that open with "/*+" are the generator's markers. What stands in a REM block is
// left out of a generated module, and what stands under VarnexGramForge is compiled only there.
//
// Guarded rather than marked once-only: a compiler may take two generated copies of this file
// (the same bytes and times) for one and skip the second, so each package's guard bears its
// whole name.
// clang-format off
#ifndef /*+S:TO:PACKAGE_GUARD+*/VARNEX_ALL_H/*+E:TO:PACKAGE_GUARD+*/
#define /*+S:TO:PACKAGE_GUARD+*/VARNEX_ALL_H/*+E:TO:PACKAGE_GUARD+*/
// clang-format on

/*+S:REM+*/
#include "varnex/base.h"
#include "varnex/exception.h"
#include "varnex/file.h"
#include "varnex/lang.h"
#include "varnex/lexer.h"
#include "varnex/parser.h"
#include "varnex/token.h"
#include "varnex/varnex.h"
/*+E:REM+*/
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "lang.h"
#include "lexer.h"
#include "parser.h"
#include "token.h"
/*+S:REM+*/
#endif
/*+E:REM+*/

#endif
