/*
 * Runs the start-up splash as a clock-driven state machine and draws it. The state goes from
 * NotStarted through ShowingLogos and FadingOut to Done, and a phase is one logo or the closing
 * fade. DrawSplashScreen is the per-frame path: it advances the phase with UpdateSplashScreen,
 * turns state and time into rectangles, colours and UVs with PlanSplashScreenFrame, then sends
 * those to the device. Planning makes no drawing calls, so layout and timing can be examined
 * without a renderer. The functions share the file-wide s_State without a lock.
 */
#include "Runtime/Misc/SplashScreen.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/SplashScreenSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <cmath>

namespace SplashScreenCpp
{
constexpr const char* kEngineLogoResource = "QuarnSplash-cube.png";
constexpr double kMinimumLogoSeconds = 2.0;
constexpr double kFadeOutSeconds = 0.5;
constexpr double kLogoFadeSeconds = 0.8;
constexpr int32_t kLightLogoStyle = 1;
constexpr uint32_t kHideAndDontSave = 61;
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);

// The settings hold this as a plain integer; a value outside the list is treated as Static by
// BeginSplashScreen.
enum class Animation : int32_t
{
    Static = 0,
    Dolly = 1,
    CustomZoom = 2,
};

// Everything that belongs to one run of the splash. Objects are held by instance ID and looked up
// at use, so one destroyed in the meantime is noticed instead of leaving a dangling pointer.
struct State
{
    SplashState state = SplashState::NotStarted;
    bool paused = false;
    // Meaningful only while paused; resuming uses it to work out the length of the pause.
    double pausedAt = 0.0;
    double splashStart = 0.0;
    double phaseStart = 0.0;
    // With 0 the next update leaves the phase at once.
    double phaseDuration = 0.0;
    int32_t logoIndex = 0;
    int32_t logo = 0; // sprite instance ID, 0: none
    ColorRGBAf logoTint = kWhite;
    // Sum of the logo phases without the fade; it paces the background zoom and the engine logo
    // shown below.
    double totalDuration = kMinimumLogoSeconds;
    // Zoom strengths; the formulas multiply them by 0.05 per second, and 0 means no movement.
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    // True when the engine logo stays under the listed logos for the whole run.
    bool engineLogoBelow = false;
    int32_t engineLogo = 0;
    int32_t backgroundMaterial = 0;
    int32_t foregroundMaterial = 0;
};

State s_State;
SplashScreenClock s_Clock = nullptr;
const SplashScreenSettings* s_SettingsOverride = nullptr;
int32_t s_EngineLogoOverride = 0;
ProfilerMarker s_RenderMarker, s_BackgroundMarker, s_ForegroundMarker;
bool s_MarkersCreated = false;

double Now()
{
    return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup();
}

const SplashScreenSettings* Settings()
{
    if (s_SettingsOverride != nullptr)
        return s_SettingsOverride;
    PlayerSettings* player = GetPlayerSettingsPtr();
    return player != nullptr ? &player->GetSplashScreenSettings() : nullptr;
}

// Returns 0 when the built-in sprite is missing, which makes BeginSplashScreen stop early.
int32_t LoadEngineLogo()
{
    if (s_EngineLogoOverride != 0)
        return s_EngineLogoOverride;
    Object* sprite = GetBuiltinResource(Sprite::GetTypeStatic(), kEngineLogoResource);
    return sprite != nullptr ? sprite->GetInstanceID() : 0;
}

// Falls back to the error shader, after logging, when the named one is missing. Returns 0 if no
// material could be made.
int32_t MakeMaterial(const char* shaderName, const char* materialName)
{
    Shader* shader = Shader::FindShaderByName(shaderName);
    if (shader == nullptr)
    {
        ErrorString(Format("Could not find splash screen shader: '%s'", shaderName).c_str());
        shader = Shader::FindShaderByName("Hidden/InternalErrorShader");
    }
    Material* material = Material::CreateMaterial(materialName, shader);
    if (material == nullptr)
        return 0;
    material->SetHideFlags(kHideAndDontSave);
    return material->GetInstanceID();
}

