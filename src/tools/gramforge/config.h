// The substitution variables of one run: constant, store and modify variables built once from
// the loaded grammar and the command line, and applied to every template.
#pragma once

#include "tools/gramforge/cmd.h"
#include "tools/gramforge/expander.h"

#include "varnex/lang.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools::gramforge {

class Config {
public:
    /// Builds the three tables. Raises kellorn::util::Exception before any variable is made
    /// when the start symbol or a rule names a symbol outside the symbol table, when a symbol
    /// was filled by no record, when two symbols share type and name, and when a rule's head
    /// is no nonterminal.
    Config(const CmdArgs& cmdArgs, std::shared_ptr<const varnex::Language> lang);
    virtual ~Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    /// Fills `cvars`.
    void genCVars();
    /// Fills `svars` with ACCEPT_TERM and REDUCE.
    virtual void genSVars();
    /// Fills `mvars` with STATIC_IDENT and LANG_IDENT.
    virtual void genMVars();

    /// "static" and the text with its first code point upper-cased: symbolTable gives
    /// staticSymbolTable. The empty text gives "static".
    std::string staticIdent(const std::string& text) const;
    /// The text, "_" and the language name: Lexer gives Lexer_calc.
    std::string langIdent(const std::string& text) const;

    const CmdArgs& cmdArgs;
    const std::shared_ptr<const varnex::Language> lang;
    std::map<std::string, std::string> cvars;
    std::map<std::string, StoreVar> svars;
    std::map<std::string, Modifier> mvars;

private:
    void checkIndexes() const;
    void checkSymbols() const;
    void genTokenChains();
    void genStaticData();
    /// TC of (full type name, quoted name): Token_calc<SymbolType::Terminal, "+">.
    std::string tokenClassOf(const varnex::Symbol& symbol) const;

    // Read once: the language's getters hand out copies.
    std::vector<varnex::Symbol> symbols;
    std::vector<varnex::Rule> rules;
    std::vector<std::string> sortedNames;
};

} // namespace tools::gramforge
