/*
 * Holds the settings of the effects as value records, one model class per effect, behind a common
 * base that adds the on/off flag and two virtual hooks. Each get_settings returns a copy, so an
 * edit is a round trip: read the record, change the copy, hand it back through set_settings.
 * Defaults live in the member initialisers, which Reset reaches through get_defaultSettings;
 * colour grading adds curve objects that have to be built in code. That model is also the one with
 * state beside its settings, a dirty flag and a lookup texture, and the one that overrides
 * OnValidate.
 */
#pragma once
// The post-processing models: each effect's enabled flag and settings record, stored inside the profile
// by value (fields in declaration order, with the editors' markers). Setting enabled to true, and for
// colour grading any assignment of its settings or a reset, runs OnValidate; the colour-grading model's
// OnValidate marks its lookup table for baking (isDirty). Main thread.
#include "Packages/PostProcessing/PostProcessingAttributes.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace PostProcessing
{
using ScriptRuntime::Ref;

// The flag is private, so a derived model can change it only through set_enabled. The Reset
// overrides below replace the settings record and leave the flag alone: resetting an effect that
// is on keeps it on. A concrete model must supply Reset, while OnValidate may stay empty if
// nothing depends on the settings.
class SCRIPT_ATTR(Serializable) PostProcessingModel : public System::Object
{
    SCRIPT_CLASS(PostProcessingModel, System::Object)

public:
    bool get_enabled() { return m_Enabled; }
    void set_enabled(bool value);
    // Restores the default settings.
    virtual void Reset() = 0;
    // Brings dependent state up to date after an edit.
    virtual void OnValidate() {}

private:
    // The string matches the get_enabled/set_enabled pair, so keep the names in step. A write
    // straight to the field skips the OnValidate call that set_enabled(true) makes.
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(BoundProperty("enabled")) bool m_Enabled = false;
};

// One curve of the colour grader: a curve over [0, range) with the value of a keyless curve, and, when
// looping, a copy with the end keys wrapped around so that evaluation is smooth across the ends.
class SCRIPT_ATTR(Serializable) ColorGradingCurve final : public System::Object
{
    SCRIPT_CLASS(ColorGradingCurve, System::Object)

public:
    // Takes over the curve reference and keeps only the length of bounds, as range. It doesn't
    // build the looping copy, so a looping curve needs a Cache call afterwards.
    void Ctor(Ref<QuarnEngine::AnimationCurve> curve, float zeroValue, bool loop, QuarnEngine::Vector2 bounds);
    // Builds the looping copy (only a looping curve of at least two keys has one).
    void Cache();
    // Picks one of three sources: zeroValue when there are no keys, the plain curve when it
    // doesn't loop, has a single key or was never cached, and otherwise the wrapped copy. The copy
    // isn't refreshed here, so call Cache after changing the keys of a looping curve.
    float Evaluate(float t);

    // May be null, which acts like a curve without keys. Assigning another curve leaves the
    // looping copy with the keys of the old one until Cache runs again.
    Ref<QuarnEngine::AnimationCurve> curve;
    bool loop = false;
    // The constant result while no keys exist; it plays no part once the curve has one.
    float zeroValue = 0.0f;
    // The period of the loop: Cache shifts the end keys by this amount, so it has to be in the
    // same units as the key times.
    float range = 0.0f;

private:
    // Null until the first Cache call that finds a looping curve with at least two keys, then
    // reused by later calls. It is derived data that Cache can rebuild from curve and range, and
    // it carries no SerializeField marker.
    Ref<QuarnEngine::AnimationCurve> m_InternalLoopingCurve;
};

// Selects one debug view at a time through the mode in its settings. The depth and motion-vector
// records keep their values whichever mode is chosen, so switching views loses nothing.
class SCRIPT_ATTR(Serializable) DebugViewsModel final : public PostProcessingModel
{
    SCRIPT_CLASS(DebugViewsModel, PostProcessingModel)

public:
    // The values are written out so that inserting or reordering entries leaves the other numbers
    // as they are, which matters for a field stored with the profile. A new entry makes
    // get_willInterrupt return true unless it is given a case there.
    enum class Mode : int32_t
    {
        None = 0,
        Depth = 1,
        Normals = 2,
        MotionVectors = 3,
        AmbientOcclusion = 4,
        EyeAdaptation = 5,
        FocusPlane = 6,
        PreGradingLog = 7,
        LogLut = 8,
        UserLut = 9,
    };

    // The default of 1 leaves the far plane as it is; 0.5 would halve the depth span that is
    // displayed.
    struct SCRIPT_ATTR(Serializable) DepthSettings
    {
        SCRIPT_STRUCT(DepthSettings)
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("Scales the camera far plane before displaying the depth map."))
        float scale = 1.0f;
    };

    // Describes two overlays on the source image, a colour image and a set of arrows, each with
    // its own opacity and amplitude. With the defaults the source is fully opaque, the colour
    // image has opacity 0 and the arrows have opacity 1, so only the arrows are drawn over the
    // render.
    struct SCRIPT_ATTR(Serializable) MotionVectorsSettings
    {
        SCRIPT_STRUCT(MotionVectorsSettings)
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Opacity of the source render."))
        float sourceOpacity = 1.0f;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Opacity of the per-pixel motion vector colors."))
        float motionImageOpacity = 0.0f;
        // Has no visible result while motionImageOpacity is 0, its default; raise the opacity
        // first when tuning this.
        SCRIPT_ATTR(MinValue(0.0f))
        SCRIPT_ATTR(Tooltip("Because motion vectors are mainly very small vectors, you can use this setting to make them more visible."))
        float motionImageAmplitude = 16.0f;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Opacity for the motion vector arrows."))
        float motionVectorsOpacity = 1.0f;
        SCRIPT_ATTR(Range(8, 64)) SCRIPT_ATTR(Tooltip("The arrow density on screen."))
        int32_t motionVectorsResolution = 24;
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Tweaks the arrows length."))
        float motionVectorsAmplitude = 64.0f;
    };

    // Settings{} runs the member initialisers, those of the nested records included, so changing
    // an initialiser changes what Reset restores. The other models use the same pattern, except
    // for ColorGradingModel, which fills in more by hand.
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        Mode mode = Mode::None;
        DepthSettings depth;
        MotionVectorsSettings motionVectors;
    };

    Settings get_settings() { return m_Settings; }
    // Stores the record as given, without comparing it or checking it against the Range and
    // MinValue markers, so values set from code have to respect those limits themselves. No
    // OnValidate call follows; most models here do the same.
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }
    // Looks at the mode alone and ignores the enabled flag, so a disabled model can still answer
    // true. On a default model IsModeActive(Mode::None) is true.
    bool IsModeActive(Mode mode) { return m_Settings.mode == mode; }
    // The views that replace the frame's output (and so stop the other effects).
    bool get_willInterrupt();

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Carries a single choice, whether the skybox is fogged. The record holds no fog colour, density
// or distance, so those can't be set or reset through this model.
class SCRIPT_ATTR(Serializable) FogModel final : public PostProcessingModel
{
    SCRIPT_CLASS(FogModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(Tooltip("Should the fog affect the skybox?")) bool affectSkybox = true;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Keeps a separate record for each method, with method choosing between them. Switching from Fxaa
// to Taa and back therefore preserves the values of both; Reset restores both records and returns
// to Fxaa.
class SCRIPT_ATTR(Serializable) AntialiasingModel final : public PostProcessingModel
{
    SCRIPT_CLASS(AntialiasingModel, PostProcessingModel)

public:
    enum class Method : int32_t
    {
        Fxaa = 0,
        Taa = 1,
    };
    // Ordered from the fastest preset to the best-looking one, without gaps from 0 to 4. The
    // default, 2, sits in the middle.
    enum class FxaaPreset : int32_t
    {
        ExtremePerformance = 0,
        Performance = 1,
        Default = 2,
        Quality = 3,
        ExtremeQuality = 4,
    };

    struct SCRIPT_ATTR(Serializable) FxaaSettings
    {
        SCRIPT_STRUCT(FxaaSettings)
        FxaaPreset preset = FxaaPreset::Default;
    };

    // The lower limit of 0.1 on jitterSpread keeps the samples apart: with a diameter of 0 all of
    // them would fall on one point and the frames would add no new detail to each other.
    struct SCRIPT_ATTR(Serializable) TaaSettings
    {
        SCRIPT_STRUCT(TaaSettings)
        SCRIPT_ATTR(Range(0.1f, 1.0f))
        SCRIPT_ATTR(Tooltip("The diameter (in texels) inside which jitter samples are spread. Smaller values result in crisper but more aliased output, while larger values result in more stable but blurrier output."))
        float jitterSpread = 0.75f;
        SCRIPT_ATTR(Range(0.0f, 3.0f)) SCRIPT_ATTR(Tooltip("Controls the amount of sharpening applied to the color buffer."))
        float sharpen = 0.3f;
        // Weight of the history sample: at 0.95 a still pixel takes 95% from history and 5% from
        // the new frame. The limit of 0.99 leaves at least 1% for the new frame; at a weight of 1
        // the image would never update.
        SCRIPT_ATTR(Range(0.0f, 0.99f))
        SCRIPT_ATTR(Tooltip("The blend coefficient for a stationary fragment. Controls the percentage of history sample blended into the final color."))
        float stationaryBlending = 0.95f;
        // Lower than the stationary weight, so a moving pixel takes 15% from the new frame instead
        // of 5% and outdated history fades about three times as fast.
        SCRIPT_ATTR(Range(0.0f, 0.99f))
        SCRIPT_ATTR(Tooltip("The blend coefficient for a fragment with significant motion. Controls the percentage of history sample blended into the final color."))
        float motionBlending = 0.85f;
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        Method method = Method::Fxaa;
        FxaaSettings fxaaSettings;
        TaaSettings taaSettings;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Combines values for the look (intensity, radius), values for the cost (sampleCount,
// downsampling) and switches tied to a rendering path. Of these, ambientOnly needs the Deferred
// path with HDR, and highPrecision matters on the Forward path, so setting one elsewhere changes
// the record but not the picture.
class SCRIPT_ATTR(Serializable) AmbientOcclusionModel final : public PostProcessingModel
{
    SCRIPT_CLASS(AmbientOcclusionModel, PostProcessingModel)

public:
    // The value is the number of samples.
    enum class SampleCount : int32_t
    {
        // A cast to int32_t gives the count directly, 10 for Medium, not a position in the list.
        // The steps are uneven, so these values can't index a table of four entries.
        Lowest = 3,
        Low = 6,
        Medium = 10,
        High = 16,
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(Range(0.0f, 4.0f)) SCRIPT_ATTR(Tooltip("Degree of darkness produced by the effect."))
        float intensity = 1.0f;
        // The minimum lies just above zero because a radius of 0 would put every sample point on
        // the shaded point itself.
        SCRIPT_ATTR(MinValue(0.0001f))
        SCRIPT_ATTR(Tooltip("Radius of sample points, which affects extent of darkened areas."))
        float radius = 0.3f;
        SCRIPT_ATTR(Tooltip("Number of sample points, which affects quality and performance."))
        SampleCount sampleCount = SampleCount::Medium;
        SCRIPT_ATTR(Tooltip("Halves the resolution of the effect to increase performance at the cost of visual quality."))
        bool downsampling = true;
        SCRIPT_ATTR(Tooltip("Forces compatibility with Forward rendered objects when working with the Deferred rendering path."))
        bool forceForwardCompatibility = false;
        SCRIPT_ATTR(Tooltip("Enables the ambient-only mode in that the effect only affects ambient lighting. This mode is only available with the Deferred rendering path and HDR rendering."))
        bool ambientOnly = false;
        SCRIPT_ATTR(Tooltip("Toggles the use of a higher precision depth texture with the forward rendering path (may impact performances). Has no effect with the deferred rendering path."))
        bool highPrecision = false;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Groups its values into three records: how rays are traced, how strong the result is, and how it
// fades at the screen border. They are copied, stored and reset together as one Settings value.
class SCRIPT_ATTR(Serializable) ScreenSpaceReflectionModel final : public PostProcessingModel
{
    SCRIPT_CLASS(ScreenSpaceReflectionModel, PostProcessingModel)

public:
    enum class BlendType : int32_t
    {
        PhysicallyBased = 0,
        Additive = 1,
    };
    // The values are 0 and 2 with no 1 between them, so don't step through them by adding one or
    // use them as consecutive indices.
    enum class ReflectionQuality : int32_t
    {
        High = 0,
        Low = 2,
    };

    struct SCRIPT_ATTR(Serializable) ReflectionSettings
    {
        SCRIPT_STRUCT(ReflectionSettings)
        SCRIPT_ATTR(Tooltip("How the reflections are blended into the render."))
        BlendType blendType = BlendType::PhysicallyBased;
        SCRIPT_ATTR(Tooltip("Half resolution SSRR is much faster, but less accurate."))
        ReflectionQuality reflectionQuality = ReflectionQuality::Low;
        SCRIPT_ATTR(Range(0.1f, 300.0f)) SCRIPT_ATTR(Tooltip("Maximum reflection distance in world units."))
        float maxDistance = 100.0f;
        // Works together with stepSize: this bounds the length of the trace, while stepSize sets
        // how coarse its steps are. Raising either extends the reach, but a larger step costs
        // silhouette quality.
        SCRIPT_ATTR(Range(16, 1024)) SCRIPT_ATTR(Tooltip("Max raytracing length."))
        int32_t iterationCount = 256;
        // An exponent, not a length: the default 3 means a coarse step of 2^3 = 8, and each
        // increment doubles it, up to 2^16 = 65536 at the top of the range.
        SCRIPT_ATTR(Range(1, 16))
        SCRIPT_ATTR(Tooltip("Log base 2 of ray tracing coarse step size. Higher traces farther, lower gives better quality silhouettes."))
        int32_t stepSize = 3;
        SCRIPT_ATTR(Range(0.01f, 10.0f))
        SCRIPT_ATTR(Tooltip("Typical thickness of columns, walls, furniture, and other objects that reflection rays might pass behind."))
        float widthModifier = 0.5f;
        SCRIPT_ATTR(Range(0.1f, 8.0f)) SCRIPT_ATTR(Tooltip("Blurriness of reflections."))
        float reflectionBlur = 1.0f;
        // Off by default, so a scene with glossy vertical objects has to turn it on.
        SCRIPT_ATTR(Tooltip("Disable for a performance gain in scenes where most glossy objects are horizontal, like floors, water, and tables. Leave on for scenes with glossy vertical objects."))
        bool reflectBackfaces = false;
    };

    struct SCRIPT_ATTR(Serializable) IntensitySettings
    {
        SCRIPT_STRUCT(IntensitySettings)
        SCRIPT_ATTR(Range(0.0f, 2.0f))
        SCRIPT_ATTR(Tooltip("Nonphysical multiplier for the SSR reflections. 1.0 is physically based."))
        float reflectionMultiplier = 1.0f;
        // Measured back from maxDistance in the reflection record. With both at their default of
        // 100 the fade begins at 100 - 100 = 0 and so covers the whole reflection; a fadeDistance
        // of 20 would confine it to the last 20 units. Changing maxDistance moves the start of the
        // fade too.
        SCRIPT_ATTR(Range(0.0f, 1000.0f)) SCRIPT_ATTR(Tooltip("How far away from the maxDistance to begin fading SSR."))
        float fadeDistance = 100.0f;
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("Amplify Fresnel fade out. Increase if floor reflections look good close to the surface and bad farther 'under' the floor."))
        float fresnelFade = 1.0f;
        // Sets how quickly the fade takes hold with the angle, while fresnelFade sets how strong
        // it is; tune the two together.
        SCRIPT_ATTR(Range(0.1f, 10.0f))
        SCRIPT_ATTR(Tooltip("Higher values correspond to a faster Fresnel fade as the reflection changes from the grazing angle."))
        float fresnelFadePower = 1.0f;
    };

    struct SCRIPT_ATTR(Serializable) ScreenEdgeMask
    {
        SCRIPT_STRUCT(ScreenEdgeMask)
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("Higher = fade out SSRR near the edge of the screen so that reflections don't pop under camera motion."))
        float intensity = 0.03f;
    };

    // The member named intensity is a whole record here, while screenEdgeMask.intensity is a
    // single float. The overall strength of the reflections is intensity.reflectionMultiplier.
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        ReflectionSettings reflection;
        IntensitySettings intensity;
        ScreenEdgeMask screenEdgeMask;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Describes the blur as a camera lens would produce it: focus distance, aperture and focal length
// determine the depth of field, and the kernel size caps how large the blur may grow.
class SCRIPT_ATTR(Serializable) DepthOfFieldModel final : public PostProcessingModel
{
    SCRIPT_CLASS(DepthOfFieldModel, PostProcessingModel)

public:
    // The numbers are ordinals, not radii: VeryLarge is 3 because it is the fourth choice.
    enum class KernelSize : int32_t
    {
        Small = 0,
        Medium = 1,
        Large = 2,
        VeryLarge = 3,
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(MinValue(0.1f)) SCRIPT_ATTR(Tooltip("Distance to the point of focus."))
        float focusDistance = 10.0f;
        // The f-number is the focal length divided by the diameter of the opening, so the defaults
        // 50 and 5.6 give a diameter of about 8.9, in the units of the focal length. Being a
        // divisor, it must stay above zero, and the lower limit of 0.05 sees to that in the
        // inspector.
        SCRIPT_ATTR(Range(0.05f, 32.0f))
        SCRIPT_ATTR(Tooltip("Ratio of aperture (known as f-stop or f-number). The smaller the value is, the shallower the depth of field is."))
        float aperture = 5.6f;
        SCRIPT_ATTR(Range(1.0f, 300.0f))
        SCRIPT_ATTR(Tooltip("Distance between the lens and the film. The larger the value is, the shallower the depth of field is."))
        float focalLength = 50.0f;
        // While this is true the focal length comes from the camera instead of focalLength. The
        // stored focalLength isn't overwritten by the model, so turning the switch off brings the
        // earlier value back into use.
        SCRIPT_ATTR(Tooltip("Calculate the focal length automatically from the field-of-view value set on the camera. Using this setting isn't recommended."))
        bool useCameraFov = false;
        SCRIPT_ATTR(Tooltip("Convolution kernel size of the bokeh filter, which determines the maximum radius of bokeh. It also affects the performance (the larger the kernel is, the longer the GPU time is required)."))
        KernelSize kernelSize = KernelSize::Medium;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Offers two independent sources of blur: the shutter, which smears motion within a frame, and
// frame blending, which mixes in earlier frames. By default only the shutter contributes, since
// frameBlending starts at 0.
class SCRIPT_ATTR(Serializable) MotionBlurModel final : public PostProcessingModel
{
    SCRIPT_CLASS(MotionBlurModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        // The share of the frame time during which the shutter is open is the angle over 360: the
        // default gives 270 / 360 = 0.75 of a frame, 360 a full frame and 0 no exposure, hence no
        // smear.
        SCRIPT_ATTR(Range(0.0f, 360.0f))
        SCRIPT_ATTR(Tooltip("The angle of rotary shutter. Larger values give longer exposure."))
        float shutterAngle = 270.0f;
        SCRIPT_ATTR(Range(4, 32))
        SCRIPT_ATTR(Tooltip("The amount of sample points, which affects quality and performances."))
        int32_t sampleCount = 10;
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("The strength of multiple frame blending. The opacity of preceding frames are determined from this coefficient and time differences."))
        float frameBlending = 0.0f;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Sets up automatic exposure in three stages: which part of the brightness histogram is averaged,
// how that average is limited and turned into an exposure, and how fast the result follows a
// change of light.
class SCRIPT_ATTR(Serializable) EyeAdaptationModel final : public PostProcessingModel
{
    SCRIPT_CLASS(EyeAdaptationModel, PostProcessingModel)

public:
    enum class AdaptationType : int32_t
    {
        Progressive = 0,
        Fixed = 1,
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        // Together with highPercent this cuts the histogram at both ends: 45 and 95 keep the band
        // between them, half of the pixels. Both markers allow 1 to 99 and don't relate the two
        // fields, so lowPercent has to be kept below highPercent by whoever sets them.
        SCRIPT_ATTR(Range(1.0f, 99.0f))
        SCRIPT_ATTR(Tooltip("Filters the dark part of the histogram when computing the average luminance to avoid very dark pixels from contributing to the auto exposure. Unit is in percent."))
        float lowPercent = 45.0f;
        SCRIPT_ATTR(Range(1.0f, 99.0f))
        SCRIPT_ATTR(Tooltip("Filters the bright part of the histogram when computing the average luminance to avoid very dark pixels from contributing to the auto exposure. Unit is in percent."))
        float highPercent = 95.0f;
        // EV counts in stops, each a factor of two, so the default limits of -5 and 1 are 6 stops
        // apart and allow averages within a ratio of 2^6 = 64. Keep this value below maxLuminance.
        SCRIPT_ATTR(Tooltip("Minimum average luminance to consider for auto exposure (in EV)."))
        float minLuminance = -5.0f;
        SCRIPT_ATTR(Tooltip("Maximum average luminance to consider for auto exposure (in EV)."))
        float maxLuminance = 1.0f;
        SCRIPT_ATTR(MinValue(0.0f))
        SCRIPT_ATTR(Tooltip("Exposure bias. Use this to offset the global exposure of the scene."))
        float keyValue = 0.25f;
        // On by default, so a manually chosen keyValue takes effect only after this is set to
        // false.
        SCRIPT_ATTR(Tooltip("Set this to true to let Quarn handle the key value automatically based on average luminance."))
        bool dynamicKeyValue = true;
        // The two speeds below matter for Progressive; Fixed has no animation for them to pace.
        SCRIPT_ATTR(Tooltip("Use \"Progressive\" if you want the auto exposure to be animated. Use \"Fixed\" otherwise."))
        AdaptationType adaptationType = AdaptationType::Progressive;
        // Twice the default of speedDown, so the exposure follows a step into the light faster
        // than a step into the dark, much as the eye does.
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Adaptation speed from a dark to a light environment."))
        float speedUp = 2.0f;
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Adaptation speed from a light to a dark environment."))
        float speedDown = 1.0f;
        // With logMax this sets the span of the histogram: -8 to 4 covers 12 stops, a ratio of
        // 2^12 = 4096. The ranges end at -1 here and start at 1 there, so values within them
        // always leave at least 2 stops and can't be reversed. The default luminance limits, -5
        // and 1, fall inside the span; keep that in mind when narrowing it.
        SCRIPT_ATTR(Range(-16, -1))
        SCRIPT_ATTR(Tooltip("Lower bound for the brightness range of the generated histogram (in EV). The bigger the spread between min & max, the lower the precision will be."))
        int32_t logMin = -8;
        SCRIPT_ATTR(Range(1, 16))
        SCRIPT_ATTR(Tooltip("Upper bound for the brightness range of the generated histogram (in EV). The bigger the spread between min & max, the lower the precision will be."))
        int32_t logMax = 4;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Pairs the bloom filter with an optional layer of lens dirt. Each part has an intensity of its
// own, bloom.intensity and lensDirt.intensity, so the two are easily confused when read without
// their record.
class SCRIPT_ATTR(Serializable) BloomModel final : public PostProcessingModel
{
    SCRIPT_CLASS(BloomModel, PostProcessingModel)

public:
    // The linear threshold is no field of its own: its accessors convert the stored threshold on
    // each call, so writing one changes the other and they can't drift apart.
    struct SCRIPT_ATTR(Serializable) BloomSettings
    {
        SCRIPT_STRUCT(BloomSettings)
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Strength of the bloom filter."))
        float intensity = 0.5f;
        // In gamma space, where 1 is full white on an ordinary display. The default of 1.1 is
        // above that, so the hard cut passes HDR highlights only, while the soft knee lets
        // somewhat darker pixels contribute a little.
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Filters out pixels under this level of brightness."))
        float threshold = 1.1f;
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("Makes transition between under/over-threshold gradual (0 = hard threshold, 1 = soft threshold)."))
        float softKnee = 0.5f;
        SCRIPT_ATTR(Range(1.0f, 7.0f))
        SCRIPT_ATTR(Tooltip("Changes extent of veiling effects in a screen resolution-independent fashion."))
        float radius = 4.0f;
        SCRIPT_ATTR(Tooltip("Reduces flashing noise with an additional filter.")) bool antiFlicker = false;

        // The threshold in linear space (it is stored in gamma space).
        float get_thresholdLinear();
        // A value written here is converted to gamma space and back again before it can be read,
        // so compare the result with a tolerance instead of testing for equality.
        void set_thresholdLinear(float value);
    };

    // The texture starts out null while intensity starts at 3, so dirt can appear as soon as a
    // texture is assigned. Code that reads this record has to expect the null.
    struct SCRIPT_ATTR(Serializable) LensDirtSettings
    {
        SCRIPT_STRUCT(LensDirtSettings)
        SCRIPT_ATTR(Tooltip("Dirtiness texture to add smudges or dust to the lens."))
        Ref<QuarnEngine::Texture> texture;
        SCRIPT_ATTR(MinValue(0.0f)) SCRIPT_ATTR(Tooltip("Amount of lens dirtiness.")) float intensity = 3.0f;
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        BloomSettings bloom;
        LensDirtSettings lensDirt;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Adds to the settings the state of a lookup table baked from them. The model only records that a
// bake is due and keeps the resulting texture; it doesn't bake. The cycle is: a change sets the
// flag, outside code sees it through get_isDirty, bakes, stores the texture with set_bakedLut and
// clears the flag with set_isDirty(false).
class SCRIPT_ATTR(Serializable) ColorGradingModel final : public PostProcessingModel
{
    SCRIPT_CLASS(ColorGradingModel, PostProcessingModel)

public:
    enum class Tonemapper : int32_t
    {
        None = 0,
        Filmic = 1,
        Neutral = 2,
    };
    enum class ColorWheelMode : int32_t
    {
        Linear = 0,
        Log = 1,
    };

    // Neutral is both the default and the customizable choice. The six neutral values stay in the
    // record while another tonemapper is selected, so they are back in force on return.
    struct SCRIPT_ATTR(Serializable) TonemappingSettings
    {
        SCRIPT_STRUCT(TonemappingSettings)
        SCRIPT_ATTR(Tooltip("Tonemapping algorithm to use at the end of the color grading process. Use \"Neutral\" if you need a customizable tonemapper or \"Filmic\" to give a standard filmic look to your scenes."))
        Tonemapper tonemapper = Tonemapper::Neutral;
        // Black points may dip slightly below zero and reach 0.1 at most, while neutralWhiteIn and
        // neutralWhiteOut start at 1. Within the markers black therefore stays below white on both
        // the input and the output side.
        SCRIPT_ATTR(Range(-0.1f, 0.1f)) float neutralBlackIn = 0.02f;
        SCRIPT_ATTR(Range(1.0f, 20.0f)) float neutralWhiteIn = 10.0f;
        SCRIPT_ATTR(Range(-0.09f, 0.1f)) float neutralBlackOut = 0.0f;
        SCRIPT_ATTR(Range(1.0f, 19.0f)) float neutralWhiteOut = 10.0f;
        SCRIPT_ATTR(Range(0.1f, 20.0f)) float neutralWhiteLevel = 5.3f;
        SCRIPT_ATTR(Range(1.0f, 10.0f)) float neutralWhiteClip = 10.0f;
    };

    // Every default is neutral, leaving the image as it is: 0 for the values that shift something
    // and 1 for saturation and contrast, which scale. A saturation of 0 would leave only greys.
    // postExposure has no range marker and counts in stops: 1 doubles the brightness and -1 halves
    // it.
    struct SCRIPT_ATTR(Serializable) BasicSettings
    {
        SCRIPT_STRUCT(BasicSettings)
        SCRIPT_ATTR(Tooltip("Adjusts the overall exposure of the scene in EV units. This is applied after HDR effect and right before tonemapping so it won't affect previous effects in the chain."))
        float postExposure = 0.0f;
        SCRIPT_ATTR(Range(-100.0f, 100.0f))
        SCRIPT_ATTR(Tooltip("Sets the white balance to a custom color temperature."))
        float temperature = 0.0f;
        SCRIPT_ATTR(Range(-100.0f, 100.0f))
        SCRIPT_ATTR(Tooltip("Sets the white balance to compensate for a green or magenta tint."))
        float tint = 0.0f;
        // In degrees around the colour wheel, so the two ends of the range, -180 and 180, give the
        // same hue.
        SCRIPT_ATTR(Range(-180.0f, 180.0f)) SCRIPT_ATTR(Tooltip("Shift the hue of all colors."))
        float hueShift = 0.0f;
        SCRIPT_ATTR(Range(0.0f, 2.0f)) SCRIPT_ATTR(Tooltip("Pushes the intensity of all colors."))
        float saturation = 1.0f;
        SCRIPT_ATTR(Range(0.0f, 2.0f)) SCRIPT_ATTR(Tooltip("Expands or shrinks the overall range of tonal values."))
        float contrast = 1.0f;
    };

    // The default vectors form an identity matrix, so a colour such as {0.2, 0.5, 0.8} passes
    // through unchanged. Swapping the values of red and green would exchange those two channels.
    struct SCRIPT_ATTR(Serializable) ChannelMixerSettings
    {
        SCRIPT_STRUCT(ChannelMixerSettings)
        QuarnEngine::Vector3 red{1.0f, 0.0f, 0.0f};
        QuarnEngine::Vector3 green{0.0f, 1.0f, 0.0f};
        QuarnEngine::Vector3 blue{0.0f, 0.0f, 1.0f};
        // Hidden in the inspector yet still part of the record, so it is copied, stored and reset
        // along with the weights.
        SCRIPT_ATTR(HideInInspector) int32_t currentEditingChannel = 0;
    };

    // All four components start at 0, alpha included, unlike an ordinary opaque colour with alpha
    // 1. The marker strings are plain text that the compiler doesn't check against anything, so
    // each has to stay with its own field when fields are renamed or moved.
    struct SCRIPT_ATTR(Serializable) LogWheelsSettings
    {
        SCRIPT_STRUCT(LogWheelsSettings)
        SCRIPT_ATTR(ColorWheel("GetSlopeValue")) QuarnEngine::Color slope{0.0f, 0.0f, 0.0f, 0.0f};
        SCRIPT_ATTR(ColorWheel("GetPowerValue")) QuarnEngine::Color power{0.0f, 0.0f, 0.0f, 0.0f};
        SCRIPT_ATTR(ColorWheel("GetOffsetValue")) QuarnEngine::Color offset{0.0f, 0.0f, 0.0f, 0.0f};
    };

    // Has the same layout and zero defaults as the log wheels, but its three colours are separate
    // values; nothing here converts one set into the other.
    struct SCRIPT_ATTR(Serializable) LinearWheelsSettings
    {
        SCRIPT_STRUCT(LinearWheelsSettings)
        SCRIPT_ATTR(ColorWheel("GetLiftValue")) QuarnEngine::Color lift{0.0f, 0.0f, 0.0f, 0.0f};
        SCRIPT_ATTR(ColorWheel("GetGammaValue")) QuarnEngine::Color gamma{0.0f, 0.0f, 0.0f, 0.0f};
        SCRIPT_ATTR(ColorWheel("GetGainValue")) QuarnEngine::Color gain{0.0f, 0.0f, 0.0f, 0.0f};
    };

    // Both sets of wheels are kept and mode selects one, so switching doesn't lose the other. Log
    // is the default although Linear has the value 0, so a zero-filled record isn't the same as a
    // default one.
    struct SCRIPT_ATTR(Serializable) ColorWheelsSettings
    {
        SCRIPT_STRUCT(ColorWheelsSettings)
        ColorWheelMode mode = ColorWheelMode::Log;
        SCRIPT_ATTR(ColorWheelGroup) LogWheelsSettings log;
        SCRIPT_ATTR(ColorWheelGroup) LinearWheelsSettings linear;
    };

    // The eight curve references are null in a plain CurvesSettings{};
    // Settings::get_defaultSettings fills them. The first four start as identity lines, the last
    // four without keys. Copying the record copies the references, not the curves, so two copies
    // share the same curve objects.
    struct SCRIPT_ATTR(Serializable) CurvesSettings
    {
        SCRIPT_STRUCT(CurvesSettings)
        Ref<ColorGradingCurve> master;
        Ref<ColorGradingCurve> red;
        Ref<ColorGradingCurve> green;
        Ref<ColorGradingCurve> blue;
        Ref<ColorGradingCurve> hueVShue;
        Ref<ColorGradingCurve> hueVSsat;
        Ref<ColorGradingCurve> satVSsat;
        Ref<ColorGradingCurve> lumVSsat;
        // These last five fields hold no curve data, but they travel in the same record: assigning
        // settings that differ only here still marks the lookup table for baking.
        SCRIPT_ATTR(HideInInspector) int32_t editingCurve = 0;
        SCRIPT_ATTR(HideInInspector) bool showCurveY = true;
        SCRIPT_ATTR(HideInInspector) bool showCurveR = false;
        SCRIPT_ATTR(HideInInspector) bool showCurveG = false;
        SCRIPT_ATTR(HideInInspector) bool showCurveB = false;
    };

    // Unlike in the other models, Settings{} and get_defaultSettings() differ: the first leaves
    // all curve references null, the second creates the curves. Use the second wherever a usable
    // record is needed.
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        // Fresh curve objects on every call.
        static Settings get_defaultSettings();

        TonemappingSettings tonemapping;
        BasicSettings basic;
        ChannelMixerSettings channelMixer;
        ColorWheelsSettings colorWheels;
        CurvesSettings curves;
    };

    // Replaces the member-initialised settings, whose curves are null, with the full defaults
    // after the base part is constructed. It needs no OnValidate call, because m_IsDirty already
    // starts as true.
    void Ctor();
    // The returned copy shares its curves with the model. Editing a key through it changes the
    // model at once but doesn't set the dirty flag; handing the record back through set_settings
    // does.
    Settings get_settings() { return m_Settings; }
    // Doesn't compare old and new values, so assigning identical settings also requests a bake.
    // Avoid calling it each frame without a change.
    void set_settings(Settings value);
    void Reset() override;
    void OnValidate() override { m_IsDirty = true; }
    // Not stored: a loaded profile bakes its table on its first frame.
    bool get_isDirty() { return m_IsDirty; }
    // Nothing inside the model clears the flag. The code that bakes has to do it once the table
    // reflects the current settings; otherwise the bake stays requested.
    void set_isDirty(bool value) { m_IsDirty = value; }
    Ref<QuarnEngine::RenderTexture> get_bakedLut() { return m_BakedLut; }
    // Swaps the reference only: it makes no release call on the previous texture and leaves the
    // dirty flag alone, so both are up to the caller.
    void set_bakedLut(Ref<QuarnEngine::RenderTexture> value) { m_BakedLut = std::move(value); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
    bool m_IsDirty = true;
    // Null until a texture is set. It carries no SerializeField marker, in keeping with a table
    // that can be baked again from the settings.
    Ref<QuarnEngine::RenderTexture> m_BakedLut;
};

// Applies a lookup texture supplied by the user, separate from the one that ColorGradingModel
// holds for its baked result. The texture is null by default, so enabling the model doesn't by
// itself provide a table.
class SCRIPT_ATTR(Serializable) UserLutModel final : public PostProcessingModel
{
    SCRIPT_CLASS(UserLutModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        // In strip format the slices of a cube lie side by side: 256x16 is 16 slices of 16x16, so
        // the width is the square of the height. A cube of 32 would need 1024x32.
        SCRIPT_ATTR(Tooltip("Custom lookup texture (strip format, e.g. 256x16).")) Ref<QuarnEngine::Texture2D> lut;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Blending factor.")) float contribution = 1.0f;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// The spectral texture is null by default and may remain so after a reset, so code that reads it
// needs a path for that case. An intensity of 0 means no distortion.
class SCRIPT_ATTR(Serializable) ChromaticAberrationModel final : public PostProcessingModel
{
    SCRIPT_CLASS(ChromaticAberrationModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(Tooltip("Shift the hue of chromatic aberrations.")) Ref<QuarnEngine::Texture2D> spectralTexture;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Amount of tangential distortion.")) float intensity = 0.1f;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Strength, particle size and response to brightness are separate: intensity scales the grain as a
// whole, while luminanceContribution decides how much of it dark areas receive.
class SCRIPT_ATTR(Serializable) GrainModel final : public PostProcessingModel
{
    SCRIPT_CLASS(GrainModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(Tooltip("Enable the use of colored grain.")) bool colored = true;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Grain strength. Higher means more visible grain."))
        float intensity = 0.5f;
        // The lower limit of 0.3 keeps the particles from shrinking to nothing.
        SCRIPT_ATTR(Range(0.3f, 3.0f)) SCRIPT_ATTR(Tooltip("Grain particle size.")) float size = 1.0f;
        SCRIPT_ATTR(Range(0.0f, 1.0f))
        SCRIPT_ATTR(Tooltip("Controls the noisiness response curve based on scene luminance. Lower values mean less noise in dark areas."))
        float luminanceContribution = 0.8f;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Serves two kinds of vignette with one record. Classic is shaped by center, intensity,
// smoothness, roundness and rounded; Masked takes its shape from mask, weighted by opacity. The
// values of the mode not in use are kept.
class SCRIPT_ATTR(Serializable) VignetteModel final : public PostProcessingModel
{
    SCRIPT_CLASS(VignetteModel, PostProcessingModel)

public:
    enum class Mode : int32_t
    {
        Classic = 0,
        Masked = 1,
    };

    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }

        SCRIPT_ATTR(Tooltip("Use the \"Classic\" mode for parametric controls. Use the \"Masked\" mode to use your own texture mask."))
        Mode mode = Mode::Classic;
        // Opaque black: alpha is 1, so the vignette starts at full colour strength, and lowering
        // it fades the effect without touching intensity.
        SCRIPT_ATTR(Tooltip("Vignette color. Use the alpha channel for transparency."))
        QuarnEngine::Color color{0.0f, 0.0f, 0.0f, 1.0f};
        SCRIPT_ATTR(Tooltip("Sets the vignette center point (screen center is [0.5,0.5])."))
        QuarnEngine::Vector2 center{0.5f, 0.5f};
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Amount of vignetting on screen.")) float intensity = 0.45f;
        // The minimum of 0.01 keeps the border from having zero width.
        SCRIPT_ATTR(Range(0.01f, 1.0f)) SCRIPT_ATTR(Tooltip("Smoothness of the vignette borders."))
        float smoothness = 0.2f;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Lower values will make a square-ish vignette."))
        float roundness = 1.0f;
        // Null until assigned, so switching mode to Masked is only half of the setup.
        SCRIPT_ATTR(Tooltip("A black and white mask to use as a vignette.")) Ref<QuarnEngine::Texture> mask;
        SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(Tooltip("Mask opacity.")) float opacity = 1.0f;
        // Distinct from roundness, which goes from squarish to round: this one decides whether the
        // aspect ratio counts. When false, the shape follows the screen, so at 1920x1080 it is
        // about 1.78 times as wide as it is high.
        SCRIPT_ATTR(Tooltip("Should the vignette be perfectly round or be dependent on the current aspect ratio?"))
        bool rounded = false;
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};

// Has nothing to adjust: the settings record is empty, so the enabled flag from the base is the
// only choice. Reset and set_settings are still present, Reset because the base declares it pure
// virtual, but neither changes any value.
class SCRIPT_ATTR(Serializable) DitheringModel final : public PostProcessingModel
{
    SCRIPT_CLASS(DitheringModel, PostProcessingModel)

public:
    struct SCRIPT_ATTR(Serializable) Settings
    {
        SCRIPT_STRUCT(Settings)
        static Settings get_defaultSettings() { return Settings{}; }
    };

    Settings get_settings() { return m_Settings; }
    void set_settings(Settings value) { m_Settings = value; }
    void Reset() override { m_Settings = Settings::get_defaultSettings(); }

private:
    SCRIPT_ATTR(SerializeField) Settings m_Settings;
};
} // namespace PostProcessing

// Lists every enum declared in this header by its full name, at global scope after the namespace
// has closed. When adding an enum to a model, add its line here as well.
SCRIPT_ENUM(PostProcessing::DebugViewsModel::Mode)
SCRIPT_ENUM(PostProcessing::AntialiasingModel::Method)
SCRIPT_ENUM(PostProcessing::AntialiasingModel::FxaaPreset)
SCRIPT_ENUM(PostProcessing::AmbientOcclusionModel::SampleCount)
SCRIPT_ENUM(PostProcessing::ScreenSpaceReflectionModel::BlendType)
SCRIPT_ENUM(PostProcessing::ScreenSpaceReflectionModel::ReflectionQuality)
SCRIPT_ENUM(PostProcessing::DepthOfFieldModel::KernelSize)
SCRIPT_ENUM(PostProcessing::EyeAdaptationModel::AdaptationType)
SCRIPT_ENUM(PostProcessing::ColorGradingModel::Tonemapper)
SCRIPT_ENUM(PostProcessing::ColorGradingModel::ColorWheelMode)
SCRIPT_ENUM(PostProcessing::VignetteModel::Mode)
