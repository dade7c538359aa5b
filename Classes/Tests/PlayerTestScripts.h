#pragma once
// Script classes of the player's own test scenes (image "PlayerTests.dll", after the playable tests'
// "PlayableTests.dll", whose graph owner it extends): a component that owns a playable graph it has
// the director manager make in its Awake, filled with the counting script playable behind a script
// output, played in game time, and destroyed with the component; one that mixes two clips into its
// animator through a graph it builds; a behaviour drawing a bordered box and a label in its OnGUI; a
// developer panel's column of skin buttons; a behaviour handing the mouse messages it receives to the
// test; and a timeline notification marker with a director's component counting the notifications it
// hears. The module is generated from this header (Tests/Generated/PlayerTestScripts.cpp).
#include "Packages/Timeline/TrackBase.h"
#include "Packages/Timeline/TrackMarker.h"
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace PlayerTestScripts
{
class SceneGraphOwner : public PlayableTestScripts::GraphOwnerComponent
{
    SCRIPT_CLASS(SceneGraphOwner, PlayableTestScripts::GraphOwnerComponent)

private:
    void Awake();
    void OnDestroy();
};

// What GUIBoxAndLabel draws, in GUI points (one a pixel on the headless screen, y down).
namespace GUIBoxAndLabelLayout
{
// The background: kSize x kSize texels, a frame kBorder texels wide around the centre; drawn as a
// nine-slice grid with borders of kBorder points.
constexpr int32_t kSize = 16;
constexpr int32_t kBorder = 4;
constexpr uint8_t kFrame[4] = {200, 40, 40, 255};
constexpr uint8_t kCentre[4] = {230, 220, 160, 255};
constexpr float kBox[4] = {40.0f, 30.0f, 240.0f, 120.0f}; // x, y, width, height
constexpr float kLabel[4] = {60.0f, 70.0f, 200.0f, 40.0f};
constexpr float kLabelColour[4] = {0.1f, 0.1f, 0.45f, 1.0f};
constexpr const char* kLabelText = "Quarn GUI pixels";
// A clip level, and a box in it whose left half lies left of the level's visible rect.
constexpr float kLevel[4] = {400.0f, 200.0f, 200.0f, 100.0f};
constexpr float kClippedBox[4] = {-60.0f, 20.0f, 120.0f, 40.0f};
} // namespace GUIBoxAndLabelLayout

// Draws on repaint passes only, through its own styles (made on the first pass): the box style's
// background behind GUIBoxAndLabelLayout::kBox, the label style's text, and the box style again in
// the clip level.
class GUIBoxAndLabel : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIBoxAndLabel, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<QuarnEngine::Texture2D> m_Background;
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> m_Box;
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> m_Label;
    int32_t m_Repaints = 0;

    void OnGUI();

private:
    void MakeStyles();
};

// What GUIDeveloperPanel lays out, in GUI points: a column of buttons from the panel's top left
// corner at the panel's width, one DebugGuiScale::LargeRowHeight row each.
namespace GUIDeveloperPanelLayout
{
constexpr float kLeft = 80.0f;
constexpr float kTop = 60.0f;
constexpr float kWidth = 280.0f;
constexpr int32_t kButtonCount = 2;
constexpr const char* kButtonTexts[kButtonCount] = {"Rebuild the bridge", "Show the wind"};
} // namespace GUIDeveloperPanelLayout

// On every event, as a developer panel does: the rows from OstrevanDiagnostics::DebugGuiLayout, a
// style-less GUI::Button in each (the current skin's button style). Keeps the rows of the last repaint.
class GUIDeveloperPanel : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GUIDeveloperPanel, QuarnEngine::MonoBehaviour)

public:
    QuarnEngine::Rect m_FirstRow{};
    QuarnEngine::Rect m_SecondRow{};
    int32_t m_Repaints = 0;

    void OnGUI();
};

// Hands each mouse message it receives (its name without "OnMouse") to the test's hook, when set.
class MouseMessageReceiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MouseMessageReceiver, QuarnEngine::MonoBehaviour)

public:
    void OnMousePressed() { Report("Pressed"); }
    void OnMouseDragged() { Report("Dragged"); }
    void OnMouseClicked() { Report("Clicked"); }
    void OnMouseReleased() { Report("Released"); }

    SCRIPT_HIDDEN static inline void (*s_Received)(const char* message) = nullptr;

private:
    SCRIPT_HIDDEN static void Report(const char* message)
    {
        if (s_Received != nullptr)
            s_Received(message);
    }
};

// A timeline marker that notifies the timeline's receivers when the play passes its time.
class TimelineNotificationMarker final : public QuarnEngine::ScriptableObject,
                                         public QuarnEngine::Timeline::TrackMarker,
                                         public QuarnEngine::Playables::INotification
{
    SCRIPT_CLASS(TimelineNotificationMarker, QuarnEngine::ScriptableObject)

public:
    ScriptRuntime::Ref<QuarnEngine::Timeline::TrackBase> get_parent() override { return m_ParentTrack; }
    double get_time() override { return m_Time; }
    void set_time(double value) override { m_Time = value; }
    void Initialize(ScriptRuntime::Ref<QuarnEngine::Timeline::TrackBase> parent) override { m_ParentTrack = parent; }

    SCRIPT_ATTR(SerializeField) double m_Time = 0.0;

private:
    ScriptRuntime::Ref<QuarnEngine::Timeline::TrackBase> m_ParentTrack;
};

// On a director's object: counts the notifications its timeline's marker track delivers.
class NotificationCounter final : public QuarnEngine::MonoBehaviour, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(NotificationCounter, QuarnEngine::MonoBehaviour)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, ScriptRuntime::Ref<QuarnEngine::Playables::INotification>,
                  ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Notified;
    }

    int32_t m_Notified = 0;
};

// Builds in its Start, once its two clips are given, a graph of its own: the clips' playables into a
// two-input mixer at weights 0.25 and 0.75, behind an animation output that targets the animator on its
// game object; played in game time and destroyed with the component.
class BlendedPoseGraphOwner : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BlendedPoseGraphOwner, QuarnEngine::MonoBehaviour)

public:
    static constexpr float kFirstWeight = 0.25f;
    static constexpr float kSecondWeight = 0.75f;

    ScriptRuntime::Ref<QuarnEngine::AnimationClip> m_First;
    ScriptRuntime::Ref<QuarnEngine::AnimationClip> m_Second;
    QuarnEngine::Playables::PlayableGraph m_Graph;
    QuarnEngine::Playables::PlayableHandle m_FirstPlayable;
    bool m_Built = false;

private:
    void Start();
    void OnDestroy();
};

void RegisterPlayerTestScripts();
} // namespace PlayerTestScripts
