#pragma once
// MinMaxGradient: the colour counterpart of MinMaxCurve. A constant colour, a gradient over
// normalised time, a random blend between two colours or two gradients, or a colour picked at a
// random time of one gradient. Gradients are allocated when a gradient mode first needs them and
// stay until the value dies. Plain value owned by its holder; edited on the main thread while no
// update job reads it.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/OptimizedGradient.h"
#include "Runtime/BaseClasses/Serialize/Transfer/GradientTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <cstdint>

enum class MinMaxGradientState : uint16_t
{
    Color = 0,
    Gradient = 1,
    TwoColors = 2,
    TwoGradients = 3,
    RandomColor = 4,
};

class MinMaxGradient
{
public:
    explicit MinMaxGradient(MemLabelId label = kMemParticles);
    MinMaxGradient(const MinMaxGradient& other);
    MinMaxGradient& operator=(const MinMaxGradient& other);
    ~MinMaxGradient();

    // Both colours white, existing gradients back to the default white gradient, then SetMode.
    void Reset(MinMaxGradientState state);
    // Stores the mode and makes the gradients it uses.
    void SetMode(MinMaxGradientState state);
    MinMaxGradientState GetMode() const { return m_State; }

    ::Gradient& EnsureMaxGradient();
    ::Gradient& EnsureMinGradient();
    const ::Gradient* GetMaxGradient() const { return m_MaxGradient; }
    const ::Gradient* GetMinGradient() const { return m_MinGradient; }

    const ColorRGBAf& GetMinColor() const { return m_MinColor; }
    const ColorRGBAf& GetMaxColor() const { return m_MaxColor; }
    void SetMinColor(const ColorRGBAf& color) { m_MinColor = color; }
    void SetMaxColor(const ColorRGBAf& color) { m_MaxColor = color; }

    // The precomputed forms the colour modules interpolate: the max gradient in the first for
    // Gradient, RandomColor and TwoGradients, the min gradient in the second for TwoGradients;
    // nothing is written in the colour modes.
    void BuildPrecomputed(OptimizedGradient* first, OptimizedGradient* second) const;

    // The 32-bit colour at normalised time t with random factor r in [0, 1).
    ColorRGBA32 Evaluate(float t, float random) const;
    // The same for the colour modules and the renderer, except that two gradients blend in 255ths
    // with rounding: w = trunc(255 r), a + floor(((b - a) w + 128) / 256).
    ColorRGBA32 EvaluateColor32(float t, float random) const;

    // From the script structure: the mode, then what it uses. A null script gradient (or one without
    // its native) gives the default white gradient; colours the mode leaves unused are kept.
    void SetFromScript(const QuarnEngine::ParticleSystem::MinMaxGradient& value);
    // A script structure holding what the mode uses, each gradient a new script Gradient owning a
    // copy; the rest stays zero or null.
    QuarnEngine::ParticleSystem::MinMaxGradient ToScript() const;

    // Color white under the particle label, for script getters of a module with no system behind it.
    static const MinMaxGradient& SharedDefault();

    // Version 2: "minMaxState" ("UInt16", then padding to 4), "minColor", "maxColor", "maxGradient"
    // and "minGradient". Version 1 stored the colours as bytes. Gradients the mode leaves unused are
    // read into temporaries and written as default gradients.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ::Gradient* CreateGradient(const char* file, int line);

    MemLabelId m_Label;
    ::Gradient* m_MinGradient = nullptr;
    ::Gradient* m_MaxGradient = nullptr;
    ColorRGBAf m_MinColor;
    ColorRGBAf m_MaxColor;
    MinMaxGradientState m_State = MinMaxGradientState::Color;
};

// A gradient's colour at normalised time t, 8 bits a channel.
ColorRGBA32 EvaluateGradient(const ::Gradient& gradient, float t);

template <> struct TransferValueTraits<MinMaxGradient> : DefaultTransferTraits<MinMaxGradient>
{
    static constexpr bool kMayHoldReferences = false;
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> static void Transfer(MinMaxGradient& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// A stored mode past the known ones (damaged data) reads as Color.
MinMaxGradientState MinMaxGradientStateFromStored(uint16_t stored);

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint16_t state = static_cast<uint16_t>(m_State);
    transfer.Transfer(state, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReadingAny())
        m_State = MinMaxGradientStateFromStored(state);
    if (transfer.IsVersionAtMost(1))
    {
        // Absent byte colours of version 1 are opaque white.
        m_MinColor = m_MaxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        TransferByteColor(m_MinColor, "minColor", transfer);
        TransferByteColor(m_MaxColor, "maxColor", transfer);
    }
    else
    {
        transfer.Transfer(m_MinColor, "minColor");
        transfer.Transfer(m_MaxColor, "maxColor");
    }
    const bool usesMax = m_State == MinMaxGradientState::Gradient || m_State == MinMaxGradientState::TwoGradients ||
                         m_State == MinMaxGradientState::RandomColor;
    const bool usesMin = m_State == MinMaxGradientState::TwoGradients;
    ::Gradient scratchMax;
    ::Gradient scratchMin;
    if constexpr (TransferFunction::IsWriting())
    {
        transfer.Transfer(usesMax && m_MaxGradient != nullptr ? *m_MaxGradient : scratchMax, "maxGradient");
        transfer.Transfer(usesMin && m_MinGradient != nullptr ? *m_MinGradient : scratchMin, "minGradient");
    }
    else
    {
        transfer.Transfer(usesMax ? EnsureMaxGradient() : scratchMax, "maxGradient");
        transfer.Transfer(usesMin ? EnsureMinGradient() : scratchMin, "minGradient");
    }
}
