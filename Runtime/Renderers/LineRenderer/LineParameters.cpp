/*
 * Fills, clamps, copies and stores the appearance block of a line renderer. The constructor and
 * the renderer's own reset share one set of defaults, and loading runs the ordinary field list
 * first and then, for older data, rewrites width, colour and shadow bias. Nothing here looks at
 * the holder count, so a caller must already hold the block alone, through Unshare, before it
 * changes a value.
 */
#include "Runtime/Renderers/LineRenderer/LineParameters.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/GradientTransfer.h"

#include <algorithm>
#include <atomic>

namespace LineParametersCpp
{
float NotBelowZero(float value)
{
    // std::max(value, 0.0f) would hand a NaN back unchanged, because NaN < 0 is false.
    return value > 0.0f ? value : 0.0f; // NaN fails the test too
}

// The gradient takes colour and alpha keys as separate lists, so each end's alpha is passed again
// as a key of its own, at times 0 and 1.
void SetTwoKeyGradient(Gradient& gradient, const ColorRGBAf& start, const ColorRGBAf& end)
{
    const GradientColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
    const GradientAlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
    gradient.SetColorKeys(colors, 2);
    gradient.SetAlphaKeys(alphas, 2);
}

ColorRGBAf ToFloatColor(const ColorRGBA32& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
} // namespace LineParametersCpp
using namespace LineParametersCpp;

LineParameters::LineParameters(MemLabelId label) : SharedBlock(label), widthCurve(label)
{
    // The member initializers give the curve no key, so the defaults are set before anyone can
    // read the block.
    Reset();
}

LineParameters* LineParameters::Create(MemLabelId label)
{
    return QUARN_NEW_ARGS(LineParameters, label, label);
}

void LineParameters::Reset()
{
    widthMultiplier = 1.0f;
    // The old keys go first, or they would stay beside the new one. A single key of value 1 makes
    // the width equal the multiplier along the whole strip.
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(AnimationCurve::Key(0.0f, 1.0f));
    SetTwoKeyGradient(colorGradient, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = static_cast<int32_t>(LineAlignment::View);
    textureMode = static_cast<int32_t>(LineTextureMode::Stretch);
    shadowBias = 0.5f;
    generateLightingData = false;
}

void LineParameters::ClampValues()
{
    widthMultiplier = NotBelowZero(widthMultiplier);
    shadowBias = NotBelowZero(shadowBias);
    numCornerVertices = std::clamp(numCornerVertices, 0, kMaxExtraVertices);
    numCapVertices = std::clamp(numCapVertices, 0, kMaxExtraVertices);
}

void LineParameters::CopyContentsFrom(const LineParameters& other)
{
    widthMultiplier = other.widthMultiplier;
    // Assign receives the keys alone, so the curve's infinity modes and rotation order are copied
    // one by one below. A field added to the class needs a line in this method too, or copies lose
    // it.
    widthCurve.Assign(other.widthCurve.GetKeys().data(), other.widthCurve.GetKeys().size());
    widthCurve.m_PreInfinity = other.widthCurve.m_PreInfinity;
    widthCurve.m_PostInfinity = other.widthCurve.m_PostInfinity;
    widthCurve.m_RotationOrder = other.widthCurve.m_RotationOrder;
    colorGradient = other.colorGradient;
    numCornerVertices = other.numCornerVertices;
    numCapVertices = other.numCapVertices;
    alignment = other.alignment;
    textureMode = other.textureMode;
    shadowBias = other.shadowBias;
    generateLightingData = other.generateLightingData;
}

template <class TransferFunction> void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kVersion);
    transfer.Transfer(widthMultiplier, "widthMultiplier");
    transfer.Transfer(widthCurve, "widthCurve");
    transfer.Transfer(colorGradient, "colorGradient");
    transfer.Transfer(numCornerVertices, "numCornerVertices");
    transfer.Transfer(numCapVertices, "numCapVertices");
    transfer.Transfer(alignment, "alignment");
    transfer.Transfer(textureMode, "textureMode");
    transfer.Transfer(shadowBias, "shadowBias");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Align();
    // The upgrade runs after the plain fields, so its values replace what they left.
    if constexpr (TransferFunction::IsSafeReading())
        UpgradeOlderVersions(transfer);
}

template <class TransferFunction> void LineParameters::UpgradeOlderVersions(TransferFunction& transfer)
{
    if (transfer.IsVersionAtMost(1))
    {
        float startWidth = 1.0f;
        float endWidth = 1.0f;
        ColorRGBA32 startColor(255, 255, 255, 255);
        ColorRGBA32 endColor(255, 255, 255, 255);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
        const float larger = std::max(startWidth, endWidth);
        // The multiplier is at least 1, so the divisions below never divide by zero. Widths 2 and
        // 0.5 give multiplier 2 and keys 1 and 0.25; widths 0.2 and 0.4 give multiplier 1 and keep
        // their values as keys.
        widthMultiplier = larger > 1.0f ? larger : 1.0f;
        widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
        widthCurve.AddKey(AnimationCurve::Key(0.0f, startWidth / widthMultiplier));
        widthCurve.AddKey(AnimationCurve::Key(1.0f, endWidth / widthMultiplier));
        SetTwoKeyGradient(colorGradient, ToFloatColor(startColor), ToFloatColor(endColor));
    }
    // Version 1 data passes through this step as well; both older versions end with no bias
    // instead of the default 0.5.
    if (transfer.IsVersionAtMost(2))
        shadowBias = 0.0f;
}

QUARN_INSTANTIATE_TRANSFER(LineParameters)
