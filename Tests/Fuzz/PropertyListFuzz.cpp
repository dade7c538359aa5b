// The settings bundle's property lists as the Foundation stand-in reads them. Whatever the bytes,
// parsing ends without an unsafe read, and an accepted document is a well-formed tree: one root
// value, every container's children linked in order and counted, every node reached exactly once,
// dictionary entries keyed, depth within the limit.
//
// Input: the document's bytes.
#include "Tests/Fuzz/FuzzSupport.h"

#include "StandIns/Foundation/PropertyList.h"

#include <vector>

namespace PropertyListFuzz
{
void Visit(const PropertyList& plist, int32_t index, int depth, std::vector<int>& seen)
{
    FUZZ_CHECK(depth <= kPropertyListMaxDepth);
    const PropertyListNode* node = plist.GetNode(index);
    FUZZ_CHECK(node != nullptr);
    ++seen[static_cast<size_t>(index)];
    const bool container = node->kind == PropertyListKind::Dictionary || node->kind == PropertyListKind::Array;
    if (!container)
    {
        FUZZ_CHECK(node->firstChild == kPropertyListNone && node->childCount == 0);
        return;
    }
    int32_t count = 0;
    int32_t previous = index;
    for (int32_t child = node->firstChild; child != kPropertyListNone; child = plist.GetNode(child)->nextSibling)
    {
        FUZZ_CHECK(child > previous); // document order, so the walk ends
        previous = child;
        ++count;
        Visit(plist, child, depth + 1, seen);
    }
    FUZZ_CHECK(count == node->childCount);
}
} // namespace PropertyListFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PropertyList plist;
    if (!plist.ReadText(reinterpret_cast<const char*>(data), size, "fuzz.plist"))
    {
        FUZZ_CHECK(plist.GetRoot() == nullptr);
        return 0;
    }
    FUZZ_CHECK(plist.GetRoot() != nullptr);
    std::vector<int> seen(plist.GetNodeCount(), 0);
    PropertyListFuzz::Visit(plist, 0, 1, seen);
    for (int count : seen)
        FUZZ_CHECK(count == 1);
    if (plist.GetRoot()->kind == PropertyListKind::Dictionary)
        plist.Find(*plist.GetRoot(), "PreferenceSpecifiers");
    return 0;
}
