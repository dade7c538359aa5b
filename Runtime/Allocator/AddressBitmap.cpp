#include "Runtime/Allocator/AddressBitmap.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace AddressBitmapFile
{
constexpr uint32_t RootIndex(uintptr_t a)
{
    return (a >> 25) & 127;
}
constexpr uint32_t Level2Index(uintptr_t a)
{
    return (a >> 18) & 127;
}
constexpr uint32_t Level3Index(uintptr_t a)
{
    return (a >> 13) & 31;
}
constexpr uint32_t WordIndex(uintptr_t a)
{
    return (a >> 9) & 15;
}
constexpr uint32_t BitMask(uintptr_t a)
{
    return 1u << ((a >> 4) & 31);
}
constexpr uint32_t RegionKey(uintptr_t a)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32);
}

// Tree nodes come zero-filled from the system heap, never through the memory manager: the
// allocators that own this record sit below it.
void* AllocateZeroedNode(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        LogWithMode(kModeError, "Overflow in memory allocator.", "Runtime/Allocator/MemoryManager", 932);
        return nullptr;
    }
    return calloc(count, size);
}

constexpr size_t kFirstOutsideCapacity = 64;

size_t HashAddress(uintptr_t address)
{
    uint64_t h = static_cast<uint64_t>(address >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}
} // namespace AddressBitmapFile

AddressBitmap::~AddressBitmap()
{
    for (int r = 0; r < m_RegionLimit; ++r)
    {
        RootNode* root = m_Regions[r].root;
        if (root == nullptr)
            continue;
        for (Level2Node* l2 : root->children)
        {
            if (l2 == nullptr)
                continue;
            for (Level3Node* l3 : l2->children)
            {
                if (l3 == nullptr)
                    continue;
                for (Level4Node* l4 : l3->children)
                    free(l4);
                free(l3);
            }
            free(l2);
        }
        free(root);
    }
    free(m_SpareRoot);
    free(m_SpareLevel2);
    free(m_SpareLevel3);
    free(m_SpareLevel4);
    free(m_OutsideTable);
}

template <class Node> Node* AddressBitmap::TakeNode(Node*& spare)
{
    Node* node = spare;
    if (node != nullptr)
        spare = nullptr;
    else
        node = static_cast<Node*>(AddressBitmapFile::AllocateZeroedNode(1, sizeof(Node)));
    if (node != nullptr)
        m_NodeBytes += sizeof(Node);
    return node;
}

template <class Node> void AddressBitmap::GiveNodeBack(Node* node, Node*& spare)
{
    // A node is given back once nothing is below it: every child and bit is clear again.
    m_NodeBytes -= sizeof(Node);
    if (spare == nullptr)
        spare = node;
    else
        free(node);
}

size_t AddressBitmap::GetRootNodeSize()
{
    return sizeof(RootNode);
}
size_t AddressBitmap::GetLevel2NodeSize()
{
    return sizeof(Level2Node);
}
size_t AddressBitmap::GetLevel3NodeSize()
{
    return sizeof(Level3Node);
}
size_t AddressBitmap::GetLevel4NodeSize()
{
    return sizeof(Level4Node);
}

int AddressBitmap::GetUsedRegionCount() const
{
    int used = 0;
    for (int r = 0; r < m_RegionLimit; ++r)
        used += m_Regions[r].root != nullptr ? 1 : 0;
    return used;
}

const AddressBitmap::Region* AddressBitmap::FindRegion(uint32_t key) const
{
    for (int r = 0; r < m_RegionLimit; ++r)
    {
        if (m_Regions[r].root != nullptr && m_Regions[r].key == key)
            return &m_Regions[r];
    }
    return nullptr;
}

AddressBitmap::Region* AddressBitmap::ClaimRegion(uint32_t key)
{
    if (const Region* found = FindRegion(key))
        return const_cast<Region*>(found);
    for (int r = 0; r < kRegionCount; ++r)
    {
        Region& region = m_Regions[r];
        if (region.root != nullptr)
            continue;
        region.root = TakeNode(m_SpareRoot);
        if (region.root == nullptr)
            return nullptr;
        region.key = key;
        if (r >= m_RegionLimit)
            m_RegionLimit = r + 1;
        return &region;
    }
    return nullptr;
}

