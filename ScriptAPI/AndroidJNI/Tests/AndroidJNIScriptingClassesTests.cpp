// The Java bridge module's script class table over the script runtime: its two optional helper classes
// found over its image without a log entry; without the image every slot null and nothing logged, its
// rows being optional.
#include "Generated/AndroidJNIScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/AndroidJNI/Generated/AndroidJNIScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

namespace AndroidJNIScriptingClassesTests
{
class AndroidJNIScriptingClassesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AndroidJNIScriptingClassesTest() : ScriptAPIFixture({"QuarnEngine.AndroidJNIModule.dll"}) {}
};

TEST_F(AndroidJNIScriptingClassesTest, EveryRowIsFoundWithoutALogEntry)
{
    m_Log.Clear();
    InitAndroidJNIScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    ClassTableRowChecks::ExpectEveryRowFound(*GetAndroidJNIScriptingClasses(), kAndroidJNIScriptingClassRows);
}

class AndroidJNIScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(AndroidJNIScriptingClassesWithoutImageTest, LeavesEverySlotNullAndLogsNothing)
{
    m_Log.Clear();
    InitAndroidJNIScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetAndroidJNIScriptingClasses(), kAndroidJNIScriptingClassRows,
                                                        kAndroidJNIScriptingClassesAssembly, m_Log);
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupAndroidJNIScriptingClasses();
}
} // namespace AndroidJNIScriptingClassesTests
