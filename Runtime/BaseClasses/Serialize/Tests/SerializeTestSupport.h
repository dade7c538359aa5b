#pragma once
// Fixtures of the serialization tests: value records with one field of each kind, test engine
// classes, and helpers that run one value or object through a backend over a byte array.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/GradientTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Transfer/StreamedResourceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>


struct InnerRecord
{
    int32_t m_Count = 0;
    float m_Weight = 0.0f;
    Vector3f m_Offset;

    static const char* GetTypeString() { return "InnerRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Weight, "m_Weight");
        transfer.Transfer(m_Offset, "m_Offset");
    }
    friend bool operator==(const InnerRecord& a, const InnerRecord& b)
    {
        return a.m_Count == b.m_Count && a.m_Weight == b.m_Weight && a.m_Offset == b.m_Offset;
    }
};

// One field of every kind the backends handle.
struct TestRecord
{
    bool m_Flag = false;
    int8_t m_Int8 = 0;
    uint8_t m_UInt8 = 0;
    int16_t m_Int16 = 0;
    uint16_t m_UInt16 = 0;
    int32_t m_Int32 = 0;
    uint32_t m_UInt32 = 0;
    int64_t m_Int64 = 0;
    uint64_t m_UInt64 = 0;
    float m_Float = 0.0f;
    double m_Double = 0.0;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers;
    dynamic_array<core::string> m_Words;
    dynamic_array<InnerRecord> m_Inners;
    std::map<core::string, int32_t> m_Table;
    InnerRecord m_Inner;
    PPtr<GameObject> m_Target;
    PPtr<Component> m_Other;
    Quaternionf m_Rotation;
    ColorRGBAf m_Tint;
    Matrix4x4f m_Matrix;

    static const char* GetTypeString() { return "TestRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Int8, "m_Int8");
        transfer.Transfer(m_UInt8, "m_UInt8");
        transfer.Transfer(m_Int16, "m_Int16");
        transfer.Transfer(m_UInt16, "m_UInt16");
        transfer.Transfer(m_Int32, "m_Int32");
        transfer.Transfer(m_UInt32, "m_UInt32");
        transfer.Transfer(m_Int64, "m_Int64");
        transfer.Transfer(m_UInt64, "m_UInt64");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Inner, "m_Inner");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Other, "m_Other");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Tint, "m_Tint");
        transfer.Transfer(m_Matrix, "m_Matrix");
    }
};

// A record filled with distinct, non-default values (strings long enough to leave the inline buffer).
TestRecord MakeFilledRecord();
void ExpectRecordsEqual(const TestRecord& expected, const TestRecord& actual);

// --- one value through one backend over a byte array; the root field is "Base" ---
template <class T> void WriteValue(T& value, ByteBuffer& bytes, InstructionFlags flags = 0)
{
    StreamedBinaryWrite write(flags);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(value, "Base");
    write.GetCachedWriter().CompleteWriting();
}

// Returns the position the reader ended at.
template <class T> size_t ReadValue(T& value, const ByteBuffer& bytes, InstructionFlags flags = 0)
{
    StreamedBinaryRead read(flags, kMemTest);
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    read.Transfer(value, "Base");
    return read.GetCachedReader().End();
}

template <class T> void GenerateValueTree(T& value, TypeTree& tree, InstructionFlags flags = 0)
{
    GenerateTypeTree generate(tree, flags, &value, sizeof(T));
    generate.Transfer(value, "Base");
}

// Reads bytes stored with the layout `stored` into value through the converting reader.
template <class T>
size_t SafeReadValue(T& value, const TypeTree& stored, const ByteBuffer& bytes, InstructionFlags flags = 0)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), flags, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    read.Transfer(value, "Base");
    return reader.End();
}

// Writes `from` with its own layout and reads the bytes into `into` (another type) through the
// converting reader: what reading data of an older class layout does.
template <class From, class Into> void ConvertThroughStoredLayout(From& from, Into& into)
{
    TypeTree stored;
    GenerateValueTree(from, stored);
    ByteBuffer bytes(kMemTest);
    WriteValue(from, bytes);
    SafeReadValue(into, stored, bytes);
}

// A test-side big-endian writer: rewrites little-endian bytes laid out as `tree` describes into the
// other byte order, scalar by scalar (counts included), as a big-endian machine would have written.
void SwapStreamToBigEndian(const TypeTree& tree, ByteBuffer& bytes);

// --- engine objects ---
// A behaviour with no manager of its own (its transfer is Behaviour's).
class TransferTestBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(TransferTestBehaviour, Behaviour)
public:
    TransferTestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

constexpr int32_t kTransferTestBehaviourClassID = 910101;

// Registers the test classes (before the types are numbered).
void RegisterSerializeTestClasses();

template <class T> T* CreateTestObject()
{
    return Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
}

// Destroys a game object and the components it lists.
void DestroyGameObjectAndComponents(GameObject* gameObject);
