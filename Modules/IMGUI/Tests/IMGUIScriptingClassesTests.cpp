// The GUI module's script class table and its proxies over the GUI image: every row found without a
// log entry, the class slots the GUI's classes, the style proxy's class the one the module hands out,
// and the content proxy's three fields resolved at every load with the same offsets.
#include "Generated/IMGUIScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/IMGUI/Generated/IMGUIScriptingClasses.h"
#include "Modules/IMGUI/Tests/GUIDispatchFixture.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies3.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <iterator>

namespace IMGUIScriptingClassesTests
{
using ScriptRuntime::ClassOf;

class IMGUIScriptingClassesTest : public GUIDispatchTests::GUIDispatchTest
{
};

TEST_F(IMGUIScriptingClassesTest, EveryRowIsFoundWithoutALogEntry)
{
    m_Log.Clear();
    InitIMGUIScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const IMGUIScriptingClasses& table = *GetIMGUIScriptingClasses();
    ClassTableRowChecks::ExpectEveryRowFound(table, kIMGUIScriptingClassRows);
    EXPECT_EQ(std::size(kIMGUIScriptingClassRows), 14u);
    EXPECT_EQ(table.guiContent, ClassOf<QuarnEngine::GUIContent>());
    EXPECT_EQ(table.guiSkin, ClassOf<QuarnEngine::GUISkin>());
    EXPECT_EQ(table.guiStyle, ClassOf<QuarnEngine::GUIStyle>());
}

TEST_F(IMGUIScriptingClassesTest, TheModuleHandsOutTheStyleProxysClass)
{
    ASSERT_NE(GetGUIModule(), nullptr);
    EXPECT_EQ(Scripting::QuarnEngine::GUIStyleProxy::Record.klass, ClassOf<QuarnEngine::GUIStyle>());
    EXPECT_EQ(GetGUIModule()->GetGUIStyleClass(), ClassOf<QuarnEngine::GUIStyle>());
    GetManagedProxyRegistry()->ReleaseAll();
    EXPECT_EQ(GetGUIModule()->GetGUIStyleClass(), nullptr) << "null while unresolved";
    GetManagedProxyRegistry()->ResolveAll();
    EXPECT_EQ(GetGUIModule()->GetGUIStyleClass(), ClassOf<QuarnEngine::GUIStyle>());
}

TEST_F(IMGUIScriptingClassesTest, TheContentProxyResolvesItsFieldsAgainAtEveryLoad)
{
    using Scripting::QuarnEngine::GUIContentProxy;
    ScriptingProxyField* const fields[] = {&GUIContentProxy::Text, &GUIContentProxy::Image, &GUIContentProxy::Tooltip};
    const char* const names[] = {"Text", "Image", "Tooltip"};
    int32_t offsets[3] = {};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(fields[i]->name, names[i]);
        EXPECT_NE(fields[i]->field, nullptr);
        EXPECT_GE(fields[i]->offset, 0);
        offsets[i] = fields[i]->offset;
    }
    EXPECT_NE(offsets[0], offsets[1]);
    EXPECT_NE(offsets[1], offsets[2]);

    GetManagedProxyRegistry()->ReleaseAll();
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(fields[i]->field, nullptr);
        EXPECT_EQ(fields[i]->offset, -1);
        EXPECT_STREQ(fields[i]->name, names[i]) << "the display name stays";
    }
    GetManagedProxyRegistry()->ResolveAll();
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_NE(fields[i]->field, nullptr);
        EXPECT_EQ(fields[i]->offset, offsets[i]);
    }
}

class IMGUIScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// All but the optional GUIContent class log.
TEST_F(IMGUIScriptingClassesWithoutImageTest, EachRequiredRowLogsOnce)
{
    m_Log.Clear();
    InitIMGUIScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetIMGUIScriptingClasses(), kIMGUIScriptingClassRows,
                                                        kIMGUIScriptingClassesAssembly, m_Log);
    EXPECT_EQ(m_Log.GetEntries().size(), 13u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupIMGUIScriptingClasses();
}
} // namespace IMGUIScriptingClassesTests
