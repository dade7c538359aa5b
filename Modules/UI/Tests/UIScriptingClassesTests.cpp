// The canvas module's script class table over the canvas image: its one row, the will-render call the
// canvas manager makes, found without a log entry; without the image, one failure naming the method.
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Generated/UIScriptingClassRows.h"
#include "Modules/UI/Generated/UIScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace UIScriptingClassesTests
{
class UIScriptingClassesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(UIScriptingClassesTest, TheWillRenderCallIsFoundWithoutALogEntry)
{
    m_Log.Clear();
    InitUIScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    ClassTableRowChecks::ExpectEveryRowFound(*GetUIScriptingClasses(), kUIScriptingClassRows);
    EXPECT_EQ(std::size(kUIScriptingClassRows), 1u);
    EXPECT_NE(GetUIScriptingClasses()->canvasSendWillRenderCanvases, nullptr);
}
} // namespace UIScriptingClassesTests