// Selects logo i of the list: false beyond the list.
bool SelectLogo(const SplashScreenSettings& settings, int32_t index)
{
    const auto& logos = settings.m_SplashScreenLogos;
    if (index < 0 || static_cast<size_t>(index) >= logos.size())
        return false;
    const SplashScreenLogo& entry = logos[index];
    // A logo stays for at least two seconds: a duration of 1 gives 2, a duration of 5 gives 5.
    // BeginSplashScreen sums with the same rule, and the two must agree.
    s_State.phaseDuration = std::max(static_cast<double>(entry.duration), kMinimumLogoSeconds);
    s_State.logo = entry.logo.GetInstanceID();
    const bool engine = s_State.logo != 0 && s_State.logo == s_State.engineLogo;
    // Only the engine logo is recoloured to suit the style; other sprites keep their own colours
    // under a white tint.
    s_State.logoTint = engine && settings.m_SplashScreenLogoStyle != kLightLogoStyle ? kBlack : kWhite;
    return true;
}

// Eases a value between 0 and 1, flat at both ends: 0.25 gives about 0.156 and 0.5 gives 0.5. The
// caller clamps the input.
float SmoothStep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

ColorRGBAf ToActiveSpace(ColorRGBAf color)
{
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return color;
}

// The background colour corrected towards the logo style by the overlay opacity.
ColorRGBAf CorrectedBackground(const SplashScreenSettings& settings)
{
    ColorRGBAf c = settings.m_SplashScreenBackgroundColor;
    const float o = settings.GetOverlayOpacity();
    if (o > 0.0f)
    {
        if (settings.m_SplashScreenLogoStyle == kLightLogoStyle)
        {
            const float m = std::max({c.r, c.g, c.b});
            if (m > 0.5f)
            {
                // Light logos need a dark background, so all channels are scaled down together,
                // which keeps the hue. With a brightest channel of 0.8 and opacity 1, k is 0.375
                // and that channel lands on 0.5; with opacity 0.5 it lands on 0.65.
                const float k = (1.0f - 0.5f / m) * o;
                c.r *= 1.0f - k, c.g *= 1.0f - k, c.b *= 1.0f - k;
            }
        }
        else
        {
            const float m = std::min({c.r, c.g, c.b});
            if (m < 0.5f)
            {
                // The mirror case for dark logos blends towards white. With a darkest channel of
                // 0.2 and opacity 1, k is 0.375 and the channel becomes 0.2 * 0.625 + 0.375 = 0.5.
                const float k = (1.0f - 0.5f / (1.0f - m)) * o;
                c.r = c.r * (1.0f - k) + k, c.g = c.g * (1.0f - k) + k, c.b = c.b * (1.0f - k) + k;
            }
        }
    }
    c.a = 1.0f;
    return c;
}

// The image's UV rectangle cropped to cover the screen, then zoomed about its centre.
Rectf BackgroundUVs(Rectf uvs, float aspect, float width, float height, double now)
{
    if (width > aspect * height)
    {
        // The screen is wider than the image, so the top and bottom are cut. A square image on a
        // 200 by 100 screen keeps half of its UV height, moved in by a quarter.
        const float h = uvs.height * (aspect * height) / width;
        uvs.y += (uvs.height - h) * 0.5f;
        uvs.height = h;
    }
    else
    {
        // The screen is narrower, so the sides are cut: aspect 2 on a 100 by 100 screen keeps half
        // of the UV width.
        const float w = uvs.width * width / (aspect * height);
        uvs.x += (uvs.width - w) * 0.5f;
        uvs.width = w;
    }
    const double z = s_State.backgroundZoom * 0.05;
    const double total = s_State.totalDuration;
    // The scale is 1 at the start and 1 / (z * total + 1) once the total has passed, so the
    // sampled part shrinks and the image seems to grow. With zoom 1 and a total of 4 s it ends at
    // 1 / 1.2, about 0.83.
    const float scale = static_cast<float>((z * (total - (now - s_State.splashStart)) + 1.0) / (z * total + 1.0));
    const float cx = uvs.x + uvs.width * 0.5f, cy = uvs.y + uvs.height * 0.5f;
    uvs.width *= scale;
    uvs.height *= scale;
    uvs.x = cx - uvs.width * 0.5f;
    uvs.y = cy - uvs.height * 0.5f;
    return uvs;
}

