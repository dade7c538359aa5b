// The 3D text in the level scene, end to end in a child process: a copy of the sample whose level scene
// holds the data builder's "Goal" label above the arrival zone (-goal-label) runs into the level by the
// sample's two clicks, and the frame -screenshot saves on the OpenGL ES device holds the label's colour
// at the pixels FreeType's own rasteriser covers fully for "Goal" at its glyphs' positions and size
// projected through the level camera, and the sky where no glyph box reaches (pixels within one pixel
// of an outline or a box are not compared); the run into the level logs no error.
#include "Classes/PlayerRunSummary.h"
#include "Classes/PlayerShell.h"
#include "Classes/Tests/GlyphCoverage.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Packages/Veldtype/components/VeldtypeText.h"
#include "ScriptAPI/Core/Camera.h"
#include "Tools/PlayerDataBuilder/SampleDrawing.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"
#include "Tools/PlayerDataBuilder/SampleGoalLabel.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace SampleGoalLabelTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// A level frame: the level's objects are placed from frame 34 on (its controls show from 38).
constexpr int kShotFrame = 36;

// The label's visible glyphs on the screen as the last rendering step drew them, and its colour.
std::vector<GlyphCoverage::ScreenGlyph> g_Glyphs;
QuarnEngine::Color g_Colour{};
std::string g_Text;

// The label's glyphs through the level camera: its plane faces the camera squarely, so the projection
// is one scale over it, measured a unit up from each pen.
void RecordTheLabel()
{
    const Ref<Veldtype::VeldtypeText> label = ScriptOn<Veldtype::VeldtypeText>(SampleGoalLabel::kObjectName);
    const Ref<QuarnEngine::Camera> camera = ComponentOn<QuarnEngine::Camera>("Main Camera");
    if (!label || !camera || label->m_textInfo == nullptr)
        return;
    const Ref<QuarnEngine::Transform> transform = label->get_transform();
    const Veldtype::VLD_TextInfo& info = *label->m_textInfo;
    std::vector<GlyphCoverage::ScreenGlyph> glyphs;
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const Veldtype::VLD_CharacterInfo& c = info.characterInfo[static_cast<size_t>(i)];
        if (!c.isVisible || !c.fontAsset)
            continue;
        const auto screen = [&](Vector3 local) { return camera->WorldToScreenPoint(transform->TransformPoint(local)); };
        const Vector3 pen = screen(Vector3{c.origin, c.baseLine, 0.0f});
        const float pixelsPerUnit = screen(Vector3{c.origin, c.baseLine + 1.0f, 0.0f}).y - pen.y;
        const Vector3 low = screen(c.bottomLeft);
        const Vector3 high = screen(c.topRight);
        // The glyph's em in the text's units is its scale times its face's point size.
        const float em = c.scale * c.fontAsset->get_faceInfo()->m_pointSize;
        glyphs.push_back({static_cast<uint32_t>(c.character), pen.x, pen.y, em * pixelsPerUnit, low.x, low.y, high.x, high.y});
    }
    g_Glyphs = glyphs;
    g_Colour = label->get_color();
    g_Text = label->get_text()->ToUtf8();
}

void LoadWithTheRecordingStep()
{
    CallAfterEachRendering(&RecordTheLabel);
    LoadFirstScene();
}

void CheckTheShot(const std::string& shot)
{
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> rgb = ReadRgb(shot, width, height);
    if (rgb.empty() || width != 1280 || height != 720)
        FinishRun(3, "no 1280 x 720 level frame was saved");
    if (g_Text != SampleGoalLabel::kText || g_Glyphs.size() != 4)
        FinishRun(4, "the level frame drew no four-character goal label");
    const GlyphCoverage::Reference reference(SampleFont::kFontFile);
    if (!reference.Ready())
        FinishRun(5, "FreeType cannot read the sample's font");
    GlyphCoverage::PixelMap coverage(width, height);
    GlyphCoverage::PixelMap boxes = coverage;
    reference.Cover(coverage, boxes, g_Glyphs);
    const int face[3] = {static_cast<int>(std::lround(g_Colour.r * 255.0f)), static_cast<int>(std::lround(g_Colour.g * 255.0f)),
                         static_cast<int>(std::lround(g_Colour.b * 255.0f))};
    const int sky[3] = {SampleDrawing::kSky[0], SampleDrawing::kSky[1], SampleDrawing::kSky[2]};
    const GlyphCoverage::Counts counts =
        GlyphCoverage::Compare({rgb.data(), width, height, 3}, coverage, boxes, face, sky, sky, g_Text);
    if (counts.faceCompared < 100 || counts.behindCompared < 100)
        FinishRun(6, "the label leaves too few pixels to compare");
    if (counts.faceOff != 0)
        FinishRun(7, "the label's glyph pixels are not its colour where FreeType covers them");
    if (counts.behindOff != 0)
        FinishRun(8, "pixels off the label's glyphs are not the sky");
}

[[noreturn]] void RunTheLevelAndExit()
{
    NameRun("goal label");
    const std::string folder = MakeRunFolder("-goal-label");
    // Into the level by the sample's two clicks, then nothing more.
    const std::string script = folder + "/clicks.txt";
    std::ofstream(script) << "click " << kSampleLevelToggle << "\nclick " << kSampleLevelStart << "\nwait 100000\n";
    const std::string shot = folder + "/goal.png";
    RunStart start;
    start.options = {"-frames", std::to_string(kShotFrame), "-buildscript", script, "-screenshot", std::to_string(kShotFrame), shot};
    start.loadFirstScene = &LoadWithTheRecordingStep;
    if (RunPlayer(start) != 0)
        FinishRun(2, "the run failed");
    // The level's objects come from the run folder's own prefab bundle, read through that folder's
    // scripts: the run summary's error count stays 0.
    if (GetRunSummaryErrorCount() != 0)
        FinishRun(9, ("the run into the level logged " + std::to_string(GetRunSummaryErrorCount()) + " errors").c_str());
    CheckTheShot(shot);
    FinishRun(0);
}

TEST(SampleGoalLabel, TheLevelFrameShowsTheLabelAsFreeTypeCoversItThroughTheLevelCameraOverTheSky)
{
    EXPECT_EXIT(RunTheLevelAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleGoalLabelTests
