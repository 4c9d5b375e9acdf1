/*
 * Turns a program's arguments into typed values held in boxes, and writes usage texts from the
 * same declarations. addArg collects the declarations; parse checks them, builds the name lookup
 * and records defaults, then takes each argument through splitArg, isPathNotSwitch and, once it
 * has a switch to go to, parseArg, and ends with verify. A bad argument adds a line to _errorMsg
 * and parsing goes on, while a bad declaration throws. Box types are found at run time by casts,
 * so a new value type has to be added to each chain of casts. The usage texts read the defaults
 * that parse records.
 */
#include "kellorn/cmdlineparser.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/text.h"
#include "kellorn/util/unicode.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace kellorn {

using util::sformat;
using util::sformatln;

namespace {

// Gives null for a box of another type and also for an empty pointer, which lets callers pass a
// default that was never set. The result is borrowed from the shared pointer.
template <typename T> RefBox<T>* boxOf(const std::shared_ptr<RefBoxBase>& box) {
    return dynamic_cast<RefBox<T>*>(box.get());
}

// Letters run past hexadecimal, up to 35 for "z"; the caller has to compare the result with its
// radix.
int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

/// Reads a number the way switches take them: signs, an optional radix prefix, digits. The
/// value is computed in 64 bits (wrapping, never overflowing) and its low 32 bits kept.
std::optional<int32_t> parseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // Each sign replaces the one before, so "-+5" is 5 and "+-5" is -5.
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t base = 10;
    // A lone "0" has no second character and goes on to the digit loop. A leading zero by itself
    // changes nothing: "010" is ten. i never passes the size, so the subtraction cannot wrap.
    if (text.size() - i >= 2 && text[i] == '0') {
        switch (text[i + 1]) {
        case 'x':
        case 'X':
            base = 16;
            break;
        case 'b':
        case 'B':
            base = 2;
            break;
        case 'o':
        case 'O':
            base = 8;
            break;
        }
        if (base != 10)
            i += 2;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        // One unfit character refuses the whole text: in "12a" the "a" is worth 10, which is not
        // below the radix 10. "0x1F" passes as 1, then 1 * 16 + 15 = 31.
        if (digit < 0 || static_cast<uint64_t>(digit) >= base)
            return std::nullopt;
        value = value * base + static_cast<uint64_t>(digit);
    }
    // Negating as unsigned avoids signed overflow. For "-5" the low 32 bits are 0xFFFFFFFB, which
    // is -5 as int32_t; "4294967295" ends as -1 the same way.
    if (negative)
        value = 0 - value;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

/// Whether `value` is among the allowed ones; boxes of another type never match.
template <typename E>
bool isAllowed(const std::vector<std::shared_ptr<RefBoxBase>>& allowed, const E& value) {
    // An empty list means that the switch has no restriction.
    if (allowed.empty())
        return true;
    for (const auto& candidate : allowed)
        if (auto* box = boxOf<E>(candidate); box && box->opEquals(value))
            return true;
    return false;
}

/// Stores into a box of E, or appends to a box of a list of E; false when neither fits.
template <typename E> bool storeValue(const std::shared_ptr<RefBoxBase>& target, E value) {
    // Repeating a switch therefore acts differently by type: after "/n:1 /n:2" a single number
    // holds 2, while a list has gained both. Only one branch runs, so the value is moved once.
    if (auto* box = boxOf<E>(target)) {
        box->opAssign(std::move(value));
        return true;
    }
    if (auto* list = boxOf<std::vector<E>>(target)) {
        list->append(std::move(value));
        return true;
    }
    return false;
}

template <typename E> bool holds(const std::shared_ptr<RefBoxBase>& target) {
    return boxOf<E>(target) || boxOf<std::vector<E>>(target);
}

/// A text switch's value, lower-cased when the switch asks for it. A value that is not UTF-8
/// cannot be lower-cased and is refused like any other bad value.
std::optional<std::string> textValue(std::string_view text, bool toLower) {
    if (!toLower)
        return std::string(text);
    // Only the Unicode failure is turned into a refusal; other exceptions pass through to the
    // caller of parse.
    try {
        return util::unicode::toLower(text);
    } catch (const util::UnicodeException&) {
        return std::nullopt;
    }
}

std::optional<bool> parseFlag(std::string_view suffix) {
    // A bare switch means true. The words are matched exactly, without stripping blanks or
    // ignoring case, so "/s:True" is refused.
    if (suffix.empty() || suffix == "+" || suffix == ":+" || suffix == ":true")
        return true;
    if (suffix == "-" || suffix == ":-" || suffix == ":false")
        return false;
    return std::nullopt;
}

/// The default shown in the summary: numbers, a true flag, a non-empty text.
std::string summaryDefault(const std::shared_ptr<RefBoxBase>& box) {
    if (auto* number = boxOf<int32_t>(box))
        return sformat("{}", number->opCall());
    if (auto* flag = boxOf<bool>(box))
        return flag->opCall() ? "true" : "";
    if (auto* text = boxOf<std::string>(box))
        return text->opCall().empty() ? "" : sformat("\"{}\"", text->opCall());
    // Lists and a missing default end here. Like a false flag and an empty text, they give "",
    // which getUsage takes as nothing to show.
    return "";
}

/// The default shown in the detailed text: every value, a text in double quotes.
std::string detailedDefault(const std::shared_ptr<RefBoxBase>& box) {
    if (auto* text = boxOf<std::string>(box))
        return sformat("\"{}\"", text->opCall());
    if (auto* number = boxOf<int32_t>(box))
        return sformat("{}", number->opCall());
    if (auto* numbers = boxOf<std::vector<int32_t>>(box))
        return sformat("{}", numbers->opCall());
    if (auto* flag = boxOf<bool>(box))
        return sformat("{}", flag->opCall());
    if (auto* flags = boxOf<std::vector<bool>>(box))
        return sformat("{}", flags->opCall());
    if (auto* texts = boxOf<std::vector<std::string>>(box))
        return sformat("{}", texts->opCall());
    return "";
}

// The flag spellings listed here have to stay in step with parseFlag, which also takes ":+" and
// ":-".
const char* const switchTypesText = "Switch types:\n"
                                    "  flag (default):\n"
                                    "    Set s to true: /s /s+ /s:true\n"
                                    "    Set s to false: /s- /s:false\n"
                                    "    Default value: false (unless otherwise noted)\n"
                                    "\n"
                                    "  text:\n"
                                    "    Set s to \"Hello\": /s:Hello\n"
                                    "    Default value: \"\" (unless otherwise noted)\n"
                                    "    Case-sensitive unless otherwise noted.\n"
                                    "\n"
                                    "  num:\n"
                                    "    Set s to 3: /s:3\n"
                                    "    Default value: 0 (unless otherwise noted)\n"
                                    "  \n"
                                    "  If \"[]\" appears at the end of the type,\n"
                                    "  this means multiple values are accepted.\n"
                                    "  Example:\n"
                                    "    /s:<text[]>: /s:file1 /s:file2 /s:anotherfile\n";

} // namespace

