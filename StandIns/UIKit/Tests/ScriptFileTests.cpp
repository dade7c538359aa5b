// The replay scripts' one reader: lines numbered from 1 (a final line end starts none), each split into
// words once its comment is dropped, and a refusal naming the source, the line and the kind of script.
#include "StandIns/UIKit/ScriptFile.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ScriptLineReader, SplitsEachLineIntoItsWordsBeforeItsCommentAndNumbersTheLines)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string text;
        std::vector<std::vector<std::string>> lines; // the words of each line, in order
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {{}}},
        {"a b\n", {{"a", "b"}}},
        {"a b", {{"a", "b"}}},
        {"  a\tb\r\n\n# all comment\nc#d e\n", {{"a", "b"}, {}, {}, {"c"}}},
        {"x \0y # z"s, {{"x", "\0y"s}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScriptLineReader reader(c.text.data(), c.text.size(), "test.txt", "test script");
        std::vector<std::vector<std::string>> lines;
        while (reader.NextLine())
        {
            EXPECT_EQ(reader.GetLineNumber(), static_cast<int32_t>(lines.size() + 1));
            std::vector<std::string> words;
            for (std::string_view word : reader.GetWords())
                words.emplace_back(word);
            lines.push_back(words);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(reader.NextLine()) << "the end stays the end";
    }
}

TEST(ScriptLineReader, RefusesWithTheSourceTheLineAndTheKindOfScript)
{
    const std::string text = "first\nsecond # with a comment\n";
    ScriptLineReader reader(text.data(), text.size(), "moves.txt", "touch script");
    ASSERT_TRUE(reader.NextLine());
    ASSERT_TRUE(reader.NextLine());
    EXPECT_EQ(reader.GetLine(), "second # with a comment") << "the line as written, without its end";
    LogCapture log;
    EXPECT_FALSE(reader.Refuse("it does not read"));
    EXPECT_TRUE(log.HasEntryContaining("moves.txt:2: it does not read; the touch script is not used"))
        << log.GetConsoleText().c_str();
}
