/*
 * Records which addresses are live block starts and answers for them from any thread. An address
 * is cut into a region key, three child indices, a word and a bit; Set claims the region and makes
 * missing nodes on the way down, while Clear and the look-ups walk the same path and make nothing.
 * Each thread remembers the last bottom node it reached, which lets nearby calls skip the walk.
 * Addresses the trees cannot take go to a hash table under a mutex, and look-ups turn to it after
 * the tree, only when its count is not zero.
 */
#include "Runtime/Allocator/AddressBitmap.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace AddressBitmapFile
{
// The index functions split the low 32 bits without gaps or overlap, so two 16-byte-aligned
// addresses of a region never share a bit. For 0x12345670 they give root 9, level 2 index 13,
// level 3 index 2, word 11 and bit 7 (mask 0x80). Test and TestRemembered in the header repeat the
// word and bit arithmetic inline, so a change here must be made there too.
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
// Widened to 64 bits first, because shifting a 32-bit uintptr_t by 32 would be undefined; there
// the key is simply 0.
constexpr uint32_t RegionKey(uintptr_t a)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32);
}

// Tree nodes and the outside table come zero-filled from the system heap, never through the
// memory manager: the allocators that own this record sit below it.
void* AllocateZeroedNode(size_t count, size_t size)
{
    // The size test keeps the division from dividing by zero.
    QUARN_LOG_RETURN_IF(size != 0 && count > SIZE_MAX / size, nullptr, kModeError, "Overflow in memory allocator.",
                        "Runtime/Allocator/MemoryManager", 932);
    return calloc(count, size);
}

// Must be a power of two, since slots are found by masking with capacity - 1 and growth only
// doubles it.
constexpr size_t kFirstOutsideCapacity = 64;

// Constant-initialised, so bitmaps constructed during static initialisation see it ready.
std::atomic<uint64_t> s_NextIdentity{1};

