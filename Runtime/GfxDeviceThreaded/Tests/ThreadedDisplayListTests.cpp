// Display lists called with fresh values: a list without patches (the call carries its address
// alone and the replay is the recording's), vector arrays shorter at the call than at recording, a
// matrix the call's sheet lacks, one list called twice in a frame with two sheets, calls with a copy
// of the sheet and with the sheet laid out again, the owner letting go right after a call, a list
// recorded around one-shot work, and a list released once too often.
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ThreadedDisplayListTests
{
constexpr uint32_t kRing = 64 * 1024;
constexpr int32_t kVectors = 4;

int32_t Name(const char* name)
{
    return FastPropertyName::ToID(name);
}

// What a call's sheet holds: the vector array (as many as given), a matrix or none, a float and a
// texture. The texture comes first, so that its value's offset is the same in every such sheet.
struct SheetValues
{
    std::vector<Vector4f> vectors;
    bool hasMatrix = true;
    Matrix4x4f matrix;
    float scale = 1.0f;
    uint32_t texture = 7;
};

struct SheetDeleter
{
    void operator()(ShaderPropertySheet* sheet) const { sheet->Release(); }
};
using SheetPointer = std::unique_ptr<ShaderPropertySheet, SheetDeleter>;

SheetPointer MakeSheet(const SheetValues& values)
{
    SheetPointer sheet(QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader));
    sheet->SetTextureWithDimension(Name("_ListTexture"), TextureID(values.texture), 2, 0);
    if (!values.vectors.empty())
        sheet->SetArrayProperty(Name("_ListVectors"), ShaderPropertyKind::Vector, values.vectors.data(),
                                static_cast<int32_t>(values.vectors.size()));
    if (values.hasMatrix)
        sheet->SetMatrix(Name("_ListMatrix"), values.matrix, 0);
    sheet->SetFloat(Name("_ListScale"), 0, values.scale);
    // The pass context's sheet: what it gives, a recorded list looks up again at each call.
    sheet->SetLookupSource(ShaderPropertySource::Global);
    return sheet;
}

Matrix4x4f Scaled(float value)
{
    Matrix4x4f matrix;
    for (float& element : matrix.m_Data)
        element = value;
    return matrix;
}

class ThreadedDisplayListTest : public ThreadedDeviceTest
{
public:
    ThreadedDisplayListTest()
    {
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        m_Params.AddValueParam("_ListScale", 0, 0, 0, 1, -1, -1, nullptr);
        m_Params.AddValueParam("_ListVectors", 1, kVectors, 0, 4, -1, -1, nullptr);
        m_Params.AddMatrixParam("_ListMatrix", 2, 0, 0, 4, 4, -1, -1, kGpuParamMatrix, nullptr);
        m_Params.AddTextureParam("_ListTexture", 3, -1, 2, 0, nullptr);
        SetGfxPropertyNameResolver(nullptr);
        m_Params.Finalize();
        m_Program.m_ProgramType = 4;
    }
    void TearDown() override
    {
        if (m_Client != nullptr)
            DestroyClient(m_Client);
        m_Client = nullptr;
        ThreadedDeviceTest::TearDown();
    }

    GfxDeviceClient& Client(GfxThreadingMode mode)
    {
        m_Client = MakeClient(mode, kRing, m_Device);
        return *m_Client;
    }
    CallLogGfxDevice& Device() { return *m_Device; }
    // The pass: a viewport, the program with the sheet's values, a draw counter.
    void Pass(GfxDeviceClient& client, const ShaderPropertySheet* global, const ShaderPropertySheet* local = nullptr)
    {
        client.SetViewport(RectInt{1, 2, 30, 40});
        GpuProgram* programs[kShaderStageCount] = {&m_Program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&m_Params};
        client.SetShadersMainThread(programs, parameters, local, global);
        client.IncrementDrawCounter();
    }
    ThreadedDisplayList* Record(GfxDeviceClient& client, const ShaderPropertySheet* global,
                                const ShaderPropertySheet* local = nullptr)
    {
        EXPECT_TRUE(client.BeginRecording());
        Pass(client, global, local);
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(client.EndRecording(&list, global));
        return list;
    }
    // The values the pass prepares from a sheet, as a direct binding gives them.
    std::vector<uint8_t> Prepared(const ShaderPropertySheet& sheet) const
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        bool perDrawValues = false;
        m_Params.PrepareValues(nullptr, GetShaderPropertySheetLookup(sheet), out, ShaderStage::Vertex, nullptr,
                               perDrawValues);
        return std::vector<uint8_t>(out.begin(), out.end());
    }

private:
    GpuProgram m_Program;
    GpuProgramParams m_Params;
    GfxDeviceClient* m_Client = nullptr;
    CallLogGfxDevice* m_Device = nullptr;
};

const std::vector<Vector4f> kFour = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12),
                                     Vector4f(13, 14, 15, 16)};

