// A small program for the token tests: a registry made before everything else keeps tokens of
// the generated and of a loaded calculator and reads them in its destructor, after every other
// static object of the program is gone. What it prints shows what the tokens still read then.
#include "samples/sumbaked/calc/all.h"
#include "varnex/varnex.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class ExitReport {
public:
    constexpr ExitReport() = default;
    ExitReport(const ExitReport&) = delete;
    ExitReport& operator=(const ExitReport&) = delete;
    // Plain stdio: the report must not depend on the program's own writer, which is a static
    // object too.
    ~ExitReport() {
        for (const std::shared_ptr<varnex::Token>& token : _tokens) {
            const std::shared_ptr<varnex::Language> lang = token->lang();
            std::printf("%s '%s' %s:%d %s\n", token->fullName().c_str(),
                        token->toString(varnex::TokenToStringMode::Full).c_str(),
                        token->file().c_str(), token->line() + 1,
                        lang ? lang->name().c_str() : "(no language)");
        }
        // The tokens, trees among them, are released after this, at the very end.
    }

    void keep(std::shared_ptr<varnex::Token> token) { _tokens.push_back(std::move(token)); }

private:
    std::vector<std::shared_ptr<varnex::Token>> _tokens;
};

constinit ExitReport report;

void keepTokensOf(const std::shared_ptr<varnex::Language>& lang, const std::string& file) {
    const auto parser = lang->parseCodeX("1 +\n(2 * 3)", file);
    report.keep(parser->parseTreeX);
    report.keep(parser->lexer->tokens()[4]); // "("
    report.keep(parser->parseTreeX->subX.at(2));
}

} // namespace

int main(int argc, char** argv) {
    keepTokensOf(samples::sumbaked::calc::language_calc, "generated.txt");
    report.keep(std::make_shared<samples::sumbaked::calc::Token_calc<"Number">>(
        samples::sumbaked::calc::language_calc, "7", nullptr, 0, 0, 1, varnex::CommentType::None,
        ""));
    // The loaded language is gone by the time of the report; its tokens are not.
    if (argc > 1)
        keepTokensOf(varnex::Varnex::loadCGT(argv[1]), "loaded.txt");
    return 0;
}
