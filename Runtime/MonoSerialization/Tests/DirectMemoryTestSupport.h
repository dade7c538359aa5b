#pragma once
// The test environment of the direct-memory transfer: the object model, the script runtime with the
// core module and the test scripts, and per test a script manager whose start-up builds the traits
// tables. Helpers run one script object through one backend over a byte array (root field "Base").
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/MonoSerialization/TransferScriptingObject.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestScripts.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

// A native engine object that script fields reference.
class DirectMemoryTestObject : public EditorExtension
{
    QUARN_DECLARE_OBJECT(DirectMemoryTestObject, EditorExtension)
public:
    DirectMemoryTestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// The scripting manager of the tests (the script manager object that registers the real one is not
// part of this build).
class DirectMemoryTestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(DirectMemoryTestScriptingManager, ScriptingManager)
public:
    DirectMemoryTestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~DirectMemoryTestScriptingManager() override = default;
};

namespace DirectMemoryTests
{
using ByteBuffer = dynamic_array<uint8_t>;

class DirectMemoryFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A new object kept alive until the test ends.
    template <class T> T* Make()
    {
        Ref<T> object = ScriptRuntime::New<T>();
        Keep(object.GetObject());
        return object.Get();
    }
    void Keep(System::Object* object);
    // A native object destroyed at the end of the test, and its script wrapper.
    DirectMemoryTestObject* MakeNative();
    QuarnEngine::Object* WrapperOf(DirectMemoryTestObject* native);

    dynamic_array<DirectMemoryTestObject*> m_Natives{kMemTest};

    ScriptingManager* m_Manager = nullptr;
};

void WriteScriptObject(System::Object* object, ByteBuffer& bytes, InstructionFlags flags = 0);
size_t ReadScriptObject(System::Object* object, const ByteBuffer& bytes, InstructionFlags flags = 0);
void DescribeScriptObject(System::Object* object, ScriptingClassPtr klass, TypeTree& tree, InstructionFlags flags = 0);
void SafeReadScriptObject(System::Object* object, const TypeTree& stored, const ByteBuffer& bytes,
                          InstructionFlags flags = 0);
} // namespace DirectMemoryTests
