// Taps of a touch script reaching scene objects through the sample menu's event system, end to end in a
// child process: the player runs on a copy of the sample data under "-touchscript", and once the menu is
// up the test adds to its scene a text label whose first word is a link (on the menu's overlay canvas)
// and a sprite of "samplesprites/white" with a 2D collider (seen by a physics 2D ray caster on the
// menu's camera), each with an event trigger recording what reaches it. A tap on the link's characters
// finds link "next" through the hit tests, a tap on the label beside them none; a tap on the sprite
// gives it pointer down and click, a tap beside it reaches neither object. The package's sprite shader
// is found by name in the loaded data.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Packages/Veldtype/Shaders/VeldtypeShaders.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/core/VLD_TextHitTests.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace PlayerTapTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::EventTrigger;
using QuarnEngine::UI::EventTriggerEntry;
using QuarnEngine::UI::EventTriggerType;
using ScriptRuntime::Ref;

// The headless screen and the menu canvas over it: one canvas unit a pixel, the origin at its centre.
constexpr float kWidth = kHeadlessWidth;
constexpr float kHeight = kHeadlessHeight;
// The label: 300 x 60 units centred here, its text on the middle of its left edge at the font's
// default size, so the link's four letters lie in its left third.
constexpr float kLabelX = -400.0f;
constexpr float kLabelY = -250.0f;
constexpr float kLabelWidth = 300.0f;
constexpr float kLabelHeight = 60.0f;
constexpr float kOnLinkX = kLabelX - kLabelWidth / 2.0f + 20.0f;
constexpr float kBesideLinkX = kLabelX + kLabelWidth / 2.0f - 20.0f;
// The sprite: a square a world unit wide, 10 units in front of the camera under this canvas point; the
// tap beside it lands 200 pixels to its left, over nothing.
constexpr float kSpriteX = 400.0f;
constexpr float kSpriteY = -250.0f;
constexpr float kSpriteDepth = 10.0f;
constexpr float kBesideSpriteX = kSpriteX - 200.0f;
// The frame the objects are added in (the menu is up from its fifth frame), the taps' first frames (a
// tap begins in one and ends in the next), and the frame the test ends in.
constexpr int kAddFrame = 8;
constexpr int kTapFrames[] = {20, 30, 40, 50};
constexpr int kLastFrame = 60;

int g_Frame = 0;
Ref<Veldtype::VeldtypeTextUI> g_Label;
// What reached the objects, in order: "link next", "link none", "sprite down", "sprite click".
std::vector<std::string> g_Reached;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

Ref<QuarnEngine::GameObject> Wrapped(GameObject* object)
{
    return ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(object));
}

void OnEvent(const Ref<EventTrigger>& trigger, EventTriggerType type,
             std::function<void(QuarnEngine::UI::BaseEventData*)> callback)
{
    Ref<EventTriggerEntry> entry = ScriptRuntime::New<EventTriggerEntry>();
    entry->eventID = type;
    entry->callback->AddListener(System::Action<QuarnEngine::UI::BaseEventData*>::FromLambda(std::move(callback)));
    trigger->get_triggers()->Add(entry);
}

void AddTheLinkLabel()
{
    GameObject* canvas = FindGameObjectNamed("Level List");
    if (canvas == nullptr)
        FinishRun(3, "the menu has no canvas \"Level List\"");
    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Link Label"));
    Ref<QuarnEngine::RectTransform> rect = object->AddComponent<QuarnEngine::RectTransform>();
    object->get_transform()->SetParent(Wrapped(canvas)->get_transform(), false);
    rect->set_anchorMin(Vector2{0.5f, 0.5f});
    rect->set_anchorMax(Vector2{0.5f, 0.5f});
    rect->set_anchoredPosition(Vector2{kLabelX, kLabelY});
    // After the text, which gives a rectangle of no size its default one as it wakes.
    g_Label = object->AddComponent<Veldtype::VeldtypeTextUI>();
    rect->set_sizeDelta(Vector2{kLabelWidth, kLabelHeight});
    g_Label->m_textAlignment = Veldtype::VLD_TextAlignment::MiddleLeft;
    g_Label->set_text(S("<link=\"next\">Next</link>"));
    Ref<EventTrigger> trigger = object->AddComponent<EventTrigger>();
    OnEvent(trigger, EventTriggerType::PointerClick, [](QuarnEngine::UI::BaseEventData* data) {
        auto* pointer = dynamic_cast<QuarnEngine::UI::PointerEventData*>(data);
        const Vector2 at = pointer != nullptr ? pointer->get_position() : Vector2{};
        const int32_t link = Veldtype::VLD_TextUtilities::FindLinkAtPoint(g_Label, Vector3{at.x, at.y, 0.0f}, nullptr);
        if (link < 0)
            g_Reached.push_back("link none");
        else
        {
            const std::u16string id = g_Label->m_textInfo->linkInfo.at(static_cast<size_t>(link)).GetLinkId();
            g_Reached.push_back("link " + std::string(id.begin(), id.end()));
        }
    });
}