// Width over height. A missing sprite or one without height counts as square, which keeps AddLogo
// from dividing by a zero height here.
float SpriteAspect(int32_t sprite)
{
    const Sprite* object = dynamic_cast<Sprite*>(FindLiveObject(sprite));
    if (object == nullptr || object->GetRect().height <= 0.0f)
        return 1.0f;
    return object->GetRect().width / object->GetRect().height;
}

// One logo's rectangle and alpha at `now`, faded over 0.8 s at both ends of [start, end] and, with
// zoom, growing towards its full size as the phase ends; nothing at alpha 0.
void AddLogo(SplashFrame& frame, int32_t sprite, const Rectf& rect, const ColorRGBAf& tint, float scale, bool zoom,
             bool lowerEdge, double start, double end, double now)
{
    // The nearer end of the interval decides: 0.4 s after the start or before the end gives alpha
    // 0.5. Outside the interval the value is negative and clamps to 0.
    const float alpha =
        std::clamp(static_cast<float>(std::min(end - now, now - start) / kLogoFadeSeconds), 0.0f, 1.0f);
    if (alpha <= 0.0f || sprite == 0)
        return;
    float factor = scale;
    if (zoom)
        factor /= static_cast<float>((end - now) * s_State.logoZoom * 0.05 + 1.0);
    float w = rect.width * factor, h = rect.height * factor;
    const float cx = rect.x + rect.width * 0.5f;
    // With lowerEdge the scaled target keeps its bottom at rect.y and grows upwards; otherwise it
    // grows about the middle. The centre is fixed before the aspect fit, so a sprite that gets
    // flatter is centred in the target.
    const float cy = lowerEdge ? rect.y + h * 0.5f : rect.y + rect.height * 0.5f;
    // Fitted keeping the sprite's aspect: the target shrinks where it is too large.
    const float aspect = SpriteAspect(sprite);
    // A 300 by 100 target with aspect 2 becomes 200 by 100; with aspect 4 it becomes 300 by 75.
    if (w > h * aspect)
        w = h * aspect;
    else
        h = w / aspect;
    ColorRGBAf color = tint;
    color.a = alpha;
    frame.logos.push_back(SplashLogoDraw{sprite, Rectf(cx - w * 0.5f, cy - h * 0.5f, w, h), color});
}

