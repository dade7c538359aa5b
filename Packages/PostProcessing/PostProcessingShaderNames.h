/*
 * Keeps the strings by which the C++ side and the GLSL side of the stack meet. An effect sets a
 * material value or names a temporary target with a constant from here, and the shader builders
 * splice the same constant into the uniform declarations and code they generate, so a changed
 * property string moves both sides together. Keywords are different: shader texts such as the
 * fog's spell them out inside their #if lines, so a changed keyword string needs the same edit
 * there. Prefix and suffix constants are joined with a number at run time to name numbered
 * textures.
 */
#pragma once
// The stack's shaders with their keywords and properties, as the effects set them and our GLSL ES
// shaders declare them; one table both sides read.
namespace PostProcessing::ShaderNames
{
// Shader names serve as keys: the reflection component passes its name to MaterialOf, and
// MultipliesTarget compares a name's characters to pick out a shader. Change one here, not at a
// point of use.
constexpr const char* kUberShader = "Hidden/Post FX/Uber Shader";
constexpr const char* kLutGenerator = "Hidden/Post FX/Lut Generator";
constexpr const char* kBlit = "Hidden/Post FX/Blit";
constexpr const char* kBloomShader = "Hidden/Post FX/Bloom";
constexpr const char* kGrainGenerator = "Hidden/Post FX/Grain Generator";
constexpr const char* kFxaaShader = "Hidden/Post FX/FXAA";
constexpr const char* kEyeAdaptationShader = "Hidden/Post FX/Eye Adaptation";
constexpr const char* kTaaShader = "Hidden/Post FX/Temporal Anti-aliasing";
constexpr const char* kDepthOfFieldShader = "Hidden/Post FX/Depth Of Field";
// The histogram compute shader's resource path and its kernel.
constexpr const char* kEyeHistogramResource = "postprocessing/eyehistogram";
constexpr const char* kEyeHistogramKernel = "EyeHistogram";
// The copy's and the uber pass's source.
constexpr const char* kMainTex = "_MainTex";

// Uber keywords.
constexpr const char* kColorGrading = "COLOR_GRADING";
constexpr const char* kColorGradingLogView = "COLOR_GRADING_LOG_VIEW";
constexpr const char* kGammaSpace = "COLORSPACE_GAMMA";
// Colour grading (or its log view) is the pass's one effect: the variant leaves out the others' code,
// which a software rasteriser would run for every pixel under a false condition.
constexpr const char* kColorGradingAlone = "COLOR_GRADING_ALONE";
constexpr const char* kBloom = "BLOOM";
constexpr const char* kBloomLensDirt = "BLOOM_LENS_DIRT";
constexpr const char* kChromaticAberration = "CHROMATIC_ABERRATION";
constexpr const char* kVignetteClassic = "VIGNETTE_CLASSIC";
constexpr const char* kVignetteMasked = "VIGNETTE_MASKED";
// Carries the suffix Keyword because kUserLut, further down, is the texture property, and both
// live in one namespace.
constexpr const char* kUserLutKeyword = "USER_LUT";
constexpr const char* kDepthOfField = "DEPTH_OF_FIELD";
constexpr const char* kDepthOfFieldFocusPlane = "DEPTH_OF_FIELD_COC_VIEW";
// Uber and FXAA keywords.
constexpr const char* kGrain = "GRAIN";
constexpr const char* kDithering = "DITHERING";
// Eye adaptation keyword.
constexpr const char* kAutoKeyValue = "AUTO_KEY_VALUE";
// Bloom keyword.
constexpr const char* kAntiFlicker = "ANTI_FLICKER";
// Generator keywords.
constexpr const char* kTonemappingFilmic = "TONEMAPPING_FILMIC";
constexpr const char* kTonemappingNeutral = "TONEMAPPING_NEUTRAL";

// Uber properties.
constexpr const char* kAutoExposure = "_AutoExposure";
constexpr const char* kLogLut = "_LogLut";
constexpr const char* kLogLutParams = "_LogLut_Params";
constexpr const char* kExposureEV = "_ExposureEV";
constexpr const char* kBloomTex = "_BloomTex";
constexpr const char* kBloomSettings = "_Bloom_Settings";
constexpr const char* kBloomDirtTex = "_Bloom_DirtTex";
constexpr const char* kBloomDirtIntensity = "_Bloom_DirtIntensity";
constexpr const char* kChromaticAberrationAmount = "_ChromaticAberration_Amount";
constexpr const char* kChromaticAberrationSpectrum = "_ChromaticAberration_Spectrum";
constexpr const char* kVignetteColor = "_Vignette_Color";
constexpr const char* kVignetteCenter = "_Vignette_Center";
constexpr const char* kVignetteSettings = "_Vignette_Settings";
constexpr const char* kVignetteMask = "_Vignette_Mask";
constexpr const char* kVignetteOpacity = "_Vignette_Opacity";
constexpr const char* kUserLut = "_UserLut";
constexpr const char* kUserLutParams = "_UserLut_Params";
constexpr const char* kDepthOfFieldTex = "_DepthOfFieldTex";
constexpr const char* kDepthOfFieldCoCTex = "_DepthOfFieldCoCTex";
constexpr const char* kDepthOfFieldParams = "_DepthOfFieldParams";
// The focus-plane view's switch (see the shader texts: the uber pass's effects switch by parameters).
constexpr const char* kDepthOfFieldView = "_DepthOfFieldView";
// Uber and FXAA properties.
constexpr const char* kGrainTex = "_GrainTex";
constexpr const char* kGrainParams1 = "_Grain_Params1";
constexpr const char* kGrainParams2 = "_Grain_Params2";
constexpr const char* kDitheringTex = "_DitheringTex";
constexpr const char* kDitheringCoords = "_DitheringCoords";
// FXAA properties.
constexpr const char* kFxaaQualitySettings = "_QualitySettings";
constexpr const char* kFxaaConsoleSettings = "_ConsoleSettings";
// Bloom properties.
constexpr const char* kBaseTex = "_BaseTex";
constexpr const char* kThreshold = "_Threshold";
constexpr const char* kCurve = "_Curve";
constexpr const char* kPrefilterOffs = "_PrefilterOffs";
constexpr const char* kSampleScale = "_SampleScale";
// Eye adaptation properties (the histogram's storage block, its source and the vector are the compute
// kernel's too).
constexpr const char* kHistogram = "_Histogram";
constexpr const char* kHistogramSource = "_Source";
constexpr const char* kEyeParams = "_Params";
constexpr const char* kEyeSpeed = "_Speed";
constexpr const char* kScaleOffsetRes = "_ScaleOffsetRes";
constexpr const char* kExposureCompensation = "_ExposureCompensation";
constexpr const char* kDebugWidth = "_DebugWidth";
constexpr const char* kEyeDeltaTime = "_DeltaTime";
// Temporal anti-aliasing properties (the motion vectors are the camera's global texture).
constexpr const char* kTaaJitter = "_Jitter";
constexpr const char* kTaaSharpenParameters = "_SharpenParameters";
constexpr const char* kTaaFinalBlendParameters = "_FinalBlendParameters";
constexpr const char* kTaaHistoryTex = "_HistoryTex";
// The red and green channels hold motion in texture coordinates. Motion blur multiplies them by
// the texture's size to get pixels, and the debug views multiply them by an amplitude.
constexpr const char* kCameraMotionVectorsTexture = "_CameraMotionVectorsTexture";
// Depth of field properties (the depth is the camera's global texture, read through the engine's
// depth parameters).
constexpr const char* kDofDistance = "_Distance";
constexpr const char* kDofLensCoeff = "_LensCoeff";
constexpr const char* kDofMaxCoC = "_MaxCoC";
constexpr const char* kDofRcpMaxCoC = "_RcpMaxCoC";
constexpr const char* kDofRcpAspect = "_RcpAspect";
constexpr const char* kDofCoCTex = "_CoCTex";
constexpr const char* kDofTaaParams = "_TaaParams";
// Holds the raw depth in red, not a distance. The shader texts turn it into one with
// _ZBufferParams before comparing or fogging.
constexpr const char* kCameraDepthTexture = "_CameraDepthTexture";
// Used in two ways: 1 / (x * d + y) is depth as a 0..1 share of the far plane, 1 / (z * d + w) is
// eye depth in scene units. For near 0.3 and far 1000, z = -3.33233 and w = 3.33333 give 0.3 at d
// = 0 and 1000 at d = 1.
constexpr const char* kZBufferParams = "_ZBufferParams";
// Grain generator property.
constexpr const char* kPhase = "_Phase";
// Generator properties.
constexpr const char* kLutParams = "_LutParams";
constexpr const char* kNeutralTonemapperParams1 = "_NeutralTonemapperParams1";
constexpr const char* kNeutralTonemapperParams2 = "_NeutralTonemapperParams2";
constexpr const char* kHueShift = "_HueShift";
constexpr const char* kSaturation = "_Saturation";
constexpr const char* kContrast = "_Contrast";
constexpr const char* kBalance = "_Balance";
constexpr const char* kLift = "_Lift";
constexpr const char* kInvGamma = "_InvGamma";
constexpr const char* kGain = "_Gain";
constexpr const char* kSlope = "_Slope";
constexpr const char* kPower = "_Power";
constexpr const char* kOffset = "_Offset";
constexpr const char* kChannelMixerRed = "_ChannelMixerRed";
constexpr const char* kChannelMixerGreen = "_ChannelMixerGreen";
constexpr const char* kChannelMixerBlue = "_ChannelMixerBlue";
constexpr const char* kCurves = "_Curves";

// The command-buffer effects: shaders, buffer names, keywords, properties and temporary targets.
constexpr const char* kAmbientOcclusionShader = "Hidden/Post FX/Ambient Occlusion";
constexpr const char* kScreenSpaceReflectionShader = "Hidden/Post FX/Screen Space Reflection";
constexpr const char* kFogShader = "Hidden/Post FX/Fog";
constexpr const char* kMotionBlurShader = "Hidden/Post FX/Motion Blur";
constexpr const char* kDebugViewsShader = "Hidden/Post FX/Builtin Debug Views";
// Buffer names label command buffers and are no shader keys; the reflection component returns its
// own from GetName.
constexpr const char* kAmbientOcclusionBuffer = "Ambient Occlusion";
constexpr const char* kScreenSpaceReflectionBuffer = "Screen-space Reflections";
constexpr const char* kFogBuffer = "Fog";
constexpr const char* kMotionBlurBuffer = "Motion Blur";
constexpr const char* kDebugViewsBuffer = "Builtin Debug Views";
constexpr const char* kFogLinear = "FOG_LINEAR";
constexpr const char* kFogExp = "FOG_EXP";
constexpr const char* kFogExp2 = "FOG_EXP2";
// The occlusion passes are built with this keyword, but their fragment code has no branch for it:
// the fog factor stays 1, as it does without a keyword.
constexpr const char* kFogOff = "FOG_OFF";
// Among the debug passes that are built with it, the normals view is the one whose code tests it.
constexpr const char* kSourceGBuffer = "SOURCE_GBUFFER";
constexpr const char* kIntensity = "_Intensity";
// A length in scene units. The occlusion pass divides it by eye depth, so the same radius covers a
// smaller part of the screen on distant surfaces.
constexpr const char* kRadius = "_Radius";
// Read by the occlusion estimate as x density, y start and z end. The fog shader itself takes
// these as three separate floats.
constexpr const char* kFogParams = "_FogParams";
constexpr const char* kDownsample = "_Downsample";
// Sent as a float and cut to an integer in the shader; a count of 0 gives no occlusion.
constexpr const char* kSampleCount = "_SampleCount";
constexpr const char* kOcclusionTexture1 = "_OcclusionTexture1";
constexpr const char* kOcclusionTexture2 = "_OcclusionTexture2";
constexpr const char* kOcclusionTexture = "_OcclusionTexture";
constexpr const char* kCameraCopy = "_PostFXCameraCopy";
constexpr const char* kFogColor = "_FogColor";
constexpr const char* kFogDensity = "_Density";
constexpr const char* kFogStart = "_Start";
// The linear fog divides by end minus start, held to at least 1e-5, so equal values give a hard
// edge, not a division by zero.
constexpr const char* kFogEnd = "_End";
// Multiplies the 0..1 depth: at 10 the view is already white at a tenth of the far distance.
constexpr const char* kDepthScale = "_DepthScale";
constexpr const char* kOpacity = "_Opacity";
constexpr const char* kAmplitude = "_Amplitude";
// The string is the general "_Scale". The arrow shader reads its x and y, the arrow's size across
// and up the screen.
constexpr const char* kArrowScale = "_Scale";
constexpr const char* kDebugViewTarget = "_DebugViewTarget";
constexpr const char* kDebugViewTarget2 = "_DebugViewTarget2";
constexpr const char* kCameraDepthNormalsTexture = "_CameraDepthNormalsTexture";
// Its alpha is smoothness; the reflection pack pass stores one minus it as roughness.
constexpr const char* kCameraGBufferTexture1 = "_CameraGBufferTexture1";
// Its rgb is the world-space normal squeezed into 0..1, so readers apply * 2 - 1 before using it
// as a direction.
constexpr const char* kCameraGBufferTexture2 = "_CameraGBufferTexture2";
// Reflections: integers (set as floats), floats, vectors, matrices, globals and targets.
constexpr const char* kRayStepSize = "_RayStepSize";
constexpr const char* kAdditiveReflection = "_AdditiveReflection";
constexpr const char* kBilateralUpsampling = "_BilateralUpsampling";
constexpr const char* kTreatBackfaceHitAsMiss = "_TreatBackfaceHitAsMiss";
constexpr const char* kAllowBackwardsRays = "_AllowBackwardsRays";
constexpr const char* kTraceBehindObjects = "_TraceBehindObjects";
constexpr const char* kMaxSteps = "_MaxSteps";
constexpr const char* kFullResolutionFiltering = "_FullResolutionFiltering";
constexpr const char* kHalfResolution = "_HalfResolution";
constexpr const char* kHighlightSuppression = "_HighlightSuppression";
// The component sets this as a negative number, because its formula divides by -2 times a tangent.
constexpr const char* kPixelsPerMeterAtOneMeter = "_PixelsPerMeterAtOneMeter";
// The distance from the screen's edge, in texture coordinates, over which a hit fades in. At 0.1,
// a hit 0.05 from the edge keeps half its strength.
constexpr const char* kScreenEdgeFading = "_ScreenEdgeFading";
constexpr const char* kReflectionBlur = "_ReflectionBlur";
constexpr const char* kMaxRayTraceDistance = "_MaxRayTraceDistance";
constexpr const char* kFadeDistance = "_FadeDistance";
// How far behind the visible surface, in eye depth, a ray point may lie and still count as a hit.
constexpr const char* kLayerThickness = "_LayerThickness";
constexpr const char* kSsrMultiplier = "_SSRMultiplier";
constexpr const char* kFresnelFade = "_FresnelFade";
constexpr const char* kFresnelFadePower = "_FresnelFadePower";
constexpr const char* kReflectionBufferSize = "_ReflectionBufferSize";
constexpr const char* kScreenSize = "_ScreenSize";
constexpr const char* kInvScreenSize = "_InvScreenSize";
constexpr const char* kProjInfo = "_ProjInfo";
constexpr const char* kCameraClipInfo = "_CameraClipInfo";
// Its result is pixels times w, so the reader must divide by w to get pixels.
constexpr const char* kProjectToPixelMatrix = "_ProjectToPixelMatrix";
constexpr const char* kWorldToCameraMatrix = "_WorldToCameraMatrix";
constexpr const char* kCameraToWorldMatrix = "_CameraToWorldMatrix";
// Set as a global from the command buffer between two draws, not on the material, since both draws
// share that material.
constexpr const char* kAxis = "_Axis";
constexpr const char* kCurrentMipLevel = "_CurrentMipLevel";
// Written by the pack pass and read by the trace, resolve and composite passes: rgb is the still
// encoded normal, alpha the roughness.
constexpr const char* kNormalAndRoughnessTexture = "_NormalAndRoughnessTexture";
// xy is the hit's texture coordinate, z its confidence and w is 1; a ray that finds nothing leaves
// all four at 0.
constexpr const char* kHitPointTexture = "_HitPointTexture";
constexpr const char* kBlurTexture = "_BlurTexture";
constexpr const char* kFilteredReflections = "_FilteredReflections";
constexpr const char* kFinalReflectionTexture = "_FinalReflectionTexture";
constexpr const char* kTempTexture = "_TempTexture";
// The reflection mip chain's targets: this followed by the level.
constexpr const char* kReflectionTexturePrefix = "_ReflectionTexture";
// Motion blur and frame blending.
constexpr const char* kVelocityScale = "_VelocityScale";
constexpr const char* kMaxBlurRadius = "_MaxBlurRadius";
// Must stay the reciprocal of _MaxBlurRadius: packing scales velocities by this one and unpacking
// by the other, so a mismatch would change their length.
constexpr const char* kRcpMaxBlurRadius = "_RcpMaxBlurRadius";
constexpr const char* kVelocityTex = "_VelocityTex";
constexpr const char* kTile2RT = "_Tile2RT";
constexpr const char* kTile4RT = "_Tile4RT";
constexpr const char* kTile8RT = "_Tile8RT";
// Where a tile's first sample lies from the target texel's centre, counted in source texels.
constexpr const char* kTileMaxOffs = "_TileMaxOffs";
// Samples along one side of a tile, so the pass reads its square: 4 means 16 reads.
constexpr const char* kTileMaxLoop = "_TileMaxLoop";
constexpr const char* kTileVRT = "_TileVRT";
constexpr const char* kNeighborMaxTex = "_NeighborMaxTex";
// Taps on each side of the pixel; with the centre, n gives 2n + 1 reads.
constexpr const char* kLoopCount = "_LoopCount";
constexpr const char* kMotionBlurTempRT = "_MotionBlurTempRT";
// History i of frame blending: these followed by 1 to 4.
constexpr const char* kHistoryLumaPrefix = "_History";
constexpr const char* kHistoryLumaSuffix = "LumaTex";
constexpr const char* kHistoryChromaSuffix = "ChromaTex";
// Joined as prefix, index, suffix: frame 2 has _History2LumaTex, _History2ChromaTex and
// _History2Weight.
constexpr const char* kHistoryWeightSuffix = "Weight";

// Luminance weights of the grading (Rec. 709), applied to the table's display-encoded colour.
constexpr float kLumaR = 0.2126f;
constexpr float kLumaG = 0.7152f;
// The three weights add up to 1, so a grey keeps its value: 0.5 in each channel has luminance 0.5.
constexpr float kLumaB = 0.0722f;
} // namespace PostProcessing::ShaderNames
