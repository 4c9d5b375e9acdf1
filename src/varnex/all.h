// Every module of the grammar engine. One header on purpose: the generator reads it as the
// template of a generated language package's own "all" module.
#pragma once

#include "varnex/base.h"
#include "varnex/exception.h"
#include "varnex/file.h"
#include "varnex/lang.h"
#include "varnex/lexer.h"
#include "varnex/parser.h"
#include "varnex/token.h"
#include "varnex/varnex.h"
