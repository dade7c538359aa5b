#pragma once
// What the image blitter's row stage passes around: an image as the blitter hands it in, the job
// of one row (for a scaling kernel or a format converter), and the functions that run rows.
// Plain data; any thread, each job on one thread.
#include <cstdint>

struct ImageReference
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowPitch = 0; // bytes from one row to the next
    uint8_t* data = nullptr;
};

struct BlitterRowJob
{
    uint8_t* dst = nullptr;
    const uint8_t* src0 = nullptr; // the source row at or above the sample position
    const uint8_t* src1 = nullptr; // bilinear: the row below src0 (src0 itself at the last row)
    uint8_t dstBytesPerPixel = 0;
    uint8_t srcBytesPerPixel = 0;
    uint32_t count = 0;        // destination pixels
    uint32_t srcWidth = 0;     // pixels of a source row
    uint32_t x = 0;            // 16.16 source x of the first destination pixel
    uint32_t xStep = 0;        // 16.16 source step per destination pixel
    uint32_t yWeight = 0;      // integer kernels: src1's weight, 0..65535
    float yWeightFloat = 0.0f; // float kernels: src1's weight, 0..1
};

using BlitterRowRoutine = void (*)(const BlitterRowJob& job, const void* data);

// One cell of the blitter's conversion matrix, or a scaling kernel: the scalar routine and an
// optional vector variant that converts whole blocks of `block` pixels, gives the scalar bytes
// exactly, and may touch up to `slack` bytes past the last pixel it is given.
struct BlitterConverterEntry
{
    BlitterRowRoutine scalar = nullptr;
    BlitterRowRoutine vector = nullptr;
    uint8_t block = 0;
    uint8_t slack = 0;
    const void* data = nullptr; // handed to both routines

    bool IsValid() const { return scalar != nullptr; }
};

// A row converter: the function to call with a row job and its context.
struct BlitterRowConverter
{
    BlitterRowRoutine function = nullptr;
    const void* data = nullptr;
    bool IsValid() const { return function != nullptr; }
    void Run(const BlitterRowJob& job) const { function(job, data); }
};

// BlitterVectorRow with the entry as context when it has a vector variant, else the scalar
// routine with its own data. The entry must outlive the converter.
BlitterRowConverter MakeBlitterRowConverter(const BlitterConverterEntry& entry);
// Runs the vector variant on whole blocks, keeping back enough pixels that it never touches bytes
// past the row, and the scalar routine on the rest. The context is the BlitterConverterEntry.
void BlitterVectorRow(const BlitterRowJob& job, const void* entry);
