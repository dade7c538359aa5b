// The canvas renderer's vertex streams from script code over the canvas module's natives: splitting a
// UIVertex list into channel lists and building it again from them with the index list, the list
// writes (an array long enough is kept, a short one replaced by one of exactly the count, the change
// counter bumped once), an empty list, and the refusals (a null list, a list of another element type,
// an index outside the channel lists) that change no list. Beside them, the profiler natives are bound
// under the names the script side looks up.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace UIVertexStreamTests
{
using QuarnEngine::CanvasRenderer;
using QuarnEngine::Color32;
using QuarnEngine::UIVertex;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
template <class T> using List = System::Collections::Generic::List<T>;

// GoogleTest runs this SetUp once, before the first test of the program, so the tests below share
// one started engine and one script runtime.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed start leaves SetUp at this line, so the script side is not brought up over a
        // missing object model.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        // The engine messages the canvas components send each other need the handler table, which the
        // player resolves with graphics.
        GetMessageHandler().ResolveCallbacks();
        // The runtime comes up before the script classes are registered with it, and the native
        // bindings follow last.
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        RegisterAllBindings();
    }
};
// GoogleTest takes ownership of the object and deletes it, so nothing here may. The initialiser
// runs before main, which puts the environment in place before the tests start.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Reads the pointer to the item array, 16 bytes into the list object. The tests only compare it,
// to tell whether a write kept the array or replaced it; memcpy reads the raw bytes without
// treating them as another type.
const void* ListItems(const System::Object* list)
{
    const void* items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + 16, sizeof(items));
    return items;
}

// Reads the change counter at byte 28, directly after the four-byte count at 24 that CountOf
// reads. These offsets have to follow the list's memory layout if it changes.
int32_t ListVersion(const System::Object* list)
{
    int32_t version = 0;
    std::memcpy(&version, reinterpret_cast<const char*>(list) + 28, sizeof(version));
    return version;
}

// Vertex k with every channel its own, so a value taken from the wrong vertex or channel shows.
UIVertex MakeVertex(int k)
{
    // For k = 2 the position is (2, 2.5, -2) and the colour (12, 22, 32, 253). The four uv
    // channels share x and differ in y, so a swap among them shows. The tests use k from 0 to 5,
    // far from where a colour byte would wrap.
    const float f = static_cast<float>(k);
    // Value-initialised so that no member is left indeterminate, since SameBytes compares the
    // whole object.
    UIVertex vertex{};
    vertex.position = Vector3{f, f + 0.5f, -f};
    vertex.normal = Vector3{0.0f, f, -1.0f};
    vertex.tangent = Vector4{1.0f, f, 0.0f, -1.0f};
    vertex.color = Color32{static_cast<uint8_t>(10 + k), static_cast<uint8_t>(20 + k), static_cast<uint8_t>(30 + k),
                           static_cast<uint8_t>(255 - k)};
    vertex.uv0 = Vector2{f, 0.25f};
    vertex.uv1 = Vector2{f, 0.5f};
    vertex.uv2 = Vector2{f, 0.75f};
    vertex.uv3 = Vector2{f, 1.0f};
    return vertex;
}

// Stricter than comparing floats: 0 and -0 are equal as numbers but differ in bytes. Vertex 0 has
// -0 as its position's z, so even that sign must survive a copy.
bool SameBytes(const UIVertex& a, const UIVertex& b)
{
    return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
}

// The channel lists and the index list of one conversion.
struct Streams
{
    // The lists start empty and are held by reference, so a conversion writes into these same
    // objects. A test may put another list or a null reference in a field before it calls Split or
    // Create.
    Ref<List<Vector3>> positions = ScriptRuntime::New<List<Vector3>>();
    Ref<List<Color32>> colors = ScriptRuntime::New<List<Color32>>();
    Ref<List<Vector2>> uv0 = ScriptRuntime::New<List<Vector2>>();
    Ref<List<Vector2>> uv1 = ScriptRuntime::New<List<Vector2>>();
    Ref<List<Vector2>> uv2 = ScriptRuntime::New<List<Vector2>>();
    Ref<List<Vector2>> uv3 = ScriptRuntime::New<List<Vector2>>();
    Ref<List<Vector3>> normals = ScriptRuntime::New<List<Vector3>>();
    Ref<List<Vector4>> tangents = ScriptRuntime::New<List<Vector4>>();
    Ref<List<int32_t>> indices = ScriptRuntime::New<List<int32_t>>();

