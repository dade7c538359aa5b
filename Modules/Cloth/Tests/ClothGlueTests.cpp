// The cloth solver's host services called as a solver would: its messages and assertions as log
// entries, and its memory under the physics label.
#include "Modules/Cloth/ClothGlue.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A DebugInfo message must give two entries, a plain log and then an error, while the two warning
// kinds must give none. InternalError is not in the table; the next test sends it.
TEST(ClothGlue, ReportsEachSolverCodeAsItsEntries)
{
    // One solver code and the entry types it must produce, in the order they are logged; an empty
    // list means nothing may be logged.
    struct Case
    {
        cloth::ClothErrorCode code;
        std::vector<LogType> types;
    };
    const Case cases[] = {
        {cloth::ClothErrorCode::DebugInfo, {LogType::Log, LogType::Error}},
        {cloth::ClothErrorCode::DebugWarning, {}},
        {cloth::ClothErrorCode::InvalidParameter, {LogType::Error}},
        {cloth::ClothErrorCode::InvalidOperation, {LogType::Error}},
        {cloth::ClothErrorCode::OutOfMemory, {LogType::Error}},
        {cloth::ClothErrorCode::Abort, {LogType::Error}},
        {cloth::ClothErrorCode::PerfWarning, {}},
    };
    for (const Case& c : cases)
    {
        // Adds the numeric code to any failure message, since every row runs through the same
        // checks.
        SCOPED_TRACE(static_cast<int>(c.code));
        LogCapture log;
        GetClothGlue().m_ErrorStream.reportError(c.code, "bad fabric", "solver/Fabric.cpp", 12);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        // Fatal on a mismatch, because the loop below indexes c.types with the positions of
        // entries.
        ASSERT_EQ(entries.size(), c.types.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].type, c.types[i]);
            EXPECT_STREQ(entries[i].message.c_str(), "[Cloth.NvCloth] bad fabric");
        }
        // With no entries there is no last one to look at, and size() - 1 would wrap around.
        if (entries.empty())
            continue;
        // The error comes last and carries the file and line the solver gave, with -1 for the
        // column. When there are two entries, the first names the cloth manager's source file
        // instead.
        const CapturedLogEntry& error = entries[entries.size() - 1];
        EXPECT_STREQ(error.file.c_str(), "solver/Fabric.cpp");
        EXPECT_EQ(error.line, 12);
        EXPECT_EQ(error.column, -1);
        if (entries.size() == 2)
            EXPECT_STREQ(entries[0].file.c_str(), kClothManagerSourceFile);
    }
}

// The prefix counts towards the buffer too. The text kept is kBufferSize - 1 characters, which
// leaves one for the terminator, so the 20000 characters sent must stay above kBufferSize for this
// to test a cut.
TEST(ClothGlue, CutsAMessageLongerThanItsBuffer)
{
    LogCapture log;
    const std::string message(20000, 'x');
    GetClothGlue().m_ErrorStream.reportError(cloth::ClothErrorCode::InternalError, message.c_str(), "s.cpp", 1);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message.size(), ClothErrorStream::kBufferSize - 1);
    // rfind from position 0 can match only at the start, so 0 means the prefix survived the cut.
    EXPECT_EQ(std::string(entries[0].message.c_str()).rfind("[Cloth.NvCloth] xxx", 0), 0u);
}

TEST(ClothGlue, LogsAnAssertionTwiceAndLetsTheSolverGoOn)
{
    LogCapture log;
    for (bool ignore : {false, true})
    {
        // Without this the second pass would also count the two entries of the first.
        log.Clear();
        // The handler takes the flag by reference. Starting it once as false and once as true
        // shows that it is left as it was, not set to a fixed value.
        bool flag = ignore;
        GetClothGlue().m_AssertHandler("count > 0", "solver/Solver.cpp", 99, flag);
        EXPECT_EQ(flag, ignore);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].type, LogType::Log);
        EXPECT_STREQ(entries[0].file.c_str(), kClothManagerSourceFile);
        EXPECT_EQ(entries[1].type, LogType::Error);
        EXPECT_STREQ(entries[1].file.c_str(), "solver/Solver.cpp");
        EXPECT_EQ(entries[1].line, 99);
        for (const CapturedLogEntry& entry : entries)
            EXPECT_STREQ(entry.message.c_str(), "[Cloth.NvCloth] count > 0");
    }
}

TEST(ClothGlue, HandsOutAlignedMemoryItFreesAgain)
{
    ClothAllocator& allocator = GetClothGlue().m_Allocator;
    // A size of 1 is no multiple of 16, so its alignment can't come from the size asked for.
    for (size_t size : {1u, 48u, 4096u})
    {
        void* block = allocator.allocate(size, "Fabric", "solver/Fabric.cpp", 3);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        allocator.deallocate(block);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&GetClothGlue()) % 16, 0u);
    EXPECT_EQ(&GetClothGlue(), &GetClothGlue());
}
