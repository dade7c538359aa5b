#pragma once
// The stack's shaders with their keywords and properties, as the effects set them and our GLSL ES
// shaders declare them; one table both sides read.
namespace PostProcessing::ShaderNames
{
constexpr const char* kUberShader = "Hidden/Post FX/Uber Shader";
constexpr const char* kLutGenerator = "Hidden/Post FX/Lut Generator";
constexpr const char* kBlit = "Hidden/Post FX/Blit";
// The copy's and the uber pass's source.
constexpr const char* kMainTex = "_MainTex";

// Uber keywords.
constexpr const char* kColorGrading = "COLOR_GRADING";
constexpr const char* kColorGradingLogView = "COLOR_GRADING_LOG_VIEW";
constexpr const char* kGammaSpace = "COLORSPACE_GAMMA";
// Generator keywords.
constexpr const char* kTonemappingFilmic = "TONEMAPPING_FILMIC";
constexpr const char* kTonemappingNeutral = "TONEMAPPING_NEUTRAL";

// Uber properties.
constexpr const char* kAutoExposure = "_AutoExposure";
constexpr const char* kLogLut = "_LogLut";
constexpr const char* kLogLutParams = "_LogLut_Params";
constexpr const char* kExposureEV = "_ExposureEV";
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

// Luminance weights of the grading (Rec. 709), applied to the table's display-encoded colour.
constexpr float kLumaR = 0.2126f;
constexpr float kLumaG = 0.7152f;
constexpr float kLumaB = 0.0722f;
} // namespace PostProcessing::ShaderNames
