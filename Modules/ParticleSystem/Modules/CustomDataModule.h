#pragma once
// CustomDataModule: two custom per-particle data streams of four floats, each filled every update
// from up to four curves (a vector) or from a colour setting; scripts read and write the streams, and
// custom vertex streams carry them to the shaders. One instance in every system's module block; its
// settings are read by the system's update job while no transfer or script writes them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class Gradient;
struct ParticleSystemParticles;

enum class CustomDataMode : int32_t
{
    Disabled = 0,
    Vector = 1,
    Color = 2,
};

namespace CustomDataModuleRandom
{
// Curve j of stream s draws with kVector + 4 s + j; stream s's colour with kColor - s.
constexpr uint32_t kVector = 0x73A7F7BBu;
constexpr uint32_t kColor = 0x73A7F7BAu;
} // namespace CustomDataModuleRandom

// A gradient's colour at t in floats, by its own blend or fixed rule.
ColorRGBAf EvaluateGradientFloat(const ::Gradient& gradient, float t);

class CustomDataModule final : public ParticleSystemModule
{
public:
    static constexpr int kStreamCount = 2;
    static constexpr int kComponentCount = 4;

    explicit CustomDataModule(MemLabelId label);

    // Disabled; both streams off with four components, every curve constant 0, the colours white.
    void Reset() override;

    // No version: "enabled", then per stream "mode%d", "vectorComponentCount%d", "color%d" and
    // "vector%d_%d". The mode is kept in 0..2 and the component count in 1..4.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "CustomDataModule"; }

    CustomDataMode GetMode(int stream) const { return static_cast<CustomDataMode>(mode[stream]); }
    // Whether the stream's arrays are needed (the module on and the stream not off).
    bool UsesStream(int stream) const { return GetEnabled() && GetMode(stream) != CustomDataMode::Disabled; }

    // Writes the streams, stream 0 then 1: a vector stream its first vectorComponentCount components
    // for [from, to); a colour stream all four for every particle of the buffer.
    void Update(ParticleSystemParticles& particles, size_t from, size_t to) const;

    int32_t mode[kStreamCount] = {0, 0};
    int32_t vectorComponentCount[kStreamCount] = {kComponentCount, kComponentCount};
    MinMaxCurve vector[kStreamCount][kComponentCount];
    MinMaxGradient color[kStreamCount];

private:
    void ClampSettings(int stream);
    void UpdateVector(ParticleSystemParticles& particles, int stream, size_t from, size_t to) const;
    void UpdateColor(ParticleSystemParticles& particles, int stream) const;
};

template <class TransferFunction> void CustomDataModule::Transfer(TransferFunction& transfer)
{
    // The stored names, "mode%d", "vectorComponentCount%d", "color%d" and "vector%d_%d".
    static constexpr const char* kModeNames[kStreamCount] = {"mode0", "mode1"};
    static constexpr const char* kCountNames[kStreamCount] = {"vectorComponentCount0", "vectorComponentCount1"};
    static constexpr const char* kColorNames[kStreamCount] = {"color0", "color1"};
    static constexpr const char* kVectorNames[kStreamCount][kComponentCount] = {
        {"vector0_0", "vector0_1", "vector0_2", "vector0_3"}, {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};
    TransferEnabled(transfer);
    for (int s = 0; s < kStreamCount; ++s)
    {
        transfer.Transfer(mode[s], kModeNames[s]);
        transfer.Transfer(vectorComponentCount[s], kCountNames[s]);
        ClampSettings(s);
        transfer.Transfer(color[s], kColorNames[s]);
        for (int j = 0; j < kComponentCount; ++j)
        {
            transfer.Transfer(vector[s][j], kVectorNames[s][j]);
            vector[s][j].SetPolynomialValid(vector[s][j].RebuildOptimizedCurves());
        }
    }
}
