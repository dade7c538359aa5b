// The immediate-mode GUI in the player's frames through the OpenGL ES device, end to end in a child
// process: on a data folder of the boot scene alone the test adds a camera clearing to one colour and an
// object whose behaviour draws, in its OnGUI, a box with a bordered nine-slice background (a texture it
// makes), a label of the default font, and inside a clip level the box again, half left of the level.
// Every quad the styles draw is recorded on its way to the device (the GUI texture grid the style's
// background makes, the label's glyph quads at their origin) with the device's GUI projection and the
// visible rect in pixels; the frame is saved as the player saves frames (a PNG file) and compared with
// the recorded quads drawn straight through GL, beside the engine: every channel within 2. The half
// outside box shows only inside the level.
// A developer panel's column in the frame: two style-less GUI::Buttons in the rows DebugGuiLayout hands
// out draw the default skin's button, read from the skin itself: each row shows the fill of the
// button's normal background texture and glyph pixels in its normal text colour, and outside the
// column the clear colour stays.
#include "Classes/FrameDriver/FrameCapture.h"
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "StandIns/GLES/GLESContext.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace PlayerGUIPixelsTests
{
using namespace PlayerStartupTests;
using namespace PlayerTestScripts::GUIBoxAndLabelLayout;
using ScriptRuntime::Ref;

// The frame checked: the behaviour draws the same on every repaint.
constexpr int kCheckedFrame = 3;
constexpr int32_t kWidth = kHeadlessWidth;
constexpr int32_t kHeight = kHeadlessHeight;
// Points a snapped GUI position may lie from the pixel corner it was snapped to.
constexpr float kSnapRoundTrip = 0.01f;
// The camera's clear colour, the one RawTargetGLES::Clear clears to.
constexpr float kSky[3] = {0.2f, 0.4f, 0.6f};

// One draw on its way to the device: its triangles in GUI coordinates, the projection the GUI clip
// level set on the device, the visible rect in pixels (GL's: from the bottom left), the texture.
struct RecordedDraw
{
    bool text = false;
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    float clipFromGUI[16] = {};
    int32_t clipLeft = 0, clipBottom = 0, clipRight = 0, clipTop = 0;
    int32_t texture = 0;
};

// A texture's first level as RGBA8 rows from v 0, with its sampler state.
struct RecordedTexture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    bool nearest = false;
    bool clampU = false;
    bool clampV = false;
};

std::vector<RecordedDraw> g_Drawing; // the frame being drawn
std::vector<RecordedDraw> g_Drawn;   // the last frame drawn
std::map<int32_t, RecordedTexture> g_Textures;
LogCapture* g_Log = nullptr;
int g_Frame = 0;

// Both children's: the scratch folder is the parent's in a death-test child, so the player finds
// what the writer left.
std::string ApplicationFolder()
{
    return TestFolders::ScratchFolder() + "/gui-pixels";
}

int32_t OnScreen(float pixel, int32_t size)
{
    return static_cast<int32_t>(std::clamp(pixel, 0.0f, static_cast<float>(size)));
}

void Record(RecordedDraw draw, Texture* texture)
{
    std::memcpy(draw.clipFromGUI, GetGfxDevice().GetProjectionMatrix().m_Data, sizeof(draw.clipFromGUI));
    Rectf pixels;
    SnapRectToPixels(GetGUIState().m_CanvasGUIState.m_GUIClipState.GetVisibleRect(), &pixels);
    draw.clipLeft = OnScreen(std::min(pixels.x, pixels.x + pixels.width), kWidth);
    draw.clipRight = OnScreen(std::max(pixels.x, pixels.x + pixels.width), kWidth);
    draw.clipBottom = OnScreen(std::min(pixels.y, pixels.y + pixels.height), kHeight);
    draw.clipTop = OnScreen(std::max(pixels.y, pixels.y + pixels.height), kHeight);
    draw.texture = texture->GetInstanceID();
    g_Drawing.push_back(std::move(draw));
}

