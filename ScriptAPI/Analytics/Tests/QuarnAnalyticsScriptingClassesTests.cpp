// The analytics module's script class table over the script runtime: its nine rows, all required found
// over its image without a log entry; without the image every slot null and one failure for each
// required row (9).
#include "Generated/QuarnAnalyticsScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

namespace QuarnAnalyticsScriptingClassesTests
{
class QuarnAnalyticsScriptingClassesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    QuarnAnalyticsScriptingClassesTest() : ScriptAPIFixture({"QuarnEngine.QuarnAnalyticsModule.dll"}) {}
};

TEST_F(QuarnAnalyticsScriptingClassesTest, EveryRowIsFoundWithoutALogEntry)
{
    m_Log.Clear();
    InitQuarnAnalyticsScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    ClassTableRowChecks::ExpectEveryRowFound(*GetQuarnAnalyticsScriptingClasses(), kQuarnAnalyticsScriptingClassRows);
}

class QuarnAnalyticsScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(QuarnAnalyticsScriptingClassesWithoutImageTest, EachRequiredRowLogsOnce)
{
    m_Log.Clear();
    InitQuarnAnalyticsScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetQuarnAnalyticsScriptingClasses(), kQuarnAnalyticsScriptingClassRows,
                                                        kQuarnAnalyticsScriptingClassesAssembly, m_Log);
    EXPECT_EQ(m_Log.GetEntries().size(), 9u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupQuarnAnalyticsScriptingClasses();
}
} // namespace QuarnAnalyticsScriptingClassesTests
