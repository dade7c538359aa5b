#pragma once
// A colour gradient over [0, 1]: up to eight colour keys and up to eight alpha keys with times
// stored as 16-bit fractions, blended linearly or held (fixed mode). Used by particle colour
// modules, trails, lines and the script API. Plain value object; the owner says which thread edits it.
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>

// The script's key records.
struct GradientColorKey
{
    ColorRGBAf color;
    float time = 0.0f;
};

struct GradientAlphaKey
{
    float alpha = 1.0f;
    float time = 0.0f;
};

enum class GradientMode : int32_t
{
    Blend = 0,  // linear between keys
    Fixed = 1,  // hold the colour of the first key at or after the time
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;
    // Key times are fractions of this: 0..65535 for 0..1.
    static constexpr float kTimeScale = 65535.0f;

    // Colour key i uses r, g, b of entry i; alpha key i uses a of entry i.
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorKeyTimes[kMaxKeys];
    uint16_t m_AlphaKeyTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;

    // White at every time: two colour and two alpha keys at 0 and 1, blend mode.
    Gradient();

    // At most eight keys are kept; they are sorted by time. Fewer than two keys become two keys of
    // the same colour at times 0 and 1 (with none, entry 0 keeps its previous colour).
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);

    // After reading serialized data: a count below 2 becomes two keys of entry 0's value at 0 and 1.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Key time t in [0, 1] as stored: round(clamp(t, 0, 1) * 65535).
    static uint16_t TimeToKeyTime(float t);

    // Equal modes, key counts, key times in use, and the entries in use bitwise equal.
    friend bool operator==(const Gradient& a, const Gradient& b);
};
