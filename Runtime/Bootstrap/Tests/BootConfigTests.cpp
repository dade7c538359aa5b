#include "Runtime/Bootstrap/BootConfig.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BootConfigTestsLocal
{
// "key{v1}{v2},other" — keys in order, each value in braces, so "a" (no value) and "a{}" (one
// empty value) differ.
std::string Dump(const BootConfig& config)
{
    std::string out;
    for (size_t i = 0; i < config.GetKeyCount(); ++i)
    {
        const char* key = config.GetKeyName(i);
        if (i > 0)
            out += ",";
        out += key;
        for (size_t v = 0; v < config.GetValueCount(key); ++v)
            out += std::string("{") + config.GetValue(key, v) + "}";
    }
    return out;
}

std::string Describe(const std::vector<const char*>& arguments)
{
    std::string out;
    for (const char* argument : arguments)
        out += std::string(" '") + (argument ? argument : "(null)") + "'";
    return out;
}

// The global configuration is shared by the whole test binary: every test that fills it empties it.
struct GlobalConfigGuard
{
    GlobalConfigGuard() { GetBootConfig().Clear(); }
    ~GlobalConfigGuard() { GetBootConfig().Clear(); }
};

// A fresh folder under the system's temporary folder, removed with its files afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/bootconfig-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            m_Path = buffer.data();
    }
    ~TempFolder()
    {
        for (auto it = m_Files.rbegin(); it != m_Files.rend(); ++it)
        {
            if (unlink(it->c_str()) != 0)
                rmdir(it->c_str());
        }
        if (!m_Path.empty())
            rmdir(m_Path.c_str());
    }
    const std::string& Path() const { return m_Path; }

    std::string MakeFolder(const std::string& name)
    {
        std::string path = m_Path + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        m_Files.push_back(path);
        return path;
    }
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = m_Path + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr)
        {
            EXPECT_EQ(fwrite(content.data(), 1, content.size(), file), content.size());
            fclose(file);
        }
        m_Files.push_back(path);
        return path;
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

TEST(BootConfig, ParsesKeyValueLinesWhenReadingText)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"\n\n \t\r\n", ""},                               // blank lines give no key
        {"a=1\nb = two words \t \n", "a{1},b{two words}"}, // blanks around keys and values dropped
        {"a=", "a{}"},                                     // one empty value
        {"x=  \t ", "x{}"},
        {"a=1\na=2", "a{1}{2}"},    // repeated key collects values
        {"A=1\na=2", "A{1}{2}"},    // case-insensitive, first spelling kept
        {"flag\nb=1", "flag,b{1}"}, // a key without "=" has no value
        {"flag", "flag"},           // ... also on a last line without newline
        {"=x", "{x}"},              // the empty-named key
        {"  =  ", "{}"},
        {"a=1\r\nb=2\r\n", "a{1},b{2}"},               // CRLF line ends
        {"a=1\rb=2\vc=3\fd=4", "a{1},b{2},c{3},d{4}"}, // every line-end character
        {"  key with space  =  v a l \n", "key with space{v a l}"},
        {"a = b = c", "a{b = c}"}, // only the first "=" splits
        {"a\t=\t1\t", "a{1}"},
        {"-x=1", "-x{1}"}, // file keys are taken as written
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        BootConfig config;
        config.InitFromText(nullptr, 0, c.text);
        EXPECT_EQ(Dump(config), c.expected);
    }
}

TEST(BootConfig, MergesArgumentsAsOptionsAndValuesWhenAddingArguments)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"-batchmode"}, "batchmode"},
        {{"-key", "1", "2"}, "key{1}{2}"},
        {{"-5"}, "{-5}"},                 // a negative number is a value
        {{"-"}, "{-}"},                   // so is a lone dash
        {{"--flag"}, "-flag"},            // only the first dash is stripped
        {{"v1", "-a", "x"}, "{v1},a{x}"}, // values before any option
        {{"-a", "-5", "-", "", "x"}, "a{-5}{-}{}{x}"},
        {{"-a", "1", "-A", "2"}, "a{2}"},                      // a repeated option replaces the values
        {{"-\xC3\xA9t\xC3\xA9", "1"}, "\xC3\xA9t\xC3\xA9{1}"}, // a byte >= 0x80 after "-" is no digit
        {{"-a", nullptr, "1"}, "a{1}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arguments:" << Describe(c.arguments));
        BootConfig config;
        config.AddArguments(c.arguments.data(), c.arguments.size());
        EXPECT_EQ(Dump(config), c.expected);
    }
}

