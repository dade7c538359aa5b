#pragma once
// The package's mesh effects on a graphic's triangle stream: a shadow (one offset copy in the effect
// colour drawn under the mesh), an outline (four such copies, one per diagonal) and the position copied
// into the second texture coordinates. Distances stay within [-600, 600]. Main thread.
#include "ScriptAPI/UI/VertexHelper.h"

namespace QuarnEngine::UI
{
class Shadow : public BaseMeshEffect
{
    SCRIPT_CLASS(Shadow, BaseMeshEffect)

public:
    Color get_effectColor() { return m_EffectColor; }
    // Marks the graphic's vertices dirty even when the colour is the same.
    void set_effectColor(Color value);
    Vector2 get_effectDistance() { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    // The range [start, end) becomes its shadow, offset by (x, y) in the colour, and the source vertices
    // of the range follow at the end of the list.
    void ApplyShadowZeroAlloc(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts, Color32 color,
                              int32_t start, int32_t end, float x, float y);
    void ApplyShadow(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts, Color32 color,
                     int32_t start, int32_t end, float x, float y);
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(ScriptRuntime::Ref<VertexHelper> vh) override;

protected:
    SCRIPT_HIDDEN void MarkVerticesDirty();

    SCRIPT_ATTR(SerializeField) Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    SCRIPT_ATTR(SerializeField) Vector2 m_EffectDistance{1.0f, -1.0f};
    SCRIPT_ATTR(SerializeField) bool m_UseGraphicAlpha = true;
};

class Outline : public Shadow
{
    SCRIPT_CLASS(Outline, Shadow)

public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(ScriptRuntime::Ref<VertexHelper> vh) override;
};

// Writes every vertex's x and y into its uv1, enabled or not.
class PositionAsUV1 : public BaseMeshEffect
{
    SCRIPT_CLASS(PositionAsUV1, BaseMeshEffect)

public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(ScriptRuntime::Ref<VertexHelper> vh) override;
};
} // namespace QuarnEngine::UI
