/*
 * Switches the renderer of a named part on or off. Apply rewrites the name step by step through
 * the alias tables until it is a path below this object, then passes it to ApplyPath. Names that
 * stand for several parts have the others applied on the way. A name the tables do not know is
 * used as a path unchanged.
 */
#include "Game/SceneStates/NamedPartVisibility.h"

#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace Brenvik
{
namespace NamedPartVisibilityCpp
{
// A pair name with its two members, each with an alias of its own.
struct PartPair
{
    const char* pairName;
    const char* firstAlias;
    const char* firstPath;
    const char* secondAlias;
    const char* secondPath;
};

// The first four pairs are examined before the single alias and the extra names, the last five after.
constexpr PartPair kPairs[] = {
    {"Flags", "FlagLeft", "Deck/FlagLeft", "FlagRight", "Deck/FlagRight"},
    {"Lamps", "LampLeft", "Deck/LampLeft", "LampRight", "Deck/LampRight"},
    {"Towers", "TowerLeft", "Towers/Left", "TowerRight", "Towers/Right"},
    {"Cables", "CableLeft", "Towers/Left/Cable", "CableRight", "Towers/Right/Cable"},
    {"Banners", "BannerLeft", "Gate/BannerLeft", "BannerRight", "Gate/BannerRight"},
    {"Pillars", "PillarLeft", "Shore/PillarLeft", "PillarRight", "Shore/PillarRight"},
    {"Lights", "LightLeft", "Shore/LightLeft", "LightRight", "Shore/LightRight"},
    {"Ropes", "RopeLeft", "Dock/RopeLeft", "RopeRight", "Dock/RopeRight"},
    {"Buoys", "BuoyLeft", "Water/BuoyLeft", "BuoyRight", "Water/BuoyRight"},
};
// Splits kPairs by index: the first pass takes 0 to 3, the second 4 to 8. A pair inserted before
// the split moves "Cables" into the second pass unless this is raised.
constexpr int kPairsBeforeAliases = 4;
constexpr const char* kSingleAlias = "Sign";
constexpr const char* kSinglePath = "Gate/Sign";
// The first extra name also acts on one path, the second on two.
constexpr const char* kExtraNameA = "Gate";
constexpr const char* kExtraPathA = "Gate/Arch";
constexpr const char* kExtraNameB = "Dock";
constexpr const char* kExtraPathsB[] = {"Dock/Crane", "Dock/Shed"};
} // namespace NamedPartVisibilityCpp

void NamedPartVisibility::Apply(Ref<System::String> partName, bool visible)
{
    using namespace NamedPartVisibilityCpp;
    // A working copy, overwritten below. The table's names contain no slash and its paths do, so a
    // name already turned into a path matches no later entry; new entries must keep to that.
    std::string name = partName ? partName->ToUtf8() : std::string();
    auto examinePairs = [&](int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            const PartPair& pair = kPairs[i];
            if (name == pair.pairName)
            {
                // For "Flags", Deck/FlagLeft is applied here and Deck/FlagRight becomes the name,
                // which the last call in Apply handles.
                ApplyPath(pair.firstPath, visible);
                name = pair.secondPath;
            }
            else if (name == pair.firstAlias)
                name = pair.firstPath;
            else if (name == pair.secondAlias)
                name = pair.secondPath;
        }
    };
    examinePairs(0, kPairsBeforeAliases);
    if (name == kSingleAlias)
        name = kSinglePath;
    if (name == kExtraNameA)
        ApplyPath(kExtraPathA, visible);
    if (name == kExtraNameB)
        for (const char* path : kExtraPathsB)
            ApplyPath(path, visible);
    examinePairs(kPairsBeforeAliases, static_cast<int>(std::size(kPairs)));
    ApplyPath(name.c_str(), visible);
}

void NamedPartVisibility::ApplyPath(const char* path, bool visible)
{
    Ref<QuarnEngine::Transform> part = get_transform()->Find(System::String::FromUtf8(path));
    if (!part)
        return;
    // The renderer on the part itself is switched, not those below it, so children need paths of
    // their own, as Gate/Arch has beside Gate.
    if (Ref<QuarnEngine::Renderer> renderer = part->GetComponent<QuarnEngine::Renderer>())
        renderer->set_enabled(visible);
}
} // namespace Brenvik
