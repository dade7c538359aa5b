#pragma once
// System.Security.Cryptography.HashAlgorithm, the class library's base of hash functions: the one-shot
// ComputeHash and the streaming TransformBlock / TransformFinalBlock both feed HashCore and finish with
// HashFinal, which a subclass implements (with Initialize, which readies it for the next message; the
// base calls it after each finished hash). One thread at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdint>

namespace System::Security::Cryptography
{
class CryptographicException : public SystemException
{
    SCRIPT_CLASS(CryptographicException, SystemException)
};

class CryptographicUnexpectedOperationException : public CryptographicException
{
    SCRIPT_CLASS(CryptographicUnexpectedOperationException, CryptographicException)
};

class HashAlgorithm : public Object, public IDisposable
{
    SCRIPT_CLASS(HashAlgorithm, Object)

public:
    // The digest of the whole buffer (or of count bytes from offset); null raises ArgumentNullException,
    // a bad range ArgumentOutOfRangeException or ArgumentException.
    ScriptRuntime::Ref<Array<uint8_t>> ComputeHash(ScriptRuntime::Ref<Array<uint8_t>> buffer);
    ScriptRuntime::Ref<Array<uint8_t>> ComputeHash(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset,
                                                   int32_t count);
    // Hashes the block and copies it to outputBuffer at outputOffset (when given); returns inputCount.
    int32_t TransformBlock(ScriptRuntime::Ref<Array<uint8_t>> inputBuffer, int32_t inputOffset, int32_t inputCount,
                           ScriptRuntime::Ref<Array<uint8_t>> outputBuffer, int32_t outputOffset);
    // Hashes the last block and finishes (get_Hash); returns a copy of the block.
    ScriptRuntime::Ref<Array<uint8_t>> TransformFinalBlock(ScriptRuntime::Ref<Array<uint8_t>> inputBuffer,
                                                           int32_t inputOffset, int32_t inputCount);
    // The last finished digest (a copy); while a message is in progress, CryptographicUnexpectedOperation.
    ScriptRuntime::Ref<Array<uint8_t>> get_Hash();
    int32_t get_HashSize() { return m_HashSizeValue; }
    void Clear() { Dispose(); }
    void Dispose() override { m_HashValue = ScriptRuntime::Ref<Array<uint8_t>>(); }

    virtual void Initialize() = 0;
    virtual void HashCore(ScriptRuntime::Ref<Array<uint8_t>> array, int32_t ibStart, int32_t cbSize) = 0;
    virtual ScriptRuntime::Ref<Array<uint8_t>> HashFinal() = 0;

    int32_t m_HashSizeValue = 0; // bits
    ScriptRuntime::Ref<Array<uint8_t>> m_HashValue;
    int32_t m_State = 0; // 1 while a message is in progress

private:
    ScriptRuntime::Ref<Array<uint8_t>> Finish();
};
} // namespace System::Security::Cryptography
