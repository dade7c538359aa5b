/*
 * Builds kerning pairs and edits the stored list that holds them. A pair carries either a single
 * legacy offset or a full adjustment for each glyph, depending on the constructor used. The adding
 * methods that take codes scan the list for the same ordered pair first, while the one without
 * arguments appends unchecked. Sorting is a separate step: additions go to the end, so the order
 * by code lasts only until the next one.
 */
#include "Packages/Veldtype/assets/VLD_KerningTable.h"

#include <algorithm>
#include <vector>

namespace Veldtype
{
VLD_GlyphAdjustment VLD_GlyphAdjustment::op_Addition(VLD_GlyphAdjustment a, VLD_GlyphAdjustment b)
{
    return VLD_GlyphAdjustment{a.xPlacement + b.xPlacement, a.yPlacement + b.yPlacement, a.xAdvance + b.xAdvance,
                               a.yAdvance + b.yAdvance};
}

// For left 65 and right 86 the key is 86 * 65536 + 65 = 5636161. Keys are distinct as long as both
// codes are below 65536.
void VLD_KerningPairKey::Ctor(uint32_t left, uint32_t right)
{
    m_left = left;
    m_right = right;
    m_key = KeyOf(left, right);
}

void VLD_KerningPair::Ctor()
{
    Object::Ctor();
}

// Sets only the legacy offset; both adjustments stay zero until ConvertLegacyKerningData copies
// the offset into the first one.
void VLD_KerningPair::Ctor(uint32_t first, uint32_t second, float xOffset)
{
    Object::Ctor();
    m_firstGlyph = first;
    m_secondGlyph = second;
    m_xOffset = xOffset;
}

// Leaves the legacy offset at 0, so calling ConvertLegacyKerningData on such a pair would reset
// the first glyph's advance adjustment to 0.
void VLD_KerningPair::Ctor(uint32_t first, VLD_GlyphAdjustment firstAdjustments, uint32_t second,
                           VLD_GlyphAdjustment secondAdjustments)
{
    Object::Ctor();
    m_firstGlyph = first;
    m_firstGlyphAdjustments = firstAdjustments;
    m_secondGlyph = second;
    m_secondGlyphAdjustments = secondAdjustments;
}

// The other methods use the list without a null check, so it has to exist from construction on.
void VLD_KerningTable::Ctor()
{
    Object::Ctor();
    m_kerningPairs = ScriptRuntime::New<System::Collections::Generic::List<VLD_KerningPair>>();
}

// Skips the duplicate check: two calls on an empty table give two pairs of codes 0 and 0. The copy
// takes the legacy offset but not the adjustments.
void VLD_KerningTable::AddKerningPair()
{
    const int32_t count = m_kerningPairs->Count();
    if (count == 0)
    {
        m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(0u, 0u, 0.0f));
        return;
    }
    const ScriptRuntime::Ref<VLD_KerningPair>& last = (*m_kerningPairs)[count - 1];
    m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(last->m_firstGlyph, last->m_secondGlyph, last->m_xOffset));
}

// Linear scan in which order counts: 65 then 86 does not match 86 then 65.
bool VLD_KerningTable::HasPair(uint32_t first, uint32_t second)
{
    for (int32_t i = 0; i < m_kerningPairs->Count(); ++i)
        if ((*m_kerningPairs)[i]->m_firstGlyph == first && (*m_kerningPairs)[i]->m_secondGlyph == second)
            return true;
    return false;
}

int32_t VLD_KerningTable::AddKerningPair(uint32_t first, uint32_t second, float xOffset)
{
    if (HasPair(first, second))
        return -1;
    m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(first, second, xOffset));
    return 0;
}

// Shares the duplicate check with the legacy form, so a pair already added by offset also blocks a
// record for the same codes.
int32_t VLD_KerningTable::AddGlyphPairAdjustmentRecord(uint32_t first, VLD_GlyphAdjustment firstAdjustments,
                                                       uint32_t second, VLD_GlyphAdjustment secondAdjustments)
{
    if (HasPair(first, second))
        return -1;
    m_kerningPairs->Add(ScriptRuntime::New<VLD_KerningPair>(first, firstAdjustments, second, secondAdjustments));
    return 0;
}

void VLD_KerningTable::RemoveKerningPair(int32_t left, int32_t right)
{
    for (int32_t i = 0; i < m_kerningPairs->Count(); ++i)
    {
        const ScriptRuntime::Ref<VLD_KerningPair>& pair = (*m_kerningPairs)[i];
        if (pair->m_firstGlyph == static_cast<uint32_t>(left) && pair->m_secondGlyph == static_cast<uint32_t>(right))
        {
            // Only the first match goes; a later duplicate stays in the table.
            m_kerningPairs->RemoveAt(i);
            return;
        }
    }
}

void VLD_KerningTable::RemoveKerningPair(int32_t index)
{
    m_kerningPairs->RemoveAt(index);
}

void VLD_KerningTable::SortKerningPairs()
{
    const int32_t count = m_kerningPairs->Count();
    if (count == 0)
        return;
    std::vector<ScriptRuntime::Ref<VLD_KerningPair>> pairs;
    for (int32_t i = 0; i < count; ++i)
        pairs.push_back((*m_kerningPairs)[i]);
    // Pairs (65,86), (32,65), (65,84) come out as (32,65), (65,84), (65,86).
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a->m_firstGlyph != b->m_firstGlyph ? a->m_firstGlyph < b->m_firstGlyph : a->m_secondGlyph < b->m_secondGlyph;
    });
    for (int32_t i = 0; i < count; ++i)
        m_kerningPairs->Set(i, pairs[static_cast<size_t>(i)]);
}
} // namespace Veldtype
