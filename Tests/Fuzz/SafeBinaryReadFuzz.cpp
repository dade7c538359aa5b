// The converting reader on a stored type tree and object data that both come from outside: the tree
// as a version-19 blob, the data as stored. The same bytes are read into a record of every field kind
// (scalars, strings, arrays of strings and structures, a map, references, curves, gradients, math
// types) in two field orders, with and without the byte-swap flag, and through the streamed reader.
// Checks that nothing crashes, hangs or reads outside the data; that the reader ends inside the
// object's bytes; and that containers never hold more elements than the data could store.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, then the object data to the end.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/GradientTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace SafeBinaryReadFuzz
{
struct Inner
{
    int32_t m_Count = 0;
    core::string m_Label;
    Vector3f m_Offset;
    static const char* GetTypeString() { return "Inner"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// kReversed lists the fields backwards, so the reader's second lookup pass and skipping run.
template <bool kReversed> struct Record
{
    bool m_Flag = false;
    int16_t m_Short = 0;
    uint32_t m_Unsigned = 0;
    int64_t m_Long = 0;
    float m_Float = 0;
    double m_Double = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers;
    dynamic_array<core::string> m_Words;
    dynamic_array<Inner> m_Inners;
    std::map<core::string, int32_t> m_Table;
    PPtr<Object> m_Reference;
    AnimationCurve m_Curve;
    Gradient m_Gradient;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;

    static const char* GetTypeString() { return "FuzzRecord"; }
    template <class T> void Fields(T& transfer, int i)
    {
        switch (i)
        {
        case 0: transfer.Transfer(m_Flag, "m_Flag"); transfer.Align(); break;
        case 1: transfer.Transfer(m_Short, "m_Short"); break;
        case 2: transfer.Transfer(m_Unsigned, "m_Unsigned"); break;
        case 3: transfer.Transfer(m_Long, "m_Long"); break;
        case 4: transfer.Transfer(m_Float, "m_Float"); break;
        case 5: transfer.Transfer(m_Double, "m_Double"); break;
        case 6: transfer.Transfer(m_Name, "m_Name"); break;
        case 7: transfer.Transfer(m_Numbers, "m_Numbers"); break;
        case 8: transfer.Transfer(m_Words, "m_Words"); break;
        case 9: transfer.Transfer(m_Inners, "m_Inners"); break;
        case 10: transfer.Transfer(m_Table, "m_Table"); break;
        case 11: transfer.Transfer(m_Reference, "m_Reference"); break;
        case 12: transfer.Transfer(m_Curve, "m_Curve"); break;
        case 13: transfer.Transfer(m_Gradient, "m_Gradient"); break;
        case 14: transfer.Transfer(m_Rotation, "m_Rotation"); break;
        case 15: transfer.Transfer(m_Matrix, "m_Matrix"); break;
        default: break;
        }
    }
    template <class T> void Transfer(T& transfer)
    {
        for (int i = 0; i < 16; ++i)
            Fields(transfer, kReversed ? 15 - i : i);
    }
    // No container can hold more elements than bytes were stored.
    bool FitsIn(size_t bytes) const
    {
        return m_Name.size() <= bytes && m_Numbers.size() <= bytes && m_Words.size() <= bytes &&
               m_Inners.size() <= bytes && m_Table.size() <= bytes && m_Curve.m_Curve.size() <= bytes &&
               m_Gradient.m_NumColorKeys <= Gradient::kMaxKeys && m_Gradient.m_NumAlphaKeys <= Gradient::kMaxKeys;
    }
};

void InitializeOnce()
{
    // The runtime (object registry, common strings, serialization statics) starts in
    // LLVMFuzzerInitialize (FuzzSupport), which also keeps damaged inputs' log lines off the console.
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    InitializeSafeBinaryReadConversions();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class R> void ReadSafe(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, InstructionFlags flags)
{
    R record;
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), flags, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    read.Transfer(record, "Base");
    Check(reader.End() <= bytes.size());
    Check(record.FitsIn(bytes.size()));
}
} // namespace SafeBinaryReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SafeBinaryReadFuzz;
    InitializeOnce();
    if (size < 5)
        return 0;
    const InstructionFlags flags = (data[0] & 1) != 0 ? kTransferSwapBytes : 0;
    uint32_t treeBytes;
    std::memcpy(&treeBytes, data + 1, 4);
    const size_t rest = size - 5;
    if (treeBytes > rest)
        treeBytes = static_cast<uint32_t>(rest);

    dynamic_array<uint8_t> blob(kMemTest);
    blob.assign(data + 5, data + 5 + treeBytes);
    const uint8_t* cursor = blob.data();
    TypeTree tree;
    if (!TypeTree_ReadBlob(tree, cursor, blob.data() + blob.size(), 19, false))
        return 0;

    dynamic_array<uint8_t> bytes(kMemTest);
    bytes.assign(data + 5 + treeBytes, data + size);
    ReadSafe<Record<false>>(tree, bytes, flags);
    ReadSafe<Record<true>>(tree, bytes, flags);

    // The same data as a stream of the current layout.
    Record<false> streamed;
    StreamedBinaryRead read(0, kMemTest);
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    read.Transfer(streamed, "Base");
    Check(read.GetCachedReader().End() <= bytes.size());
    Check(streamed.FitsIn(bytes.size()));
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace SafeBinaryReadFuzz
{
// Swaps every scalar of data laid out as node describes (what a big-endian machine stores).
size_t SwapField(const TypeTreeIterator& node, std::vector<uint8_t>& bytes, size_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.IsArray())
    {
        int32_t count;
        std::memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.begin() + position, bytes.begin() + position + 4);
        position += 4;
        for (int32_t i = 0; i < count; ++i)
            position = SwapField(node.Children().Next(), bytes, position);
    }
    else if (node.Children().IsNull())
    {
        if (stored.m_ByteSize > 1)
            std::reverse(bytes.begin() + position, bytes.begin() + position + stored.m_ByteSize);
        position += static_cast<size_t>(stored.m_ByteSize);
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapField(child, bytes, position);
    }
    if ((stored.m_MetaFlag & kMetaAlignAfter) != 0)
        position = (position + 3) & ~size_t(3);
    return position;
}
} // namespace SafeBinaryReadFuzz

