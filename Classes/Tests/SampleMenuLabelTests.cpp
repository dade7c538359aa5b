// The sample menu's text mesh labels in the player, end to end in child processes: once the list
// builder has added the level item and a frame has rebuilt the canvases, the item's three labels (its
// title, its toggle's and its start button's) are awake on the DejaVu Sans font asset, white, and each
// canvas renderer holds the label's mesh: four vertices (a quad off the origin) for every visible
// character, as the label's first mesh buffer holds them, and the unused quads at the origin. A run
// without graphics writes the same vertices. In the drawn frame each label shows its colour at the pixels
// FreeType's own rasteriser covers fully for its characters at their on-screen size and pen positions,
// and the colour behind it (its control's tap image, the background) where FreeType covers nothing and
// where no glyph box reaches; pixels within one pixel of an outline or of a box are not compared.
#include "Classes/PlayerShell.h"
#include "Classes/FrameDriver/FrameCapture.h"
#include "Classes/Tests/GlyphCoverage.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Tests/TestFolders.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SampleMenuLabelTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

std::string g_VerticesFile;
bool g_WithoutGraphics = false;

// The frame the last rendering step drew, read back right after it (as -screenshot reads it), when asked.
struct DrawnFrame
{
    std::vector<uint8_t> rgba; // top row first
    int32_t width = 0;
    int32_t height = 0;
    bool wanted = false;
    bool read = false;
};
DrawnFrame g_Frame;

void ReadTheDrawnFrame()
{
    if (g_Frame.wanted)
        g_Frame.read = ReadDeviceBackBuffer(g_Frame.rgba, g_Frame.width, g_Frame.height);
    g_Frame.wanted = false;
}

Vector3 PositionAt(const VertexData& vertices, uint32_t index)
{
    Vector3 p;
    std::memcpy(&p, vertices.GetData() + vertices.GetChannelOffset(0) + index * vertices.GetChannelStride(0), sizeof p);
    return p;
}

// The label's drawn quads against its buffer and its visible characters; the vertices written to the file.
void CheckLabel(FILE* out, const Ref<Veldtype::VeldtypeTextUI>& label)
{
    if (!label->m_isAwake || label->m_fontAsset.IsNull() ||
        label->m_fontAsset->get_name()->ToUtf8() != SampleFont::kAssetName)
        FinishRun(3, "a label is not awake on the sample's font asset");
    if (label->get_color() != (QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f}))
        FinishRun(4, "a label is not white");
    const SharedMeshData* data =
        static_cast<::CanvasRenderer*>(label->get_canvasRenderer()->GetCachedPtr())->GetMeshData();
    if (data == nullptr)
        FinishRun(5, "a label's canvas renderer holds no mesh");
    const VertexData& vertices = data->m_VertexData;
    const Veldtype::VLD_TextInfo& info = *label->m_textInfo;
    int32_t visible = 0;
    for (int32_t i = 0; i < info.characterCount; ++i)
        visible += info.characterInfo[static_cast<size_t>(i)].isVisible ? 1 : 0;
    // The renderer holds the label's first mesh buffer as it is: the visible characters' quads, then
    // the unused quads at the origin.
    const Veldtype::VLD_MeshInfo& buffer = info.meshInfo[0];
    if (static_cast<int32_t>(vertices.GetVertexCount()) != buffer.positions->Length())
        FinishRun(6, "the canvas renderer's mesh is not the label's buffer");
    int32_t drawn = 0;
    for (uint32_t quad = 0; quad < vertices.GetVertexCount(); quad += 4)
    {
        bool atOrigin = true;
        for (uint32_t k = quad; k < quad + 4; ++k)
        {
            const Vector3 p = PositionAt(vertices, k);
            if (p != (*buffer.positions)[static_cast<int32_t>(k)])
                FinishRun(6, "the canvas renderer's mesh is not the label's buffer");
            atOrigin = atOrigin && p == (Vector3{0.0f, 0.0f, 0.0f});
        }
        drawn += atOrigin ? 0 : 1;
    }
    if (drawn != visible)
        FinishRun(7, "the mesh does not draw one quad for each visible character");
    if (visible == 0)
        FinishRun(8, "a label draws no character");
    fprintf(out, "%s %d", label->get_text()->ToUtf8().c_str(), visible);
    for (uint32_t index = 0; index < static_cast<uint32_t>(4 * visible); ++index)
    {
        const Vector3 p = PositionAt(vertices, index);
        fprintf(out, " %.4f,%.4f", static_cast<double>(p.x), static_cast<double>(p.y));
    }
    fprintf(out, "\n");
}

// The label's visible characters on the screen, which is the overlay canvas's world space, y up.
std::vector<GlyphCoverage::ScreenGlyph> GlyphsOnScreen(const Ref<Veldtype::VeldtypeTextUI>& label)
{
    const Ref<QuarnEngine::Transform> transform = label->get_transform();
    const float screenScale = transform->get_lossyScale().y;
    const Veldtype::VLD_TextInfo& info = *label->m_textInfo;
    std::vector<GlyphCoverage::ScreenGlyph> glyphs;
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const Veldtype::VLD_CharacterInfo& c = info.characterInfo[static_cast<size_t>(i)];
        if (!c.isVisible)
            continue;
        const Vector3 pen = transform->TransformPoint(Vector3{c.origin, c.baseLine, 0.0f});
        const Vector3 low = transform->TransformPoint(c.bottomLeft);
        const Vector3 high = transform->TransformPoint(c.topRight);
        glyphs.push_back({static_cast<uint32_t>(c.character), pen.x, pen.y, c.pointSize * screenScale, low.x, low.y, high.x, high.y});
    }
    return glyphs;
}

