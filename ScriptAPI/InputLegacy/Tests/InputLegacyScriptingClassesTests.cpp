// The legacy input module's script class table over the script runtime: the mouse dispatch's two
// methods found over its image without a log entry; without the image every slot null and one failure
// for each required row (2).
#include "Generated/InputLegacyScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Runtime/Input/Generated/InputLegacyScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

namespace InputLegacyScriptingClassesTests
{
class InputLegacyScriptingClassesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    InputLegacyScriptingClassesTest() : ScriptAPIFixture({"QuarnEngine.InputLegacyModule.dll"}) {}
};

TEST_F(InputLegacyScriptingClassesTest, EveryRowIsFoundWithoutALogEntry)
{
    m_Log.Clear();
    InitInputLegacyScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    ClassTableRowChecks::ExpectEveryRowFound(*GetInputLegacyScriptingClasses(), kInputLegacyScriptingClassRows);
}

class InputLegacyScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(InputLegacyScriptingClassesWithoutImageTest, EachRequiredRowLogsOnce)
{
    m_Log.Clear();
    InitInputLegacyScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetInputLegacyScriptingClasses(), kInputLegacyScriptingClassRows,
                                                        kInputLegacyScriptingClassesAssembly, m_Log);
    EXPECT_EQ(m_Log.GetEntries().size(), 2u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupInputLegacyScriptingClasses();
}
} // namespace InputLegacyScriptingClassesTests