AddressBitmap::SetResult AddressBitmap::Set(const void* ptr)
{
    using namespace AddressBitmapFile;
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    // Only 16-byte granules have a bit; other starts would share one with their neighbours.
    if ((a & 15) != 0)
        return InsertOutside(a) ? SetResult::kRecorded : SetResult::kNoMemory;

    Region* region = ClaimRegion(RegionKey(a));
    if (region == nullptr)
    {
        // Either every region has a key of its own or the root could not be had.
        if (GetUsedRegionCount() == kRegionCount)
            return InsertOutside(a) ? SetResult::kOutsideRegions : SetResult::kNoMemory;
        return SetResult::kNoMemory;
    }

    // Create the missing nodes first, so a failure leaves the counts as they were (and the nodes
    // made for nothing are given back).
    RootNode* root = region->root;
    Level2Node*& l2 = root->children[RootIndex(a)];
    if (l2 == nullptr && (l2 = TakeNode(m_SpareLevel2)) == nullptr)
    {
        DropEmptyPath(*region, a);
        return SetResult::kNoMemory;
    }
    Level3Node*& l3 = l2->children[Level2Index(a)];
    if (l3 == nullptr && (l3 = TakeNode(m_SpareLevel3)) == nullptr)
    {
        DropEmptyPath(*region, a);
        return SetResult::kNoMemory;
    }
    Level4Node*& l4 = l3->children[Level3Index(a)];
    if (l4 == nullptr && (l4 = TakeNode(m_SpareLevel4)) == nullptr)
    {
        DropEmptyPath(*region, a);
        return SetResult::kNoMemory;
    }

    uint32_t& word = l4->words[WordIndex(a)];
    if ((word & BitMask(a)) != 0)
        return SetResult::kRecorded; // counted once, so one Clear removes it
    word |= BitMask(a);
    l4->count += 1;
    l3->count += 1;
    l2->count += 1;
    root->count += 1;
    return SetResult::kRecorded;
}

void AddressBitmap::DropEmptyPath(Region& region, uintptr_t a)
{
    using namespace AddressBitmapFile;
    // Nodes that hold no block are the ones just made: existing nodes count at least one.
    RootNode* root = region.root;
    if (Level2Node* l2 = root->children[RootIndex(a)])
    {
        Level3Node* l3 = l2->children[Level2Index(a)];
        if (l3 != nullptr && l3->count == 0)
        {
            GiveNodeBack(l3, m_SpareLevel3);
            l2->children[Level2Index(a)] = nullptr;
        }
        if (l2->count == 0)
        {
            GiveNodeBack(l2, m_SpareLevel2);
            root->children[RootIndex(a)] = nullptr;
        }
    }
    if (root->count == 0)
    {
        GiveNodeBack(root, m_SpareRoot);
        region.root = nullptr;
        while (m_RegionLimit > 0 && m_Regions[m_RegionLimit - 1].root == nullptr)
            --m_RegionLimit;
    }
}

bool AddressBitmap::ClearInRegions(uintptr_t a)
{
    using namespace AddressBitmapFile;
    Region* region = const_cast<Region*>(FindRegion(RegionKey(a)));
    if (region == nullptr)
        return false;
    RootNode* root = region->root;
    Level2Node* l2 = root->children[RootIndex(a)];
    if (l2 == nullptr)
        return false;
    Level3Node* l3 = l2->children[Level2Index(a)];
    if (l3 == nullptr)
        return false;
    Level4Node* l4 = l3->children[Level3Index(a)];
    if (l4 == nullptr || (l4->words[WordIndex(a)] & BitMask(a)) == 0)
        return false;

    l4->words[WordIndex(a)] &= ~BitMask(a);
    if (--l4->count == 0)
    {
        GiveNodeBack(l4, m_SpareLevel4);
        l3->children[Level3Index(a)] = nullptr;
    }
    if (--l3->count == 0)
    {
        GiveNodeBack(l3, m_SpareLevel3);
        l2->children[Level2Index(a)] = nullptr;
    }
    if (--l2->count == 0)
    {
        GiveNodeBack(l2, m_SpareLevel2);
        root->children[RootIndex(a)] = nullptr;
    }
    if (--root->count == 0)
    {
        GiveNodeBack(root, m_SpareRoot);
        region->root = nullptr;
        while (m_RegionLimit > 0 && m_Regions[m_RegionLimit - 1].root == nullptr)
            --m_RegionLimit;
    }
    return true;
}