void AddTheSprite()
{
    GameObject* cameraObject = FindGameObjectNamed("Main Camera");
    if (cameraObject == nullptr)
        FinishRun(4, "the menu has no camera \"Main Camera\"");
    Ref<QuarnEngine::GameObject> cameraWrapper = Wrapped(cameraObject);
    cameraWrapper->AddComponent<QuarnEngine::UI::Physics2DRaycaster>();
    Ref<QuarnEngine::Camera> camera = cameraWrapper->GetComponent<QuarnEngine::Camera>();
    const Vector3 centre = camera->ScreenToWorldPoint(
        Vector3{kWidth / 2.0f + kSpriteX, kHeight / 2.0f + kSpriteY, kSpriteDepth});

    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Tapped Sprite"));
    object->get_transform()->set_position(centre);
    Ref<QuarnEngine::Sprite> white = QuarnEngine::Resources::Load<QuarnEngine::Sprite>(S("samplesprites/white"));
    if (!white)
        FinishRun(5, "the sample data has no sprite \"samplesprites/white\"");
    Ref<QuarnEngine::SpriteRenderer> renderer = object->AddComponent<QuarnEngine::SpriteRenderer>();
    static_cast<::SpriteRenderer*>(renderer->GetCachedPtr())->SetSprite(PPtr<::Sprite>(static_cast<::Sprite*>(white->GetCachedPtr())));
    Ref<QuarnEngine::PolygonCollider2D> collider = object->AddComponent<QuarnEngine::PolygonCollider2D>();
    Ref<System::Array<Vector2>> square = System::Array<Vector2>::New(4);
    (*square)[0] = Vector2{-0.5f, -0.5f};
    (*square)[1] = Vector2{0.5f, -0.5f};
    (*square)[2] = Vector2{0.5f, 0.5f};
    (*square)[3] = Vector2{-0.5f, 0.5f};
    collider->set_points(square);
    Ref<EventTrigger> trigger = object->AddComponent<EventTrigger>();
    OnEvent(trigger, EventTriggerType::PointerDown,
            [](QuarnEngine::UI::BaseEventData*) { g_Reached.push_back("sprite down"); });
    OnEvent(trigger, EventTriggerType::PointerClick,
            [](QuarnEngine::UI::BaseEventData*) { g_Reached.push_back("sprite click"); });
}

// The taps' points must lie where the test means them: on and beside the laid-out link's letters.
void CheckTheLinkLies()
{
    const Veldtype::VLD_TextInfo* info = g_Label->m_textInfo.get();
    if (info == nullptr || info->linkCount != 1)
        FinishRun(6, "the label's text has not one link");
    const Veldtype::VLD_LinkInfo& link = info->linkInfo[0];
    const Veldtype::VLD_CharacterInfo& first = info->characterInfo.at(static_cast<size_t>(link.linkTextFirstCharacterIndex));
    const Veldtype::VLD_CharacterInfo& last =
        info->characterInfo.at(static_cast<size_t>(link.linkTextFirstCharacterIndex + link.linkTextLength - 1));
    const float left = g_Label->get_transform()->TransformPoint(first.bottomLeft).x - kWidth / 2.0f;
    const float right = g_Label->get_transform()->TransformPoint(last.topRight).x - kWidth / 2.0f;
    fprintf(stderr, "the link's letters from %.1f to %.1f units\n", static_cast<double>(left), static_cast<double>(right));
    if (!(left < kOnLinkX && kOnLinkX < right) || !(right < kBesideLinkX))
        FinishRun(7, "the taps do not lie on and beside the link's letters");
}

void Check()
{
    std::string reached;
    for (const std::string& each : g_Reached)
        reached += each + "; ";
    fprintf(stderr, "reached: %s\n", reached.c_str());
    if (g_Reached != std::vector<std::string>{"link next", "link none", "sprite down", "sprite click"})
        FinishRun(8, "the taps did not reach the link, the label and the sprite as they should");
    Ref<QuarnEngine::Shader> shader = QuarnEngine::Shader::Find(S(Veldtype::Shaders::kSpriteShaderName));
    if (!shader)
        FinishRun(9, "the data has no sprite shader found by its name");
    Ref<Veldtype::VLD_SpriteAsset> sprites = ScriptRuntime::Cast<Veldtype::VLD_SpriteAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_SpriteAsset>()).Get());
    if (sprites->CreateDefaultMaterial()->get_shader().Get() != shader.Get())
        FinishRun(10, "a sprite asset's default material does not draw with the sprite shader");
    FinishRun(0);
}

// After each frame's rendering: the objects once the menu is up, the checks at the end.
void AfterRendering()
{
    ++g_Frame;
    if (g_Frame == kAddFrame)
    {
        AddTheLinkLabel();
        AddTheSprite();
    }
    else if (g_Frame == kTapFrames[0] - 1)
        CheckTheLinkLies();
    else if (g_Frame == kLastFrame)
        Check();
}

void StartTheMenu()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

// A touch beginning in `frame` and ending in the next at a canvas point.
std::string Tap(int frame, int touch, float x, float y)
{
    return CanvasTouchLine(frame, touch, TouchPhase::Began, x, y) + CanvasTouchLine(frame + 1, touch, TouchPhase::Ended, x, y);
}

void RunTheMenu()
{
    NameRun("player taps");
    const std::string script = MakeRunFolder() + "/taps.touches";
    std::ofstream(script) << "# on the link, on the label beside it, on the sprite, beside the sprite\n"
                          << Tap(kTapFrames[0], 1, kOnLinkX, kLabelY) << Tap(kTapFrames[1], 2, kBesideLinkX, kLabelY)
                          << Tap(kTapFrames[2], 3, kSpriteX, kSpriteY) << Tap(kTapFrames[3], 4, kBesideSpriteX, kSpriteY);
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100", "-touchscript", script}, .loadFirstScene = &StartTheMenu});
}

TEST(PlayerTaps, ReachALinkThroughTheTextHitTestsAndASpriteThroughThePhysics2DRayCaster)
{
    EXPECT_EXIT(RunTheMenu(), testing::ExitedWithCode(0), "");
}
} // namespace PlayerTapTests
