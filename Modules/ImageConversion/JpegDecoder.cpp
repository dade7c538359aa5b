/*
 * Decodes JPEG data in two steps, the header at Init and the rows in one Decode call, on libjpeg
 * state kept on the heap between them. The library pulls bytes through a source manager that calls
 * back into the decoder's read function. A fatal library error formats its message and jumps back
 * to the setjmp of the step that is running, which then returns false. Both a failed header and a
 * finished Decode release the state, so a decoder yields at most one image.
 */
#include "Modules/ImageConversion/ImageDecoder.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

namespace JpegDecoderCpp
{
constexpr size_t kSourceBufferBytes = 65536;
// The end-of-image marker a short refill gets after its bytes.
constexpr JOCTET kEndOfImage[2] = {0xFF, 0xD9};

// The library only knows the jpeg_error_mgr, and OnError casts that pointer back to the whole
// struct, so library must stay the first member.
struct ErrorManager
{
    jpeg_error_mgr library;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// FillBuffer casts the library's src pointer back to this struct, so library must stay first. The
// buffer has two bytes more than a full read, so a read of 65535 bytes still has room for both
// marker bytes.
struct Source
{
    jpeg_source_mgr library;
    ImageDecoder* decoder;
    JOCTET buffer[kSourceBufferBytes + sizeof(kEndOfImage)];
};

// The source pointer in info refers to the source member beside it, so a State must stay at one
// address while in use.
struct State
{
    jpeg_decompress_struct info;
    Source source;
};

// Failures are reported by the caller's result (LoadImage falls back to its placeholder); the message
// stays with the decoder.
[[noreturn]] void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Corrupt data the library recovers from is decoded as it comes.
void OnMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}

// An exhausted source yields only the two marker bytes, so the library gets input on every call
// and TRUE is the only result.
boolean FillBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    size_t read = source->decoder->ReadSource(source->buffer, kSourceBufferBytes);
    if (read < kSourceBufferBytes)
    {
        source->buffer[read] = kEndOfImage[0];
        source->buffer[read + 1] = kEndOfImage[1];
        read += sizeof(kEndOfImage);
    }
    source->library.next_input_byte = source->buffer;
    source->library.bytes_in_buffer = read;
    return TRUE;
}

// Skips across refills. With 100 bytes buffered and a skip of 70000, 69900 remain after the first
// buffer and 4364 after a full refill of 65536, which are then taken from the next one. Past the
// end each refill still brings two bytes, so the loop ends.
void SkipData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source.bytes_in_buffer)
    {
        remaining -= source.bytes_in_buffer;
        FillBuffer(info);
    }
    source.next_input_byte += remaining;
    source.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

bool ReadHeader(State& state, ErrorManager& errors)
{
    if (setjmp(errors.jump))
        return false;
    // Creating the decompressor clears the struct except for a few fields such as err, so the
    // source may only be attached afterwards.
    jpeg_create_decompress(&state.info);
    state.source.library.init_source = InitSource;
    state.source.library.fill_input_buffer = FillBuffer;
    state.source.library.skip_input_data = SkipData;
    state.source.library.resync_to_restart = jpeg_resync_to_restart;
    state.source.library.term_source = TermSource;
    // An empty buffer makes the library call FillBuffer for its first byte.
    state.source.library.bytes_in_buffer = 0;
    state.source.library.next_input_byte = nullptr;
    state.info.src = &state.source.library;
    return jpeg_read_header(&state.info, TRUE) == JPEG_HEADER_OK && state.info.image_height != 0;
}

// The JCS_EXT spaces are libjpeg-turbo's extensions; those with an alpha channel fill it with 255.
bool ColorSpaceOf(int32_t targetFormat, J_COLOR_SPACE& space)
{
    switch (targetFormat)
    {
        case kTexFormatRGB24:
            space = JCS_EXT_RGB;
            return true;
        case kTexFormatRGBA32:
            space = JCS_EXT_RGBA;
            return true;
        case kTexFormatARGB32:
            space = JCS_EXT_ARGB;
            return true;
        case kTexFormatBGR24:
            space = JCS_EXT_BGR;
            return true;
        case kTexFormatBGRA32:
            space = JCS_EXT_BGRA;
            return true;
        default:
            return false;
    }
}

bool ReadRows(State& state, ErrorManager& errors, uint8_t* pixels, size_t rowBytes, bool flip, J_COLOR_SPACE space)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_decompress_struct& info = state.info;
    // The output colour space must be set between reading the header and starting, because the
    // start derives output_components from it.
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    const JDIMENSION width = info.image_width;
    const JDIMENSION height = info.image_height;
    // The rows were made for the header's size; a scaled or wider output would not fit them.
    if (info.output_width != width || info.output_height != height ||
        static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components) > rowBytes)
        return false;
    while (info.output_scanline < height)
    {
        const JDIMENSION line = info.output_scanline;
        JSAMPROW row = pixels + rowBytes * (flip ? height - 1 - line : line);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}
} // namespace JpegDecoderCpp

JpegDecoder::JpegDecoder() = default;

JpegDecoder::~JpegDecoder()
{
    Release();
}

// Can be called repeatedly, since the pointers end up null. The decompressor goes before the error
// manager because its err field points there.
void JpegDecoder::Release()
{
    using namespace JpegDecoderCpp;
    if (m_Decompressor != nullptr)
    {
        auto* state = static_cast<State*>(m_Decompressor);
        jpeg_destroy_decompress(&state->info);
        delete state;
    }
    delete static_cast<ErrorManager*>(m_Errors);
    m_Decompressor = nullptr;
    m_Errors = nullptr;
}

void JpegDecoder::ReadHeader()
{
    using namespace JpegDecoderCpp;
    auto* state = new State{};
    auto* errors = new ErrorManager{};
    m_Decompressor = state;
    m_Errors = errors;
    // The standard handlers are filled in first and two of them replaced. err must be set before
    // the decompressor is created, as creation can already report an error.
    state->info.err = jpeg_std_error(&errors->library);
    errors->library.error_exit = OnError;
    errors->library.emit_message = OnMessage;
    state->source.decoder = this;
    // The qualified name is needed because the member ReadHeader hides the namespace's function.
    if (!JpegDecoderCpp::ReadHeader(*state, *errors))
    {
        m_Failed = true;
        Release();
        return;
    }
    m_Width = state->info.image_width;
    m_Height = state->info.image_height;
}

// Uses up the decoder whatever the outcome: a second call finds no decompressor, returns false and
// marks the decoder failed, so its size then reads 0 x 0.
bool JpegDecoder::Decode(uint8_t* pixels, size_t rowBytes, bool flip, int32_t targetFormat)
{
    using namespace JpegDecoderCpp;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    const bool decoded = !m_Failed && m_Decompressor != nullptr && pixels != nullptr && ColorSpaceOf(targetFormat, space) &&
                         ReadRows(*static_cast<State*>(m_Decompressor), *static_cast<ErrorManager*>(m_Errors), pixels,
                                  rowBytes, flip, space);
    Release();
    m_Failed = !decoded;
    return decoded;
}
