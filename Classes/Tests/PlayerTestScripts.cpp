/*
 * Components that the player's test scenes run: two own a playable graph for their lifetime, two
 * draw through OnGUI. A graph owner has the director manager create the graph, uses its handle
 * both as the engine's graph (time mode, play) and as the script's (building), and gives it back
 * to the manager in OnDestroy. The drawing ones count their repaint passes, so a test can tell
 * that drawing took place.
 */
#include "Classes/Tests/PlayerTestScripts.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Animation/Animator.h"

namespace PlayerTestScripts
{
using PlayableHandleCasts::AsEngine;
using PlayableHandleCasts::AsScript;

void SceneGraphOwner::Awake()
{
    const PlayableGraphHandle graph = GetDirectorManager().CreateGraph("Scene Graph Owner");
    PlayableGraph* engineGraph = ResolvePlayableGraph(graph);
    engineGraph->SetTimeUpdateMode(kDirectorUpdateGameTime);
    // Awake keeps no handle itself: the graph reaches the component only through Build, and
    // OnDestroy destroys the inherited m_Graph.
    Build(AsScript<QuarnEngine::Playables::PlayableGraph>(graph));
    engineGraph->Play();
}

void SceneGraphOwner::OnDestroy()
{
    GetDirectorManager().DestroyGraph(AsEngine<PlayableGraphHandle>(m_Graph));
}

// The graph is wired from the sources to the output and played only once complete. m_First and
// m_Second are read here, so they must be set before Start runs; later changes to them do not
// reach the graph.
void BlendedPoseGraphOwner::Start()
{
    using namespace QuarnEngine::Animations;
    const PlayableGraphHandle handle = GetDirectorManager().CreateGraph("Blended Pose Graph Owner");
    ::PlayableGraph* engineGraph = ResolvePlayableGraph(handle);
    engineGraph->SetTimeUpdateMode(kDirectorUpdateGameTime);
    m_Graph = AsScript<QuarnEngine::Playables::PlayableGraph>(handle);
    const AnimationClipPlayable first = AnimationClipPlayable::Create(m_Graph, m_First);
    const AnimationClipPlayable second = AnimationClipPlayable::Create(m_Graph, m_Second);
    // Two inputs, matching the ports 0 and 1 connected below; a third clip would need a larger
    // count as well as its own weight.
    const AnimationMixerPlayable mixer = AnimationMixerPlayable::Create(m_Graph, 2, false);
    m_Graph.Connect(first.GetHandle(), 0, mixer.GetHandle(), 0);
    m_Graph.Connect(second.GetHandle(), 0, mixer.GetHandle(), 1);
    // Weights go by input port, so they must follow the order of the connections: m_First at 0.25,
    // m_Second at 0.75, together 1.
    mixer.GetHandle().SetInputWeight(0, kFirstWeight);
    mixer.GetHandle().SetInputWeight(1, kSecondWeight);
    const AnimationPlayableOutput output =
        AnimationPlayableOutput::Create(m_Graph, SCRIPT_STR("Pose"), GetComponent<QuarnEngine::Animator>());
    output.GetHandle().SetSourcePlayable(mixer.GetHandle());
    m_FirstPlayable = first.GetHandle();
    engineGraph->Play();
    // Set last, as the sign that m_Graph holds a graph to destroy.
    m_Built = true;
}

void BlendedPoseGraphOwner::OnDestroy()
{
    // A component destroyed before its Start has only a default m_Graph, which must not go to the
    // manager.
    if (m_Built)
        GetDirectorManager().DestroyGraph(AsEngine<PlayableGraphHandle>(m_Graph));
}

namespace
{
QuarnEngine::Rect RectOf(const float (&r)[4])
{
    return QuarnEngine::Rect{r[0], r[1], r[2], r[3]};
}
} // namespace

// Makes the texture first, then the box style that shows it, then the label style, which has a
// text colour and no background.
void GUIBoxAndLabel::MakeStyles()
{
    using namespace GUIBoxAndLabelLayout;
    using QuarnEngine::Color32;
    m_Background = ScriptRuntime::New<QuarnEngine::Texture2D>(kSize, kSize, QuarnEngine::TextureFormat::RGBA32, false);
    // Point filtering keeps the edge between frame and centre sharp when the small texture is
    // stretched over the box.
    m_Background->set_filterMode(QuarnEngine::FilterMode::Point);
    ScriptRuntime::Ref<System::Array<Color32>> texels = System::Array<Color32>::New(kSize * kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            // With size 16 and border 4 the frame is x or y in 0..3 or 12..15, leaving an 8 x 8
            // centre at 4..11. Texel (5, 2) is frame because y < 4, and lands at index 2 * 16 + 5
            // = 37.
            const bool frame = x < kBorder || y < kBorder || x >= kSize - kBorder || y >= kSize - kBorder;
            const uint8_t* c = frame ? kFrame : kCentre;
            (*texels)[y * kSize + x] = Color32{c[0], c[1], c[2], c[3]};
        }
    m_Background->SetPixels32(texels);
    m_Background->Apply(false);

    m_Box = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    m_Box->get_normal()->set_background(m_Background);
    // The script side has no border accessor: the nine-slice border goes straight into the native style.
    ::GUIStyle* native = ScriptingObjectWithIntPtrField<::GUIStyle>(m_Box.Get()).GetPtr();
    // The border equals the painted frame's width, so only centre texels fall in the middle cell:
    // in the 240 x 120 box that cell is 232 x 112 points.
    native->m_Border = RectOffset{kBorder, kBorder, kBorder, kBorder};

    m_Label = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    m_Label->get_normal()->set_textColor(
        QuarnEngine::Color{kLabelColour[0], kLabelColour[1], kLabelColour[2], kLabelColour[3]});
    m_Label->set_alignment(QuarnEngine::TextAnchor::MiddleLeft);
}

void GUIBoxAndLabel::OnGUI()
{
    using namespace GUIBoxAndLabelLayout;
    if (QuarnEngine::Event::get_current()->get_type() != QuarnEngine::EventType::Repaint)
        return;
    // One check covers all three references, since MakeStyles sets them together; later repaints
    // reuse them.
    if (m_Box.IsNull())
        MakeStyles();
    ++m_Repaints;
    m_Box->Draw(RectOf(kBox), QuarnEngine::GUIContent::get_none(), false, false, false, false);
    m_Label->Draw(RectOf(kLabel), QuarnEngine::GUIContent::TempText(System::String::FromUtf8(kLabelText)), false, false,
                  false, false);
    const QuarnEngine::Vector2 zero{0.0f, 0.0f};
    // Inside the level, coordinates count from its corner at (400, 200). The clipped box spans x
    // -60 to 60 there, so only 0 to 60 shows, at 400 to 460 on the screen. The pop below must
    // match this push, or later drawing would stay clipped.
    QuarnEngine::GUIClip::PushClip(RectOf(kLevel), zero, zero, false);
    m_Box->Draw(RectOf(kClippedBox), QuarnEngine::GUIContent::get_none(), false, false, false, false);
    QuarnEngine::GUIClip::PopClip();
}

void GUIDeveloperPanel::OnGUI()
{
    using namespace GUIDeveloperPanelLayout;
    using OstrevanDiagnostics::DebugGuiLayout;
    DebugGuiLayout cursor{kLeft, kTop, kWidth};
    const float height = OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight();
    const QuarnEngine::Rect first = DebugGuiLayout::NextRow(cursor, height);
    QuarnEngine::GUI::Button(first, System::String::FromUtf8(kButtonTexts[0]));
    const QuarnEngine::Rect second = DebugGuiLayout::NextRow(cursor, height);
    QuarnEngine::GUI::Button(second, System::String::FromUtf8(kButtonTexts[1]));
    // The return comes after the buttons, so they see every event, while the recorded rows and the
    // count change on repaints only.
    if (QuarnEngine::Event::get_current()->get_type() != QuarnEngine::EventType::Repaint)
        return;
    m_FirstRow = first;
    m_SecondRow = second;
    ++m_Repaints;
}
} // namespace PlayerTestScripts
