#pragma once
// Converts rows of pixels between texture formats for the image blitter. A pair of formats has a
// direct (one-step) conversion when the formats are equal or one of them is a hub (5 for the 8-bit
// formats, 20 for the high-precision ones, each hub reaching every format); other pairs go through
// an intermediate row in format 20 (both formats high precision) or 5. Built and run by one thread.
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The direct row conversion from src to dst (the row job's src0 to dst, count pixels), or an
// invalid function when the pair has no direct path.
ImageRowFunction CopyConvertRowFunction(int32_t srcFormat, int32_t dstFormat);

class ImageConverter
{
public:
    ImageConverter() = default;
    // Holds runners that point at its own row functions: never copied or moved once built.
    ImageConverter(const ImageConverter&) = delete;
    ImageConverter& operator=(const ImageConverter&) = delete;

    // False, with "Remapping between formats %d -> %d is not supported" logged, when no path exists.
    bool Build(int32_t srcFormat, int32_t dstFormat);
    bool IsTwoStep() const { return m_TwoStep; }
    int32_t GetIntermediateFormat() const { return m_IntermediateFormat; }

    // One-step: the first runner on the job. Two-step: src0 into the intermediate row (sized for
    // count pixels), then the intermediate row into dst.
    void Run(const ImageRowJob& job);

private:
    bool m_TwoStep = false;
    ImageRowFunction m_First;
    ImageRowFunction m_Second;
    ImageRowRunner m_FirstRunner;
    ImageRowRunner m_SecondRunner;
    int32_t m_IntermediateFormat = 0;
    uint8_t m_IntermediateBytesPerPixel = 0;
    dynamic_array<uint8_t> m_Intermediate{kMemTempAlloc};
};

inline void RunConverter(ImageConverter& converter, const ImageRowJob& job)
{
    converter.Run(job);
}
