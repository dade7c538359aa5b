/*
 * Checks which creator the null graphics device calls for a shader program type, and what it logs
 * when no program comes back. The registered creators are test functions that note their arguments
 * in two file-level records, which the tests read after the call. Registrations, capabilities and
 * those records are shared by the whole process, so the fixture resets them after a test, and the
 * table test also resets them before a row. A second test asks for support without creating
 * anything, and a last one checks the defaults of a plain program object.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace GpuProgramTests
{
// Compared in full with the logged message, so the wording has to change together with the
// factory's.
const char* const kUnrecognised = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                                  "precompiled shader asset from an old Quarn version.";

// lastRecord borrows the address of a record that lives for one table row. It is meant for
// comparing addresses, not for reading later.
struct CreatorCalls
{
    int32_t count = 0;
    int32_t lastType = -1;
    GpuProgramCreationRecord* lastRecord = nullptr;
};
CreatorCalls s_GLESCalls;
CreatorCalls s_MetalCalls;

// Returns a new program that the caller owns; the table test deletes it at the end of the row.
GpuProgram* Record(CreatorCalls& calls, int32_t programType, GpuProgramCreationRecord& record)
{
    ++calls.count;
    calls.lastType = programType;
    calls.lastRecord = &record;
    return new GpuProgram();
}
// Creators are registered as plain function pointers without user data, so the call has to be
// noted in a file-level record.
GpuProgram* CreateGLES(int32_t type, const dynamic_array<uint8_t>&, GpuProgramCreationRecord& record)
{
    return Record(s_GLESCalls, type, record);
}
GpuProgram* CreateMetal(int32_t type, const dynamic_array<uint8_t>&, GpuProgramCreationRecord& record)
{
    return Record(s_MetalCalls, type, record);
}

class GpuProgramFactoryTest : public testing::Test
{
protected:
    void TearDown() override { ResetFactory(); }
    // Also called at the start of a table row, so the expected counts are 0 or 1 per row and not
    // running totals.
    static void ResetFactory()
    {
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
        RegisterGpuProgramCreator(GpuProgramFamily::Metal, nullptr);
        GetGraphicsCaps().Reset();
        s_GLESCalls = CreatorCalls();
        s_MetalCalls = CreatorCalls();
    }
    // Replaces the list instead of adding to it, because the count restarts at 0. Entries past the
    // new count keep old values.
    static void List(GraphicsCaps& caps, std::initializer_list<int32_t> types)
    {
        caps.m_SupportedProgramTypeCount = 0;
        for (int32_t type : types)
            caps.m_SupportedProgramTypes[caps.m_SupportedProgramTypeCount++] = type;
    }
};

TEST_F(GpuProgramFactoryTest, PicksTheFamilyByTypeAndRendererAndReportsOnlyUnrecognisedTypes)
{
    enum class Made
    {
        None,
        GLES,
        Metal,
    };
    // "listed" puts the type in the capability list and "creators" registers both families. Rows
    // for types 23 and 24 on Metal succeed unlisted, while types 2 to 8 on OpenGL ES need the
    // listing.
    struct Case
    {
        int32_t type;
        int32_t renderer;
        bool listed;
        bool creators;
        Made made;
        bool warns;
    };
    std::vector<Case> cases = {
        {13, kGfxRendererOpenGLES3, true, true, Made::None, true},
        {0, kGfxRendererOpenGLES3, true, true, Made::None, true},
        {14, kGfxRendererMetal, true, true, Made::None, true},
        {26, kGfxRendererOpenGLES3, true, true, Made::None, true},
        {-1, kGfxRendererOpenGLES3, true, true, Made::None, true},
        {12, kGfxRendererOpenGLES3, true, true, Made::None, false},
        {1, kGfxRendererMetal, true, true, Made::None, false},
        {9, kGfxRendererOpenGLES3, true, true, Made::None, false},
        {25, kGfxRendererMetal, true, true, Made::None, false},
        {5, kGfxRendererMetal, true, true, Made::None, false}, // an OpenGL ES type on Metal: silent
        {5, kGfxRendererNull, true, true, Made::None, false},
        {5, kGfxRendererOpenGLES2, true, true, Made::GLES, false},
        {5, kGfxRendererOpenGLCore, true, true, Made::GLES, false},
        {23, kGfxRendererMetal, false, true, Made::Metal, false},
        {24, kGfxRendererMetal, false, true, Made::Metal, false},
        {23, kGfxRendererMetal, false, false, Made::None, false},
        {24, kGfxRendererMetal, false, false, Made::None, false},
        {23, kGfxRendererOpenGLES3, true, true, Made::None, false},
    };
    // Types 2 to 8 get one complete row and two with a single condition removed. Both removals
    // must give no program and no warning.
    for (int32_t type = 2; type <= 8; ++type)
    {
        cases.push_back({type, kGfxRendererOpenGLES3, true, true, Made::GLES, false});
        cases.push_back({type, kGfxRendererOpenGLES3, false, true, Made::None, false});
        cases.push_back({type, kGfxRendererOpenGLES3, true, false, Made::None, false});
    }
    for (int32_t type = 15; type <= 22; ++type)
    {
        cases.push_back({type, kGfxRendererOpenGLES3, true, true, Made::None, false});
        cases.push_back({type, kGfxRendererMetal, true, true, Made::None, false});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " renderer " << c.renderer << " listed " << c.listed
                                        << " creators " << c.creators);
        // Must come before listing and registering, since it clears both.
        ResetFactory();
        List(GetGraphicsCaps(), c.listed ? std::initializer_list<int32_t>{c.type} : std::initializer_list<int32_t>{});
        if (c.creators)
        {
            RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGLES);
            RegisterGpuProgramCreator(GpuProgramFamily::Metal, &CreateMetal);
        }
        GfxDeviceNull device(c.renderer);
        GpuProgramCreationRecord record;
        dynamic_array<uint8_t> data;
        // Built after the device, right before the call under test, so the entry count below is
        // about program creation.
        LogCapture log;
        GpuProgram* program = device.CreateGpuProgram(c.type, data, record);
        EXPECT_EQ(program != nullptr, c.made != Made::None);
        EXPECT_EQ(s_GLESCalls.count, c.made == Made::GLES ? 1 : 0);
        EXPECT_EQ(s_MetalCalls.count, c.made == Made::Metal ? 1 : 0);
        // Rows that make nothing select the Metal record here, but it is read only inside the next
        // branch.
        const CreatorCalls& calls = c.made == Made::GLES ? s_GLESCalls : s_MetalCalls;
        if (c.made != Made::None)
        {
            EXPECT_EQ(calls.lastType, c.type);
            // Equal addresses show that the creator received the caller's own record and not a
            // copy.
            EXPECT_EQ(calls.lastRecord, &record);
        }
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        // An assertion rather than an expectation, because entries[0] is read below and must
        // exist.
        ASSERT_EQ(entries.size(), c.warns ? 1u : 0u);
        if (c.warns)
        {
            EXPECT_EQ(entries[0].message, kUnrecognised);
            EXPECT_EQ(entries[0].mode, kModeWarning);
        }
        // Deleting null does nothing, so rows without a program need no branch.
        delete program;
    }
}

TEST_F(GpuProgramFactoryTest, TellsWhichTypesTheDeviceRunsWithoutCreatingOne)
{
    // One character per type 0 to 26; the OpenGL ES renderer lists types 5 and 6.
    struct Case
    {
        int32_t renderer;
        // The position in the string is the type. On Metal the ones stand at 1, 9 to 14 and 23 to
        // 25. Types 13 and 14 count as supported here although creating them logs the unrecognised
        // warning.
        const char* supported;
    };
    const Case cases[] = {
        {kGfxRendererNull, "000000000000000000000000000"},
        {kGfxRendererOpenGLES3, "010001100111111000000000010"},
        {kGfxRendererMetal, "010000000111111000000001110"},
    };
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGLES);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer);
        GraphicsCaps& caps = GetGraphicsCaps();
        // No device is built in this test, so the renderer is written straight into the shared
        // capabilities.
        caps.m_RendererType = c.renderer;
        List(caps, c.renderer == kGfxRendererOpenGLES3 ? std::initializer_list<int32_t>{5, 6}
                                                       : std::initializer_list<int32_t>{});
        std::string supported;
        for (int32_t type = 0; type <= 26; ++type)
            supported += IsGpuProgramTypeSupported(type) ? '1' : '0';
        EXPECT_EQ(supported, c.supported);
    }
    EXPECT_EQ(s_GLESCalls.count, 0);
}

TEST(GpuProgram, StartsSupportedWithoutKindOrAttributes)
{
    GpuProgram program;
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.m_ProgramType, -1);
    EXPECT_EQ(program.m_Count, 1);
    EXPECT_EQ(program.m_ChannelMask, 0xFFFFFFFFu);
    for (int32_t index : program.m_AttributeIndices)
        EXPECT_EQ(index, -1);
    // Setting the flag afterwards changes the answer, so support is worked out on request and not
    // fixed at construction.
    program.m_NotSupported = true;
    EXPECT_FALSE(program.IsSupported());
    GpuProgramCreationRecord record;
    EXPECT_EQ(record.params, nullptr);
    for (int32_t index : record.attributeIndices)
        EXPECT_EQ(index, -1);
}
} // namespace GpuProgramTests
