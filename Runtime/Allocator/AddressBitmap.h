#pragma once
// Ownership record of the system-heap allocators: one bit per 16 bytes of address space marks the
// start of each live block, so "is this pointer one of mine?" never has to ask the system heap
// (which crashes on pointers it did not hand out) nor read the memory behind the pointer. Any
// thread, no lock on the common path (the tree and its rules: at the class).
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Each 4 GB address region (the high 32 bits of an address) gets a four-level tree. The bits are set
// and cleared with atomic operations, and a missing node is made zero-filled and installed with one
// compare-and-swap (the loser of a race frees its own). Nodes hold no counts and stay until the
// bitmap goes, so nothing is ever unlinked while another thread walks the path; the tree costs at
// most one bit per 16 bytes of the address span the heap has used (1/128 of it), plus the upper
// levels. A block in a region beyond kRegionCount, or at an address not aligned to 16, is kept in a
// small hash table instead (the outside table, under a mutex): it is still owned and found, only at
// a higher cost.
class AddressBitmap
{
public:
#if defined(QUARN_ADDRESS_SANITIZER) || defined(QUARN_THREAD_SANITIZER)
    // The sanitizers' heaps give each size class a region of its own, many 4 GB apart.
    static constexpr int kRegionCount = 256;
#else
    static constexpr int kRegionCount = 5;
#endif

    enum class SetResult
    {
        kRecorded,       // recorded (in a region's tree, or outside for an address not aligned to 16)
        kOutsideRegions, // every region was taken by other keys: recorded in the outside table
        kNoMemory,       // a node or the outside table could not be allocated: nothing recorded
    };

    AddressBitmap();
    ~AddressBitmap();
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // Recording a pointer twice keeps one record, so one Clear removes it. A Set made before a
    // pointer is handed to another thread is seen by that thread's Test (release and acquire).
    SetResult Set(const void* ptr);
    // False, changing nothing, when the pointer was not recorded. Of two threads clearing the same
    // pointer, exactly one gets true. place (when given) receives where the cleared bit lives, or
    // null for a block recorded outside the trees.
    bool Clear(const void* ptr, const void** place = nullptr);
    // Set for a block at the place an earlier Clear of the same pointer gave this bitmap: the bit is
    // set where it lives without walking the tree (nodes stay until the bitmap goes). A null place
    // is a plain Set.
    SetResult SetAt(const void* ptr, const void* place);
    // Inline for the allocators' release paths: a thread that asks about blocks near the last one it
    // asked about (within the same 8 KB) finds the word without walking the tree.
    [[gnu::always_inline]] bool Test(const void* ptr) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
        const Level4Node* node = (a & 15) == 0 ? RememberedNode(a) : nullptr;
        if (node != nullptr)
        {
            if ((node->words[(a >> 9) & 15].load(std::memory_order_acquire) & (1u << ((a >> 4) & 31))) != 0)
                return true;
            return m_OutsideCount.load(std::memory_order_acquire) != 0 && ContainsOutside(a);
        }
        return TestWalking(a);
    }

    // Test's answer from the calling thread's remembered node alone, with no walk and no call: true
    // when the pointer is recorded there; false says nothing (Test decides).
    [[gnu::always_inline]] bool TestRemembered(const void* ptr) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
        const Level4Node* node = (a & 15) == 0 ? RememberedNode(a) : nullptr;
        return node != nullptr &&
               (node->words[(a >> 9) & 15].load(std::memory_order_acquire) & (1u << ((a >> 4) & 31))) != 0;
    }

    // Bytes of tree nodes and of the outside table.
    size_t GetNodeBytes() const { return m_NodeBytes.load(std::memory_order_relaxed); }
    size_t GetOutsideCount() const { return m_OutsideCount.load(std::memory_order_relaxed); }
    int GetUsedRegionCount() const { return m_UsedRegions.load(std::memory_order_relaxed); }

    static size_t GetRootNodeSize();
    static size_t GetLevel2NodeSize();
    static size_t GetLevel3NodeSize();
    static size_t GetLevel4NodeSize();

private:
    struct Level4Node
    {
        std::atomic<uint32_t> words[16]; // address bits 9-12; bit (address bits 4-8) marks a block start
    };
    static constexpr int kLevel4SpanBits = 13; // the address bits above a level-4 node's span

    // The level-4 node a thread found last, and of which bitmap: nodes stay until their bitmap goes,
    // and identities are never reused, so an entry of a destroyed bitmap matches no live one.
    struct LastNode
    {
        uint64_t identity; // 0: none
        uintptr_t span;
        const Level4Node* node;
    };
    static inline thread_local constinit LastNode t_LastNode{};

    bool TestWalking(uintptr_t address) const;
    // The node the calling thread remembered, when it is this bitmap's and covers the address.
    const Level4Node* RememberedNode(uintptr_t address) const
    {
        const LastNode& last = t_LastNode;
        return last.identity == m_Identity && last.span == (address >> kLevel4SpanBits) ? last.node : nullptr;
    }
    struct Level3Node
    {
        std::atomic<Level4Node*> children[32]; // address bits 13-17
    };
    struct Level2Node
    {
        std::atomic<Level3Node*> children[128]; // address bits 18-24
    };
    struct RootNode
    {
        std::atomic<Level2Node*> children[128]; // address bits 25-31
    };

    // Region slots form a small open-addressing table keyed by the high 32 bits, so finding a
    // region costs one probe in the common case. A key word is 0 while free, else key | kKeyUsed;
    // a slot once keyed keeps its key.
    static constexpr int kRegionSlots = kRegionCount <= 5 ? 8 : 512;
    static constexpr uint64_t kKeyUsed = uint64_t(1) << 32;

    // Null when the region has no slot (not found and, with create, none could be had).
    std::atomic<RootNode*>* FindRoot(uint32_t key) const;
    std::atomic<RootNode*>* ClaimRoot(uint32_t key);
    // The word that holds the address's bit, making the missing nodes; null without memory.
    std::atomic<uint32_t>* MakeWord(std::atomic<RootNode*>& root, uintptr_t address);
    const std::atomic<uint32_t>* FindWord(uintptr_t address) const;
    const Level4Node* FindNode(uintptr_t address) const;
    template <class Node> Node* GetOrMakeChild(std::atomic<Node*>& slot);

    bool InsertOutside(uintptr_t address);
    bool RemoveOutside(uintptr_t address);
    bool ContainsOutside(uintptr_t address) const;
    size_t OutsideSlot(uintptr_t address) const;

    uint64_t m_Identity; // unique per bitmap of the process, from 1
    std::atomic<uint64_t> m_RegionKeys[kRegionSlots] = {};
    std::atomic<RootNode*> m_Roots[kRegionSlots] = {};
    std::atomic<int> m_UsedRegions{0};
    std::atomic<size_t> m_NodeBytes{0};

    mutable Mutex m_OutsideMutex;
    uintptr_t* m_OutsideTable = nullptr;   // guarded by m_OutsideMutex; open addressing, 0 = empty
    size_t m_OutsideCapacity = 0;          // guarded by m_OutsideMutex; a power of two, or 0
    std::atomic<size_t> m_OutsideCount{0}; // written under m_OutsideMutex; read without it to skip the table
};
