/*
 * Drives a subclass's hash functions for whole buffers and for messages fed block by block. Both
 * ways pass bytes to HashCore and end in Finish, which stores the digest and readies the object
 * for the next message. Callers get copies, so changing a returned array leaves the stored digest
 * intact.
 */
#include "StandIns/ScriptRuntime/HashAlgorithm.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstring>

namespace System::Security::Cryptography
{
using ScriptRuntime::Ref;

namespace HashAlgorithmCpp
{
Ref<Array<uint8_t>> CopyOf(const uint8_t* bytes, int32_t count)
{
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(count);
    if (count > 0)
        std::memcpy(copy->Data(), bytes, static_cast<size_t>(count));
    return copy;
}
} // namespace HashAlgorithmCpp

Ref<Array<uint8_t>> HashAlgorithm::Finish()
{
    // The digest must be taken before Initialize, which readies the subclass for another message.
    m_HashValue = HashFinal();
    m_State = 0;
    Initialize();
    return m_HashValue;
}

Ref<Array<uint8_t>> HashAlgorithm::ComputeHash(Ref<Array<uint8_t>> buffer)
{
    // Tested here because the length is read before the other overload can check the buffer.
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    return ComputeHash(buffer, 0, buffer->Length());
}

Ref<Array<uint8_t>> HashAlgorithm::ComputeHash(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    IO::Detail::CheckBufferRange(buffer, offset, count);
    HashCore(buffer, offset, count);
    Ref<Array<uint8_t>> hash = Finish();
    return HashAlgorithmCpp::CopyOf(hash->Data(), hash->Length());
}

int32_t HashAlgorithm::TransformBlock(Ref<Array<uint8_t>> inputBuffer, int32_t inputOffset, int32_t inputCount,
                                      Ref<Array<uint8_t>> outputBuffer, int32_t outputOffset)
{
    IO::Detail::CheckBufferRange(inputBuffer, inputOffset, inputCount);
    // Both ranges are checked before hashing, so a bad output range leaves the running hash
    // untouched.
    if (!outputBuffer.IsNull())
        IO::Detail::CheckBufferRange(outputBuffer, outputOffset, inputCount);
    // From here get_Hash raises until Finish sets the state back to 0.
    m_State = 1;
    HashCore(inputBuffer, inputOffset, inputCount);
    // Copying onto the same place is skipped. Other ranges of one array may overlap, such as 8
    // bytes from offset 0 to 4, hence memmove, and hashing comes first because the copy may
    // overwrite input.
    if (!outputBuffer.IsNull() && (outputBuffer.Get() != inputBuffer.Get() || outputOffset != inputOffset))
        std::memmove(outputBuffer->Data() + outputOffset, inputBuffer->Data() + inputOffset,
                     static_cast<size_t>(inputCount));
    return inputCount;
}

Ref<Array<uint8_t>> HashAlgorithm::TransformFinalBlock(Ref<Array<uint8_t>> inputBuffer, int32_t inputOffset,
                                                       int32_t inputCount)
{
    IO::Detail::CheckBufferRange(inputBuffer, inputOffset, inputCount);
    HashCore(inputBuffer, inputOffset, inputCount);
    Finish();
    return HashAlgorithmCpp::CopyOf(inputBuffer->Data() + inputOffset, inputCount);
}

Ref<Array<uint8_t>> HashAlgorithm::get_Hash()
{
    if (m_State != 0)
        ScriptRuntime::RaiseNew<CryptographicUnexpectedOperationException>(
            "Hash must be finalized before the hash value is retrieved.");
    // Null before the first finished hash and after Dispose.
    return m_HashValue.IsNull() ? Ref<Array<uint8_t>>()
                                : HashAlgorithmCpp::CopyOf(m_HashValue->Data(), m_HashValue->Length());
}
} // namespace System::Security::Cryptography