// The low four bits are dropped, so unaligned addresses within one 16-byte granule, such as 0x1001
// and 0x1008, share a home slot and are told apart by probing. The final xor brings high bits
// down, because the mask keeps only the low ones.
size_t HashAddress(uintptr_t address)
{
    uint64_t h = static_cast<uint64_t>(address >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// Region keys of one heap are few and often neighbours: a multiplicative hash spreads them.
constexpr uint32_t RegionHash(uint32_t key)
{
    return (key * 0x9E3779B1u) >> 20;
}
} // namespace AddressBitmapFile

// Relaxed is enough: the identity only has to be unique, and it orders no other memory.
AddressBitmap::AddressBitmap() : m_Identity(AddressBitmapFile::s_NextIdentity.fetch_add(1, std::memory_order_relaxed)) {}

// Frees children before the node that points to them. Threads may still remember a freed node, but
// their entry carries this bitmap's identity, which no later bitmap gets, so it is not followed.
AddressBitmap::~AddressBitmap()
{
    // No other thread uses the bitmap any more: plain walks.
    for (std::atomic<RootNode*>& rootSlot : m_Roots)
    {
        RootNode* root = rootSlot.load(std::memory_order_acquire);
        if (root == nullptr)
            continue;
        for (std::atomic<Level2Node*>& l2Slot : root->children)
        {
            Level2Node* l2 = l2Slot.load(std::memory_order_acquire);
            if (l2 == nullptr)
                continue;
            for (std::atomic<Level3Node*>& l3Slot : l2->children)
            {
                Level3Node* l3 = l3Slot.load(std::memory_order_acquire);
                if (l3 == nullptr)
                    continue;
                for (std::atomic<Level4Node*>& l4Slot : l3->children)
                    free(l4Slot.load(std::memory_order_acquire));
                free(l3);
            }
            free(l2);
        }
        free(root);
    }
    free(m_OutsideTable);
}

// The node types are private, so these four give their sizes to outside code. With 8-byte pointers
// a root or level 2 node takes 1024 bytes, a level 3 node 256, and a level 4 node 64 for its 8 KB
// of addresses.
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

// Returns the child in the slot, making it if missing; null means no memory. The exchange must be
// the strong form: a spurious failure would leave node null, and the caller would take that for a
// failed allocation.
template <class Node> Node* AddressBitmap::GetOrMakeChild(std::atomic<Node*>& slot)
{
    Node* node = slot.load(std::memory_order_acquire);
    if (node != nullptr)
        return node;
    void* memory = AddressBitmapFile::AllocateZeroedNode(1, sizeof(Node));
    if (memory == nullptr)
        return nullptr;
    Node* made = new (memory) Node();
    // Release: a thread that finds the node through the slot sees it zero-filled.
    if (slot.compare_exchange_strong(node, made, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Counted by the winner alone, so a node that lost the race is never in the total.
        m_NodeBytes.fetch_add(sizeof(Node), std::memory_order_relaxed);
        return made;
    }
    free(made); // another thread installed its node first; `node` now holds it
    return node;
}

// Linear probing from the key's home slot. A free slot ends the search, which is right only
// because keyed slots are never freed again. A non-null result says the region is keyed; its root
// may still be null.
std::atomic<AddressBitmap::RootNode*>* AddressBitmap::FindRoot(uint32_t key) const
{
    // The extra bit keeps region 0 apart from a free slot: its key word is 0x100000000, not 0.
    const uint64_t keyWord = key | kKeyUsed;
    uint32_t index = AddressBitmapFile::RegionHash(key) & (kRegionSlots - 1);
    for (int probe = 0; probe < kRegionSlots; ++probe)
    {
        const uint64_t slotKey = m_RegionKeys[index].load(std::memory_order_acquire);
        if (slotKey == keyWord)
            return const_cast<std::atomic<RootNode*>*>(&m_Roots[index]);
        if (slotKey == 0)
            return nullptr;
        index = (index + 1) & (kRegionSlots - 1);
    }
    return nullptr;
}

// Finds the region's slot or keys a new one; null sends the caller to the outside table. Every
// path that reserves a count but does not key a slot gives the count back.
std::atomic<AddressBitmap::RootNode*>* AddressBitmap::ClaimRoot(uint32_t key)
{
    if (std::atomic<RootNode*>* found = FindRoot(key))
        return found;
    // A region is counted before its slot is keyed, so at most kRegionCount keys ever get slots
    // (and a free slot always remains: kRegionSlots > kRegionCount).
    if (m_UsedRegions.fetch_add(1, std::memory_order_relaxed) >= kRegionCount)
    {
        m_UsedRegions.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    const uint64_t keyWord = key | kKeyUsed;
    uint32_t index = AddressBitmapFile::RegionHash(key) & (kRegionSlots - 1);
    for (int probe = 0; probe < kRegionSlots; ++probe)
    {
        // A lost exchange loads the winner's key into slotKey. If it is this same region, the next
        // check takes the slot; if it is another, probing goes on.
        uint64_t slotKey = m_RegionKeys[index].load(std::memory_order_acquire);
        if (slotKey == 0 &&
            m_RegionKeys[index].compare_exchange_strong(slotKey, keyWord, std::memory_order_acq_rel,
                                                        std::memory_order_acquire))
            return &m_Roots[index];
        if (slotKey == keyWord)
        {
            // Another thread keyed the same region first: this one's count goes back.
            m_UsedRegions.fetch_sub(1, std::memory_order_relaxed);
            return &m_Roots[index];
        }
        index = (index + 1) & (kRegionSlots - 1);
    }
    m_UsedRegions.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

// Makes the path from the top down, each node published before its child is made. A null return
// leaves the nodes made so far in place.
std::atomic<uint32_t>* AddressBitmap::MakeWord(std::atomic<RootNode*>& rootSlot, uintptr_t a)
{
    using namespace AddressBitmapFile;
    RootNode* root = GetOrMakeChild(rootSlot);
    if (root == nullptr)
        return nullptr;
    Level2Node* l2 = GetOrMakeChild(root->children[RootIndex(a)]);
    if (l2 == nullptr)
        return nullptr;
    Level3Node* l3 = GetOrMakeChild(l2->children[Level2Index(a)]);
    if (l3 == nullptr)
        return nullptr;
    Level4Node* l4 = GetOrMakeChild(l3->children[Level3Index(a)]);
    if (l4 == nullptr)
        return nullptr;
    // The span keeps the region bits as well, so equal offsets in two regions do not match each
    // other.
    t_LastNode = LastNode{m_Identity, a >> kLevel4SpanBits, l4};
    return &l4->words[WordIndex(a)];
}

const std::atomic<uint32_t>* AddressBitmap::FindWord(uintptr_t a) const
{
    const Level4Node* l4 = FindNode(a);
    return l4 != nullptr ? &l4->words[AddressBitmapFile::WordIndex(a)] : nullptr;
}

// Read-only walk: a null at any level means no block was ever recorded in that part of the tree.
// The acquire loads pair with the exchange in GetOrMakeChild, so a node is seen zero-filled. A
// node found says nothing yet about the bit.
const AddressBitmap::Level4Node* AddressBitmap::FindNode(uintptr_t a) const
{
    using namespace AddressBitmapFile;
    const std::atomic<RootNode*>* rootSlot = FindRoot(RegionKey(a));
    if (rootSlot == nullptr)
        return nullptr;
    const RootNode* root = rootSlot->load(std::memory_order_acquire);
    if (root == nullptr)
        return nullptr;
    const Level2Node* l2 = root->children[RootIndex(a)].load(std::memory_order_acquire);
    if (l2 == nullptr)
        return nullptr;
    const Level3Node* l3 = l2->children[Level2Index(a)].load(std::memory_order_acquire);
    if (l3 == nullptr)
        return nullptr;
    return l3->children[Level3Index(a)].load(std::memory_order_acquire);
}

AddressBitmap::SetResult AddressBitmap::Set(const void* ptr)
{
    using namespace AddressBitmapFile;
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    // Only 16-byte granules have a bit; other starts would share one with their neighbours.
    if ((a & 15) != 0)
        return InsertOutside(a) ? SetResult::kRecorded : SetResult::kNoMemory;
    // A remembered node proves that the region is keyed and the path exists, so neither ClaimRoot
    // nor MakeWord is needed.
    if (const Level4Node* node = RememberedNode(a))
    {
        // A node of this bitmap: written through as any node the walk finds.
        const_cast<Level4Node*>(node)->words[WordIndex(a)].fetch_or(BitMask(a), std::memory_order_release);
        return SetResult::kRecorded;
    }

    std::atomic<RootNode*>* rootSlot = ClaimRoot(RegionKey(a));
    if (rootSlot == nullptr)
        return InsertOutside(a) ? SetResult::kOutsideRegions : SetResult::kNoMemory;
    std::atomic<uint32_t>* word = MakeWord(*rootSlot, a);
    if (word == nullptr)
        return SetResult::kNoMemory; // nodes made on the way stay, empty, for later blocks
    word->fetch_or(BitMask(a), std::memory_order_release);
    return SetResult::kRecorded;
}

// The place is not checked: the word and bit come from ptr alone, so a place that belongs to
// another 8 KB span would mark a different address. An unaligned ptr takes the plain Set even with
// a place.
AddressBitmap::SetResult AddressBitmap::SetAt(const void* ptr, const void* place)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    if (place == nullptr || (a & 15) != 0)
        return Set(ptr);
    const Level4Node* node = static_cast<const Level4Node*>(place);
    const_cast<Level4Node*>(node)->words[AddressBitmapFile::WordIndex(a)].fetch_or(AddressBitmapFile::BitMask(a),
                                                                                  std::memory_order_release);
    return SetResult::kRecorded;
}

bool AddressBitmap::Clear(const void* ptr, const void** place)
{
    using namespace AddressBitmapFile;
    const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    // Set to null up front, so the not-recorded and outside results need no write of their own.
    if (place != nullptr)
        *place = nullptr;
    if ((a & 15) == 0)
    {
        // The const walk finds the word; clearing a bit of a node this bitmap owns is a write to
        // its own state.
        const Level4Node* node = RememberedNode(a);
        // The node is remembered even if the bit turns out clear, since it stays valid for its
        // whole span.
        if (node == nullptr && (node = FindNode(a)) != nullptr)
            t_LastNode = LastNode{m_Identity, a >> kLevel4SpanBits, node};
        if (auto* word = node != nullptr ? const_cast<std::atomic<uint32_t>*>(&node->words[WordIndex(a)]) : nullptr)
        {
            const uint32_t bit = BitMask(a);
            // fetch_and returns the word as it was before, so only the thread that really turned
            // the bit off sees it set.
            if ((word->fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0)
            {
                if (place != nullptr)
                    *place = node;
                return true;
            }
        }
    }
    // A block recorded outside stays there even when its region gets a tree later.
    return m_OutsideCount.load(std::memory_order_acquire) != 0 && RemoveOutside(a);
}

// The slow half of Test, for unaligned addresses and those outside the remembered span.
bool AddressBitmap::TestWalking(uintptr_t a) const
{
    using namespace AddressBitmapFile;
    if ((a & 15) == 0)
    {
        if (const Level4Node* node = FindNode(a))
        {
            // Kept for the next look-up near this one.
            t_LastNode = LastNode{m_Identity, a >> kLevel4SpanBits, node};
            if ((node->words[WordIndex(a)].load(std::memory_order_acquire) & BitMask(a)) != 0)
                return true;
        }
    }
    // The count check spares the mutex while nothing is recorded outside.
    return m_OutsideCount.load(std::memory_order_acquire) != 0 && ContainsOutside(a);
}

// Call with m_OutsideMutex held and a non-zero capacity; with 0 the mask would be all ones and the
// slot past any table.
size_t AddressBitmap::OutsideSlot(uintptr_t address) const
{
    return AddressBitmapFile::HashAddress(address) & (m_OutsideCapacity - 1);
}

// Adds the address once; false means the table could not grow, and then the old table is
// untouched. The search for a duplicate comes first, so recording an address again neither grows
// the table nor raises the count.
bool AddressBitmap::InsertOutside(uintptr_t address)
{
    Mutex::AutoLock lock(m_OutsideMutex);
    if (m_OutsideCapacity != 0)
    {
        for (size_t slot = OutsideSlot(address); m_OutsideTable[slot] != 0; slot = (slot + 1) & (m_OutsideCapacity - 1))
        {
            if (m_OutsideTable[slot] == address)
                return true;
        }
    }
    // With 64 slots, 32 addresses fit; the 33rd gives (32 + 1) * 2 = 66 > 64 and doubles the table
    // to 128.
    const size_t count = m_OutsideCount.load(std::memory_order_relaxed);
    // Kept at most half full, so probes stay short and an empty slot always ends a search.
    if ((count + 1) * 2 > m_OutsideCapacity)
    {
        const size_t newCapacity =
            m_OutsideCapacity == 0 ? AddressBitmapFile::kFirstOutsideCapacity : m_OutsideCapacity * 2;
        uintptr_t* newTable =
            static_cast<uintptr_t*>(AddressBitmapFile::AllocateZeroedNode(newCapacity, sizeof(uintptr_t)));
        if (newTable == nullptr)
            return false;
        uintptr_t* oldTable = m_OutsideTable;
        const size_t oldCapacity = m_OutsideCapacity;
        // Table and capacity are switched before the entries move, because OutsideSlot masks with
        // the current capacity and homes change with it.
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
        m_NodeBytes.fetch_add((newCapacity - oldCapacity) * sizeof(uintptr_t), std::memory_order_relaxed);
    }
    // Looked up afresh, since growth may have moved the address's home slot.
    size_t slot = OutsideSlot(address);
    while (m_OutsideTable[slot] != 0)
        slot = (slot + 1) & (m_OutsideCapacity - 1);
    m_OutsideTable[slot] = address;
    m_OutsideCount.store(count + 1, std::memory_order_release);
    return true;
}

bool AddressBitmap::ContainsOutside(uintptr_t address) const
{
    if (address == 0)
        return false;
    Mutex::AutoLock lock(m_OutsideMutex);
    if (m_OutsideCapacity == 0)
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
    // Address 0 would match an empty slot in the search below.
    if (address == 0)
        return false;
    Mutex::AutoLock lock(m_OutsideMutex);
    if (m_OutsideCapacity == 0)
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
    // Example: A and B have home 10 and sit in slots 10 and 11, C has home 12 and sits there.
    // Removing A moves B to slot 10, as 1 >= 1; C stays, as 0 >= 1 is false, and slot 11 becomes
    // the empty one. The masked differences also hold across the table's end.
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
    const size_t count = m_OutsideCount.load(std::memory_order_relaxed) - 1;
    m_OutsideCount.store(count, std::memory_order_release);
    // The last removal frees the table; capacity goes back to 0 with it, which is how the other
    // methods know there is none. The byte count is lowered first, while the capacity is still
    // known.
    if (count == 0)
    {
        free(m_OutsideTable);
        m_NodeBytes.fetch_sub(m_OutsideCapacity * sizeof(uintptr_t), std::memory_order_relaxed);
        m_OutsideTable = nullptr;
        m_OutsideCapacity = 0;
    }
    return true;
}
