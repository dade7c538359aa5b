#pragma once
// The stored records of a font asset: the face's metrics (VLD_FaceInfo) and one glyph's rectangle in
// the atlas with its bearings and advance (VLD_Glyph, on the metrics record glyphs share with sprites).
// Lengths are in the atlas's texels at the face's point size; a glyph's y counts down from the atlas's
// top edge. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Veldtype
{
class SCRIPT_ATTR(Serializable) VLD_FaceInfo final : public System::Object
{
    SCRIPT_CLASS(VLD_FaceInfo, System::Object)

public:
    ScriptRuntime::Ref<System::String> m_name;
    float m_pointSize = 0.0f;
    // 0 reads as 1 once the lookup tables are built.
    float m_scale = 0.0f;
    int32_t m_characterCount = 0;
    float m_lineHeight = 0.0f;
    float m_baseline = 0.0f;
    float m_ascender = 0.0f;
    float m_capHeight = 0.0f;
    // Negative below the baseline.
    float m_descender = 0.0f;
    // Stored for the authoring tools; nothing reads it at run time.
    float m_centerLine = 0.0f;
    float m_superscriptOffset = 0.0f;
    float m_subscriptOffset = 0.0f;
    float m_subSize = 0.0f;
    float m_underlineOffset = 0.0f;
    float m_underlineThickness = 0.0f;
    float m_strikethroughOffset = 0.0f;
    float m_strikethroughThickness = 0.0f;
    float m_tabWidth = 0.0f;
    float m_padding = 0.0f;
    float m_atlasWidth = 0.0f;
    float m_atlasHeight = 0.0f;
};

class SCRIPT_ATTR(Serializable) VLD_ElementMetrics : public System::Object
{
    SCRIPT_CLASS(VLD_ElementMetrics, System::Object)

public:
    int32_t m_id = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_xOffset = 0.0f;
    // Top of the element above the baseline.
    float m_yOffset = 0.0f;
    float m_xAdvance = 0.0f;
    // 0 reads as 1 once the lookup tables are built.
    float m_scale = 0.0f;
};

class SCRIPT_ATTR(Serializable) VLD_Glyph final : public VLD_ElementMetrics
{
    SCRIPT_CLASS(VLD_Glyph, VLD_ElementMetrics)

public:
    ScriptRuntime::Ref<VLD_Glyph> Clone();
};
} // namespace Veldtype