void OnQuad(const GUIStyleQuad& quad, void*)
{
    if (quad.texture == nullptr || quad.material == nullptr)
        return;
    // The grid the draw builds from these arguments, while the pass's pixel snapping holds.
    RecordedDraw draw;
    draw.vertices.resize(kGUITextureGridVertexCount);
    draw.indices.resize(kGUITextureGridIndexCount);
    const uint32_t count = BuildGUITextureGeometry(
        quad.rect, quad.texture->GetTexelSize(), quad.texture->GetDataWidth(), quad.texture->GetDataHeight(),
        Rectf(0.0f, 0.0f, 1.0f, 1.0f), quad.border.m_Left, quad.border.m_Right, quad.border.m_Top, quad.border.m_Bottom,
        ToColorRGBA32(quad.color), draw.vertices.data(), draw.indices.data());
    draw.vertices.resize(count);
    draw.indices.resize(count == kGUITextureQuadVertexCount ? kGUITextureQuadIndexCount : kGUITextureGridIndexCount);
    Record(std::move(draw), quad.texture);
}

void OnText(const GUIStyleText& text, void*)
{
    if (text.layout == nullptr || text.fontTexture == nullptr)
        return;
    RecordedDraw draw;
    draw.text = true;
    for (const TextRendering::TextLayoutVertex& v : text.layout->vertices)
        draw.vertices.push_back(
            {v.position.x + text.origin.x, v.position.y + text.origin.y, v.position.z, v.color, v.uv.x, v.uv.y});
    // The device draws the glyphs as quads: the triangles (c, c + 1, c + 2) and (c + 2, c + 3, c).
    for (uint16_t c = 0; c + 3u < draw.vertices.size(); c = static_cast<uint16_t>(c + 4))
        for (uint16_t k : {0, 1, 2, 2, 3, 0})
            draw.indices.push_back(static_cast<uint16_t>(c + k));
    Record(std::move(draw), text.fontTexture);
}

void CopyTexture(int32_t id)
{
    const Texture2D* texture = dynamic_cast<Texture2D*>(FindLiveObject(id));
    const SharedTextureData* data = texture != nullptr ? texture->GetTextureData() : nullptr;
    if (data == nullptr || !data->HasStorage())
        FinishRun(20, "a drawn texture keeps no pixels");
    RecordedTexture copy;
    copy.width = data->GetWidth();
    copy.height = data->GetHeight();
    const size_t texels = static_cast<size_t>(copy.width) * copy.height;
    copy.rgba.resize(texels * 4);
    const uint8_t* bytes = data->GetData();
    if (data->GetFormat() == kTexFormatRGBA32)
        std::memcpy(copy.rgba.data(), bytes, texels * 4);
    else if (data->GetFormat() == kTexFormatAlpha8)
        for (size_t i = 0; i < texels; ++i)
        {
            std::fill(copy.rgba.begin() + i * 4, copy.rgba.begin() + i * 4 + 3, 255);
            copy.rgba[i * 4 + 3] = bytes[i];
        }
    else
        FinishRun(21, "a drawn texture is neither RGBA32 nor Alpha8");
    const GLTextureSettings& settings = texture->GetSettings();
    copy.nearest = settings.m_FilterMode == kTexFilterNearest;
    copy.clampU = settings.m_WrapU == kTexWrapClamp;
    copy.clampV = settings.m_WrapV == kTexWrapClamp;
    g_Textures[id] = std::move(copy);
}

constexpr const char* kVertexText = "#version 300 es\n"
                                    "uniform highp mat4 clipFromGUI;\n"
                                    "in highp vec4 position;\n"
                                    "in mediump vec4 color;\n"
                                    "in highp vec2 uv;\n"
                                    "out mediump vec4 vColor;\n"
                                    "out highp vec2 vUV;\n"
                                    "void main() { vColor = color; vUV = uv; gl_Position = clipFromGUI * position; }\n";
// A texel tinted by the vertex colour, or for text the vertex colour covered by the atlas's alpha.
constexpr const char* kFragmentText = "#version 300 es\n"
                                      "uniform lowp sampler2D tex;\n"
                                      "uniform bool text;\n"
                                      "in mediump vec4 vColor;\n"
                                      "in highp vec2 vUV;\n"
                                      "out mediump vec4 fragColor;\n"
                                      "void main() {\n"
                                      "mediump vec4 t = texture(tex, vUV);\n"
                                      "fragColor = text ? vec4(vColor.rgb, vColor.a * t.a) : t * vColor;\n"
                                      "}\n";