// The label against FreeType in the drawn frame.
void CheckLabelPixels(const Ref<Veldtype::VeldtypeTextUI>& label, const GlyphCoverage::Reference& reference,
                      const int (&behind)[3], const int (&behindElse)[3])
{
    GlyphCoverage::PixelMap coverage(g_Frame.width, g_Frame.height);
    GlyphCoverage::PixelMap boxes = coverage;
    reference.Cover(coverage, boxes, GlyphsOnScreen(label));
    const QuarnEngine::Color colour = label->get_color();
    const int face[3] = {static_cast<int>(std::lround(colour.r * 255.0f)), static_cast<int>(std::lround(colour.g * 255.0f)),
                         static_cast<int>(std::lround(colour.b * 255.0f))};
    const GlyphCoverage::Counts counts = GlyphCoverage::Compare({g_Frame.rgba.data(), g_Frame.width, g_Frame.height, 4},
                                                                coverage, boxes, face, behind, behindElse,
                                                                label->get_text()->ToUtf8());
    if (counts.faceCompared == 0 || counts.behindCompared == 0)
        FinishRun(12, "a label leaves no pixels to compare");
    if (counts.faceOff != 0)
        FinishRun(13, "a label's glyph pixels are not its colour where FreeType covers them");
    if (counts.behindOff != 0)
        FinishRun(14, "pixels off a label's glyphs are not the colour behind it");
}

void CheckTheFrame(const Ref<System::Array<Veldtype::VeldtypeTextUI>>& labels)
{
    if (g_WithoutGraphics)
        return;
    if (!g_Frame.read || g_Frame.width != 1280 || g_Frame.height != 720)
        FinishRun(11, "the menu frame was not read back at 1280 x 720");
    const GlyphCoverage::Reference reference(SampleFont::kFontFile);
    if (!reference.Ready())
        FinishRun(16, "FreeType cannot read the sample's font");
    // The start button's and the toggle's labels lie partly on their controls' tap images, untinted (no
    // finger has touched them), and partly on what lies behind those (the start backdrop, the
    // background); the level's label on the background.
    int start[3], toggle[3], backdrop[3];
    for (int c = 0; c < 3; ++c)
    {
        start[c] = static_cast<int>(std::lround(kStartColor[c] * 255.0f));
        toggle[c] = static_cast<int>(std::lround(kToggleColor[c] * 255.0f));
        backdrop[c] = static_cast<int>(std::lround(kStartBackdropColor[c] * 255.0f));
    }
    const int background[3] = {g_Frame.rgba[0], g_Frame.rgba[1], g_Frame.rgba[2]}; // the top left corner
    for (const auto& label : *labels)
    {
        const std::string text = label->get_text()->ToUtf8();
        if (text == "Start")
            CheckLabelPixels(label, reference, start, backdrop);
        else if (text == "Pick")
            CheckLabelPixels(label, reference, toggle, background);
        else
            CheckLabelPixels(label, reference, background, background);
    }
}

void CheckTheLabelsAndExit()
{
    CallAfterEachRendering(&ReadTheDrawnFrame);
    LoadFirstScene();
    SteppedFrames frames(1.0 / 60.0);
    for (int i = 0; i < 300 && FindGameObjectNamed("sample") == nullptr; ++i)
        frames.Step();
    g_Frame.wanted = true;
    frames.Step();
    GameObject* item = FindGameObjectNamed("sample");
    if (item == nullptr)
        FinishRun(2, "the list builder added no level item");
    Ref<QuarnEngine::GameObject> itemObject = ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(item));
    Ref<System::Array<Veldtype::VeldtypeTextUI>> labels = itemObject->GetComponentsInChildren<Veldtype::VeldtypeTextUI>();
    if (labels.IsNull() || labels->Length() != 3)
        FinishRun(9, "the level item does not carry three text mesh labels");
    FILE* out = fopen(g_VerticesFile.c_str(), "w");
    if (out == nullptr)
        FinishRun(10, "the vertices file cannot be written");
    for (const auto& label : *labels)
        CheckLabel(out, label);
    fclose(out);
    CheckTheFrame(labels);
    FinishRun(0);
}

void RunTheMenu()
{
    NameRun("sample menu labels");
    MakeRunFolder();
    RunStart start;
    if (g_WithoutGraphics)
        start.options = {"-nographics"};
    start.loadFirstScene = &CheckTheLabelsAndExit;
    RunPlayerUntilTheTestEnds(start);
}

std::string VerticesFile(int run)
{
    return TestFolders::ScratchFolder() + "/sample-menu-label-vertices-" + std::to_string(run) + ".txt";
}

TEST(SampleMenuLabels, DrawFourVerticesForEachVisibleCharacterAsFreeTypeCoversThemAndEqualWithoutGraphics)
{
    std::string runs[2];
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EXIT(
            {
                g_VerticesFile = VerticesFile(run);
                g_WithoutGraphics = run == 1;
                RunTheMenu();
            },
            testing::ExitedWithCode(0), "");
        runs[run] = ReadFileBytes(VerticesFile(run));
        std::remove(VerticesFile(run).c_str());
    }
    EXPECT_NE(runs[0].find("1 The Gap"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("Start 5"), std::string::npos) << runs[0];
    EXPECT_EQ(runs[0], runs[1]);
}
} // namespace SampleMenuLabelTests
