// Parses a program's command line against switches the program declares beforehand. Each
// switch writes through a boxed value into one of the program's own variables. Mistakes on the
// command line are collected as lines of text; mistakes in the declarations throw.
#pragma once

#include "kellorn/refbox.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kellorn {

/// Bit flags for `CmdLineParser::addArg`, combined with `|`.
enum class ArgFlag : uint32_t { Optional = 0, Required = 1, ToLower = 8, Advanced = 16 };

constexpr ArgFlag operator|(ArgFlag a, ArgFlag b) {
    return static_cast<ArgFlag>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool hasFlag(ArgFlag flags, ArgFlag bit) {
    return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(bit)) != 0;
}

/// One declared switch. The value may be any shared object so that a wrong one is refused at
/// run time with a clear message; only the six boxes of `RefBox` are accepted.
class Arg {
public:
    template <typename V>
    Arg(std::shared_ptr<V> box, std::string name, std::string desc)
        : Arg(asBox(std::move(box)), std::move(name), std::move(desc), Checked{}) {}
    Arg(std::nullptr_t, std::string name, std::string desc)
        : Arg(std::shared_ptr<RefBoxBase>(), std::move(name), std::move(desc), Checked{}) {}
    virtual ~Arg() = default;

    /// Throws kellorn::util::Exception for a value that is not one of the six boxes and for an
    /// invalid `name` or `altName`.
    virtual void ensureValid() const;
    /// For an optional switch, keeps a copy of the bound variable's current value.
    void genDefaultValue();

    std::string name;    ///< empty for the nameless argument
    std::string altName; ///< a second name; empty when none
    std::string desc;
    bool isSwitchless = false;
    bool isRequired = false;
    bool arrayUnique = false; ///< declared for completeness; nothing reads it
    bool toLower = false;
    bool isAdvanced = false;
    std::shared_ptr<RefBoxBase> value;
    std::shared_ptr<RefBoxBase> defaultValue;
    /// When not empty, the only accepted values: boxes of the switch's element type.
    std::vector<std::shared_ptr<RefBoxBase>> allowableValues;
    bool isSet = false;

private:
    struct Checked {};
    Arg(std::shared_ptr<RefBoxBase> box, std::string name, std::string desc, Checked);

    template <typename V> static std::shared_ptr<RefBoxBase> asBox(std::shared_ptr<V> box) {
        if constexpr (std::is_base_of_v<RefBoxBase, V>)
            return std::static_pointer_cast<RefBoxBase>(std::move(box));
        else if constexpr (std::is_polymorphic_v<V>)
            return std::dynamic_pointer_cast<RefBoxBase>(std::move(box));
        else
            return nullptr;
    }

    static void ensureValidName(const std::string& argName);
};

/// Declared switches, the parse of one command line and the usage texts built from them.
class CmdLineParser {
public:
    enum class Prefix { Invalid = 0, DoubleDash = 1, SingleDash = 2, Slash = 3 };
    enum class ParseArgResult { Done = 0, NotFound = 1, Error = 2 };

    /// The pieces of one argument: "/dir:C:/out" is Slash, "dir", ":C:/out".
    struct SplitArg {
        Prefix prefix = Prefix::Invalid;
        std::string name;
        std::string suffix;
    };

    CmdLineParser();
    virtual ~CmdLineParser() = default;

    /// The result of the last `parse`; false before any.
    virtual bool success() const { return _success; }
    void success(bool value) { _success = value; }
    /// The collected error lines, each ending in "\n".
    virtual std::string errorMsg() const { return _errorMsg; }
    void errorMsg(std::string value) { _errorMsg = std::move(value); }

    /// Declares a switch; an arg with an empty name becomes the nameless argument.
    virtual void addArg(std::shared_ptr<Arg> arg, ArgFlag flags);
    /// Parses the arguments, the program's name first. Command-line mistakes are collected in
    /// `errorMsg`; declaration mistakes throw kellorn::util::Exception.
    virtual bool parse(const std::vector<std::string>& arguments);

    /// "text", "flag", "num" (with "[]" for lists) for the switch's value box.
    virtual std::string getArgTypeName(const Arg& arg) const;
    /// One aligned line per switch; `width` is the width of the names column.
    virtual std::string getUsage(int32_t width) const;
    /// Every switch described in full, then the explanation of the switch types.
    virtual std::string getDetailedUsage() const;

    /// True when every character is an ASCII letter or digit, "_" or "?".
    static bool isValidArgName(std::string_view name);
    static SplitArg splitArg(std::string_view argument);

protected:
    void ensureValid() const;
    void populateLookup();
    void genDefaultValues();
    void addToArgLookup(const std::string& argName, const std::shared_ptr<Arg>& arg);
    /// A "/" argument whose name no switch bears is a path when it holds a further "/" or names
    /// an existing file ("/my-tables/calc.cgt", "/a:b/c.cgt"); one with an empty name is a path
    /// when it holds a further "/" ("/-lead/calc.cgt").
    bool isPathNotSwitch(const std::string& argument, const SplitArg& split) const;
    ParseArgResult parseArg(const std::string& argument, const std::string& argName,
                            std::string_view suffix);
    bool verify();

    std::vector<std::shared_ptr<Arg>> args;
    std::map<std::string, std::shared_ptr<Arg>> argLookup;
    bool switchlessArgExists = false;
    uint32_t switchlessArg = 0;
    bool _success = false;
    std::string _errorMsg;
    const std::string switchTypesMsg;
};

} // namespace kellorn