TEST(BootConfig, CommandLineOverridesFileWhenBothNameAKey)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"A=1", {"-a"}, "A"}, // the option drops the file's values
        {"a=1\nb=2", {"-b", "3"}, "a{1},b{3}"},
        {"a=1\na=2", {"-a", "3", "4"}, "a{3}{4}"},
        {"a=1", {"-c", "x"}, "a{1},c{x}"},            // new keys come after the file's
        {"a=1\n\n\n", {"-z"}, "a{1},z"},              // trailing blank lines
        {"a=1\nlast", {"-z", "1"}, "a{1},last,z{1}"}, // last line without "=" nor newline
        {"a=1", {"5"}, "a{1},{5}"},                   // leading values go to the empty key
        {"=x", {"y"}, "{x}{y}"},                      // ... which the file may have named too
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "' arguments:" << Describe(c.arguments));
        BootConfig config;
        config.InitFromText(c.arguments.data(), c.arguments.size(), c.text);
        EXPECT_EQ(Dump(config), c.expected);
    }
}

TEST(BootConfig, ReplacesEverythingWhenReadingTextAgain)
{
    BootConfig config;
    config.InitFromText(nullptr, 0, "a=1\nb=2");
    config.InitFromText(nullptr, 0, "c=3");
    EXPECT_EQ(Dump(config), "c{3}");
}

TEST(BootConfig, AppendAndSetFollowTheirRulesWhenCalledDirectly)
{
    BootConfig config;
    config.Append(nullptr, "ignored");
    config.Set(nullptr, "ignored");
    EXPECT_EQ(config.GetKeyCount(), 0u);

    config.Append("a", nullptr); // key only
    config.Append("b", "1");
    config.Append("B", "2");
    EXPECT_EQ(Dump(config), "a,b{1}{2}");

    config.Set("b", "3"); // drops 1 and 2
    config.Set("a", "x");
    config.Set("c", nullptr);
    EXPECT_EQ(Dump(config), "a{x},b{3},c");

    config.Set("A", nullptr); // values removed, key kept in place
    EXPECT_EQ(Dump(config), "a,b{3},c");

    config.Append("", "e");
    EXPECT_TRUE(config.HasKey(""));
    EXPECT_EQ(Dump(config), "a,b{3},c,{e}");
}

TEST(BootConfig, AnswersLookupsWhenKeysAreMissingOrShort)
{
    BootConfig config;
    config.InitFromText(nullptr, 0, "Flag\nlist=1\nlist=2\n");

    EXPECT_TRUE(config.HasKey("flag"));
    EXPECT_TRUE(config.HasKey("FLAG"));
    EXPECT_FALSE(config.HasKey("fla"));
    EXPECT_FALSE(config.HasKey("flags"));
    EXPECT_FALSE(config.HasKey(nullptr));
    EXPECT_FALSE(config.HasKey(""));

    EXPECT_EQ(config.GetValue("flag", 0), nullptr); // present, no values
    EXPECT_STREQ(config.GetValue("LIST", 0), "1");
    EXPECT_STREQ(config.GetValue("list", 1), "2");
    EXPECT_EQ(config.GetValue("list", 2), nullptr);
    EXPECT_EQ(config.GetValue("missing", 0), nullptr);
    EXPECT_EQ(config.GetValue(nullptr, 0), nullptr);
    EXPECT_EQ(config.GetKeyName(2), nullptr);

    config.Clear();
    EXPECT_EQ(config.GetKeyCount(), 0u);
    EXPECT_FALSE(config.HasKey("list"));
    config.Append("after", "clear"); // still usable after clearing
    EXPECT_EQ(Dump(config), "after{clear}");
}

