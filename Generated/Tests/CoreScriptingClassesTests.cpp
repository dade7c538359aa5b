/*
 * Checks the generated row list against the class table it describes, first as plain data and then
 * as filled by a started scripting manager. The two plain tests need no manager: they verify
 * counts, order, offsets and slot names. The others call StartScripting with a chosen fixture
 * assembly, fetch the table through GetCoreScriptingClasses and read its slots by row offset. What
 * a failed lookup logs is checked too, so in those tests a LogCapture must exist before
 * StartScripting, which builds the table and does the logging.
 */
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"

#include "Generated/CoreScriptingClassRows.h"
#include "Generated/Tests/CoreModuleFixture.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace CoreScriptingClassesTests
{
using CoreModuleFixtures::Assembly;
using CoreModuleFixtures::CoreModuleTest;

// Reads a slot by the row's byte offset, so one loop can cover class and method slots without
// naming the members. The bytes are copied out as a plain void*, whichever pointer type the slot
// holds.
void* SlotOf(const CoreScriptingClasses* table, const CoreScriptingClassRow& row)
{
    void* slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
    return slot;
}

// Nested classes keep the slash of their path, as in
// QuarnEngine.Experimental.PlayerLoop.EarlyUpdate/ClearLines.
std::string FullTypeName(const CoreScriptingClassRow& row)
{
    return std::string(row.nameSpace) + "." + row.classPath;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// An unknown name fails the test but doesn't stop it: the first row comes back so that the
// reference stays valid, and later checks in that test then look at the wrong row.
const CoreScriptingClassRow& FindRow(const char* slotName)
{
    for (const CoreScriptingClassRow& row : kCoreScriptingClassRows)
    {
        if (std::strcmp(row.slotName, slotName) == 0)
            return row;
    }
    ADD_FAILURE() << "no row " << slotName;
    return kCoreScriptingClassRows[0];
}

TEST(CoreScriptingClasses, HoldsItsRowsInTypeNameOrderWhenGenerated)
{
    constexpr size_t kRows = sizeof(kCoreScriptingClassRows) / sizeof(kCoreScriptingClassRows[0]);
    EXPECT_EQ(kRows, 363u);
    // 363 rows of one 8-byte pointer each make 2904 bytes, so this holds for 64-bit builds and
    // leaves no room for a member without a row.
    EXPECT_EQ(sizeof(CoreScriptingClasses), 2904u);
    size_t classRows = 0, optionalClassRows = 0, methodRows = 0, optionalMethodRows = 0;
    std::set<std::string> types, typesWithMethods;
    for (size_t i = 0; i < kRows; ++i)
    {
        const CoreScriptingClassRow& row = kCoreScriptingClassRows[i];
        SCOPED_TRACE(row.slotName);
        EXPECT_EQ(row.offset, i * sizeof(void*)); // one pointer slot per row, in row order
        EXPECT_STREQ(kCoreScriptingClassesAssembly, "QuarnEngine.CoreModule.dll");
        types.insert(FullTypeName(row));
        // A null method name marks a class row; any other row stands for a method of the class at
        // its path.
        if (row.methodName == nullptr)
        {
            ++classRows;
            optionalClassRows += row.optional ? 1 : 0;
        }
        else
        {
            ++methodRows;
            optionalMethodRows += row.optional ? 1 : 0;
            typesWithMethods.insert(FullTypeName(row));
        }
        if (i == 0)
            continue;
        const CoreScriptingClassRow& previous = kCoreScriptingClassRows[i - 1];
        // Neighbours of the same type must be method rows after the first, so a type has at most
        // one class row and it leads its group. Between groups the order is strict, so a type
        // can't come back further down or differ from its neighbour by case alone.
        if (FullTypeName(previous) == FullTypeName(row))
            EXPECT_NE(row.methodName, nullptr) << "a type's class row comes before its method rows";
        else
            EXPECT_LT(Lower(FullTypeName(previous)), Lower(FullTypeName(row))) << "slots follow type names, ignoring case";
    }
    EXPECT_EQ(classRows, 279u);
    EXPECT_EQ(classRows - optionalClassRows, 190u);
    EXPECT_EQ(methodRows, 84u);
    EXPECT_EQ(methodRows - optionalMethodRows, 82u);
    EXPECT_EQ(typesWithMethods.size(), 40u);
    // 306 types against 279 class rows leaves 27 types that appear through their methods only. As
    // 40 types have methods, the other 13 have both kinds of row.
    EXPECT_EQ(types.size(), 306u);
}

// The slots that engine code reads by name keep the names they had before the table was generated.
TEST(CoreScriptingClasses, KeepsTheSlotNamesEngineCodeReadsWhenGenerated)
{
    const char* const kSlots[] = {"object", "stackTraceUtilityExtractStringFromExceptionInternal",
                                  "deallocateOnJobCompletionAttribute", "nativeDisableParallelForRestrictionAttribute",
                                  "readOnlyAttribute", "writeOnlyAttribute", "nativeContainerAttribute",
                                  "nativeSetThreadIndexAttribute", "waitForSeconds", "earlyUpdateClearLines"};
    for (const char* slot : kSlots)
    {
        SCOPED_TRACE(slot);
        EXPECT_STREQ(FindRow(slot).slotName, slot);
    }
    // Ties the row's offset to the member the compiler laid out, which the name check alone would
    // not do.
    EXPECT_EQ(FindRow("object").offset, offsetof(CoreScriptingClasses, object));
}

TEST_F(CoreModuleTest, FillsEverySlotSilentlyWhenTheAssemblyHasEveryClass)
{
    LogCapture capture;
    StartScripting(Assembly::Complete);
    const CoreScriptingClasses* table = GetCoreScriptingClasses();
    for (const CoreScriptingClassRow& row : kCoreScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = SlotOf(table, row);
        EXPECT_NE(slot, nullptr);
        // Class slots are compared with the exact class the fixture defines, while method slots
        // are only checked for being filled.
        if (row.methodName == nullptr)
        {
            EXPECT_EQ(slot, CoreModuleFixtures::FindFixtureClass(Assembly::Complete, row.nameSpace, row.classPath));
        }
    }
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST_F(CoreModuleTest, LogsNothingWhenAnOptionalClassIsMissing)
{
    LogCapture capture;
    StartScripting(Assembly::WithoutExcludeFromCoverage);
    const CoreScriptingClasses* table = GetCoreScriptingClasses();
    EXPECT_EQ(table->excludeFromCoverageAttribute, nullptr);
    // A required class from the same assembly must still be found; otherwise the null above could
    // simply mean that nothing was loaded.
    EXPECT_NE(table->waitForSeconds, nullptr);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST_F(CoreModuleTest, LogsOneErrorNamingTheClassWhenARequiredClassIsMissing)
{
    struct Case
    {
        Assembly assembly;
        const char* slot;
        const char* message;
    };
    const Case cases[] = {
        {Assembly::WithoutWaitForSeconds, "waitForSeconds",
         "Unable to find type [QuarnEngine.CoreModule.dll]QuarnEngine.WaitForSeconds"},
        {Assembly::WithoutObject, "object", "Unable to find type [QuarnEngine.CoreModule.dll]QuarnEngine.Object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        const CoreScriptingClassRow& row = FindRow(c.slot);
        // An optional row would miss silently, so the expected error only makes sense for a
        // required one.
        ASSERT_FALSE(row.optional);
        if (row.pending)
        {
            // Looked up silently until a script module the player links defines it.
            std::printf("note: %s is pending, so its miss is not logged yet\n", c.slot);
            continue;
        }
        // Created inside the loop, so each case counts just the entries of its own start.
        LogCapture capture;
        StartScripting(c.assembly);
        EXPECT_EQ(SlotOf(GetCoreScriptingClasses(), row), nullptr);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // Stops here when the count is wrong, because the next lines read the first entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, LogType::Error);
        EXPECT_STREQ(entries[0].message.c_str(), c.message);
    }
}

// Pending rows stay silent; every other required row logs once, optional ones never.
TEST_F(CoreModuleTest, LogsExactlyTheRequiredRowsThatArePresentElsewhereWhenNothingIsFound)
{
    LogCapture capture;
    StartScripting(Assembly::None);
    const CoreScriptingClasses* table = GetCoreScriptingClasses();
    // A multiset ignores the order of the messages but keeps duplicates, so a row that logs twice
    // fails the comparison.
    std::multiset<std::string> expected;
    for (const CoreScriptingClassRow& row : kCoreScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        EXPECT_EQ(SlotOf(table, row), nullptr);
        if (row.optional || row.pending)
            continue;
        const std::string where = std::string("[QuarnEngine.CoreModule.dll]") + row.nameSpace + "." + row.classPath;
        // A method row expects its own message even though its class is missing too: a class with
        // one required class row and two required method rows gives three errors.
        expected.insert(row.methodName == nullptr ? "Unable to find type " + where
                                                  : "Unable to find method " + std::string(row.methodName) + " in " + where);
    }
    std::multiset<std::string> logged;
    for (const CapturedLogEntry& entry : capture.GetEntries())
    {
        EXPECT_EQ(entry.type, LogType::Error);
        logged.insert(entry.message.c_str());
    }
    EXPECT_EQ(logged, expected);
}

// Each pair shares its inner class name and differs in the outer one. A lookup by the inner name
// alone could put the same class in both slots.
TEST_F(CoreModuleTest, ResolvesLikeNamedNestedStepsToTheirOwnPhasesWhenLookedUpByPath)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* firstPath;
        const char* secondPath;
    };
    const Case cases[] = {
        {"earlyUpdateClearLines", "fixedUpdateClearLines", "EarlyUpdate/ClearLines", "FixedUpdate/ClearLines"},
        {"earlyUpdateUpdateCanvasRectTransform", "postLateUpdateUpdateCanvasRectTransform",
         "EarlyUpdate/UpdateCanvasRectTransform", "PostLateUpdate/UpdateCanvasRectTransform"},
        {"preUpdateUpdateVideo", "postLateUpdateUpdateVideo", "PreUpdate/UpdateVideo", "PostLateUpdate/UpdateVideo"},
        {"updateScriptRunDelayedDynamicFrameRate", "postLateUpdateScriptRunDelayedDynamicFrameRate",
         "Update/ScriptRunDelayedDynamicFrameRate", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate"},
    };
    StartScripting(Assembly::Complete);
    const CoreScriptingClasses* table = GetCoreScriptingClasses();
    const char* const kPlayerLoop = "QuarnEngine.Experimental.PlayerLoop";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        void* first = SlotOf(table, FindRow(c.first));
        void* second = SlotOf(table, FindRow(c.second));
        // Also fails when both slots are null, which two equal misses would give.
        EXPECT_NE(first, second);
        EXPECT_EQ(first, CoreModuleFixtures::FindFixtureClass(Assembly::Complete, kPlayerLoop, c.firstPath));
        EXPECT_EQ(second, CoreModuleFixtures::FindFixtureClass(Assembly::Complete, kPlayerLoop, c.secondPath));
    }
}

// Every set-up builds a new table with fresh lookups; the accessor returns the current one.
TEST_F(CoreModuleTest, IsRebuiltWithFreshLookupsAtEverySetUp)
{
    StartScripting(Assembly::Complete);
    CoreScriptingClasses* first = GetCoreScriptingClasses();
    EXPECT_EQ(GetCoreScriptingClasses(), first);
    // The last use of this pointer: the next StartScripting replaces the manager and frees the
    // table it points to.
    EXPECT_NE(first->object, nullptr);
    {
        LogCapture capture; // the required rows' misses
        StartScripting(Assembly::None);
        EXPECT_EQ(GetCoreScriptingClasses()->object, nullptr);
    }
    // Starting once more after the misses shows that a null result isn't carried over into the
    // next table.
    StartScripting(Assembly::Complete);
    EXPECT_EQ(GetCoreScriptingClasses()->object,
              CoreModuleFixtures::FindFixtureClass(Assembly::Complete, "QuarnEngine", "Object"));
}
} // namespace CoreScriptingClassesTests