// ---- Arg ----

Arg::Arg(std::shared_ptr<RefBoxBase> box, std::string name, std::string desc, Checked)
    : name(std::move(name)), desc(std::move(desc)), value(std::move(box)) {
    // Checked at once so that a bad declaration fails where it is made. altName is no parameter
    // here; parse runs the same check again and covers a name assigned later.
    ensureValid();
}

void Arg::ensureValid() const {
    if (getRefBoxTypeName(value.get()) == "{unknown}")
        throw util::Exception("Param to Arg contructor must be RefBox(T), where T is int, bool or "
                              "string or an array of such types.");
    ensureValidName(name);
    ensureValidName(altName);
}

void Arg::ensureValidName(const std::string& argName) {
    // An empty name passes, and has to: it marks the nameless argument, and an empty altName means
    // there is none.
    if (!CmdLineParser::isValidArgName(argName))
        throw util::Exception(sformat(
            "Tried to define an invalid arg name: \"{}\". Arg names must be \"[a-zA-Z0-9_?]*\"",
            argName));
}

void Arg::genDefaultValue() {
    // A required switch has no default, so defaultValue is left as it was and the usage texts show
    // none.
    if (isRequired)
        return;
    // dup is called on the concrete box type, hence one branch for each type that getArgTypeName
    // has a word for, apart from the char ones.
    if (auto* b = boxOf<int32_t>(value))
        defaultValue = b->dup();
    else if (auto* b = boxOf<std::vector<int32_t>>(value))
        defaultValue = b->dup();
    else if (auto* b = boxOf<bool>(value))
        defaultValue = b->dup();
    else if (auto* b = boxOf<std::vector<bool>>(value))
        defaultValue = b->dup();
    else if (auto* b = boxOf<std::string>(value))
        defaultValue = b->dup();
    else if (auto* b = boxOf<std::vector<std::string>>(value))
        defaultValue = b->dup();
}