// The recorded draws straight through GL over the sky, alpha blended, each cut to its visible rect;
// RGB rows top first, empty when GL fails.
std::vector<uint8_t> DrawTheReference()
{
    std::vector<uint8_t> rgb;
    if (!GLESContext::IsPlatformAvailable())
        return rgb;
    GLESContext* previous = GLESContext::GetCurrentContext();
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
        return rgb;
    std::vector<uint8_t> frame;
    {
        RawTargetGLES target(kWidth, kHeight);
        const GLuint program = LinkRawProgramGLES(kVertexText, kFragmentText);
        if (target.IsComplete() && program != 0)
        {
            target.Clear();
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_SCISSOR_TEST);
            glUseProgram(program);
            const GLint uv = glGetAttribLocation(program, "uv");
            glUniform1i(glGetUniformLocation(program, "tex"), 0);
            std::map<int32_t, GLuint> textures;
            for (const auto& [id, texture] : g_Textures)
            {
                GLuint name = 0;
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             texture.rgba.data());
                const GLint filter = texture.nearest ? GL_NEAREST : GL_LINEAR;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture.clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture.clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT);
                textures[id] = name;
            }
            GLuint array = 0, vertices = 0, indices = 0;
            glGenVertexArrays(1, &array);
            glBindVertexArray(array);
            glGenBuffers(1, &vertices);
            glGenBuffers(1, &indices);
            for (const RecordedDraw& draw : g_Drawn)
            {
                glBindBuffer(GL_ARRAY_BUFFER, vertices);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.vertices.size() * sizeof(GUITextureVertex)),
                             draw.vertices.data(), GL_STREAM_DRAW);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.indices.size() * sizeof(uint16_t)),
                             draw.indices.data(), GL_STREAM_DRAW);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GUITextureVertex), nullptr);
                glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GUITextureVertex),
                                      reinterpret_cast<const void*>(offsetof(GUITextureVertex, color)));
                glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, sizeof(GUITextureVertex),
                                      reinterpret_cast<const void*>(offsetof(GUITextureVertex, u)));
                glEnableVertexAttribArray(0);
                glEnableVertexAttribArray(1);
                glEnableVertexAttribArray(static_cast<GLuint>(uv));
                glUniformMatrix4fv(glGetUniformLocation(program, "clipFromGUI"), 1, GL_FALSE, draw.clipFromGUI);
                glUniform1i(glGetUniformLocation(program, "text"), draw.text ? 1 : 0);
                glBindTexture(GL_TEXTURE_2D, textures[draw.texture]);
                glScissor(draw.clipLeft, draw.clipBottom, draw.clipRight - draw.clipLeft,
                          draw.clipTop - draw.clipBottom);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indices.size()), GL_UNSIGNED_SHORT, nullptr);
            }
            frame = RawMeshSceneGLES::ReadFrame(target.Framebuffer(), kWidth, kHeight);
            glBindVertexArray(0);
            glDeleteBuffers(1, &vertices);
            glDeleteBuffers(1, &indices);
            glDeleteVertexArrays(1, &array);
            for (const auto& [id, name] : textures)
                glDeleteTextures(1, &name);
        }
        if (program != 0)
            glDeleteProgram(program);
    }
    GLESContext::SetCurrentContext(previous);
    GLESContext::Release(context);
    if (frame.empty())
        return rgb;
    // GL's rows bottom first, RGBA; the file's top first, RGB.
    rgb.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    frame[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4 + c];
    return rgb;
}

// The pixel of the saved frame at GUI point (x, y) (one a pixel, from the top left) is the colour within 2.
bool PixelIs(const std::vector<uint8_t>& rgb, int32_t x, int32_t y, const int (&colour)[3])
{
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - colour[c]) > RawMeshSceneGLES::kChannelTolerance)
        {
            fprintf(stderr, "pixel (%d, %d) is (%d, %d, %d), not (%d, %d, %d)\n", x, y, p[0], p[1], p[2], colour[0],
                    colour[1], colour[2]);
            return false;
        }
    return true;
}

