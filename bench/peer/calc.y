/* The calculator grammar for the peer: the same ten rules, the same left recursion and the
   same rule numbers as the engine's table, so the trees match node for node. */
%require "3.6"
%define api.pure full
%define api.prefix {calc_}
%define api.value.type {bench::peer::Node*}
%define parse.error verbose
%param {void* scanner}
%parse-param {bench::peer::Builder& build}

%code requires {
#include "peer/builder.h"
}

%code {
int calc_lex(CALC_STYPE* value, void* scanner);
static void calc_error(void*, bench::peer::Builder& build, const char* message) {
    build.error = message;
}
using bench::peer::Symbol;
}

/* A failed parse leaves nodes on the stack; they go with it. */
%destructor { delete $$; } <>

%token NUMBER "Number" MINUS "-" LPAREN "(" RPAREN ")" TIMES "*" DIVIDE "/" PLUS "+"

%%

start
    : add_exp                        { build.root.reset($1); $$ = nullptr; }
    ;
add_exp
    : add_exp "+" mult_exp           { $$ = build.reduce(Symbol::AddExp, 0, {$1, $2, $3}); }
    | add_exp "-" mult_exp           { $$ = build.reduce(Symbol::AddExp, 1, {$1, $2, $3}); }
    | mult_exp                       { $$ = build.reduce(Symbol::AddExp, 2, {$1}); }
    ;
mult_exp
    : mult_exp "*" negate_exp        { $$ = build.reduce(Symbol::MultExp, 3, {$1, $2, $3}); }
    | mult_exp "/" negate_exp        { $$ = build.reduce(Symbol::MultExp, 4, {$1, $2, $3}); }
    | negate_exp                     { $$ = build.reduce(Symbol::MultExp, 5, {$1}); }
    ;
negate_exp
    : "-" value                      { $$ = build.reduce(Symbol::NegateExp, 6, {$1, $2}); }
    | value                          { $$ = build.reduce(Symbol::NegateExp, 7, {$1}); }
    ;
value
    : NUMBER                         { $$ = build.reduce(Symbol::Value, 8, {$1}); }
    | "(" add_exp ")"                { $$ = build.reduce(Symbol::Value, 9, {$1, $2, $3}); }
    ;

%%