TEST_F(ThreadedDisplayListTest, ACallPatchesTheValuesItsSheetHoldsNowInEveryCase)
{
    TestWatchdog watchdog("display-list calls");
    struct Case
    {
        const char* name;
        SheetValues call;     // the sheet the list is called with
        SheetValues expected; // the sheet a direct binding would need for the same values
    };
    const Case cases[] = {
        {"the same values", {kFour, true, Scaled(2), 3.0f, 7}, {kFour, true, Scaled(2), 3.0f, 7}},
        {"a vector array recorded with 4 elements whose property now has 2: elements 3 and 4 are zero",
         {{Vector4f(-1, -2, -3, -4), Vector4f(-5, -6, -7, -8)}, true, Scaled(2), 3.0f, 7},
         {{Vector4f(-1, -2, -3, -4), Vector4f(-5, -6, -7, -8), Vector4f(), Vector4f()}, true, Scaled(2), 3.0f, 7}},
        {"a matrix the sheet lacks is the identity",
         {kFour, false, Scaled(2), 0.5f, 9},
         {kFour, true, Matrix4x4f::Identity, 0.5f, 9}},
    };
    for (const GfxThreadingMode mode : {GfxThreadingMode::Threaded, GfxThreadingMode::SingleThreaded})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (mode == GfxThreadingMode::Threaded ? ", mode 2" : ", mode 1"));
            GfxDeviceClient& client = Client(mode);
            const SheetPointer recorded = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
            ThreadedDisplayList* list = Record(client, recorded.get());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetPatchTotal(DisplayListPatchKind::Float), 1u);
            EXPECT_EQ(list->GetPatchTotal(DisplayListPatchKind::Vector), static_cast<uint64_t>(kVectors));
            EXPECT_EQ(list->GetPatchTotal(DisplayListPatchKind::Matrix), 1u);
            EXPECT_EQ(list->GetPatchTotal(DisplayListPatchKind::Texture), 1u);
            const SheetPointer call = MakeSheet(c.call);
            list->Call(call.get());
            if (mode == GfxThreadingMode::Threaded)
                Finish(client);
            const std::vector<std::vector<uint8_t>>& seen = Device().preparedValues;
            ASSERT_EQ(seen.size(), 2u) << "the recording's call and this one";
            EXPECT_EQ(seen[0], Prepared(*recorded));
            EXPECT_EQ(seen[1], Prepared(*MakeSheet(c.expected)));
            list->Release();
            TearDown();
            SetUp();
        }
    }
}

TEST_F(ThreadedDisplayListTest, AListWithoutPatchesIsCalledByItsAddressAloneAndReplaysAsRecorded)
{
    TestWatchdog watchdog("a list without patches");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    const SheetPointer local = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
    local->SetLookupSource(ShaderPropertySource::Local);
    // The draw's own sheet: the list keeps the values it saw.
    ThreadedDisplayList* list = Record(client, nullptr, local.get());
    ASSERT_NE(list, nullptr);
    for (int32_t kind = 0; kind < kDisplayListPatchKindCount; ++kind)
        EXPECT_EQ(list->GetPatchTotal(static_cast<DisplayListPatchKind>(kind)), 0u);
    Finish(client);
    ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    const uint32_t before = queue.GetPublishedWriteCount();
    list->Call(nullptr);
    // Published with the next block of commands, as draws are, or when the client next waits.
    EXPECT_EQ(queue.GetPublishedWriteCount(), before);
    client.SubmitCommands();
    // The id, then the address at the next 8-byte boundary.
    const uint32_t expected = before % 8 == 0 ? 16u : 12u;
    EXPECT_EQ(queue.GetPublishedWriteCount() - before, expected);
    Finish(client);
    const std::vector<std::vector<uint8_t>>& seen = Device().preparedValues;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[1], Prepared(*local));
    size_t viewports = 0;
    for (const std::string& line : Device().GetLog())
        viewports += line == "SetViewport 1 2 30 40";
    EXPECT_EQ(viewports, 2u);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, OneListCalledTwiceInAFrameWithTwoSheetsReplaysEachCallsValues)
{
    TestWatchdog watchdog("two calls in a frame");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    const SheetPointer first = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
    const SheetPointer second = MakeSheet({{Vector4f(8, 8, 8, 8)}, true, Scaled(5), -1.0f, 11});
    ThreadedDisplayList* list = Record(client, first.get());
    ASSERT_NE(list, nullptr);
    client.BeginFrame();
    list->Call(second.get());
    list->Call(first.get());
    client.EndFrame();
    Finish(client);
    const std::vector<std::vector<uint8_t>>& seen = Device().preparedValues;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], Prepared(*MakeSheet(
                           {{Vector4f(8, 8, 8, 8), Vector4f(), Vector4f(), Vector4f()}, true, Scaled(5), -1.0f, 11})));
    EXPECT_EQ(seen[2], seen[0]);
    list->Release();
}