// The checked frame saved as the player saves frames (a PNG file in the application folder) and
// read back: RGB rows, top first.
std::vector<uint8_t> SaveTheCheckedFrame(const char* fileName)
{
    const std::string path = ApplicationFolder() + "/" + fileName;
    FrameCapture capture;
    capture.SetRequests({ScreenshotRequest{kCheckedFrame, path}});
    capture.CaptureFrame(kCheckedFrame);
    if (capture.GetSavedCount() != 1)
        FinishRun(6, "the frame was not saved");
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb = ReadRgb(path, width, height);
    if (width != kWidth || height != kHeight)
        FinishRun(7, "the saved frame does not read back at the headless size");
    return rgb;
}

void CheckTheFrame()
{
    // The box's background grid, the label's glyphs, the box in the level.
    if (g_Drawn.size() != 3 || g_Drawn[0].text || !g_Drawn[1].text || g_Drawn[2].text)
        FinishRun(3, "the frame's repaint did not draw the box, the label and the box in the level");
    if (g_Drawn[0].vertices.size() != kGUITextureGridVertexCount || g_Drawn[1].vertices.empty())
        FinishRun(4, "the box is not a nine-slice grid, or the label has no glyphs");
    // The box's grid: its columns and rows at the rect's edges and its borders inside them (within the
    // round trip of pixel snapping through the projection and its inverse).
    const RecordedDraw& box = g_Drawn[0];
    const float columns[4] = {kBox[0], kBox[0] + kBorder, kBox[0] + kBox[2] - kBorder, kBox[0] + kBox[2]};
    const float rows[4] = {kBox[1] + kBox[3], kBox[1] + kBox[3] - kBorder, kBox[1] + kBorder, kBox[1]};
    for (size_t k = 0; k < box.vertices.size(); ++k)
        if (std::fabs(box.vertices[k].x - columns[k % 4]) > kSnapRoundTrip ||
            std::fabs(box.vertices[k].y - rows[k / 4]) > kSnapRoundTrip)
            FinishRun(4, "the box's grid does not lie on its rect and borders");
    // The level's box reaches left of the level's visible rect: its grid's left column lies 60 points
    // left of the level's edge.
    const RecordedDraw& clipped = g_Drawn[2];
    float leftmost = clipped.vertices[0].x;
    for (const GUITextureVertex& v : clipped.vertices)
        leftmost = std::min(leftmost, v.x);
    if (std::fabs(leftmost - kClippedBox[0]) > kSnapRoundTrip || clipped.clipLeft != static_cast<int32_t>(kLevel[0]))
        FinishRun(5, "the level's box does not start left of the level's visible rect");

    const std::vector<uint8_t> rgb = SaveTheCheckedFrame("gui.png");

    const std::vector<uint8_t> reference = DrawTheReference();
    if (reference.empty())
        FinishRun(8, "the reference could not be drawn through GL");
    const size_t far = RawMeshSceneGLES::CountFarPixels(rgb, reference, 3);
    fprintf(stderr, "%zu draws recorded; %zu of %d pixels beyond %d of the reference\n", g_Drawn.size(), far,
            kWidth * kHeight, RawMeshSceneGLES::kChannelTolerance);
    if (far != 0)
        FinishRun(9, "the frame differs from the recorded quads drawn through GL");

    // What both show: the sky, the box's frame and centre, the level's box inside the level only.
    int sky[3], frame[3], centre[3];
    for (int c = 0; c < 3; ++c)
    {
        sky[c] = static_cast<int>(std::lround(kSky[c] * 255.0f));
        frame[c] = kFrame[c];
        centre[c] = kCentre[c];
    }
    const int32_t boxX = static_cast<int32_t>(kBox[0]), boxY = static_cast<int32_t>(kBox[1]);
    const int32_t levelX = static_cast<int32_t>(kLevel[0]), levelY = static_cast<int32_t>(kLevel[1]);
    const int32_t inLevelY = levelY + static_cast<int32_t>(kClippedBox[1]);
    if (!PixelIs(rgb, 5, 5, sky) || !PixelIs(rgb, boxX + 1, boxY + 1, frame) ||
        !PixelIs(rgb, boxX + 8, boxY + 100, centre) || !PixelIs(rgb, boxX - 1, boxY + 1, sky))
        FinishRun(10, "the box does not show its frame and centre over the sky");
    if (!PixelIs(rgb, levelX - 30, inLevelY + 20, sky) || !PixelIs(rgb, levelX - 1, inLevelY + 1, sky) ||
        !PixelIs(rgb, levelX, inLevelY + 1, frame) || !PixelIs(rgb, levelX + 30, inLevelY + 20, centre))
        FinishRun(11, "the level's box does not show inside the level only");
    FinishRunOnLoggedErrors(*g_Log, 12);
    FinishRun(0);
}