// ---- CmdLineParser: declaring and parsing ----

CmdLineParser::CmdLineParser() : switchTypesMsg(switchTypesText) {}

bool CmdLineParser::isValidArgName(std::string_view name) {
    for (char c : name) {
        // Plain ASCII ranges, so the answer does not depend on the locale and bytes of multi-byte
        // characters are refused.
        const bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '?';
        if (!valid)
            return false;
    }
    return true;
}

void CmdLineParser::addArg(std::shared_ptr<Arg> arg, ArgFlag flags) {
    util::enforce(arg != nullptr, "CmdLineParser.addArg: arg is null");
    // The flags replace whatever the caller set in these three fields before.
    arg->isRequired = hasFlag(flags, ArgFlag::Required);
    arg->toLower = hasFlag(flags, ArgFlag::ToLower);
    arg->isAdvanced = hasFlag(flags, ArgFlag::Advanced);
    if (arg->name.empty()) {
        // Only the latest nameless argument receives values without a switch, so the earlier one
        // gives up its mark.
        if (switchlessArgExists)
            args[switchlessArg]->isSwitchless = false;
        switchlessArgExists = true;
        // An index, not a pointer into the vector, stays right when args grows. It is taken before
        // push_back, when the size is the position the argument is about to get.
        switchlessArg = static_cast<uint32_t>(args.size());
        arg->isSwitchless = true;
    }
    args.push_back(std::move(arg));
}

bool CmdLineParser::parse(const std::vector<std::string>& arguments) {
    bool failed = false;
    // The order matters: names are checked before they enter the lookup, and defaults are taken
    // before the loop stores anything, so they come from the values the program set.
    ensureValid();
    populateLookup();
    genDefaultValues();

    // Starts at 1 because the first entry is the program's own name.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        SplitArg split = splitArg(argument);
        // Needs the filled lookup, since a declared switch name decides against a path.
        if (isPathNotSwitch(argument, split))
            split = SplitArg{Prefix::Invalid, argument, {}};
        if (split.prefix == Prefix::Invalid) {
            if (!switchlessArgExists) {
                _errorMsg += sformatln("Unexpected value: \"{}\"", argument);
                failed = true;
                continue;
            }
            // A bare value is rewritten as a switch with an empty name: "a:b.txt" becomes the name
            // "" and the suffix ":a:b.txt". The whole argument is used, because splitArg may have
            // cut it at a ":", "+" or "-".
            split.name = args[switchlessArg]->name;
            split.suffix = ":" + argument;
        }
        const ParseArgResult result = parseArg(argument, split.name, split.suffix);
        switch (result) {
        case ParseArgResult::Done:
            break;
        case ParseArgResult::NotFound:
        case ParseArgResult::Error:
            // The loop goes on after a failure, so the user sees the faults of all arguments in
            // one run.
            failed = true;
            break;
        default:
            throw util::Exception(sformat("Unexpected ParseArgResult: ({})", result));
        }
    }

    // Runs even after a failure, so missing switches are reported along with bad ones.
    if (!verify())
        failed = true;
    _success = !failed;
    return _success;
}

void CmdLineParser::ensureValid() const {
    for (const auto& arg : args)
        arg->ensureValid();
}

void CmdLineParser::populateLookup() {
    // The nameless argument is entered under "", the name parse gives to bare values. Entries are
    // only added here, so parse is meant to run once per parser: a second run would meet its own
    // names and throw.
    for (const auto& arg : args) {
        addToArgLookup(arg->name, arg);
        if (!arg->altName.empty())
            addToArgLookup(arg->altName, arg);
    }
}

void CmdLineParser::genDefaultValues() {
    for (const auto& arg : args)
        arg->genDefaultValue();
}

void CmdLineParser::addToArgLookup(const std::string& argName, const std::shared_ptr<Arg>& arg) {
    // Names and alternative names share one lookup, so a switch whose altName equals its own name
    // is refused too.
    if (argLookup.contains(argName))
        throw util::Exception(sformat("Argument name \"{}\" defined more than once.", argName));
    argLookup[argName] = arg;
}

