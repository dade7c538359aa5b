#pragma once
// The package's test fixture: the script API fixture over "Veldtype.TextMesh.dll" (and the physics module its
// sub-meshes' colliders come from), with helpers that
// make components on fresh game objects (destroyed after the test), rectangle and mask hierarchies, and
// font assets from glyph tables.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"

#include <initializer_list>
#include <vector>

namespace VeldtypeTests
{
struct GlyphRow
{
    int32_t code;
    float width;
    float xAdvance;
};

class VeldtypeTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    VeldtypeTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll", "Veldtype.TextMesh.dll"}) {}
    void TearDown() override;

    template <class T> ScriptRuntime::Ref<T> Add(const char* name)
    {
        m_Made.push_back(ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name)));
        return m_Made.back()->AddComponent<T>();
    }
    static ScriptRuntime::Ref<System::String> S(const char* text) { return System::String::FromUtf8(text); }
    // A font asset of the given glyphs with a face record (ascender 10, descender -2, point size 12)
    // and a material named after it.
    ScriptRuntime::Ref<Veldtype::VLD_FontAsset> MakeFont(const char* name, std::initializer_list<GlyphRow> glyphs);
    ScriptRuntime::Ref<QuarnEngine::Material> MakeMaterial(const char* name);
    // The identifier of a distance-field shader property (by its index in the shader utilities' table).
    static int32_t Id(int32_t property);
    // A game object with a rectangle transform under the parent (a root destroyed after the test
    // without one), and one that also masks with an image.
    ScriptRuntime::Ref<QuarnEngine::GameObject> Node(const char* name, ScriptRuntime::Ref<QuarnEngine::GameObject> parent);
    ScriptRuntime::Ref<QuarnEngine::GameObject> MaskNode(const char* name, ScriptRuntime::Ref<QuarnEngine::GameObject> parent);

    std::vector<ScriptRuntime::Ref<QuarnEngine::GameObject>> m_Made;
    std::vector<ScriptRuntime::Ref<QuarnEngine::Object>> m_Assets;
};
} // namespace VeldtypeTests
