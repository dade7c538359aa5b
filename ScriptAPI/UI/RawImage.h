#pragma once
// A graphic that draws a texture (or part of it, by a rectangle of texture coordinates that may repeat
// it) on one quad; without a texture it shows its material's texture or the white texture, so a plain
// quad in its colour. Main thread.
#include "ScriptAPI/UI/Graphic.h"

namespace QuarnEngine::UI
{
class RawImage : public MaskableGraphic
{
    SCRIPT_CLASS(RawImage, MaskableGraphic)

public:
    void Ctor();

    ScriptRuntime::Ref<Texture> get_texture() { return m_Texture; }
    // The same texture again marks nothing; another marks vertices and material.
    void set_texture(ScriptRuntime::Ref<Texture> value);
    Rect get_uvRect() { return m_UVRect; }
    void set_uvRect(Rect value);
    ScriptRuntime::Ref<Texture> get_mainTexture() override;
    // The rectangle sized to the texture's part the uv rectangle shows (rounded half to even).
    void SetNativeSize() override;

protected:
    void OnPopulateMesh(ScriptRuntime::Ref<VertexHelper> vh) override;
    using Graphic::OnPopulateMesh;
    void OnDidApplyAnimationProperties() override;

private:
    SCRIPT_ATTR(FormerlySerializedAs("m_Tex")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Texture> m_Texture;
    SCRIPT_ATTR(SerializeField) Rect m_UVRect{0.0f, 0.0f, 1.0f, 1.0f};
};
} // namespace QuarnEngine::UI