CmdLineParser::SplitArg CmdLineParser::splitArg(std::string_view argument) {
    SplitArg split;
    std::string_view rest;
    // Tested before the single dash, which would leave "--s" with an empty name and the suffix
    // "-s". An argument of one character matches no branch and keeps an empty name.
    if (argument.size() > 2 && argument.starts_with("--")) {
        split.prefix = Prefix::DoubleDash;
        rest = argument.substr(2);
    } else if (argument.size() >= 2) {
        if (argument[0] == '-' || argument[0] == '/') {
            split.prefix = argument[0] == '-' ? Prefix::SingleDash : Prefix::Slash;
            rest = argument.substr(1);
        } else {
            rest = argument;
        }
    }
    // Only the first of these characters cuts, and it stays in the suffix: "/s:a-b" gives "s" and
    // ":a-b", "-v+" gives "v" and "+". Without one, the whole rest is the name.
    const size_t end = rest.find_first_of(":+-");
    split.name = std::string(rest.substr(0, end));
    if (end != std::string_view::npos)
        split.suffix = std::string(rest.substr(end));
    // Absolute paths on this system begin with "/" too; a name no switch can bear (one with a
    // "/" or a ".") marks a value, not a switch.
    if (split.prefix == Prefix::Slash && !isValidArgName(split.name))
        return SplitArg{Prefix::Invalid, std::string(argument), {}};
    return split;
}

bool CmdLineParser::isPathNotSwitch(const std::string& argument, const SplitArg& split) const {
    // A name cut at a ":", "+" or "-" may be a folder's ("/my-tables/calc.cgt"): a switch
    // nobody declared is taken for a path when the argument goes on into a folder or names an
    // existing file, so that only a bare "/foo" is reported as an unknown switch.
    if (split.prefix != Prefix::Slash)
        return false;
    // The search starts at 1 to pass over the leading "/", which every argument reaching this
    // point has.
    const bool goesIntoFolder = argument.find('/', 1) != std::string::npos;
    // The nameless argument's empty name is no switch a user types: "/-lead/calc.cgt" and
    // "/:lead/calc.cgt" are paths, while "/:x" still gives it the value "x".
    if (split.name.empty() && goesIntoFolder)
        return true;
    // A declared name wins over a path: with a switch "my", the argument "/my-tables/calc.cgt" is
    // that switch with the suffix "-tables/calc.cgt".
    if (argLookup.contains(split.name))
        return false;
    if (goesIntoFolder)
        return true;
    // With an error_code, a path that cannot be examined counts as not existing and does not
    // throw.
    std::error_code error;
    return std::filesystem::exists(argument, error);
}

CmdLineParser::ParseArgResult CmdLineParser::parseArg(const std::string& argument,
                                                      const std::string& argName,
                                                      std::string_view suffix) {
    const auto found = argLookup.find(argName);
    if (found == argLookup.end()) {
        _errorMsg += sformatln("Unknown switch: \"{}\"", argument);
        return ParseArgResult::NotFound;
    }
    Arg& arg = *found->second;
    bool malformed = false;
    // A value needs the ":" and at least one character after it, so "/s", "/s:" and "/s-5" give
    // none. The result is a view into the suffix, which parse keeps alive during the call.
    const auto valueText = [&]() -> std::optional<std::string_view> {
        if (suffix.size() < 2 || suffix[0] != ':')
            return std::nullopt;
        return util::stripBlanks(suffix.substr(1));
    };

    // Flags come first and skip valueText, since they alone may appear without a value.
    if (holds<bool>(arg.value)) {
        const auto flag = parseFlag(suffix);
        malformed = !flag || !storeValue<bool>(arg.value, *flag);
    } else if (holds<std::string>(arg.value)) {
        const auto text = valueText();
        const auto stored = text ? textValue(*text, arg.toLower) : std::nullopt;
        if (stored) {
            // The check sees the text after lower-casing, so the allowed values of a lower-casing
            // switch have to be written in lower case.
            malformed = !isAllowed(arg.allowableValues, *stored);
            storeValue<std::string>(arg.value, *stored);
        } else {
            malformed = true;
        }
    } else if (holds<int32_t>(arg.value)) {
        const auto text = valueText();
        const auto number = text ? parseNumber(*text) : std::nullopt;
        if (number) {
            malformed = !isAllowed(arg.allowableValues, *number);
            storeValue<int32_t>(arg.value, *number);
        } else {
            malformed = true;
        }
    } else {
        // Reached only by a box type that ensureValid lets through but this chain does not handle.
        throw util::Exception("Internal Error: Failed to process an Arg.value type that hasn't "
                              "been set as unsupported.");
    }

    // Set for a malformed value as well, so that a required switch given wrongly is reported as
    // invalid and not also as missing.
    arg.isSet = true;
    if (!malformed)
        return ParseArgResult::Done;
    // HandleMalformedArgument
    _errorMsg += sformatln("Invalid value: \"{}\"", argument);
    return ParseArgResult::Error;
}