// After each frame's rendering: that frame's draws and their textures; the checks at the checked frame.
void AfterRendering()
{
    ++g_Frame;
    g_Drawn.swap(g_Drawing);
    g_Drawing.clear();
    for (const RecordedDraw& draw : g_Drawn)
        CopyTexture(draw.texture);
    if (g_Frame == kCheckedFrame)
        CheckTheFrame();
}

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// A camera clearing to the sky that renders no objects: the frame is the sky and the GUI.
void AddTheSkyCamera()
{
    Ref<QuarnEngine::GameObject> cameraObject = ScriptRuntime::New<QuarnEngine::GameObject>(S("GUI Camera"));
    Ref<QuarnEngine::Camera> camera = cameraObject->AddComponent<QuarnEngine::Camera>();
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(QuarnEngine::Color{kSky[0], kSky[1], kSky[2], 1.0f});
    camera->set_cullingMask(0);
}

void StartTheGUI()
{
    static LogCapture log;
    g_Log = &log;
    LoadFirstScene();
    SetGUIStyleQuadObserver(&OnQuad, nullptr);
    SetGUIStyleTextObserver(&OnText, nullptr);
    CallAfterEachRendering(&AfterRendering);
    AddTheSkyCamera();
    Ref<QuarnEngine::GameObject> gui = ScriptRuntime::New<QuarnEngine::GameObject>(S("GUI"));
    if (gui->AddComponent<PlayerTestScripts::GUIBoxAndLabel>().IsNull())
        FinishRun(2, "the GUI behaviour could not be added");
}

// The boot scene's data written, then the player run on it from the given start; the children exit
// with the checks' status. Nothing runs here before the children: each re-runs the test up to its own
// statement.
void RunTheGUIPlayer(void (*loadFirstScene)())
{
    EXPECT_EXIT(
        {
            NameRun("GUI pixels");
            PlayerTestModules::WriteBootSceneDataAndExit(ApplicationFolder(), nullptr);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            NameRun("GUI pixels");
            RunPlayerUntilTheTestEnds({.options = {"-frames", "100"},
                                       .loadFirstScene = loadFirstScene,
                                       .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics,
                                       .folder = ApplicationFolder()});
        },
        testing::ExitedWithCode(0), "");
    RunCommand("rm -rf '" + ApplicationFolder() + "'");
}

TEST(PlayerGUIPixels, AnOnGUIBoxAndLabelInTheFrameEqualTheRecordedQuadsDrawnThroughGLAndClipToTheLevel)
{
    RunTheGUIPlayer(&StartTheGUI);
}

