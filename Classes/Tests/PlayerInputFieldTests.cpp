// An input field in the player, end to end in a child process: a copy of the sample whose menu canvas
// holds the data builder's integer field (-menu-input-field) runs under "-touchscript"; a tap on the
// field through the menu's event system opens the on-screen keyboard, "12a3" typed on it and return
// leave the field with "123" and one end of edit carrying it, and the field's label draws one quad for
// each of the three digits (the canvas renderer's mesh is the label's buffer).
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Tools/PlayerDataBuilder/SampleMenuInputField.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace PlayerInputFieldTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using SampleMenuInputField::kField;

// The frame the test starts hearing the field in (the menu is up from its fifth frame), the tap's
// first frame (it ends in the next), the frames of the typing and of return, and the last frame.
constexpr int kHearFrame = 8;
constexpr int kTapFrame = 20;
constexpr int kTypeFrame = 30;
constexpr int kReturnFrame = 40;
constexpr int kLastFrame = 60;
constexpr const char* kTyped = "12a3";
constexpr const char* kValidated = "123";

int g_Frame = 0;
Ref<Veldtype::VLD_InputField> g_Field;
std::vector<std::string> g_EndEdits;

void HearTheField()
{
    g_Field = ScriptOn<Veldtype::VLD_InputField>(SampleMenuInputField::kObjectName);
    if (!g_Field)
        FinishRun(3, "the menu has no input field");
    if (g_Field->get_characterValidation() != Veldtype::VLD_CharacterValidation::Integer || !g_Field->get_textComponent())
        FinishRun(4, "the field is not an integer field with its label");
    g_Field->get_onEndEdit()->AddListener(
        System::Action<System::String*>::FromLambda([](System::String* text) { g_EndEdits.push_back(text->ToUtf8()); }));
}

Vector3 PositionAt(const VertexData& vertices, uint32_t index)
{
    Vector3 p;
    std::memcpy(&p, vertices.GetData() + vertices.GetChannelOffset(0) + index * vertices.GetChannelStride(0), sizeof p);
    return p;
}

// The label's visible characters, and its drawn quads: the canvas renderer holds the label's first
// mesh buffer, one quad off the origin for each visible character and the unused ones at it.
void CheckTheLabel()
{
    const Ref<Veldtype::VeldtypeTextUI> label = ScriptRuntime::As<Veldtype::VeldtypeTextUI>(g_Field->get_textComponent());
    if (!label || label->m_textInfo == nullptr || label->m_textInfo->meshInfo.empty())
        FinishRun(8, "the field's label is not a laid-out canvas text");
    const Veldtype::VLD_TextInfo& info = *label->m_textInfo;
    std::string visible;
    for (int32_t i = 0; i < info.characterCount; ++i)
        if (info.characterInfo[static_cast<size_t>(i)].isVisible)
            visible.push_back(static_cast<char>(info.characterInfo[static_cast<size_t>(i)].character));
    fprintf(stderr, "the label shows \"%s\"\n", visible.c_str());
    if (visible != kValidated)
        FinishRun(9, "the label's visible characters are not the validated text");
    const SharedMeshData* data = static_cast<::CanvasRenderer*>(label->get_canvasRenderer()->GetCachedPtr())->GetMeshData();
    if (data == nullptr)
        FinishRun(10, "the label's canvas renderer holds no mesh");
    const VertexData& vertices = data->m_VertexData;
    const Veldtype::VLD_MeshInfo& buffer = info.meshInfo[0];
    if (static_cast<int32_t>(vertices.GetVertexCount()) != buffer.positions->Length())
        FinishRun(11, "the canvas renderer's mesh is not the label's buffer");
    int32_t drawn = 0;
    for (uint32_t quad = 0; quad + 4 <= vertices.GetVertexCount(); quad += 4)
    {
        bool atOrigin = true;
        for (uint32_t k = quad; k < quad + 4; ++k)
        {
            const Vector3 p = PositionAt(vertices, k);
            if (p != (*buffer.positions)[static_cast<int32_t>(k)])
                FinishRun(11, "the canvas renderer's mesh is not the label's buffer");
            atOrigin = atOrigin && p == (Vector3{0.0f, 0.0f, 0.0f});
        }
        drawn += atOrigin ? 0 : 1;
    }
    if (drawn != static_cast<int32_t>(visible.size()))
        FinishRun(12, "the label's mesh does not draw one quad for each digit");
}

void Check()
{
    std::string heard;
    for (const std::string& each : g_EndEdits)
        heard += "\"" + each + "\" ";
    fprintf(stderr, "end of edit heard: %s\n", heard.c_str());
    if (g_Field->get_text()->ToUtf8() != kValidated)
        FinishRun(6, "the field's text is not the validated text");
    if (g_EndEdits != std::vector<std::string>{kValidated})
        FinishRun(7, "the edit did not end once with the validated text");
    if (g_Field->get_isFocused() || KeyboardIsActive())
        FinishRun(13, "the field still edits after return");
    CheckTheLabel();
    FinishRun(0);
}

// After each frame's rendering: the listener once the menu is up, whether the tap opened the keyboard
// before the typing, the checks at the end.
void AfterRendering()
{
    ++g_Frame;
    if (g_Frame == kHearFrame)
        HearTheField();
    else if (g_Frame == kTypeFrame - 1 && (!KeyboardIsActive() || !g_Field->get_isFocused()))
        FinishRun(5, "the tap on the field opened no keyboard");
    else if (g_Frame == kLastFrame)
        Check();
}

void StartTheMenu()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

std::string Script()
{
    char typing[128];
    std::snprintf(typing, sizeof(typing), "%.3f keyboard type %s\n%.3f keyboard return\n", TouchScriptTime(kTypeFrame),
                  kTyped, TouchScriptTime(kReturnFrame));
    return "# a tap on the field, then typing on the keyboard it opens\n" +
           CanvasTouchLine(kTapFrame, 1, TouchPhase::Began, kField.x, kField.y) +
           CanvasTouchLine(kTapFrame + 1, 1, TouchPhase::Ended, kField.x, kField.y) + typing;
}

void RunTheMenu()
{
    NameRun("player input field");
    const std::string script = MakeRunFolder("-menu-input-field") + "/typing.touches";
    std::ofstream(script) << Script();
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100", "-touchscript", script}, .loadFirstScene = &StartTheMenu});
}

TEST(PlayerInputField, ATapAndTheKeyboardLeaveTheValidatedTextOneEndOfEditAndTheLabelsQuads)
{
    EXPECT_EXIT(RunTheMenu(), testing::ExitedWithCode(0), "");
}
} // namespace PlayerInputFieldTests
