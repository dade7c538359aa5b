/*
 * Builds the objects, materials and fonts that the package's tests use and destroys them after
 * each test. Root objects are recorded in m_Made, materials and fonts in m_Assets, and TearDown
 * works through the two lists in that order. MaskNode builds on Node and MakeFont on MakeMaterial,
 * so whatever they create is recorded by the inner call. A test that creates an asset without
 * these helpers has to add it to a list or destroy it itself.
 */
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"

#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_FontAsset;

// Game objects go before assets, so no component outlives the font or material it uses. The base
// class comes last because destroying objects still needs what it set up.
void VeldtypeTest::TearDown()
{
    for (Ref<QuarnEngine::GameObject>& made : m_Made)
        if (made)
            QuarnEngine::Object::DestroyImmediate(made);
    m_Made.clear();
    for (Ref<QuarnEngine::Object>& asset : m_Assets)
        if (asset)
            QuarnEngine::Object::DestroyImmediate(asset);
    m_Assets.clear();
    ScriptAPIFixture::TearDown();
}

Ref<QuarnEngine::Material> VeldtypeTest::MakeMaterial(const char* name)
{
    Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>());
    material->set_name(S(name));
    m_Assets.push_back(material);
    return material;
}

int32_t VeldtypeTest::Id(int32_t property)
{
    // Fills the identifier table before it is read. The property must be a valid index into that
    // table.
    Veldtype::VLD_ShaderUtilities::GetShaderPropertyIDs();
    return Veldtype::VLD_ShaderUtilities::s_propertyIds[static_cast<size_t>(property)];
}

Ref<QuarnEngine::GameObject> VeldtypeTest::Node(const char* name, Ref<QuarnEngine::GameObject> parent)
{
    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S(name));
    object->AddComponent<QuarnEngine::RectTransform>();
    // A child is not recorded because it is destroyed with its parent, so the chain of parents
    // must end in a recorded root.
    if (parent)
        object->get_transform()->SetParent(parent->get_transform());
    else
        m_Made.push_back(object);
    return object;
}

Ref<QuarnEngine::GameObject> VeldtypeTest::MaskNode(const char* name, Ref<QuarnEngine::GameObject> parent)
{
    Ref<QuarnEngine::GameObject> object = Node(name, parent);
    object->AddComponent<QuarnEngine::UI::Image>();
    object->AddComponent<QuarnEngine::UI::Mask>();
    return object;
}

// Glyphs are added in the order given, without a check for repeated codes. Rows carry only code,
// width and advance; every glyph shares the vertical offset of 8, and fields not set here keep
// their defaults.
Ref<VLD_FontAsset> VeldtypeTest::MakeFont(const char* name, std::initializer_list<GlyphRow> glyphs)
{
    Ref<VLD_FontAsset> font = ScriptRuntime::Cast<VLD_FontAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_FontAsset>()).Get());
    font->set_name(S(name));
    Ref<Veldtype::VLD_FaceInfo> face = ScriptRuntime::New<Veldtype::VLD_FaceInfo>();
    face->m_pointSize = 12.0f;
    face->m_ascender = 10.0f;
    face->m_descender = -2.0f;
    font->SetFaceInfo(face);
    font->set_material(MakeMaterial(name));
    font->m_glyphList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Glyph>>();
    for (const GlyphRow& row : glyphs)
    {
        Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
        glyph->m_id = row.code;
        glyph->m_width = row.width;
        glyph->m_xAdvance = row.xAdvance;
        glyph->m_yOffset = 8.0f;
        font->m_glyphList->Add(glyph);
    }
    m_Assets.push_back(font);
    return font;
}
} // namespace VeldtypeTests
