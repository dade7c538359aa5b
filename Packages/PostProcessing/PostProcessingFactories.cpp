/*
 * Caches materials by shader name, keeps account of the render textures on loan from the engine's
 * pool, and supplies shared full-screen geometry. Each factory needs its Ctor before any other
 * call, since that creates its collection. The render-texture Get overloads all end in the one
 * that builds a descriptor, so every target enters the set that Release checks and ReleaseAll
 * empties. Materials are owned here and destroyed by Dispose, while targets are only handed back
 * to the pool.
 */
#include "Packages/PostProcessing/PostProcessingFactories.h"

#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace PostProcessing
{
namespace
{
using QuarnEngine::HideFlags;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using System::String;
} // namespace

void MaterialFactory::Ctor()
{
    System::Object::Ctor();
    m_Materials = ScriptRuntime::New<System::Collections::Generic::Dictionary<String, QuarnEngine::Material>>();
}

Ref<QuarnEngine::Material> MaterialFactory::Get(Ref<String> shaderName)
{
    if (!shaderName)
        ScriptRuntime::ThrowArgumentNull("shaderName");
    Ref<QuarnEngine::Material> material;
    // Callers naming the same shader share one material, so properties and keywords set by one are
    // still there for the next.
    if (m_Materials->TryGetValue(shaderName, ScriptRuntime::Out(material)))
        return material;
    Ref<QuarnEngine::Shader> shader = QuarnEngine::Shader::Find(shaderName);
    if (!shader)
        ScriptRuntime::ThrowArgument("Shader not found (" + shaderName->ToUtf8() + ")");
    material = ScriptRuntime::New<QuarnEngine::Material>(shader);
    // The material is named after the part behind the last slash: "Hidden/Post FX/Fog" has length
    // 18 and cut 14, so Substring(15, 3) gives "PostFX - Fog". Without a slash cut is -1 and the
    // whole name is used.
    const int32_t cut = shaderName->LastIndexOf(u'/');
    Ref<String> shortName = cut >= 0 ? shaderName->Substring(cut + 1, shaderName->GetLength() - cut - 1) : shaderName;
    material->set_name(String::FromUtf8("PostFX - " + shortName->ToUtf8()));
    material->set_hideFlags(HideFlags::DontSave);
    m_Materials->Add(shaderName, material);
    return material;
}

void MaterialFactory::Dispose()
{
    for (const auto& entry : *m_Materials)
        GraphicsUtils::Destroy(entry.get_Value());
    // Emptied after the loop, so that a later Get builds a new material instead of returning a
    // destroyed one.
    m_Materials->Clear();
}

void RenderTextureFactory::Ctor()
{
    System::Object::Ctor();
    m_TemporaryRTs = ScriptRuntime::New<System::Collections::Generic::HashSet<QuarnEngine::RenderTexture>>();
}

Ref<QuarnEngine::RenderTexture> RenderTextureFactory::Get(int32_t width, int32_t height, int32_t depthBuffer,
                                                          QuarnEngine::Experimental::Rendering::GraphicsFormat format,
                                                          bool sRGB, Ref<String> name)
{
    QuarnEngine::RenderTextureDescriptor desc;
    desc.Ctor(width, height, format, depthBuffer);
    constexpr uint32_t kSRGBFlag = 0x4;
    // Forces this one bit to match the argument whatever the descriptor started with, and keeps
    // the others: flags 0x5 with sRGB false become 0x1.
    desc.m_Flags = sRGB ? (desc.m_Flags | kSRGBFlag) : (desc.m_Flags & ~kSRGBFlag);
    Ref<QuarnEngine::RenderTexture> rt = QuarnEngine::RenderTexture::GetTemporary(desc);
    if (!rt)
        ScriptRuntime::ThrowInvalidOperation("RenderTextureFactory: the engine has no temporary texture pool");
    rt->set_name(name);
    m_TemporaryRTs->Add(rt);
    return rt;
}

Ref<QuarnEngine::RenderTexture> RenderTextureFactory::Get(int32_t width, int32_t height, int32_t depthBuffer,
                                                          QuarnEngine::Experimental::Rendering::GraphicsFormat format,
                                                          bool sRGB, QuarnEngine::FilterMode filterMode,
                                                          QuarnEngine::TextureWrapMode wrapMode, Ref<String> name)
{
    Ref<QuarnEngine::RenderTexture> rt = Get(width, height, depthBuffer, format, sRGB, name);
    // The descriptor is built without filter or wrap mode, so both are set on the texture once it
    // has been obtained.
    rt->set_filterMode(filterMode);
    rt->set_wrapMode(wrapMode);
    return rt;
}

Ref<QuarnEngine::RenderTexture> RenderTextureFactory::Get(Ref<QuarnEngine::RenderTexture> baseRenderTexture)
{
    if (!baseRenderTexture)
        ScriptRuntime::ThrowArgumentNull("baseRenderTexture");
    const QuarnEngine::RenderTextureDescriptor shape = baseRenderTexture->get_descriptor();
    // The descriptor holds a depth code while Get takes bits: code 2 asks for 24, code 1 for 16,
    // anything else for no depth buffer.
    const int32_t depthBits = shape.m_DepthBufferBits == 2 ? 24 : shape.m_DepthBufferBits == 1 ? 16 : 0;
    return Get(shape.m_Width, shape.m_Height, depthBits, shape.get_graphicsFormat(), baseRenderTexture->get_sRGB(),
               String::FromUtf8(kTargetName));
}

void RenderTextureFactory::Release(Ref<QuarnEngine::RenderTexture> rt)
{
    if (!rt)
        return;
    // A second release of the same target raises too, because the first one took it out of the
    // set.
    if (!m_TemporaryRTs->Contains(rt))
        ScriptRuntime::ThrowArgument("Attempting to remove a RenderTexture that was not allocated: " +
                                     rt->get_name()->ToUtf8());
    // Forgotten before it goes back, so ReleaseAll cannot return it to the pool again.
    m_TemporaryRTs->Remove(rt);
    QuarnEngine::RenderTexture::ReleaseTemporary(rt);
}

void RenderTextureFactory::ReleaseAll()
{
    for (const auto& rt : *m_TemporaryRTs)
        QuarnEngine::RenderTexture::ReleaseTemporary(rt);
    m_TemporaryRTs->Clear();
}

bool GraphicsUtils::get_isLinearColorSpace()
{
    return QuarnEngine::QualitySettings::get_activeColorSpace() == QuarnEngine::ColorSpace::Linear;
}

bool GraphicsUtils::get_supportsDX11()
{
    // Both conditions must hold: shader level 45 with compute shaders still gives false.
    return QuarnEngine::SystemInfo::get_graphicsShaderLevel() >= 50 &&
           QuarnEngine::SystemInfo::get_supportsComputeShaders();
}

Ref<QuarnEngine::Texture2D> GraphicsUtils::get_whiteTexture()
{
    if (static_cast<bool>(s_WhiteTexture))
        return s_WhiteTexture;
    s_WhiteTexture = ScriptRuntime::New<QuarnEngine::Texture2D>(1, 1, QuarnEngine::TextureFormat::ARGB32, false);
    s_WhiteTexture->SetPixel(0, 0, QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    // SetPixel changes only the CPU copy; Apply uploads it for shaders to sample.
    s_WhiteTexture->Apply();
    return s_WhiteTexture;
}

Ref<QuarnEngine::Mesh> GraphicsUtils::get_quad()
{
    if (static_cast<bool>(s_Quad))
        return s_Quad;
    // Corners span -1 to 1, and each texture coordinate is (position + 1) / 2: vertex 2 at (1, -1)
    // gets (1, 0). The two triangles share the diagonal from vertex 0 to vertex 1 and wind the
    // same way, so culling treats them alike.
    const Vector3 vertices[] = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};
    const Vector2 uvs[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    const int32_t indices[] = {0, 1, 2, 1, 0, 3};
    Ref<System::Array<Vector3>> vertexArray = System::Array<Vector3>::New(4);
    Ref<System::Array<Vector2>> uvArray = System::Array<Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*vertexArray)[i] = vertices[i];
        (*uvArray)[i] = uvs[i];
    }
    Ref<System::Array<int32_t>> indexArray = System::Array<int32_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        (*indexArray)[i] = indices[i];
    s_Quad = ScriptRuntime::New<QuarnEngine::Mesh>();
    s_Quad->set_hideFlags(HideFlags::DontSave);
    // Vertices go in before the triangles that index them, and normals and bounds are computed
    // last from the finished geometry.
    s_Quad->set_vertices(vertexArray);
    s_Quad->set_uv(uvArray);
    s_Quad->SetTriangles(indexArray, 0);
    s_Quad->RecalculateNormals();
    s_Quad->RecalculateBounds();
    return s_Quad;
}

