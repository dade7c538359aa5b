#pragma once
// The values the engine sets per renderer in a shader's "QuarnPerDraw" constant buffer, in ten
// groups, and the check that every variant of a sub-shader lays that buffer out the same way with
// each declared group as one block, its entries in table order at their table sizes.
//
// Threads: the thread that loads the shader.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr int32_t kBuiltinPerRendererGroupCount = 10;
constexpr const char* kPerDrawBufferName = "QuarnPerDraw";

struct BuiltinPerRendererEntry
{
    const char* name;
    int32_t rows;     // float4 rows
    bool halfCapable; // may be declared in half precision
};

struct BuiltinPerRendererGroup
{
    const BuiltinPerRendererEntry* entries;
    int32_t entryCount;
};

// A parameter of the buffer as the check reads it.
struct BuiltinPerRendererParameter
{
    int32_t nameID = -1;
    int32_t offset = 0;
    int32_t type = 0; // kBuiltinPerRendererFloat, kBuiltinPerRendererHalf, or an integer, boolean or short type
    uint8_t dim = 0;  // columns
};
constexpr int32_t kBuiltinPerRendererFloat = 0;
constexpr int32_t kBuiltinPerRendererHalf = 3;

// Why a declaration cannot be batched per renderer; 0: compatible.
enum BuiltinPerRendererStatus : int32_t
{
    kPerRendererCompatible = 0,
    kPerRendererTooFewColumns = 3,
    kPerRendererFullMisaligned = 4,
    kPerRendererHalfMisaligned = 5,
    kPerRendererPastBufferEnd = 6,
    kPerRendererGroupsOverlap = 7,
    kPerRendererSizesDiffer = 8,
    kPerRendererWrongType = 13,
    kPerRendererHalfNotAllowed = 17,
    kPerRendererPrecisionsMixed = 18,
};

const BuiltinPerRendererGroup& GetBuiltinPerRendererGroup(int32_t group);
// Whether the name is any entry's, ASCII case ignored.
bool IsBuiltinPerRendererName(const char* name);
// The first entry of that name (ASCII case ignored), in group then entry order; false when none.
bool FindBuiltinPerRendererEntry(const char* name, int32_t& group, int32_t& entry);

struct BuiltinPerRendererLayout
{
    uint32_t groupMask = 0;
    int32_t bufferSize = -1;
    int32_t groupOffsets[kBuiltinPerRendererGroupCount];
    int32_t groupSizes[kBuiltinPerRendererGroupCount];
    bool usesHalf = false;

    BuiltinPerRendererLayout() { Reset(); }
    void Reset();
};

class BuiltinPerRendererValidator
{
public:
    BuiltinPerRendererValidator();

    void BeginVariant(int32_t bufferSize);
    // Does nothing once a problem was found.
    void AddParameter(const BuiltinPerRendererParameter& parameter);
    void Finish();
    void ExportLayout(BuiltinPerRendererLayout& layout) const;

    int32_t GetStatus() const { return m_Status; }
    const core::string& GetOffendingName() const { return m_Name; }

private:
    void Fail(int32_t status, const char* name);

    uint32_t m_GroupMask = 0;
    int32_t m_Status = kPerRendererCompatible;
    core::string m_Name;
    int32_t m_BufferSize = 0;
    int32_t m_HalfCount = 0;
    int32_t m_FullCount = 0;
    dynamic_array<uint8_t> m_ByteMap{kMemTempAlloc}; // per buffer byte: group, entry; 0xFF 0xFF unclaimed
    int32_t m_GroupOffsets[kBuiltinPerRendererGroupCount];
    int32_t m_GroupSizes[kBuiltinPerRendererGroupCount];
};