void DrawQuad(GfxDevice& device, const Rectf& rect, const Rectf& uvs, const ColorRGBAf& color)
{
    device.ImmediateBegin(GfxPrimitiveType::Quads, 0);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
    {
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateTexCoord(uvs.x + uvs.width * corner[0], uvs.y + uvs.height * corner[1], 0.0f);
        device.ImmediateVertex(rect.x + rect.width * corner[0], rect.y + rect.height * corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Sets the texture and, when given, the colour before applying the pass, because the pass has to
// see the new values. A null colour leaves _Color as it was. Returns false when the material is
// gone, and callers then skip the quad.
bool ApplyMaterial(GfxDevice& device, int32_t materialID, int32_t texture, const ColorRGBAf* color)
{
    Material* material = dynamic_cast<Material*>(FindLiveObject(materialID));
    if (material == nullptr)
        return false;
    static const int32_t kMainTex = FastPropertyName::ToID("_MainTex");
    static const int32_t kColor = FastPropertyName::ToID("_Color");
    material->SetTexture(kMainTex, texture);
    if (color != nullptr)
        material->SetColor(kColor, *color);
    ShaderPassContext local;
    // The local context stands in when there is no current one.
    ShaderPassContext* context = GetShaderPassContext();
    return material->ApplyPass(device, 0, 0, context != nullptr ? *context : local);
}
} // namespace SplashScreenCpp

// Stores the state before invoking the callback, so a listener that asks for the state gets the
// new one. Setting the same state again notifies nobody.
void SetSplashScreenState(SplashState state)
{
    if (SplashScreenCpp::s_State.state == state)
        return;
    SplashScreenCpp::s_State.state = state;
    GetGlobalCallbacks().splashScreenStateChanged.Invoke(static_cast<int32_t>(state));
}

SplashState GetSplashScreenState()
{
    return SplashScreenCpp::s_State.state;
}

// Prepares a run: zoom strengths, engine logo, materials, total time and first logo. The state
// changes first, so listeners hear of the start before any of this is set up. Returns the start
// time.
double BeginSplashScreen()
{
    using namespace SplashScreenCpp;
    const SplashScreenSettings* settings = Settings();
    SetSplashScreenState(SplashState::ShowingLogos);
    if (settings == nullptr)
        return s_State.splashStart;
    switch (static_cast<Animation>(settings->m_SplashScreenAnimation))
    {
    case Animation::Dolly:
        s_State.backgroundZoom = 0.2f, s_State.logoZoom = 0.6f;
        break;
    case Animation::CustomZoom:
        s_State.backgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom;
        s_State.logoZoom = settings->m_SplashScreenLogoAnimationZoom;
        break;
    default:
        s_State.backgroundZoom = s_State.logoZoom = 0.0f;
        break;
    }
    s_State.engineLogo = LoadEngineLogo();
    if (s_State.engineLogo == 0)
        return s_State.splashStart;
    // Materials from an earlier run are reused while they live.
    if (FindLiveObject(s_State.backgroundMaterial) == nullptr)
        s_State.backgroundMaterial = MakeMaterial("Hidden/Internal-GUITexture", "SplashScreen-Background");
    if (FindLiveObject(s_State.foregroundMaterial) == nullptr)
        s_State.foregroundMaterial = MakeMaterial("Sprites/Default", "SplashScreen-Foreground");
    double total = 0.0;
    bool listsEngineLogo = false;
    for (const SplashScreenLogo& logo : settings->m_SplashScreenLogos)
    {
        // Durations of 1 and 5 add up to 7, as the short one counts as 2.
        total += std::max(static_cast<double>(logo.duration), kMinimumLogoSeconds);
        listsEngineLogo |= logo.logo.GetInstanceID() == s_State.engineLogo;
    }
    s_State.totalDuration = std::max(total, kMinimumLogoSeconds);
    // An engine logo that is also in the list gets its own phase there and is not repeated below.
    s_State.engineLogoBelow = settings->m_ShowQuarnSplashLogo && !listsEngineLogo;
    s_State.logoIndex = 0;
    s_State.logo = 0;
    s_State.phaseDuration = 0.0;
    // With an empty list the engine logo takes the main place for two seconds, and the lower copy
    // is switched off so that it is not drawn twice. If it is not to be shown either, the duration
    // stays 0 and the next check moves on to the fade.
    if (!SelectLogo(*settings, 0) && settings->m_ShowQuarnSplashLogo)
    {
        s_State.logo = s_State.engineLogo;
        s_State.logoTint = settings->m_SplashScreenLogoStyle == kLightLogoStyle ? kWhite : kBlack;
        s_State.phaseDuration = kMinimumLogoSeconds;
        s_State.engineLogoBelow = false;
    }
    // The clock is read last, so time spent loading the logo and materials does not shorten the
    // first phase.
    s_State.splashStart = s_State.phaseStart = Now();
    return s_State.splashStart;
}

// Advances by at most one phase per call. While paused it returns before anything else, so a
// splash that has not begun does not begin either.
void UpdateSplashScreen()
{
    using namespace SplashScreenCpp;
    if (s_State.paused || s_State.state == SplashState::Done)
        return;
    if (s_State.state == SplashState::NotStarted)
        BeginSplashScreen();
    const double now = Now();
    if (now - s_State.phaseStart < s_State.phaseDuration)
        return;
    if (s_State.state == SplashState::ShowingLogos)
    {
        ++s_State.logoIndex;
        const SplashScreenSettings* settings = Settings();
        if (settings == nullptr || !SelectLogo(*settings, s_State.logoIndex))
        {
            // Past the last logo the fade becomes the phase; its start is set at the end of this
            // function.
            s_State.logo = 0;
            SetSplashScreenState(SplashState::FadingOut);
            s_State.phaseDuration = kFadeOutSeconds;
        }
    }
    else if (s_State.state == SplashState::FadingOut)
        SetSplashScreenState(SplashState::Done);
    // Taken from the current time and not from the planned end, so a late update does not shorten
    // the next phase.
    s_State.phaseStart = now;
}

bool IsSplashScreenEnabled()
{
    const SplashScreenSettings* settings = SplashScreenCpp::Settings();
    return settings != nullptr && settings->m_ShowQuarnSplashScreen;
}

// More than a query: it advances a running splash, and marks a disabled one as done. An enabled
// splash that has not started stays so and gives false; drawing starts it.
bool IsSplashScreenFinished()
{
    if (GetSplashScreenState() != SplashState::NotStarted)
        UpdateSplashScreen();
    else if (!IsSplashScreenEnabled())
        SetSplashScreenState(SplashState::Done);
    return GetSplashScreenState() == SplashState::Done;
}

bool IsSplashScreenFadingOrDone()
{
    return GetSplashScreenState() == SplashState::FadingOut || GetSplashScreenState() == SplashState::Done;
}

void SetSplashScreenPaused(bool paused)
{
    using namespace SplashScreenCpp;
    if (s_State.paused == paused)
        return;
    s_State.paused = paused;
    if (paused)
        s_State.pausedAt = Now();
    else
        s_State.phaseStart += Now() - s_State.pausedAt;
}

// Works out what to draw from the state and the clock without changing the state. With no
// settings, or when done, the frame comes back with nothing filled in.
SplashFrame PlanSplashScreenFrame(int32_t screenWidth, int32_t screenHeight)
{
    using namespace SplashScreenCpp;
    SplashFrame frame;
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr || s_State.state == SplashState::Done)
        return frame;
    const double now = Now();
    const float width = static_cast<float>(screenWidth), height = static_cast<float>(screenHeight);

    frame.background = true;
    Texture2D* portrait = dynamic_cast<Texture2D*>(FindLiveObject(settings->m_SplashScreenBackgroundPortrait.GetInstanceID()));
    Texture2D* landscape =
        dynamic_cast<Texture2D*>(FindLiveObject(settings->m_SplashScreenBackgroundLandscape.GetInstanceID()));
    // The portrait image is used only on a screen taller than wide and only when a landscape image
    // exists too; without a landscape image the plain colour is shown.
    Texture2D* image = landscape == nullptr ? nullptr : (portrait != nullptr && height > width ? portrait : landscape);
    frame.backgroundColor = image != nullptr ? kWhite : ToActiveSpace(CorrectedBackground(*settings));
    frame.backgroundUVs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    if (image != nullptr)
    {
        const bool tall = image == portrait;
        frame.backgroundTexture = image->GetInstanceID();
        frame.backgroundUVs = BackgroundUVs(
            tall ? settings->m_SplashScreenBackgroundPortraitUvs : settings->m_SplashScreenBackgroundLandscapeUvs,
            tall ? settings->m_SplashScreenBackgroundPortraitAspect : settings->m_SplashScreenBackgroundLandscapeAspect,
            width, height, now);
    }
    if (s_State.state == SplashState::FadingOut && !s_State.paused)
    {
        // Doubling maps the 0.5 s fade to 0 to 1. After 0.25 s t is 0.5 and the alpha is 0.5; at
        // 0.5 s the background is fully transparent.
        const float t = std::clamp(static_cast<float>(2.0 * std::min(now - s_State.phaseStart, kFadeOutSeconds)), 0.0f,
                                   1.0f);
        frame.backgroundColor.a = 1.0f - SmoothStep(t);
    }
    // The fade shows the background alone.
    if (s_State.state != SplashState::ShowingLogos)
        return frame;

    const float n = std::min(width, height);
    // A centred area for the logos. At 1920 by 1080 n is 1080, which gives x 210, y 0, width 1500
    // and height 1080.
    const Rectf area((width - n) / 4.0f, (height - n) / 4.0f, (width + n) / 2.0f, (height + n) / 2.0f);
    const double phaseEnd = s_State.phaseStart + s_State.phaseDuration;
    const ColorRGBAf engineTint = settings->m_SplashScreenLogoStyle == kLightLogoStyle ? kWhite : kBlack;
    const float engineHeight = 0.21f * n;
    if (s_State.engineLogoBelow)
    {
        // The listed logo stands on the middle line of the screen and fades with its own phase.
        AddLogo(frame, s_State.logo, Rectf(area.x, height / 2.0f, area.width, height / 2.0f), s_State.logoTint, 0.8f,
                true, true, s_State.phaseStart, phaseEnd, now);
        const float centre = area.y + 0.275f * area.height;
        // The engine logo below fades over the whole run, so it stays steady while the listed
        // logos change. At 1920 by 1080 it is centred at y 297 in a band 226.8 high.
        AddLogo(frame, s_State.engineLogo, Rectf(area.x, centre - engineHeight / 2.0f, area.width, engineHeight),
                engineTint, 1.0f, false, false, s_State.splashStart, s_State.splashStart + s_State.totalDuration, now);
    }
    else if (s_State.logo != 0 && s_State.logo == s_State.engineLogo)
    {
        const float centre = area.y + area.height / 2.0f;
        AddLogo(frame, s_State.logo, Rectf(area.x, centre - engineHeight / 2.0f, area.width, engineHeight),
                s_State.logoTint, 1.0f, true, false, s_State.phaseStart, phaseEnd, now);
    }
    else
        AddLogo(frame, s_State.logo, area, s_State.logoTint, 0.8f, true, false, s_State.phaseStart, phaseEnd, now);
    return frame;
}

void DrawSplashScreen(bool clear)
{
    using namespace SplashScreenCpp;
    if (!s_MarkersCreated)
    {
        // A marker linked twice would tie the global marker list into a cycle.
        s_MarkersCreated = true;
        ProfilerMarker::Create(s_RenderMarker, kProfilerCategoryRender, "SplashScreenRender", 0);
        ProfilerMarker::Create(s_BackgroundMarker, kProfilerCategoryRender, "SplashScreenRenderBackground", 0);
        ProfilerMarker::Create(s_ForegroundMarker, kProfilerCategoryRender, "SplashScreenRenderForeground", 0);
    }
    ProfilerMarkerScope marker(s_RenderMarker);
    // Runs before the plan, so the frame shows the state as of now, and before the device check,
    // so the splash moves on even when nothing can be drawn.
    UpdateSplashScreen();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !device->IsValidState())
        return;
    ScreenManager& screen = GetScreenManager();
    const SplashFrame frame = PlanSplashScreenFrame(screen.GetWidth(), screen.GetHeight());
    // No clear during the fade, so the background blends over what is already on the target. The
    // comparison relies on the order of the SplashState values.
    if (clear && static_cast<int32_t>(s_State.state) < static_cast<int32_t>(SplashState::FadingOut))
        device->Clear(kGfxClearAll, frame.backgroundColor, 1.0f, 0);
    SavedDeviceMatrices saved(*device);
    const float width = static_cast<float>(screen.GetWidth()), height = static_cast<float>(screen.GetHeight());
    device->SetViewport(RectInt{0, 0, screen.GetWidth(), screen.GetHeight()});
    Matrix4x4f projection;
    // One unit is one pixel with y going up from the bottom, which is the layout that
    // PlanSplashScreenFrame uses.
    projection.SetOrtho(0.0f, width, 0.0f, height, -1.0f, 100.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::Identity);
    device->SetWorldMatrix(Matrix4x4f::Identity);
    if (frame.background)
    {
        ProfilerMarkerScope background(s_BackgroundMarker);
        Texture2D* white = GetWhiteTexture();
        // Without an image a white texture carries the plain colour.
        const int32_t texture = frame.backgroundTexture != 0 ? frame.backgroundTexture
                                                            : (white != nullptr ? white->GetInstanceID() : 0);
        if (ApplyMaterial(*device, s_State.backgroundMaterial, texture, nullptr))
        {
            // Only the quad gets the halved colour, alpha included; the clear above takes it at
            // full value.
            ColorRGBAf halved = frame.backgroundColor;
            halved.r *= 0.5f, halved.g *= 0.5f, halved.b *= 0.5f, halved.a *= 0.5f;
            DrawQuad(*device, Rectf(0.0f, 0.0f, width, height), frame.backgroundUVs, halved);
        }
    }
    if (frame.logos.empty())
        return;
    ProfilerMarkerScope foreground(s_ForegroundMarker);
    for (const SplashLogoDraw& logo : frame.logos)
    {
        Sprite* sprite = dynamic_cast<Sprite*>(FindLiveObject(logo.sprite));
        Texture2D* texture = sprite != nullptr ? sprite->GetRenderData().GetTexture() : nullptr;
        // A logo whose sprite, texture or material is missing is skipped and the others are still
        // drawn.
        if (texture == nullptr || !ApplyMaterial(*device, s_State.foregroundMaterial, texture->GetInstanceID(), &logo.color))
            continue;
        const Vector4f uv = sprite->GetOuterUVs();
        // The outer UVs hold two corners, turned here into origin and size: (0.25, 0, 0.75, 1)
        // gives width 0.5 and height 1. The vertices are white because tint and alpha were already
        // set as the material's _Color.
        DrawQuad(*device, logo.rect, Rectf(uv.x, uv.y, uv.z - uv.x, uv.w - uv.y), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

// With the ID at 0 AddLogo skips the lower engine logo; the next BeginSplashScreen looks the
// sprite up again.
void UnloadSplashScreenLogo()
{
    // The built-in resource stays with the resource manager; the splash only forgets it.
    SplashScreenCpp::s_State.engineLogo = 0;
}

// Null goes back to the time since start-up. Change it between runs, since the stored start times
// come from the clock in use when they were taken.
void SetSplashScreenClock(SplashScreenClock clock)
{
    SplashScreenCpp::s_Clock = clock;
}

// The pointer is kept, not a copy, so the settings must outlive their use here. Null returns to
// the player settings.
void SetSplashScreenSettingsOverride(const SplashScreenSettings* settings)
{
    SplashScreenCpp::s_SettingsOverride = settings;
}

// Takes effect at the next BeginSplashScreen; 0 returns to the built-in sprite.
void SetSplashScreenEngineLogoOverride(int32_t spriteInstanceID)
{
    SplashScreenCpp::s_EngineLogoOverride = spriteInstanceID;
}

// Back to NotStarted without invoking the state callback. The two materials are carried over so
// that the next run can reuse them; the clock and the overrides lie outside the state and stay
// set.
void ResetSplashScreen()
{
    using namespace SplashScreenCpp;
    const int32_t background = s_State.backgroundMaterial, foreground = s_State.foregroundMaterial;
    s_State = State();
    s_State.backgroundMaterial = background;
    s_State.foregroundMaterial = foreground;
}
