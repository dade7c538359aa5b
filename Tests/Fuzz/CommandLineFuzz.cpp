// The process's command line as start-up keeps it: arbitrary arguments (element 0 included), then
// option queries by every name the arguments spell, by the names start-up reads, and by names in
// other letter cases. Checks presence, the values of the first occurrence, the values of every
// occurrence and the first value against a plain reading of the rules, and the run flags derived
// from them.
//
// Input: arguments separated by NUL bytes.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/Argv.h"

#include <string>
#include <vector>

namespace CommandLineFuzz
{
// Bounds the work of one input: each argument adds up to two names, each name is checked in two
// spellings, and each check scans the whole list several times.
constexpr size_t kMaxArguments = 64;

// Folds only A to Z, so the result depends on no locale and bytes above 127 must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Exactly one dash is taken off: "--x" is the option "-x", and a lone "-" is the option with the
// empty name.
bool IsOptionNamed(const std::string& argument, const std::string& name)
{
    return !argument.empty() && argument[0] == '-' && SameIgnoringCase(argument.substr(1), name);
}

// What may follow an option as its value: not empty, and not "-" followed by a non-digit.
bool IsValue(const std::string& argument)
{
    if (argument.empty())
        return false;
    // A lone "-" and "-5" both count as values, while "-x" ends a list of values.
    return argument[0] != '-' || argument.size() == 1 || (argument[1] >= '0' && argument[1] <= '9');
}

// Values of the first occurrence only, up to the first argument that is not a value. For "-a 1 -5
// -b 2" the name "a" gives "1" and "-5".
std::vector<std::string> ModelValues(const std::vector<std::string>& arguments, const std::string& name)
{
    std::vector<std::string> values;
    size_t i = 0;
    while (i < arguments.size() && !IsOptionNamed(arguments[i], name))
        ++i;
    // The increment steps over the option itself. If none was found, i is already the size and
    // moves past it, so the loop does not run and the list stays empty.
    for (++i; i < arguments.size() && IsValue(arguments[i]); ++i)
        values.push_back(arguments[i]);
    return values;
}

// One entry per occurrence, empty where no value follows, so "-a 1 -a" gives {"1"} and {}.
std::vector<std::vector<std::string>> ModelEveryValues(const std::vector<std::string>& arguments, const std::string& name)
{
    std::vector<std::vector<std::string>> occurrences;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (!IsOptionNamed(arguments[i], name))
            continue;
        std::vector<std::string>& values = occurrences.emplace_back();
        // Scans with its own index, so the outer loop still visits the values. In "-a -5 x" the
        // "-5" is a value of "a" and also an option named "5" with the value "x".
        for (size_t v = i + 1; v < arguments.size() && IsValue(arguments[v]); ++v)
            values.push_back(arguments[v]);
    }
    return occurrences;
}

bool ModelHas(const std::vector<std::string>& arguments, const std::string& name)
{
    for (const std::string& argument : arguments)
        if (IsOptionNamed(argument, name))
            return true;
    return false;
}

// Expects the same arguments to have been handed to ParseCommandLineOptions already, since the
// queries read that state.
void CheckName(const std::vector<std::string>& arguments, const std::string& name)
{
    FUZZ_CHECK(HasARGV(name.c_str()) == ModelHas(arguments, name));
    const std::vector<std::string> expected = ModelValues(arguments, name);
    const dynamic_array<core::string> values = GetValuesForARGV(name.c_str());
    FUZZ_CHECK(values.size() == expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        FUZZ_CHECK(values[i].view() == expected[i]);
    const std::vector<std::vector<std::string>> every = ModelEveryValues(arguments, name);
    const std::vector<dynamic_array<core::string>> occurrences = GetValuesForEveryARGV(name.c_str());
    FUZZ_CHECK(occurrences.size() == every.size());
    for (size_t o = 0; o < occurrences.size() && o < every.size(); ++o)
    {
        FUZZ_CHECK(occurrences[o].size() == every[o].size());
        for (size_t i = 0; i < occurrences[o].size() && i < every[o].size(); ++i)
            FUZZ_CHECK(occurrences[o][i].view() == every[o][i]);
    }
    const core::string first = GetFirstValueForARGV(name.c_str());
    // Empty stands for both a missing option and one without values; it cannot be a value itself,
    // as IsValue refuses empty arguments.
    FUZZ_CHECK(first.view() == (expected.empty() ? std::string() : expected[0]));
}
} // namespace CommandLineFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CommandLineFuzz;
    FuzzInput input(data, size);
    // Kept until the next input: the command line is referenced, not copied.
    static std::vector<std::string> s_Arguments;
    static std::vector<const char*> s_Argv;
    s_Arguments.clear();
    while (!input.IsEmpty() && s_Arguments.size() < kMaxArguments)
        s_Arguments.push_back(input.Until(0));
    s_Argv.clear();
    // Pointers are taken only once the list is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const std::string& argument : s_Arguments)
        s_Argv.push_back(argument.c_str());
    ParseCommandLineOptions(static_cast<int>(s_Argv.size()), s_Argv.data());

    std::vector<std::string> names = {"batchmode", "headless", "nographics", "runTests", "runEditorTests",
                                      "runNativeTests", "automated", "stackTraceLogType", "forceFullStacktrace",
                                      "", "-"};
    for (const std::string& argument : s_Arguments)
    {
        // The whole argument as a name: "-x" is then found only if "--x" was given too.
        names.push_back(argument);
        if (!argument.empty())
            names.push_back(argument.substr(1));
    }
    // A copy, since the loop body changes the name to upper case for the second check.
    for (std::string name : names)
    {
        CheckName(s_Arguments, name);
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        CheckName(s_Arguments, name);
    }

    const bool batch = ModelHas(s_Arguments, "batchmode");
    const bool automated = ModelHas(s_Arguments, "automated");
    const bool tests = ModelHas(s_Arguments, "runTests") || ModelHas(s_Arguments, "runEditorTests") ||
                       ModelHas(s_Arguments, "runNativeTests");
    FUZZ_CHECK(IsBatchmode() == batch);
    FUZZ_CHECK(IsInteractiveSession() == (!batch && !automated && !tests));
    // "nographics" counts only together with "batchmode". The boot configuration's key is asked
    // for directly, as it does not come from the arguments.
    FUZZ_CHECK(IsHeadless() == (ModelHas(s_Arguments, "headless") ||
                                (batch && ModelHas(s_Arguments, "nographics")) || BootConfig::HasGlobalKey("headless")));
    FUZZ_CHECK(HasARGV(nullptr) == false && GetValuesForARGV(nullptr).empty());

    // Drops the references to the static lists before the next input clears them, and shows that
    // an empty command line leaves no option set.
    ParseCommandLineOptions(0, nullptr);
    FUZZ_CHECK(!HasARGV("batchmode") && !IsBatchmode());
    return 0;
}