// A call reads its values where the sheet of the layout it resolved last keeps them: a copy of that
// sheet (the same layout, its own bytes and values, its own texture) gives the copy's values, and the same sheet laid
// out again (the float before the vectors) gives its new places'.
TEST_F(ThreadedDisplayListTest, CallsWithACopyOfTheSheetAndWithTheSheetLaidOutAgainReadThoseSheetsValues)
{
    TestWatchdog watchdog("resolved sheet layouts");
    for (const GfxThreadingMode mode : {GfxThreadingMode::Threaded, GfxThreadingMode::SingleThreaded})
    {
        SCOPED_TRACE(mode == GfxThreadingMode::Threaded ? "mode 2" : "mode 1");
        GfxDeviceClient& client = Client(mode);
        const SheetPointer sheet = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
        ThreadedDisplayList* list = Record(client, sheet.get());
        ASSERT_NE(list, nullptr);
        list->Call(sheet.get());
        SheetPointer copy(QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader, *sheet));
        copy->SetFloat(Name("_ListScale"), 0, -6.0f);
        copy->SetMatrix(Name("_ListMatrix"), Scaled(9), 0);
        copy->SetTextureWithDimension(Name("_ListTexture"), TextureID(12), 2, 0);
        ASSERT_EQ(copy->GetLayoutStamp(), sheet->GetLayoutStamp());
        list->Call(copy.get());
        const std::vector<uint8_t> copyValues = Prepared(*copy);
        const uint64_t firstLayout = sheet->GetLayoutStamp();
        sheet->Clear(false);
        sheet->SetTextureWithDimension(Name("_ListTexture"), TextureID(7), 2, 0);
        sheet->SetFloat(Name("_ListScale"), 0, 4.0f);
        const std::vector<Vector4f> others = {Vector4f(-1, -1, -1, -1), Vector4f(-2, -2, -2, -2)};
        sheet->SetArrayProperty(Name("_ListVectors"), ShaderPropertyKind::Vector, others.data(), 2);
        sheet->SetMatrix(Name("_ListMatrix"), Scaled(3), 0);
        sheet->SetLookupSource(ShaderPropertySource::Global);
        ASSERT_NE(sheet->GetLayoutStamp(), firstLayout);
        list->Call(sheet.get());
        if (mode == GfxThreadingMode::Threaded)
            Finish(client);
        const std::vector<std::vector<uint8_t>>& seen = Device().preparedValues;
        ASSERT_EQ(seen.size(), 4u) << "the recording's call and three";
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(seen[2], copyValues);
        EXPECT_EQ(seen[3],
                  Prepared(*MakeSheet({{others[0], others[1], Vector4f(), Vector4f()}, true, Scaled(3), 4.0f, 7})));
        list->Release();
        TearDown();
        SetUp();
    }
}

// One call, and more calls than the references a list takes for its calls at a time.
TEST_F(ThreadedDisplayListTest, TheOwnerReleasingRightAfterACallLeavesTheListToTheWorkerAfterItsReplay)
{
    TestWatchdog watchdog("owner release after a call");
    for (const int32_t calls : {1, 130})
    {
        SCOPED_TRACE(std::to_string(calls) + " calls");
        GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
        const SheetPointer sheet = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
        const int32_t live = ThreadedDisplayList::GetLiveCount();
        ThreadedDisplayList* list = Record(client, sheet.get());
        ASSERT_NE(list, nullptr);
        Finish(client);
        EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live + 1);
        Device().hold = true; // the worker waits before the first call's replay
        for (int32_t i = 0; i < calls; ++i)
            list->Call(sheet.get());
        list->Release();
        EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live + 1) << "the calls' references keep it";
        EXPECT_EQ(list->GetRefCount(), calls);
        Device().hold = false;
        Finish(client);
        EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live) << "destroyed by the worker after the replays";
        EXPECT_EQ(Device().preparedValues.size(), static_cast<size_t>(1 + calls));
        TearDown();
        SetUp();
    }
}

TEST_F(ThreadedDisplayListTest, AListReleasedOnceTooOftenIsCaughtAndNotFreedTwice)
{
    TestWatchdog watchdog("a list released twice");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    const SheetPointer sheet = MakeSheet({kFour, true, Scaled(2), 3.0f, 7});
    const int32_t live = ThreadedDisplayList::GetLiveCount();
    ThreadedDisplayList* list = Record(client, sheet.get());
    ASSERT_NE(list, nullptr);
    Device().hold = true;
    list->Call(sheet.get());
    list->Release();
    {
        LogCapture capture;
        list->Release(); // the owner has no reference left; a call still holds one
        const auto entries = capture.GetEntries();
#if !defined(NDEBUG)
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("released more often than its owners referenced it"), std::string::npos);
#endif
    }
    EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live + 1) << "nothing was freed";
    Device().hold = false;
    Finish(client);
    EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live);
}

TEST_F(ThreadedDisplayListTest, AListRecordedAroundOneShotWorkRunsOnceAndIsNotKept)
{
    TestWatchdog watchdog("a one-shot list");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded);
    const int32_t live = ThreadedDisplayList::GetLiveCount();
    GpuProgram program;
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{5, 6, 7, 8});
    client.DestroyGpuProgram(&program);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(&program);
    EXPECT_FALSE(client.EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    Finish(client);
    const std::vector<std::string>& log = Device().GetLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "SetViewport 5 6 7 8") << "the recorded work ran once";
    EXPECT_EQ(ThreadedDisplayList::GetLiveCount(), live) << "released after its one call";
}
} // namespace ThreadedDisplayListTests
