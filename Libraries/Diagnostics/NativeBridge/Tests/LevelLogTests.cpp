// The level-gated log as the toolkit's callers use it: per level and kind whether the message is
// dropped, logged with which log type (both arguments in its text) or raised, and the native severity
// of each level.
#include "Libraries/Diagnostics/NativeBridge/BridgeLog.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DiagnosticsTests::LevelLogTestsCpp
{
using OstrevanDiagnostics::BridgeLog;
using ScriptRuntime::Ref;
// The engine's log kinds, as its log capture records them (not the script API's).
using ::LogType;

namespace
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

enum class Outcome
{
    Dropped,
    Logged,
    Raised,
};

enum class Kind
{
    Error,
    Warning,
    Info,
};

void Send(Kind kind, int32_t level)
{
    switch (kind)
    {
    case Kind::Error:
        return BridgeLog::Error(level, Text("Source"), Text("the text"));
    case Kind::Warning:
        return BridgeLog::Warning(level, Text("Source"), Text("the text"));
    case Kind::Info:
        return BridgeLog::Debug(level, Text("Source"), Text("the text"));
    }
}
} // namespace

class LevelLogTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(LevelLogTest, EachLevelDropsLogsWithItsTypeOrRaisesEachKind)
{
    struct Case
    {
        int32_t level;
        Kind kind;
        Outcome outcome;
        LogType type = LogType::Log;
    };
    const std::vector<Case> cases = {
        {0, Kind::Error, Outcome::Dropped},
        {0, Kind::Warning, Outcome::Dropped},
        {0, Kind::Info, Outcome::Dropped},
        {1, Kind::Error, Outcome::Logged, LogType::Error},
        {1, Kind::Warning, Outcome::Dropped},
        {1, Kind::Info, Outcome::Dropped},
        {2, Kind::Error, Outcome::Raised},
        {2, Kind::Warning, Outcome::Dropped},
        {2, Kind::Info, Outcome::Dropped},
        {3, Kind::Error, Outcome::Logged, LogType::Error},
        {3, Kind::Warning, Outcome::Dropped},
        {4, Kind::Error, Outcome::Logged, LogType::Error},
        {4, Kind::Warning, Outcome::Logged, LogType::Warning},
        {4, Kind::Info, Outcome::Dropped},
        {5, Kind::Error, Outcome::Logged, LogType::Error},
        {5, Kind::Warning, Outcome::Logged, LogType::Warning},
        {5, Kind::Info, Outcome::Logged, LogType::Log},
        {6, Kind::Error, Outcome::Dropped},
        {-1, Kind::Warning, Outcome::Dropped},
        {9, Kind::Info, Outcome::Dropped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", kind " << static_cast<int>(c.kind));
        m_Log.Clear();
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { Send(c.kind, c.level); });
        EXPECT_EQ(raised.className, c.outcome == Outcome::Raised ? "Exception" : "");
        if (c.outcome == Outcome::Raised)
            EXPECT_NE(raised.message.find("the text"), std::string::npos);
        std::vector<LogType> types;
        for (const ::CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::string(entry.message.c_str()).find("Source") != std::string::npos &&
                std::string(entry.message.c_str()).find("the text") != std::string::npos)
                types.push_back(entry.type);
        EXPECT_EQ(types, c.outcome == Outcome::Logged ? std::vector<LogType>{c.type} : std::vector<LogType>{});
    }
}

TEST(LevelLog, SeverityFollowsTheLevel)
{
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {9, 3}};
    for (const auto& [level, severity] : cases)
        EXPECT_EQ(BridgeLog::ToNativeLevel(level), severity) << level;
}
} // namespace DiagnosticsTests::LevelLogTestsCpp