bool CmdLineParser::verify() {
    bool complete = true;
    for (const auto& arg : args) {
        if (!arg->isRequired || arg->isSet)
            continue;
        // A nameless argument has nothing to show as its name, so its type stands in, for example
        // "<text>".
        const std::string shown = arg->name.empty() ? "<" + getArgTypeName(*arg) + ">" : arg->name;
        _errorMsg += sformatln("Missing switch: {} ({})", shown, arg->desc);
        complete = false;
    }
    return complete;
}

// ---- CmdLineParser: usage texts ----

std::string CmdLineParser::getArgTypeName(const Arg& arg) const {
    static const std::map<std::string, std::string, std::less<>> words = {
        {"string", "text"}, {"string[]", "text[]"}, {"char[]", "text"}, {"char[][]", "text[]"},
        {"bool", "flag"},   {"bool[]", "flag[]"},   {"int", "num"},     {"int[]", "num[]"},
    };
    const std::string boxName = getRefBoxTypeName(arg.value.get());
    // A type without a word of its own is shown under its box name.
    const auto word = words.find(boxName);
    return word == words.end() ? boxName : word->second;
}

std::string CmdLineParser::getUsage(int32_t width) const {
    std::string result = "Switches:\n(Prefixes can be '/', '-' or '--')\n('[]' means multiple "
                         "switches are accepted)\n";
    // The names column is built into the pattern, since its width is only known now.
    const std::string pattern = "{}{,-" + sformat("{}", width) + "}{}{}\n";
    // Two texts are filled side by side, so each group keeps the order of declaration even when
    // basic and advanced switches were added mixed.
    std::string basic;
    std::string advanced;
    for (const auto& arg : args) {
        const std::string defaultText = summaryDefault(arg->defaultValue);
        const std::string defaultPart =
            defaultText.empty() ? "" : sformat(" (default: {})", defaultText);
        const std::string requiredPart = arg->isRequired ? "(Required) " : "";
        const std::string typeTag = "<" + getArgTypeName(*arg) + ">";
        // A flag is recognized by its recorded default, not by its value. A required flag has no
        // default and so is shown with ":<flag>".
        const std::string valuePart = boxOf<bool>(arg->defaultValue) ? "" : ":" + typeTag;
        // A number named "s" with the alternative "size" is shown as "/s:<num>, /size:<num>".
        std::string names = arg->name.empty() ? typeTag : "/" + arg->name + valuePart;
        if (!arg->altName.empty())
            names += ", /" + arg->altName + valuePart;
        (arg->isAdvanced ? advanced : basic) +=
            sformat(pattern, "  ", names + " ", requiredPart + arg->desc, defaultPart);
    }
    // Headings help only when there are two groups; with one, its lines follow the introduction
    // directly.
    if (!basic.empty() && !advanced.empty()) {
        basic = "\nBasic: \n" + basic;
        advanced = "\nAdvanced: \n" + advanced;
    }
    return result + basic + advanced;
}

std::string CmdLineParser::getDetailedUsage() const {
    std::string result = "Switches: (prefixes can be '/', '-' or '--')\n";
    std::string basic;
    std::string advanced;
    for (const auto& arg : args) {
        std::string names = arg->name.empty() ? "" : "/" + arg->name;
        if (!arg->altName.empty())
            names += ", /" + arg->altName;
        if (!names.empty())
            names += " ";
        std::string head = names + "(" + getArgTypeName(*arg) + "), ";
        head += arg->isRequired ? "Required" : "Optional";
        if (arg->isSwitchless)
            head += ", Nameless";
        if (arg->toLower)
            head += ", Case-Insensitive";
        head += arg->isAdvanced ? ", Advanced" : ", Basic";
        // A required switch has no recorded default, so the entry is left out instead of ending in
        // an empty one.
        if (!arg->isRequired)
            head += ", Default: " + detailedDefault(arg->defaultValue);
        (arg->isAdvanced ? advanced : basic) += "\n" + head + "\n" + sformat("{}\n", arg->desc);
    }
    // switchTypesMsg is read from the parser, so a program that changes it changes the end of this
    // text.
    return result + basic + advanced + "\n" + switchTypesMsg;
}

} // namespace kellorn