TEST(BootConfig, StartsFromArgumentsAloneWhenInitialisedFromCommandLine)
{
    GlobalConfigGuard guard;
    GetBootConfig().Append("stale", "1");
    const char* arguments[] = {"-batchmode", "-x", "1"};
    BootConfig::InitFromCommandLine(arguments, 3);
    EXPECT_EQ(Dump(GetBootConfig()), "batchmode,x{1}");
    EXPECT_TRUE(BootConfig::HasGlobalKey("BATCHMODE"));

    BootConfig::InitFromCommandLine(nullptr, 0);
    EXPECT_EQ(Dump(GetBootConfig()), "");
}

TEST(BootConfig, ReadsTheFileAndMergesArgumentsWhenTheFileExists)
{
    GlobalConfigGuard guard;
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    folder.MakeFolder("Data");
    folder.Write("Data/boot.config", "gfx-jobs-sync=on\r\nwait-for-native-debugger=0\r\nflag\r\n");

    const char* arguments[] = {"-FLAG", "yes", "-extra"};
    LogCapture capture;
    EXPECT_TRUE(BootConfig::InitFromFile(arguments, 3, "%s/%s/%s", folder.Path().c_str(), "Data", "boot.config"));
    EXPECT_EQ(Dump(GetBootConfig()), "gfx-jobs-sync{on},wait-for-native-debugger{0},flag{yes},extra");
    EXPECT_TRUE(capture.GetConsoleText().empty());
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(BootConfig, KeepsTheConfigurationAndLogsNothingWhenTheFileCannotBeRead)
{
    GlobalConfigGuard guard;
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string directory = folder.MakeFolder("boot.config"); // a folder where the file should be
    const std::string tooLong = folder.Path() + "/" + std::string(5000, 'x');

    struct Case
    {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing file", folder.Path() + "/Data/boot.config"},
        {"directory", directory},
        {"path longer than the system allows", tooLong},
    };
    const char* arguments[] = {"-fromArgs"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetBootConfig().Clear();
        GetBootConfig().Append("kept", "1");
        LogCapture capture;
        EXPECT_FALSE(BootConfig::InitFromFile(arguments, 1, "%s", c.path.c_str()));
        EXPECT_EQ(Dump(GetBootConfig()), "kept{1}");
        EXPECT_TRUE(capture.GetConsoleText().empty());
        EXPECT_TRUE(capture.GetEntries().empty());
    }
    EXPECT_FALSE(BootConfig::InitFromFile(arguments, 1, nullptr));
}

TEST(BootConfig, UsesArgumentsOnlyWhenTheFileIsEmpty)
{
    GlobalConfigGuard guard;
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Write("boot.config", "");
    GetBootConfig().Append("stale", "1"); // an empty file still replaces what was there

    const char* arguments[] = {"-a", "1"};
    EXPECT_TRUE(BootConfig::InitFromFile(arguments, 2, "%s", path.c_str()));
    EXPECT_EQ(Dump(GetBootConfig()), "a{1}");

    EXPECT_TRUE(BootConfig::InitFromFile(nullptr, 0, "%s", path.c_str()));
    EXPECT_EQ(Dump(GetBootConfig()), "");
}

TEST(BootConfig, ReadsTheWholeFileWhenItIsAroundOrPastTheStackBuffer)
{
    GlobalConfigGuard guard;
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // The reader switches from a stack buffer to the temporary allocator past 1998 bytes of text;
    // the key on the last line must survive on both sides of that seam.
    const size_t sizes[] = {1997, 1998, 1999, 2000, 100000};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(testing::Message() << "size=" << size);
        const std::string last = "last=end";
        std::string text = "first=1\n";
        text += std::string(size - text.size() - last.size() - 1, ' ');
        text += "\n" + last;
        ASSERT_EQ(text.size(), size);
        const std::string path = folder.Write("big" + std::to_string(size), text);

        EXPECT_TRUE(BootConfig::InitFromFile(nullptr, 0, "%s", path.c_str()));
        EXPECT_EQ(Dump(GetBootConfig()), "first{1},last{end}");
    }
}

TEST(BootConfig, StopsAtTheFirstNulByteWhenTheFileHoldsOne)
{
    GlobalConfigGuard guard;
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Write("boot.config", std::string("a=1\nb=x\0y\nc=3", 14));
    EXPECT_TRUE(BootConfig::InitFromFile(nullptr, 0, "%s", path.c_str()));
    EXPECT_EQ(Dump(GetBootConfig()), "a{1},b{x}");
}
} // namespace BootConfigTestsLocal