    // Reads the vertices and writes the eight channels and the index list. The three lists of
    // Vector2 and the fourth beside them have one type, so the compiler would not catch two of
    // them swapped in this call.
    void Split(const Ref<List<UIVertex>>& vertices)
    {
        CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                             indices);
    }
    // The opposite direction: the channels and indices are read and the vertices list is the one
    // written. The argument order is the same as in Split.
    void Create(const Ref<List<UIVertex>>& vertices)
    {
        CanvasRenderer::CreateUIVertexStream(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                             indices);
    }
    // The pointers are borrowed from the fields, so they are good only while this object still
    // holds those lists. The index list is left out and has to be checked on its own.
    std::vector<System::Object*> Channels() const
    {
        return {positions.Get(), colors.Get(), uv0.Get(),     uv1.Get(),
                uv2.Get(),       uv3.Get(),    normals.Get(), tangents.Get()};
    }
};

// Vertex k sits at index k, so a test can work out the expected value again with MakeVertex(k). A
// count of 0 gives an empty list.
Ref<List<UIVertex>> VertexList(int count)
{
    Ref<List<UIVertex>> vertices = ScriptRuntime::New<List<UIVertex>>();
    for (int k = 0; k < count; ++k)
        vertices->Add(MakeVertex(k));
    return vertices;
}

// Channels hands the lists out as plain objects, without the typed Count(), so the number is read
// from the object's memory.
int32_t CountOf(System::Object* list)
{
    // Every list here has its count at the same place, whatever its element type.
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const char*>(list) + 24, sizeof(count));
    return count;
}

class UIVertexStreams : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    UIVertexStreams() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
};

// A split writes the indices 0, 1, 2 and so on, one for each vertex, which is why creating from
// its untouched output gives the same list in the same order.
TEST_F(UIVertexStreams, SplittingThenCreatingWithTheIndicesGivesBackTheFirstList)
{
    Ref<List<UIVertex>> original = VertexList(6);
    Streams streams;
    streams.Split(original);

    // Asserted rather than expected, because the loop below indexes the lists and must not run
    // past a short one.
    ASSERT_EQ(streams.positions->Count(), 6);
    for (System::Object* channel : streams.Channels())
        EXPECT_EQ(CountOf(channel), 6);
    for (int32_t k = 0; k < 6; ++k)
    {
        const UIVertex expected = MakeVertex(k);
        EXPECT_EQ(std::memcmp(&(*streams.positions)[k], &expected.position, sizeof(Vector3)), 0) << k;
        EXPECT_EQ(std::memcmp(&(*streams.colors)[k], &expected.color, sizeof(Color32)), 0) << k;
        EXPECT_EQ(std::memcmp(&(*streams.uv3)[k], &expected.uv3, sizeof(Vector2)), 0) << k;
        EXPECT_EQ(std::memcmp(&(*streams.tangents)[k], &expected.tangent, sizeof(Vector4)), 0) << k;
        EXPECT_EQ((*streams.indices)[k], k);
    }

    // Starts empty, so Create has to make the room itself. Comparing whole vertices also covers
    // uv0, uv1, uv2 and the normals, which the loop above does not look at.
    Ref<List<UIVertex>> rebuilt = ScriptRuntime::New<List<UIVertex>>();
    streams.Create(rebuilt);
    ASSERT_EQ(rebuilt->Count(), 6);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_TRUE(SameBytes((*rebuilt)[k], (*original)[k])) << k;

    // Indices may name a vertex more than once: a quad's four corners make its two triangles.
    Streams quad;
    quad.Split(VertexList(4));
    // The split has already written 0, 1, 2, 3 here; without the clear the six corners would come
    // after them and give ten vertices.
    quad.indices->Clear();
    for (int32_t index : {0, 1, 2, 2, 3, 0})
        quad.indices->Add(index);
    Ref<List<UIVertex>> triangles = ScriptRuntime::New<List<UIVertex>>();
    quad.Create(triangles);
    // The result is as long as the index list, not the channels: four corners and six indices give
    // six vertices. Output 3 comes from index 2, output 4 from index 3 and output 5 from index 0.
    ASSERT_EQ(triangles->Count(), 6);
    EXPECT_TRUE(SameBytes((*triangles)[3], MakeVertex(2)));
    EXPECT_TRUE(SameBytes((*triangles)[4], MakeVertex(3)));
    EXPECT_TRUE(SameBytes((*triangles)[5], MakeVertex(0)));
}