bool AddressBitmap::Clear(const void* ptr)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if ((a & 15) == 0 && ClearInRegions(a))
        return true;
    // A block recorded outside stays there even when its region gets a tree later.
    return m_OutsideCount != 0 && RemoveOutside(a);
}

bool AddressBitmap::Test(const void* ptr) const
{
    using namespace AddressBitmapFile;
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if ((a & 15) == 0)
    {
        if (const Region* region = FindRegion(RegionKey(a)))
        {
            const Level2Node* l2 = region->root->children[RootIndex(a)];
            const Level3Node* l3 = l2 != nullptr ? l2->children[Level2Index(a)] : nullptr;
            const Level4Node* l4 = l3 != nullptr ? l3->children[Level3Index(a)] : nullptr;
            if (l4 != nullptr && (l4->words[WordIndex(a)] & BitMask(a)) != 0)
                return true;
        }
    }
    return m_OutsideCount != 0 && ContainsOutside(a);
}

size_t AddressBitmap::OutsideSlot(uintptr_t address) const
{
    return AddressBitmapFile::HashAddress(address) & (m_OutsideCapacity - 1);
}

bool AddressBitmap::InsertOutside(uintptr_t address)
{
    if (m_OutsideCount != 0 && ContainsOutside(address))
        return true;
    // Kept at most half full, so probes stay short and an empty slot always ends a search.
    if ((m_OutsideCount + 1) * 2 > m_OutsideCapacity)
    {
        const size_t newCapacity =
            m_OutsideCapacity == 0 ? AddressBitmapFile::kFirstOutsideCapacity : m_OutsideCapacity * 2;
        uintptr_t* newTable =
            static_cast<uintptr_t*>(AddressBitmapFile::AllocateZeroedNode(newCapacity, sizeof(uintptr_t)));
        if (newTable == nullptr)
            return false;
        uintptr_t* oldTable = m_OutsideTable;
        const size_t oldCapacity = m_OutsideCapacity;
        m_OutsideTable = newTable;
        m_OutsideCapacity = newCapacity;
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (oldTable[i] == 0)
                continue;
            size_t slot = OutsideSlot(oldTable[i]);
            while (m_OutsideTable[slot] != 0)
                slot = (slot + 1) & (m_OutsideCapacity - 1);
            m_OutsideTable[slot] = oldTable[i];
        }
        free(oldTable);
        m_NodeBytes += (newCapacity - oldCapacity) * sizeof(uintptr_t);
    }
    size_t slot = OutsideSlot(address);
    while (m_OutsideTable[slot] != 0)
        slot = (slot + 1) & (m_OutsideCapacity - 1);
    m_OutsideTable[slot] = address;
    m_OutsideCount += 1;
    return true;
}

bool AddressBitmap::ContainsOutside(uintptr_t address) const
{
    if (address == 0)
        return false;
    for (size_t slot = OutsideSlot(address); m_OutsideTable[slot] != 0; slot = (slot + 1) & (m_OutsideCapacity - 1))
    {
        if (m_OutsideTable[slot] == address)
            return true;
    }
    return false;
}

bool AddressBitmap::RemoveOutside(uintptr_t address)
{
    if (address == 0)
        return false;
    const size_t mask = m_OutsideCapacity - 1;
    size_t slot = OutsideSlot(address);
    while (m_OutsideTable[slot] != address)
    {
        if (m_OutsideTable[slot] == 0)
            return false;
        slot = (slot + 1) & mask;
    }
    // Backward-shift deletion: pull later entries of the probe run into the hole, so no search
    // stops early at it.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; m_OutsideTable[next] != 0; next = (next + 1) & mask)
    {
        const size_t home = OutsideSlot(m_OutsideTable[next]);
        // Movable when its home is not in the cyclic range (hole, next].
        const bool homeAfterHole = ((next - home) & mask) >= ((next - hole) & mask);
        if (homeAfterHole)
        {
            m_OutsideTable[hole] = m_OutsideTable[next];
            hole = next;
        }
    }
    m_OutsideTable[hole] = 0;
    m_OutsideCount -= 1;
    if (m_OutsideCount == 0)
    {
        free(m_OutsideTable);
        m_NodeBytes -= m_OutsideCapacity * sizeof(uintptr_t);
        m_OutsideTable = nullptr;
        m_OutsideCapacity = 0;
    }
    return true;
}
