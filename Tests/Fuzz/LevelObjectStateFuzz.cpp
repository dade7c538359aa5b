// Level object records from outside: a tree of records decoded from the input (paths with folders,
// names, transforms, saved components with member bytes, children) loaded by the level object loader
// against three fixed prefabs (a dial with a saved dial on it and on a part "Arm", a saved dial variant with
// a load listener, a plain object) and a fourth key no prefab has. Checks that nothing crashes, hangs or
// reads outside the data; that no exception leaves the load (bytes that do not read are mended with an
// error each); that every record is handled (none stays pending) and no more objects are spawned than
// records; and that no more errors are logged than there are stored fields and records.
//
// Input, front to back (FuzzInput: zeros past the end): the top-level record count (a byte, mod 5), then
// each record: a path byte (bits 0-1 the number of folders, each folder then a byte choosing a, b or the
// empty name; bits 2-3 the key: Dial, Pair, Plain or Missing), a name (FuzzInput.String, up to 8 bytes), a
// transform flag byte and when set nine floats (position, rotation, scale), the component count (a byte,
// mod 3) and each component: a key byte (mod 4: "/GameTests.SavedDial", "/Arm/GameTests.SavedDialx",
// "/GameTests.SavedDialVariant", or a String of up to 16 bytes), the field count (a byte, mod 5) and each
// field: its id (a byte, mod 12), its bytes (a String of up to 24) and its flag (a bool); last the child
// count (a byte, mod 3; read but taken as 0 at the fourth level). At most 32 records are decoded.
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/Tests/InputTestScripts.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace LevelObjectStateFuzz
{
using namespace KolvaneProtocolBuffersModel;
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

constexpr int kMostRecords = 32;
constexpr int kDeepest = 4;
constexpr const char* kKeys[] = {"Dial", "Pair", "Plain", "Missing"};
constexpr const char* kFolders[] = {"a", "b", ""};
constexpr const char* kComponentKeys[] = {"/GameTests.SavedDial", "/Arm/GameTests.SavedDialx", "/GameTests.SavedDialVariant"};

struct Fixed
{
    Ref<GameTests::ListedPrefabSource> source;
    Ref<Brenvik::LevelObjectLoader> loader;
};

Ref<QuarnEngine::GameObject> MakeObject(const char* name, const Ref<QuarnEngine::GameObject>& parent)
{
    Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->SetParent(parent->get_transform());
    return made;
}

// The prefabs below an inactive holder, the source serving them and a loader that is never initialised
// (its placement is what is fuzzed), made once.
Fixed& StartOnce()
{
    static Fixed s_Fixed;
    if (s_Fixed.loader)
        return s_Fixed;
    GameFuzzSupport::StartGameScripts(&GameTests::RegisterGameTestScripts, "GameTests.dll");

    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("prefabs"));
    holder->SetActive(false);
    Ref<QuarnEngine::GameObject> dial = MakeObject("Dial", holder);
    dial->AddComponent<GameTests::SavedDial>();
    MakeObject("Arm", dial)->AddComponent<GameTests::SavedDial>()->saveDiscriminator = System::String::FromUtf8("x");
    Ref<QuarnEngine::GameObject> pair = MakeObject("Pair", holder);
    pair->AddComponent<GameTests::SavedDialVariant>();
    pair->AddComponent<GameTests::LoadListenerProbe>();
    Ref<QuarnEngine::GameObject> plain = MakeObject("Plain", holder);
    Ref<QuarnEngine::GameObject> sourceObject = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("source"));
    s_Fixed.source = sourceObject->AddComponent<GameTests::ListedPrefabSource>();
    s_Fixed.source->prefabs = ScriptRuntime::New<List<QuarnEngine::GameObject>>();
    for (const Ref<QuarnEngine::GameObject>& prefab : {dial, pair, plain})
        s_Fixed.source->prefabs->Add(prefab);
    Ref<QuarnEngine::GameObject> loaderObject = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("loader"));
    loaderObject->SetActive(false);
    s_Fixed.loader = loaderObject->AddComponent<Brenvik::LevelObjectLoader>();
    s_Fixed.loader->prefabSource = Ref<Brenvik::IPrefabSource>(s_Fixed.source.Get());
    return s_Fixed;
}

struct Counts
{
    int records = 0;
    int fields = 0;
};

Ref<Vector3Message> VectorFrom(FuzzInput& input)
{
    const float x = input.Float();
    const float y = input.Float();
    return Vector3Message::FromVector(x, y, input.Float());
}

Ref<System::Array<uint8_t>> BytesFrom(FuzzInput& input)
{
    const std::string text = input.String(24);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

Ref<SceneNodeMessage> RecordFrom(FuzzInput& input, int depth, Counts& counts)
{
    ++counts.records;
    Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
    const uint8_t pathByte = input.Byte();
    std::string path;
    for (int i = 0; i < (pathByte & 3); ++i)
        path += std::string(kFolders[input.Byte() % 3]) + "/";
    path += kKeys[(pathByte >> 2) & 3];
    record->Path = System::String::FromUtf8(path);
    record->Name = System::String::FromUtf8(input.String(8));
    if (input.Bool())
    {
        record->Position = VectorFrom(input);
        record->Rotation = VectorFrom(input);
        record->Scale = VectorFrom(input);
    }
    const int components = input.Byte() % 3;
    for (int c = 0; c < components; ++c)
    {
        Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
        const uint8_t keyByte = input.Byte() % 4;
        component->Name = System::String::FromUtf8(keyByte < 3 ? std::string(kComponentKeys[keyByte]) : input.String(16));
        const int fields = input.Byte() % 5;
        for (int f = 0; f < fields; ++f)
        {
            Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
            field->Id = input.Byte() % 12;
            field->Data = BytesFrom(input);
            field->Flag = input.Bool();
            component->Fields->Add(field);
            ++counts.fields;
        }
        record->Components->Add(component);
    }
    const int asked = input.Byte() % 3;
    const int children = depth < kDeepest ? asked : 0;
    for (int i = 0; i < children && counts.records < kMostRecords; ++i)
        record->Children->Add(RecordFrom(input, depth + 1, counts));
    return record;
}

int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

int CountSpawned(const Ref<QuarnEngine::GameObject>& root)
{
    return root ? root->GetComponentsInChildren<Brenvik::LevelObjectKey>(true)->Length() : 0;
}
} // namespace LevelObjectStateFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LevelObjectStateFuzz;
    Fixed& fixed = StartOnce();
    {
        FuzzInput input(data, size);
        Counts counts;
        Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
        const int top = input.Byte() % 5;
        for (int i = 0; i < top && counts.records < kMostRecords; ++i)
            level->Nodes->Add(RecordFrom(input, 1, counts));
        LogCapture log;
        bool raised = false;
        try
        {
            Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
            fixed.loader->LoadAll(level);
            batch.Dispose();
        }
        catch (const ScriptRuntime::ManagedException&)
        {
            raised = true;
        }
        FUZZ_CHECK(!raised);
        FUZZ_CHECK(fixed.loader->pendingRecords->Count() == 0);
        FUZZ_CHECK(CountSpawned(fixed.loader->root) <= counts.records);
        FUZZ_CHECK(CountErrors(log) <= counts.fields + counts.records);
        GameTests::LoadListenerProbe::Events().clear();
        fixed.source->requested.clear();
        if (fixed.loader->root)
            QuarnEngine::Object::DestroyImmediate(fixed.loader->root);
    }
    ScriptingReachSafePoint();
    return 0;
}