void GraphicsUtils::Destroy(Ref<QuarnEngine::Object> obj)
{
    if (static_cast<bool>(obj))
        QuarnEngine::Object::Destroy(obj);
}

void GraphicsUtils::Dispose()
{
    Destroy(s_Quad);
    // Cleared so that the next get_quad builds a new mesh.
    s_Quad = nullptr;
}

// Draws into whatever target is active, so the caller sets that and the material's inputs first.
// The matrices are pushed and popped around the draw to leave the caller's own unchanged.
void GraphicsUtils::Blit(Ref<QuarnEngine::Material> material, int32_t pass)
{
    QuarnEngine::GL::PushMatrix();
    QuarnEngine::GL::LoadOrtho();
    material->SetPass(pass);
    QuarnEngine::GL::Begin(QuarnEngine::GL::TRIANGLE_STRIP);
    // In strip order the corners form two triangles, (0,0) (1,0) (0,1) and then (1,0) (0,1) (1,1),
    // which together cover the square.
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        // The texture coordinate comes first because Vertex3 emits the vertex with the coordinate
        // current at that moment.
        QuarnEngine::GL::TexCoord2(corner[0], corner[1]);
        QuarnEngine::GL::Vertex3(corner[0], corner[1], 0.1f);
    }
    QuarnEngine::GL::End();
    QuarnEngine::GL::PopMatrix();
}
} // namespace PostProcessing