int main(int argc, char** argv)
{
    using namespace SafeBinaryReadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Record<false> record;
    record.m_Flag = true;
    record.m_Short = -3;
    record.m_Unsigned = 77;
    record.m_Long = -5;
    record.m_Float = 1.5f;
    record.m_Double = 2.25;
    record.m_Name = "seed record";
    record.m_Numbers = {1, 2, 3};
    record.m_Words.push_back(core::string("alpha"));
    record.m_Words.push_back(core::string("a longer second word"));
    record.m_Inners.push_back(Inner{4, core::string("inner"), Vector3f(1, 2, 3)});
    record.m_Table[core::string("key")] = 9;
    record.m_Reference = PPtr<Object>(-12);
    record.m_Curve.AddKey(Keyframe(0.0f, 1.0f));
    record.m_Curve.AddKey(Keyframe(1.0f, 2.0f));

    TypeTree tree;
    {
        GenerateTypeTree generate(tree, 0, &record, sizeof(record));
        generate.Transfer(record, "Base");
    }
    dynamic_array<uint8_t> stream(kMemTest);
    {
        StreamedBinaryWrite write;
        MemoryCacheWriter sink(stream);
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(record, "Base");
        write.GetCachedWriter().CompleteWriting();
    }
    Bytes blob;
    AppendBlob(tree, blob, true, false);
    const auto seed = [&](uint8_t options, const Bytes& data)
    {
        Bytes out{options};
        Put(out, static_cast<uint32_t>(blob.size()), false);
        out.insert(out.end(), blob.begin(), blob.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    const Bytes little(stream.begin(), stream.end());
    Bytes big = little;
    SwapField(tree.Root(), big, 0);
    Bytes cut(little.begin(), little.begin() + little.size() / 2);
    bool ok = WriteSeed(folder, "record-little-endian", seed(0, little));
    ok = WriteSeed(folder, "record-big-endian", seed(1, big)) && ok;
    ok = WriteSeed(folder, "record-cut-in-half", seed(0, cut)) && ok;
    return ok ? 0 : 1;
}
#endif