namespace DeveloperPanel
{
namespace Layout = PlayerTestScripts::GUIDeveloperPanelLayout;

// Pixels of a row of text at full glyph coverage: its stems give dozens; fewer means no text was drawn.
constexpr int32_t kLeastGlyphPixels = 20;

// A background a style drew: its texture and rect in GUI points.
struct DrawnBackground
{
    int32_t texture = 0;
    Rectf rect;
};

std::vector<DrawnBackground> g_Backgrounds; // the frame being drawn
std::vector<DrawnBackground> g_Drawn;       // the last frame drawn
int g_Frame = 0;
LogCapture* g_Log = nullptr;
Ref<PlayerTestScripts::GUIDeveloperPanel> g_Panel;

void OnBackground(const GUIStyleQuad& quad, void*)
{
    if (quad.texture != nullptr)
        g_Backgrounds.push_back({quad.texture->GetInstanceID(), quad.rect});
}

// The default skin's button: the colour its normal background's centre texel gives over the sky,
// and its normal text colour, as bytes.
struct ButtonLook
{
    int32_t background = 0;
    int fill[3] = {};
    int text[3] = {};
    RectOffset border;  // of the nine-slice background
    RectOffset padding; // the text lies inside it
};

ButtonLook ReadTheSkinsButton()
{
    Ref<QuarnEngine::GUISkin> skin = QuarnEngine::GUISkin::GetDefaultSkin();
    if (skin.IsNull() || skin->get_button().IsNull())
        FinishRun(20, "the player has no default skin with a button style");
    const ::GUIStyle& button = *ScriptingObjectWithIntPtrField<::GUIStyle>(skin->get_button().Get()).GetPtr();
    const Texture2D* texture = dynamic_cast<const Texture2D*>(button.m_Normal.GetBackground());
    const SharedTextureData* data = texture != nullptr ? texture->GetTextureData() : nullptr;
    if (data == nullptr || !data->HasStorage() || data->GetFormat() != kTexFormatRGBA32)
        FinishRun(21, "the default skin's button background keeps no RGBA32 pixels");
    ButtonLook look;
    look.background = texture->GetInstanceID();
    look.border = button.m_Border;
    look.padding = button.m_Padding;
    const int32_t width = data->GetWidth();
    const uint8_t* centre = data->GetData() + (static_cast<size_t>(data->GetHeight() / 2) * width + width / 2) * 4;
    const float alpha = centre[3] / 255.0f;
    const ColorRGBA32 text = ToColorRGBA32(button.m_Normal.m_TextColor);
    const uint8_t textBytes[3] = {text.r, text.g, text.b};
    for (int c = 0; c < 3; ++c)
    {
        look.fill[c] = static_cast<int>(std::lround(centre[c] * alpha + kSky[c] * 255.0f * (1.0f - alpha)));
        look.text[c] = textBytes[c];
    }
    return look;
}

Rectf Native(const QuarnEngine::Rect& rect)
{
    return Rectf(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
}

bool Same(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The rect with its edges on the nearest pixel corners (one pixel a point), as the pass snaps them.
Rectf Snapped(const Rectf& rect)
{
    const float left = std::round(rect.x), top = std::round(rect.y);
    return Rectf(left, top, std::round(rect.x + rect.width) - left, std::round(rect.y + rect.height) - top);
}

bool SnapsTo(const Rectf& drawn, const Rectf& pixels)
{
    return std::fabs(drawn.x - pixels.x) <= kSnapRoundTrip && std::fabs(drawn.y - pixels.y) <= kSnapRoundTrip &&
           std::fabs(drawn.x + drawn.width - pixels.x - pixels.width) <= kSnapRoundTrip &&
           std::fabs(drawn.y + drawn.height - pixels.y - pixels.height) <= kSnapRoundTrip;
}

bool Near(const uint8_t* pixel, const int (&colour)[3])
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c]) > RawMeshSceneGLES::kChannelTolerance)
            return false;
    return true;
}

// Pixels of the saved frame inside the rect (GUI points, one a pixel) near the colour.
int32_t CountNear(const std::vector<uint8_t>& rgb, const Rectf& rect, const int (&colour)[3])
{
    int32_t count = 0;
    for (int32_t y = static_cast<int32_t>(rect.y); y < static_cast<int32_t>(rect.y + rect.height); ++y)
        for (int32_t x = static_cast<int32_t>(rect.x); x < static_cast<int32_t>(rect.x + rect.width); ++x)
            count += Near(rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3, colour) ? 1 : 0;
    return count;
}

