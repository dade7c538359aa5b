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

struct ImageRowJob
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

using ImageRowKernel = void (*)(const ImageRowJob& job, const void* data);

// A row function, optionally with a wide variant that works in blocks of blockSize pixels and may
// touch up to overReadMargin bytes past the last pixel it is given.
struct ImageRowFunction
{
    ImageRowKernel scalar = nullptr;
    ImageRowKernel wide = nullptr;
    uint8_t blockSize = 0;
    uint8_t overReadMargin = 0;
    const void* data = nullptr; // handed to both variants

    bool IsValid() const { return scalar != nullptr; }
};

struct ImageRowRunner
{
    ImageRowKernel function = nullptr;
    const void* data = nullptr;
    void Run(const ImageRowJob& job) const { function(job, data); }
};

// RunRowInBlocks with rowFunction as its data when there is a wide variant, else the scalar
// function itself. rowFunction must outlive the runner.
ImageRowRunner MakeRowRunner(const ImageRowFunction& rowFunction);
// Runs the wide variant on whole blocks, keeping back enough pixels that it never touches bytes
// past the row, and the scalar variant on the rest. data is the ImageRowFunction.
void RunRowInBlocks(const ImageRowJob& job, const void* rowFunction);
