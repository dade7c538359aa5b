/*
 * Prepares the engine and the script runtime for the direct-memory transfer tests and wraps each
 * kind of transfer in a helper. A global environment does the one-time startup and class
 * registration; the fixture then builds a scripting manager and a list of kept objects for a test
 * and takes them down again. The helpers share plain byte buffers: WriteScriptObject fills one,
 * ReadScriptObject reads it back in the same layout, and SafeReadScriptObject reads it by a stored
 * type tree such as DescribeScriptObject builds.
 */
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

QUARN_IMPLEMENT_OBJECT(DirectMemoryTestObject, 930260, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(DirectMemoryTestScriptingManager, 930261, "", TypeFlags::None)

namespace DirectMemoryTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = [] {
            DirectMemoryTestObject::RegisterClass("Test");
            DirectMemoryTestScriptingManager::RegisterClass("Core");
        };
        // ASSERT_TRUE returns from SetUp on failure, so no script class is registered on top of a
        // failed startup.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterTestScripts();
        InitializeSafeBinaryReadConversions();
        // [FixedBuffer(typeof(int), 4)] on WithBuffer.m_Values.
        using System::Runtime::CompilerServices::FixedBufferAttribute;
        // The factory is static because the field's attribute info is given its address and goes
        // on using it after SetUp returns.
        static ScriptRuntime::AttributeFactoryOf<FixedBufferAttribute, ScriptRuntime::TypeOfArgument<int32_t>, int32_t>
            s_FixedBuffer(ScriptRuntime::TypeOfArgument<int32_t>{}, 4);
        ScriptRuntime::Field* values = WithBuffer::StaticClass()->FindField("m_Values");
        values->SetAttributeInfo(ScriptRuntime::AddAttribute(values->GetAttributeInfo(), &s_FixedBuffer));
    }
};
// The initializer runs before main, which registers the environment ahead of the test run.
// GoogleTest owns the object and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Objects added through Keep stay referenced from here until TearDown drops the list.
Ref<List<System::Object>> g_Kept;
} // namespace

void DirectMemoryFixture::SetUp()
{
    ScriptingReachSafePoint();
    m_Manager = Object::Produce<DirectMemoryTestScriptingManager>();
    SetManagerInContext(kMonoManagerSlot, m_Manager);
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> kinds;
    // The kinds go with the names by position: the third entry marks Game.dll as a user module.
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyUserModule);
    m_Manager->SetAssemblies(names, kinds);
    m_Manager->RunStartup();
    g_Kept = ScriptRuntime::New<List<System::Object>>();
}

void DirectMemoryFixture::TearDown()
{
    for (DirectMemoryTestObject* native : m_Natives)
        DestroySingleObject(native);
    m_Natives.clear();
    DestroySingleObject(m_Manager); // leaves the manager slot empty
    m_Manager = nullptr;
    // The list has to be released before the collection below, or the kept objects would still be
    // reachable.
    g_Kept = nullptr;
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}

DirectMemoryTestObject* DirectMemoryFixture::MakeNative()
{
    // The fixture keeps ownership: TearDown destroys the object, so a test must not do so itself.
    DirectMemoryTestObject* native = Object::Produce<DirectMemoryTestObject>();
    m_Natives.push_back(native);
    return native;
}

QuarnEngine::Object* DirectMemoryFixture::WrapperOf(DirectMemoryTestObject* native)
{
    return static_cast<QuarnEngine::Object*>(ScriptingObjectNewWithNativeObject(QuarnEngine::Object::StaticClass(), native));
}

void DirectMemoryFixture::Keep(System::Object* object)
{
    g_Kept->Add(Ref<System::Object>(object));
}

void WriteScriptObject(System::Object* object, ByteBuffer& bytes, InstructionFlags flags)
{
    StreamedBinaryWrite write(flags);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    TransferScriptingObject(write, object, ScriptingObjectGetClass(object));
    // The buffer is to be used only after this call, since the writer caches what it is given.
    write.GetCachedWriter().CompleteWriting();
}

// Reads into an existing object, whose own class selects the commands.
size_t ReadScriptObject(System::Object* object, const ByteBuffer& bytes, InstructionFlags flags)
{
    StreamedBinaryRead read(flags, kMemTest);
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    TransferScriptingObject(read, object, ScriptingObjectGetClass(object));
    return read.GetCachedReader().End();
}

void DescribeScriptObject(System::Object* object, ScriptingClassPtr klass, TypeTree& tree, InstructionFlags flags)
{
    GenerateTypeTree generate(tree, flags);
    // The root is named "Base" here and in SafeReadScriptObject, so that the stored tree and the
    // read agree on it.
    generate.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, 0);
    TransferScriptingObject(generate, object, klass);
    generate.EndTransfer();
}

void SafeReadScriptObject(System::Object* object, const TypeTree& stored, const ByteBuffer& bytes, InstructionFlags flags)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), flags, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    // If the root does not match, the object is left as it was and EndTransfer is not called; the
    // reader is ended in both cases.
    if (read.BeginTransfer("Base", ScriptingClassGetName(klass), nullptr, true) > 0)
    {
        TransferScriptingObject(read, object, klass);
        read.EndTransfer();
    }
    reader.End();
}
} // namespace DirectMemoryTests
