/*
 * Moves bytes from input to output through one reused buffer.
 */
#include "Libraries/StandardScripts/Codecs/StreamExtensions.h"

namespace Ostrevan
{
void StreamExtensions::CopyTo(Ref<System::IO::Stream> input, Ref<System::IO::Stream> output)
{
    if (input.IsNull())
        ScriptRuntime::ThrowArgumentNull("input");
    if (output.IsNull())
        ScriptRuntime::ThrowArgumentNull("output");
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(kCopyBufferBytes);
    for (;;)
    {
        // A short read does not end the copy: 20000 bytes may come as 8192, 8192 and 3616. Just
        // the bytes read are written, as the rest of the buffer can be stale.
        const int32_t read = input->Read(buffer, 0, kCopyBufferBytes);
        if (read == 0)
            return;
        output->Write(buffer, 0, read);
    }
}
} // namespace Ostrevan
