/*
 * Hangs a line of text above the level's arrival zone. The zone's place is read from the level
 * document, a scene shader and a material derived from the font's are made, and a labelled object
 * with rectangle, mesh filter, renderer and text is put under the level's first root. The checks
 * that can fail all run before the first object is made, so a false return leaves the scene and
 * the made objects unchanged. The font's assets must already be filled in their fixed order,
 * because the material and the font asset are taken from it by index.
 */
#include "Tools/PlayerDataBuilder/SampleGoalLabel.h"

#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/components/VeldtypeText.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Shader.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"
#include "Tools/PlayerDataBuilder/SampleLevel.h"

namespace SampleGoalLabel
{
namespace SampleGoalLabelCpp
{
using ScriptRuntime::Ref;

// Drawn after the opaque level objects: it blends over what lies behind it.
constexpr int32_t kTransparentQueue = 3000;

// The script object for a native one, made on demand if it has none yet. The caller names the
// script type, which must match the native object's kind.
template <class T> Ref<T> ScriptOf(Object& object)
{
    return ScriptRuntime::Cast<T>(GetOrCreateScriptingWrapper(&object));
}

// Walks the document's nodes in order and stops at the first arrival zone, so with several zones
// the earliest gets the label. The centre is written only when one is found.
bool FindZone(const SampleLevel& level, QuarnEngine::Vector3& centre)
{
    for (int32_t i = 0; i < level.document->Nodes->Count(); ++i)
    {
        const auto node = (*level.document->Nodes)[i];
        // Compares the node's prefab key, not its display name; the level's code writes the same
        // key into the path, so the two spellings must stay equal.
        if (node->Path->ToUtf8() == "ArrivalZone")
        {
            centre = QuarnEngine::Vector3{node->Position->X, node->Position->Y, node->Position->Z};
            return true;
        }
    }
    return false;
}

// The font's material on the scene shader: its stored values, then the scene shader's own floats.
Material& MakeMaterial(Shader& shader, const SampleFont::Assets& font, const BuiltinShaderSource& source, MadeObjects& objects)
{
    // Index 2 is the material in the font's list. The cast is not checked, so a change of that
    // order would break it.
    Material& fontMaterial = static_cast<Material&>(*font.assets[2]);
    Material& material = objects.Make<Material>();
    material.SetName((std::string(SampleFont::kAssetName) + " Scene").c_str());
    material.SetShader(&shader);
    material.CopyPropertiesFrom(fontMaterial);
    QuarnPropertySheet& saved = material.GetSavedPropertiesForWrite();
    // Replaces the whole saved sheet, so the font's atlas reference and colours come along with
    // the floats.
    saved = fontMaterial.GetSavedProperties();
    for (const auto& [name, value] : source.floatProperties)
    {
        const int32_t id = QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(name));
        // Only floats the font's material did not store take the scene shader's default. A
        // gradient scale the font's sheet already holds stays, since distances in the atlas were
        // baked to it.
        if (saved.m_Floats.find(id) == saved.m_Floats.end())
            saved.m_Floats[id] = value;
        // Writes the settled value to the live material as well, so it and the saved sheet agree
        // on every float the scene shader declares.
        material.SetFloat(id, saved.m_Floats[id]);
    }
    material.SetCustomRenderQueue(kTransparentQueue);
    return material;
}
} // namespace SampleGoalLabelCpp

using namespace SampleGoalLabelCpp;

bool AddTo(const SampleLevel& level, const SampleFont::Assets& font, MadeObjects& objects, Assets& made, std::string& error)
{
    QuarnEngine::Vector3 zone;
    // A level without roots fails with the same message as one without a zone; the parenting below
    // takes the first root and relies on this test.
    if (level.sceneRoots.empty() || !FindZone(level, zone))
    {
        error = "the level places no arrival zone for the goal label";
        return false;
    }
    const BuiltinShaderSource source = DistanceField3DShaderSource();
    std::vector<std::string> texts = {source.passes[0].source};
    // Every variant of the first pass is checked along with its base source.
    for (const BuiltinShaderPass::Variant& variant : source.passes[0].variants)
        texts.push_back(variant.source);
    for (const std::string& text : texts)
        if (!ValidateGlslSource(text, &error))
            return false;
    Shader& shader = objects.Make<Shader>();
    FillBuiltinShader(shader, source);
    Material& material = MakeMaterial(shader, font, source, objects);
    made.shader = &shader;
    // Assigned, not appended: earlier entries are dropped. The label is not listed here, as it
    // hangs below the scene's root.
    made.assets = {&shader, &material};

    Ref<QuarnEngine::GameObject> label = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kObjectName));
    // The rectangle is added before the parent, size and position are set, so all of them are set
    // through it.
    Ref<QuarnEngine::RectTransform> rect = label->AddComponent<QuarnEngine::RectTransform>();
    rect->SetParent(ScriptOf<QuarnEngine::GameObject>(*level.sceneRoots.front())->get_transform(), false);
    rect->set_sizeDelta(QuarnEngine::Vector2{kWidth, kHeight});
    // The level scene's root stands at the origin: the place in the world is the local one, which the
    // stored rectangle keeps as its anchored position (its parent has no rectangle) and depth.
    const QuarnEngine::Vector3 place{zone.x, zone.y + kRise, Brenvik::LevelObjectLoader::kRootZ};
    // A zone centred at (13, 1) puts the label at (13, 7). The depth is given only here, as the
    // anchored position carries just x and y.
    rect->set_localPosition(place);
    rect->set_anchoredPosition(QuarnEngine::Vector2{place.x, place.y});
    label->AddComponent<QuarnEngine::MeshFilter>();
    // The renderer draws the scene material before the text wakes: the text keeps a material over its
    // font's atlas.
    label->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(ScriptOf<QuarnEngine::Material>(material));
    Ref<Veldtype::VeldtypeText> text = label->AddComponent<Veldtype::VeldtypeText>();
    text->m_text = System::String::FromUtf8(kText);
    // Index 3 is the font asset in the font's list, the same object the resource manager lists as
    // the default font.
    text->m_fontAsset = ScriptOf<Veldtype::VLD_FontAsset>(*font.assets[3]);
    text->m_fontSize = kFontSize;
    text->m_fontSizeBase = kFontSize;
    text->m_fontColor = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    text->m_textAlignment = Veldtype::VLD_TextAlignment::MiddleCenter;
    text->m_isAlignmentEnumConverted = true;
    // The package settings made with the font turn wrapping on by default; the label turns it off
    // for itself to stay on one line.
    text->m_enableWordWrapping = false;
    return true;
}
} // namespace SampleGoalLabel
