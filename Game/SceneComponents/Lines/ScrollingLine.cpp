/*
 * Draws a textured line between this object and its child, scrolling the texture over time. Start
 * gathers the renderer, the child and the material; lineMaterial stays null if either of the first
 * two is missing, and Update, SetEnds and OnDestroy test it before they act. SetEnds moves the
 * line and both transforms, then has the tiling recomputed from the new distance.
 */
#include "Game/SceneComponents/Lines/ScrollingLine.h"

#include "Game/LevelData/ModelUnits.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>
#include <string>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace LineDisplaysCpp
{
Ref<System::String> TextureName()
{
    return SCRIPT_STR(ScrollingLine::kTextureName);
}
} // namespace LineDisplaysCpp
using namespace LineDisplaysCpp;

void ScrollingLine::Ctor()
{
    scrollSpeed = 1.0f;
    tileLength = 1.0f;
    QuarnEngine::MonoBehaviour::Ctor();
}

void ScrollingLine::Start()
{
    line = GetComponent<QuarnEngine::LineRenderer>();
    end = get_transform()->Find(SCRIPT_STR(kEndName));
    if (!line || !end)
    {
        const std::string missing = !line ? "line renderer" : "child \"End\"";
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                         "The scrolling line " + get_gameObject()->get_name()->ToUtf8() +
                                         " has no " + missing + "; it draws nothing")),
                                     Ref<QuarnEngine::Object>(this));
        // Both are cleared even if one was found, so the component is never left half set up.
        line = nullptr;
        end = nullptr;
        return;
    }
    lineMaterial = line->get_material();
    UpdateOffset();
}

void ScrollingLine::OnDestroy()
{
    // The material obtained in Start is destroyed together with this component.
    if (lineMaterial)
        QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(lineMaterial));
}

void ScrollingLine::Update()
{
    if (lineMaterial)
        UpdateOffset();
}

void ScrollingLine::UpdateOffset()
{
    // Only the fraction is kept, as whole repetitions look the same on a repeating texture: 2.75 s
    // at speed 2 gives 5.5, so the offset is 0.5. A negative speed gives a negative offset.
    const float offset = std::fmod(QuarnEngine::Time::get_realtimeSinceStartup() * scrollSpeed, 1.0f);
    lineMaterial->SetTextureOffset(TextureName(), Vector2{offset, 0.0f});
}

void ScrollingLine::UpdateTiling()
{
    const Vector2 scale = lineMaterial->GetTextureScale(TextureName());
    const float length = Vector3::Distance(get_transform()->get_position(), end->get_position());
    // A length of 6 with tileLength 1.5 gives 2 repetitions; the vertical scale is kept.
    // tileLength must not be zero.
    lineMaterial->SetTextureScale(TextureName(), Vector2{length * 0.5f / tileLength, scale.y});
}

void ScrollingLine::SetEnds(float startX, float startY, float startZ, float endX, float endY, float endZ)
{
    if (!lineMaterial)
        return;
    line->SetPosition(0, Vector3{startX, startY, startZ + kLineLift});
    line->SetPosition(1, Vector3{endX, endY, endZ + kLineLift});
    // The parent moves first because its child moves with it; setting the end afterwards puts it
    // at its own scene position. UpdateTiling reads both positions, so it comes last.
    get_transform()->set_position(Vector3{startX, startY, startZ});
    end->set_position(Vector3{endX, endY, endZ});
    UpdateTiling();
}
} // namespace Brenvik
