// The XR script class table with no XR script assembly: the first invoker call builds it null and
// logs each required row's lookup failure once, in slot order; each invoker call then logs the
// missing method as any null method handed to an invocation does; the generic rows name their types
// with the backtick suffix; the subsystem manager's teardown calls neither invoker without scripting.
#include "Generated/XRScriptingClassRows.h"
#include "Modules/XR/Generated/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace XRScriptingClassesTests
{
using Scripting::QuarnEngine::Internal_SubsystemDescriptorsProxy;
using Scripting::QuarnEngine::Internal_SubsystemInstancesProxy;

constexpr const char* kMissingMethod = "Failed to call function because it was null";

std::string Messages(const LogCapture& log)
{
    std::string text;
    for (const CapturedLogEntry& entry : log.GetEntries())
        text += std::string(entry.message.c_str()) + "\n";
    return text;
}

// What building the table logs: one line per required row, in slot order.
std::string LookupFailures()
{
    std::string text;
    for (const XRScriptingClassRow& row : kXRScriptingClassRows)
    {
        if (row.optional)
            continue;
        const std::string type = std::string("[QuarnEngine.XRModule.dll]") + row.nameSpace + "." + row.classPath;
        text += row.methodName != nullptr ? std::string("Unable to find method ") + row.methodName + " in " + type
                                          : "Unable to find type " + type;
        text += "\n";
    }
    return text;
}

class XRScriptingClassesTest : public testing::Test
{
protected:
    // The table starts absent, as at program load.
    void SetUp() override { CleanupXRScriptingClasses(); }
    void TearDown() override { CleanupXRScriptingClasses(); }
};

TEST_F(XRScriptingClassesTest, HasEightySlotsWithTheClearMethodsAtSlots62And64)
{
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    EXPECT_EQ(std::size(kXRScriptingClassRows), 80u);
    EXPECT_EQ(sizeof(XRScriptingClasses), 80 * sizeof(void*));
    EXPECT_EQ(offsetof(XRScriptingClasses, internal_SubsystemDescriptorsInternal_ClearManagedDescriptors),
              62 * sizeof(void*));
    EXPECT_EQ(offsetof(XRScriptingClasses, internal_SubsystemInstancesInternal_ClearManagedInstances),
              64 * sizeof(void*));
    size_t classes = 0;
    size_t methods = 0;
    for (const XRScriptingClassRow& row : kXRScriptingClassRows)
        if (!row.optional)
            ++(row.methodName != nullptr ? methods : classes);
    EXPECT_EQ(classes, 7u);
    EXPECT_EQ(methods, 25u);
}

TEST_F(XRScriptingClassesTest, GenericTypesAreLookedUpWithTheBacktickSuffix)
{
    const struct
    {
        const char* slot;
        const char* classPath;
    } cases[] = {{"integratedSubsystem_1", "IntegratedSubsystem`1"},
                 {"integratedSubsystemDescriptor_1", "IntegratedSubsystemDescriptor`1"}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.slot);
        const XRScriptingClassRow* found = nullptr;
        for (const XRScriptingClassRow& row : kXRScriptingClassRows)
            if (std::strcmp(row.slotName, entry.slot) == 0)
                found = &row;
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->classPath, entry.classPath);
        EXPECT_STREQ(found->nameSpace, "QuarnEngine");
        EXPECT_TRUE(found->optional);
    }
}

TEST_F(XRScriptingClassesTest, TheFirstInvokerCallBuildsTheTableAndEachCallLogsTheMissingMethod)
{
    LogCapture log;
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&log); // any non-null value
    Internal_SubsystemDescriptorsProxy::Internal_ClearManagedDescriptors(&exception);
    EXPECT_EQ(Messages(log), LookupFailures() + kMissingMethod + "\n");
    EXPECT_EQ(exception, nullptr) << "nothing was thrown";
    const XRScriptingClasses& table = *GetXRScriptingClasses();
    for (const XRScriptingClassRow& row : kXRScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const char*>(&table) + row.offset, sizeof(slot));
        EXPECT_EQ(slot, nullptr);
    }

    // Built once: later calls of either invoker log only the missing method.
    log.Clear();
    Internal_SubsystemInstancesProxy::Internal_ClearManagedInstances();
    Internal_SubsystemDescriptorsProxy::Internal_ClearManagedDescriptors();
    EXPECT_EQ(Messages(log), std::string(kMissingMethod) + "\n" + kMissingMethod + "\n");

    // A rebuild (the set-up after a script reload) logs the failures again.
    log.Clear();
    InitXRScriptingClasses();
    EXPECT_EQ(Messages(log), LookupFailures());
}

TEST_F(XRScriptingClassesTest, TeardownWithoutScriptingMakesNoScriptCallAndLeavesTheTableUnbuilt)
{
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    LogCapture log;
    {
        XRSubsystemManager manager;
    }
    EXPECT_EQ(Messages(log), "") << "no script lookups without scripting";
    // The table is still absent: the first invoker call builds it.
    Internal_SubsystemInstancesProxy::Internal_ClearManagedInstances();
    EXPECT_EQ(Messages(log), LookupFailures() + kMissingMethod + "\n");
}
} // namespace XRScriptingClassesTests
