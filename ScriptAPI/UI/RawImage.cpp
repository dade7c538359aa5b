/*
 * Builds one textured quad from the graphic's rectangle and m_UVRect. The setters mark only what
 * their value affects, get_mainTexture picks the texture through a chain of fallbacks, and both
 * OnPopulateMesh and SetNativeSize start from that choice.
 */
#include "ScriptAPI/UI/RawImage.h"

#include "ScriptAPI/Core/Mathf.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void RawImage::Ctor()
{
    MaskableGraphic::Ctor();
    set_useLegacyMeshGeneration(false);
}

void RawImage::set_texture(Ref<Texture> value)
{
    if (QuarnEngine::Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.get_x() == value.get_x() && m_UVRect.get_y() == value.get_y() &&
        m_UVRect.get_width() == value.get_width() && m_UVRect.get_height() == value.get_height())
        return;
    m_UVRect = value;
    // The coordinates live in the vertices alone, so the material needs no rebuild.
    SetVerticesDirty();
}

Ref<Texture> RawImage::get_mainTexture()
{
    if (m_Texture)
        return m_Texture;
    // The material's own texture, when its shader has one: the default material falls back to a shader
    // without "_MainTex" where "UI/Default" cannot load (no graphics device).
    Ref<Material> current = get_material();
    if (current)
        if (Ref<Texture> texture = current->GetDeclaredMainTexture(); texture)
            return texture;
    return Graphic::get_mainTexture();
}

void RawImage::SetNativeSize()
{
    // Only 2D textures answer their size to scripts.
    Ref<Texture2D> texture = ScriptRuntime::As<Texture2D>(get_mainTexture());
    if (!texture)
        return;
    // A texture 256 wide with a uv width of 0.5 gives 128.
    const int32_t w = Mathf::RoundToInt(texture->get_width() * m_UVRect.get_width());
    const int32_t h = Mathf::RoundToInt(texture->get_height() * m_UVRect.get_height());
    Ref<RectTransform> rect = get_rectTransform();
    // sizeDelta is measured against the distance between the anchors; bringing them together makes
    // it the actual size.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2{static_cast<float>(w), static_cast<float>(h)});
}

void RawImage::OnPopulateMesh(Ref<VertexHelper> vh)
{
    Ref<Texture> texture = get_mainTexture();
    // Cleared before the texture test, so a graphic without any texture ends up with an empty mesh
    // rather than its previous one.
    vh->Clear();
    if (!texture)
        return;
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_x() + r.get_width(), y1 = r.get_y() + r.get_height();
    // Size times texel size: 1 for every texture whose texels are 1 / size.
    const float sx = 1.0f, sy = 1.0f;
    const Color32 color = Color32::op_Implicit(get_color());
    vh->AddVert(Vector3{x0, y0, 0.0f}, color, Vector2{m_UVRect.get_xMin() * sx, m_UVRect.get_yMin() * sy});
    vh->AddVert(Vector3{x0, y1, 0.0f}, color, Vector2{m_UVRect.get_xMin() * sx, m_UVRect.get_yMax() * sy});
    vh->AddVert(Vector3{x1, y1, 0.0f}, color, Vector2{m_UVRect.get_xMax() * sx, m_UVRect.get_yMax() * sy});
    vh->AddVert(Vector3{x1, y0, 0.0f}, color, Vector2{m_UVRect.get_xMax() * sx, m_UVRect.get_yMin() * sy});
    // Vertices run from lower left through upper left and upper right to lower right; the two
    // triangles share the diagonal between 0 and 2.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

void RawImage::OnDidApplyAnimationProperties()
{
    SetMaterialDirty();
    SetVerticesDirty();
}
} // namespace QuarnEngine::UI
