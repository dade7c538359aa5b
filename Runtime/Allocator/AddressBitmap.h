#pragma once
// Ownership record of the system-heap allocators: one bit per 16 bytes of address space marks the
// start of each live block, so "is this pointer one of mine?" never has to ask the system heap
// (which crashes on pointers it did not hand out) nor read the memory behind the pointer.
//
// Each 4 GB address region (the high 32 bits of an address) gets a four-level tree whose nodes are
// created on first use and freed when their last block goes, so sparse address use costs little.
// The last node of each level to be given back is kept for the next path (it is all zeros by
// then), so allocating and freeing a lone block does not take four nodes from the system heap and
// give them back every time.
// A block in a region beyond kRegionCount, or at an address not aligned to 16, is kept in a small
// hash table instead (the outside table): it is still owned and found, only at a higher cost.
//
// Not thread-safe: the owning allocator guards it with its mutex.
#include <cstddef>
#include <cstdint>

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

    AddressBitmap() = default;
    ~AddressBitmap();
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // Recording a pointer twice keeps one record, so one Clear removes it.
    SetResult Set(const void* ptr);
    // False, changing nothing, when the pointer was not recorded.
    bool Clear(const void* ptr);
    bool Test(const void* ptr) const;

    // Bytes of tree nodes in use and of the outside table (kept spare nodes do not count).
    size_t GetNodeBytes() const
    {
        return m_NodeBytes;
    }
    size_t GetOutsideCount() const
    {
        return m_OutsideCount;
    }
    int GetUsedRegionCount() const;

    // Node sizes as they count in the allocators' overhead.
    static size_t GetRootNodeSize();
    static size_t GetLevel2NodeSize();
    static size_t GetLevel3NodeSize();
    static size_t GetLevel4NodeSize();

private:
    // Each count is the number of live blocks below the node; a node goes when it reaches 0.
    struct Level4Node
    {
        uint32_t words[16]; // indexed by address bits 9-12; bit (address bits 4-8) marks a block start
        uint32_t count;
    };
    struct Level3Node
    {
        Level4Node* children[32]; // address bits 13-17
        uint32_t count;
    };
    struct Level2Node
    {
        Level3Node* children[128]; // address bits 18-24
        uint32_t count;
    };
    struct RootNode
    {
        Level2Node* children[128]; // address bits 25-31
        uint32_t count;
    };
    struct Region
    {
        uint32_t key;   // the high 32 bits of the addresses it covers; meaningful only with a root
        RootNode* root; // null: the region is free
    };

    const Region* FindRegion(uint32_t key) const;
    Region* ClaimRegion(uint32_t key);
    bool ClearInRegions(uintptr_t address);
    void DropEmptyPath(Region& region, uintptr_t address);
    template <class Node> Node* TakeNode(Node*& spare);
    template <class Node> void GiveNodeBack(Node* node, Node*& spare);

    bool InsertOutside(uintptr_t address);
    bool RemoveOutside(uintptr_t address);
    bool ContainsOutside(uintptr_t address) const;
    size_t OutsideSlot(uintptr_t address) const;

    Region m_Regions[kRegionCount] = {};
    int m_RegionLimit = 0; // regions at and past this index have no root
    size_t m_NodeBytes = 0;
    RootNode* m_SpareRoot = nullptr;
    Level2Node* m_SpareLevel2 = nullptr;
    Level3Node* m_SpareLevel3 = nullptr;
    Level4Node* m_SpareLevel4 = nullptr;

    uintptr_t* m_OutsideTable = nullptr; // open addressing, 0 = empty slot
    size_t m_OutsideCapacity = 0;        // a power of two, or 0
    size_t m_OutsideCount = 0;
};
