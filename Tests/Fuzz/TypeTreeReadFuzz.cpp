// Type trees as serialized files store them, in every layout: the blobs (24- and 32-byte nodes) and
// the recursive layout, in either byte order. Checks that reading never crashes or reads outside the
// input, that a successful read ends inside the input, and that every node of whatever tree results
// (levels, string offsets and sizes as stored) can be walked and named: names resolve to NUL-ended
// text inside the tree's strings or the common-string block, or to "".
//
// Input: one byte choosing the file format version (1 to 22) and, in its top bit, big-endian; then
// the metadata block holding the tree.
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace TypeTreeReadFuzz
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void WalkTree(const TypeTree& tree)
{
    const TypeTreeData& data = tree.GetData();
    size_t steps = 0;
    for (uint32_t i = 0; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator node(&data, i);
        const char* name = node.Name();
        const char* type = node.Type();
        Check(name != nullptr && type != nullptr);
        Check(std::strlen(name) < data.m_Strings.size() + 1153 && std::strlen(type) < data.m_Strings.size() + 1153);
        const TypeTreeIterator father = node.Father();
        Check(father.IsNull() || father.GetPosition() < i);
        // Children and siblings only ever move forward, so these walks end.
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && steps < 200000; child = child.Next(), ++steps)
            Check(child.GetPosition() > i);
    }
}
} // namespace TypeTreeReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TypeTreeReadFuzz;

    if (size < 1)
        return 0;
    const int32_t version = 1 + (data[0] & 0x7F) % 22;
    const bool swap = (data[0] & 0x80) != 0;
    // A copy of exactly the block, so reading past it is caught by the address sanitizer.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size > 1 ? size - 1 : 1));
    if (size > 1)
        std::memcpy(block, data + 1, size - 1);
    const uint8_t* cursor = block;
    const uint8_t* end = block + (size - 1);

    TypeTree tree;
    const bool ok = TypeTree_Read(tree, cursor, end, version, swap);
    if (ok)
        Check(cursor >= block && cursor <= end);
    WalkTree(tree);

    TypeTree shared(kMemTypeTree, true);
    cursor = block;
    TypeTree_Read(shared, cursor, end, version, swap);
    TypeTree copy(shared);
    WalkTree(copy);
    std::free(block);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace TypeTreeReadFuzz
{
struct SeedRecord
{
    int32_t m_Count = 0;
    core::string m_Name;
    dynamic_array<Vector3f> m_Points;
    static const char* GetTypeString() { return "SeedRecord"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Points, "m_Points");
    }
};
} // namespace TypeTreeReadFuzz

int main(int argc, char** argv)
{
    using namespace TypeTreeReadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string folder = argc > 1 ? argv[1] : ".";
    SeedRecord record;
    TypeTree tree;
    GenerateTypeTree generate(tree, 0, &record, sizeof(record));
    generate.Transfer(record, "Base");

    struct Seed
    {
        const char* name;
        int version;
        bool bigEndian;
        bool blob;
    };
    const Seed seeds[] = {{"blob-v19", 19, false, true},       {"blob-v17-short-nodes", 17, false, true},
                          {"blob-v12-big-endian", 12, true, true}, {"recursive-v9", 9, false, false},
                          {"recursive-v3-big-endian", 3, true, false}};
    bool ok = true;
    for (const Seed& seed : seeds)
    {
        Bytes out{static_cast<uint8_t>((seed.version - 1) | (seed.bigEndian ? 0x80 : 0))};
        if (seed.blob)
            AppendBlob(tree, out, seed.version >= 18, seed.bigEndian);
        else
            AppendRecursive(tree.Root(), out, seed.version, seed.bigEndian);
        ok = WriteSeed(folder, seed.name, out) && ok;
    }
    return ok ? 0 : 1;
}
#endif
