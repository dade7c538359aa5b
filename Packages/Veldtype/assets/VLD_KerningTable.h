#pragma once
// Kerning: a pair of character codes with the adjustment each glyph of the pair takes, and the stored
// table of pairs. Pairs are keyed by second code shifted left by 16 plus first code (VLD_KerningPairKey),
// the key of the font asset's kerning lookup. Pairs stored under their earlier field names still load.
// Main thread.
#include "ScriptAPI/Core/BindingAttributes.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Veldtype
{
struct SCRIPT_ATTR(Serializable) VLD_GlyphAdjustment
{
    SCRIPT_STRUCT(VLD_GlyphAdjustment)
    float xPlacement;
    float yPlacement;
    float xAdvance;
    float yAdvance;

    static VLD_GlyphAdjustment op_Addition(VLD_GlyphAdjustment a, VLD_GlyphAdjustment b);
};

struct VLD_KerningPairKey
{
    SCRIPT_STRUCT(VLD_KerningPairKey)
    uint32_t m_left;
    uint32_t m_right;
    uint32_t m_key;

    void Ctor(uint32_t left, uint32_t right);
    static uint32_t KeyOf(uint32_t left, uint32_t right) { return (right << 16) + left; }
};

class SCRIPT_ATTR(Serializable) VLD_KerningPair final : public System::Object
{
    SCRIPT_CLASS(VLD_KerningPair, System::Object)

public:
    void Ctor();
    void Ctor(uint32_t first, uint32_t second, float xOffset);
    void Ctor(uint32_t first, VLD_GlyphAdjustment firstAdjustments, uint32_t second,
              VLD_GlyphAdjustment secondAdjustments);

    uint32_t get_firstGlyph() { return m_firstGlyph; }
    void set_firstGlyph(uint32_t value) { m_firstGlyph = value; }
    uint32_t get_secondGlyph() { return m_secondGlyph; }
    void set_secondGlyph(uint32_t value) { m_secondGlyph = value; }
    VLD_GlyphAdjustment get_firstGlyphAdjustments() { return m_firstGlyphAdjustments; }
    VLD_GlyphAdjustment get_secondGlyphAdjustments() { return m_secondGlyphAdjustments; }
    // The legacy amount becomes the first glyph's advance adjustment.
    void ConvertLegacyKerningData() { m_firstGlyphAdjustments.xAdvance = m_xOffset; }

    SCRIPT_ATTR(FormerlySerializedAs("AscII_Left")) uint32_t m_firstGlyph = 0;
    VLD_GlyphAdjustment m_firstGlyphAdjustments{};
    SCRIPT_ATTR(FormerlySerializedAs("AscII_Right")) uint32_t m_secondGlyph = 0;
    VLD_GlyphAdjustment m_secondGlyphAdjustments{};
    SCRIPT_ATTR(FormerlySerializedAs("XadvanceOffset")) float m_xOffset = 0.0f;
};

class SCRIPT_ATTR(Serializable) VLD_KerningTable final : public System::Object
{
    SCRIPT_CLASS(VLD_KerningTable, System::Object)

public:
    void Ctor();

    // A copy of the last pair's codes and amount, or a zero pair on an empty table.
    void AddKerningPair();
    // 0, or -1 and nothing added when a pair of the same two codes exists.
    int32_t AddKerningPair(uint32_t first, uint32_t second, float xOffset);
    int32_t AddGlyphPairAdjustmentRecord(uint32_t first, VLD_GlyphAdjustment firstAdjustments, uint32_t second,
                                         VLD_GlyphAdjustment secondAdjustments);
    void RemoveKerningPair(int32_t left, int32_t right);
    void RemoveKerningPair(int32_t index);
    // By first code, then second, keeping the order of equal pairs.
    void SortKerningPairs();

    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_KerningPair>> m_kerningPairs;

private:
    SCRIPT_HIDDEN bool HasPair(uint32_t first, uint32_t second);
};
} // namespace Veldtype