TEST_F(UIVertexStreams, ListsAreWrittenAsTheirOwnMembersWouldAndAnEmptyListEmptiesEveryChannel)
{
    Streams streams;
    // Long enough: its array stays. Too short: a new array of exactly the count.
    streams.positions = ScriptRuntime::New<List<Vector3>>(10);
    // Room for two where three are coming. The capacity checked below is exactly 3, not the 4 that
    // doubling would give.
    streams.colors = ScriptRuntime::New<List<Color32>>(2);
    streams.colors->Add(Color32{1, 2, 3, 4});
    const void* roomyItems = ListItems(streams.positions.Get());
    const void* shortItems = ListItems(streams.colors.Get());
    // Read after the Add above, so that its own change to the counter is not taken for the
    // split's.
    const int32_t positionsVersion = ListVersion(streams.positions.Get());
    const int32_t colorsVersion = ListVersion(streams.colors.Get());

    streams.Split(VertexList(3));
    EXPECT_EQ(ListItems(streams.positions.Get()), roomyItems);
    EXPECT_EQ(streams.positions->Capacity(), 10);
    // One step for the whole write, though three vertices went in.
    EXPECT_EQ(ListVersion(streams.positions.Get()), positionsVersion + 1);
    EXPECT_NE(ListItems(streams.colors.Get()), shortItems);
    EXPECT_EQ(streams.colors->Capacity(), 3);
    EXPECT_EQ(ListVersion(streams.colors.Get()), colorsVersion + 1);

    // The overload without the index list leaves it alone.
    streams.indices->Clear();
    // A marker value: a split that touched this list would have left 0 and 1 in it for the two
    // vertices.
    streams.indices->Add(42);
    CanvasRenderer::SplitUIVertexStreams(VertexList(2), streams.positions, streams.colors, streams.uv0, streams.uv1,
                                         streams.uv2, streams.uv3, streams.normals, streams.tangents);
    EXPECT_EQ(streams.positions->Count(), 2);
    ASSERT_EQ(streams.indices->Count(), 1);
    EXPECT_EQ((*streams.indices)[0], 42);

    // With no vertices each list drops to a count of 0, and the positions still keep their array
    // of ten.
    streams.Split(ScriptRuntime::New<List<UIVertex>>());
    for (System::Object* channel : streams.Channels())
        EXPECT_EQ(CountOf(channel), 0);
    EXPECT_EQ(streams.indices->Count(), 0);
    EXPECT_EQ(streams.positions->Capacity(), 10);

    // Begins with two vertices, so the count of 0 below shows that Create replaces what the list
    // held instead of adding to it.
    Ref<List<UIVertex>> rebuilt = VertexList(2);
    streams.Create(rebuilt);
    EXPECT_EQ(rebuilt->Count(), 0);
}