void CheckTheFrame()
{
    const ButtonLook look = ReadTheSkinsButton();
    // The rows DebugGuiLayout gives a panel's cursor, as the behaviour drew them.
    OstrevanDiagnostics::DebugGuiLayout cursor{Layout::kLeft, Layout::kTop, Layout::kWidth};
    const float height = OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight();
    const Rectf rows[Layout::kButtonCount] = {Native(OstrevanDiagnostics::DebugGuiLayout::NextRow(cursor, height)),
                                              Native(OstrevanDiagnostics::DebugGuiLayout::NextRow(cursor, height))};
    if (g_Panel.IsNull() || g_Panel->m_Repaints == 0 || !Same(Native(g_Panel->m_FirstRow), rows[0]) ||
        !Same(Native(g_Panel->m_SecondRow), rows[1]))
        FinishRun(3, "the panel did not repaint its buttons in the rows DebugGuiLayout hands out");
    if (g_Drawn.size() != static_cast<size_t>(Layout::kButtonCount))
        FinishRun(4, "the frame did not draw one background for each button");
    for (int32_t i = 0; i < Layout::kButtonCount; ++i)
        if (g_Drawn[i].texture != look.background || !SnapsTo(g_Drawn[i].rect, Snapped(rows[i])))
            FinishRun(5, "a button's background is not the skin's normal button background on its row");

    const std::vector<uint8_t> rgb = SaveTheCheckedFrame("panel.png");

    int sky[3];
    for (int c = 0; c < 3; ++c)
        sky[c] = static_cast<int>(std::lround(kSky[c] * 255.0f));
    // Each row inside the background's slice border: the fill in the strips between the border and
    // the padding, where no text reaches, and the text's glyphs in the skin's text colour.
    if (look.padding.m_Left <= look.border.m_Left || look.padding.m_Right <= look.border.m_Right)
        FinishRun(8, "the skin's button leaves no fill between its border and its text");
    for (int32_t i = 0; i < Layout::kButtonCount; ++i)
    {
        const Rectf row = Snapped(rows[i]);
        const Rectf inner(row.x + look.border.m_Left, row.y + look.border.m_Top,
                          row.width - look.border.m_Left - look.border.m_Right,
                          row.height - look.border.m_Top - look.border.m_Bottom);
        const Rectf strips[2] = {
            {inner.x, inner.y, static_cast<float>(look.padding.m_Left - look.border.m_Left), inner.height},
            {row.x + row.width - look.padding.m_Right, inner.y,
             static_cast<float>(look.padding.m_Right - look.border.m_Right), inner.height}};
        for (const Rectf& strip : strips)
            if (CountNear(rgb, strip, look.fill) != static_cast<int32_t>(strip.width * strip.height))
                FinishRun(9, "a button does not show the skin's button background colour");
        const int32_t glyphPixels = CountNear(rgb, inner, look.text);
        fprintf(stderr, "button %d: fill (%d, %d, %d) beside its text, %d pixels in the text colour (%d, %d, %d)\n", i,
                look.fill[0], look.fill[1], look.fill[2], glyphPixels, look.text[0], look.text[1], look.text[2]);
        if (glyphPixels < kLeastGlyphPixels)
            FinishRun(10, "a button shows no text in the skin's button text colour");
        if (CountNear(rgb, inner, sky) != 0)
            FinishRun(11, "the clear colour shows inside a button");
    }
    // Around the column: a band above, below, left and right, all the clear colour.
    const float band = 6.0f;
    const Rectf first = Snapped(rows[0]), last = Snapped(rows[Layout::kButtonCount - 1]);
    const Rectf column(first.x, first.y, first.width, last.y + last.height - first.y);
    const Rectf around[] = {
        {column.x - band, column.y - band, column.width + 2 * band, band},
        {column.x - band, column.y + column.height, column.width + 2 * band, band},
        {column.x - band, column.y, band, column.height},
        {column.x + column.width, column.y, band, column.height},
    };
    for (const Rectf& outside : around)
        if (CountNear(rgb, outside, sky) != static_cast<int32_t>(outside.width * outside.height))
            FinishRun(12, "outside the buttons the frame is not the clear colour");
    FinishRunOnLoggedErrors(*g_Log, 13);
    FinishRun(0);
}

void AfterRendering()
{
    ++g_Frame;
    g_Drawn.swap(g_Backgrounds);
    g_Backgrounds.clear();
    if (g_Frame == kCheckedFrame)
        CheckTheFrame();
}

void StartThePanel()
{
    static LogCapture log;
    g_Log = &log;
    LoadFirstScene();
    SetGUIStyleQuadObserver(&OnBackground, nullptr);
    CallAfterEachRendering(&AfterRendering);
    AddTheSkyCamera();
    Ref<QuarnEngine::GameObject> panel = ScriptRuntime::New<QuarnEngine::GameObject>(S("Developer Panel"));
    g_Panel = panel->AddComponent<PlayerTestScripts::GUIDeveloperPanel>();
    if (g_Panel.IsNull())
        FinishRun(2, "the panel behaviour could not be added");
}
} // namespace DeveloperPanel

TEST(PlayerGUIPixels, TwoStylelessButtonsInDebugGuiLayoutRowsShowTheDefaultSkinsButtonOverTheClearColour)
{
    RunTheGUIPlayer(&DeveloperPanel::StartThePanel);
}
} // namespace PlayerGUIPixelsTests