TEST_F(UIVertexStreams, RefusedArgumentsRaiseAndChangeNoList)
{
    struct Case
    {
        const char* what;
        // Makes one argument bad just before the call. The vertices come by reference so that a
        // case can put a null list in their place.
        std::function<void(Streams&, Ref<List<UIVertex>>&)> spoil;
        bool split; // else create
        std::string exception;
        // Empty when the case does not check the parameter's name.
        std::string paramName;
    };
    // Each case starts from a split of three vertices, so 0 to 2 are the valid indices and 3 is
    // the first one past the end. Removing the last uv2 entry leaves index 2 valid in seven
    // channels and out of range in one, which must be refused as well.
    const std::vector<Case> cases = {
        {"null vertices to split", [](Streams&, Ref<List<UIVertex>>& v) { v = Ref<List<UIVertex>>(); }, true,
         "ArgumentNullException", "verts"},
        {"null tangents to split", [](Streams& s, Ref<List<UIVertex>>&) { s.tangents = Ref<List<Vector4>>(); }, true,
         "ArgumentNullException", "tangents"},
        {"null indices to create", [](Streams& s, Ref<List<UIVertex>>&) { s.indices = Ref<List<int32_t>>(); }, false,
         "ArgumentNullException", "indices"},
        {"index past the channels", [](Streams& s, Ref<List<UIVertex>>&) { s.indices->Add(3); }, false,
         "ArgumentOutOfRangeException", ""},
        {"negative index", [](Streams& s, Ref<List<UIVertex>>&) { s.indices->Set(1, -1); }, false,
         "ArgumentOutOfRangeException", ""},
        {"a channel shorter than the indices", [](Streams& s, Ref<List<UIVertex>>&) { s.uv2->RemoveAt(2); }, false,
         "ArgumentOutOfRangeException", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Streams streams;
        streams.Split(VertexList(3));
        Ref<List<UIVertex>> vertices = VertexList(1);
        c.spoil(streams, vertices);
        // The counters are read after the spoiling, so its own edits do not count. No case touches
        // uv0, and a split writes it, so it shows whether a refused split got as far as writing;
        // the vertices list does the same for a refused create.
        const int32_t uv0Version = ListVersion(streams.uv0.Get());
        const int32_t vertexVersion = vertices.IsNull() ? 0 : ListVersion(vertices.Get());
        const ScriptAPIFixtures::Raised raised =
            RaisedBy([&] { c.split ? streams.Split(vertices) : streams.Create(vertices); });
        EXPECT_EQ(raised.className, c.exception);
        if (!c.paramName.empty())
            EXPECT_EQ(raised.paramName, c.paramName);
        EXPECT_EQ(ListVersion(streams.uv0.Get()), uv0Version);
        if (!vertices.IsNull())
        {
            EXPECT_EQ(ListVersion(vertices.Get()), vertexVersion);
            // Still the one vertex from before the call; a create that went through would have
            // left three or more.
            EXPECT_EQ(vertices->Count(), 1);
        }
    }

    // A list of another element type, as untyped script code could pass it to the native.
    Streams streams;
    Ref<List<UIVertex>> vertices = VertexList(2);
    Ref<List<Vector3>> wrongTangents = ScriptRuntime::New<List<Vector3>>();
    const ScriptAPIFixtures::Raised raised = RaisedBy(
        [&]
        {
            // Called directly because the typed wrapper would not compile with a Vector3 list as
            // tangents. The bad list is the last argument, so the positions staying empty shows
            // that the types are checked before the first list is written.
            CanvasRendererBindings::SplitUIVertexStreamsInternal(
                vertices.Get(), streams.positions.Get(), streams.colors.Get(), streams.uv0.Get(), streams.uv1.Get(),
                streams.uv2.Get(), streams.uv3.Get(), streams.normals.Get(), wrongTangents.Get());
        });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_NE(raised.message.find("tangents must be a List of QuarnEngine.Vector4"), std::string::npos)
        << raised.message;
    EXPECT_EQ(streams.positions->Count(), 0);
    EXPECT_EQ(wrongTangents->Count(), 0);
}
TEST_F(UIVertexStreams, TheProfilerNativesAreBoundUnderTheNamesTheScriptSideCalls)
{
    // The lookup key is the full signature, parameter types included, with a slash before a nested
    // type. A changed parameter type therefore changes the name too.
    for (const char* name : {"QuarnEngine.UISystemProfilerApi::BeginSample(QuarnEngine.UISystemProfilerApi/SampleType)",
                             "QuarnEngine.UISystemProfilerApi::EndSample(QuarnEngine.UISystemProfilerApi/SampleType)",
                             "QuarnEngine.UISystemProfilerApi::AddMarker(System.String,QuarnEngine.Object)"})
        EXPECT_NE(ScriptRuntime::FindInternalCall(name), nullptr) << name;
    using Sample = QuarnEngine::UISystemProfilerApi::SampleType;
    // Runs the three calls in the order a script would, with the marker inside an open sample and
    // no object attached, and expects no log entry from them.
    QuarnEngine::UISystemProfilerApi::BeginSample(Sample::Layout);
    QuarnEngine::UISystemProfilerApi::AddMarker(System::String::FromUtf8("Button.onClick"), {});
    QuarnEngine::UISystemProfilerApi::EndSample(Sample::Layout);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}
} // namespace UIVertexStreamTests
