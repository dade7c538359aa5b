/*
 * Computes MD5 digests by driving an Mbed TLS context kept in the provider's own opaque storage.
 * Initialize starts a hash, HashCore feeds it bytes and HashFinal writes out the digest. A started
 * flag tells whether the storage holds a live context, so an object whose constructor never ran is
 * started on first use, and the destructor frees only what was set up.
 */
#include "StandIns/ScriptRuntime/MD5.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <mbedtls/md5.h>

namespace System::Security::Cryptography
{
using ScriptRuntime::Ref;

namespace MD5Cpp
{
mbedtls_md5_context* ContextOf(unsigned char* storage)
{
    return reinterpret_cast<mbedtls_md5_context*>(storage);
}
// Mbed TLS's MD5 steps fail only on hardware back ends; a failure there would give a wrong digest.
void Check(int result)
{
    if (result != 0)
        ScriptRuntime::RaiseNew<CryptographicException>("The MD5 provider failed.");
}
} // namespace MD5Cpp

void MD5::Ctor()
{
    HashAlgorithm::Ctor();
    m_HashSizeValue = 128;
}

Ref<MD5> MD5::Create()
{
    return ScriptRuntime::New<MD5CryptoServiceProvider>();
}

MD5CryptoServiceProvider::~MD5CryptoServiceProvider()
{
    if (m_Started)
        mbedtls_md5_free(MD5Cpp::ContextOf(m_Context));
}

void MD5CryptoServiceProvider::Ctor()
{
    static_assert(sizeof(m_Context) >= sizeof(mbedtls_md5_context) && alignof(mbedtls_md5_context) <= 8,
                  "the opaque storage holds the Mbed TLS context");
    MD5::Ctor();
    Initialize();
}

void MD5CryptoServiceProvider::Initialize()
{
    mbedtls_md5_context* context = MD5Cpp::ContextOf(m_Context);
    // Restarting releases the earlier context before init overwrites it.
    if (m_Started)
        mbedtls_md5_free(context);
    mbedtls_md5_init(context);
    // Set before the start is checked, so that a failing start still leaves a context the
    // destructor will free.
    m_Started = true;
    MD5Cpp::Check(mbedtls_md5_starts_ret(context));
}

void MD5CryptoServiceProvider::HashCore(Ref<Array<uint8_t>> array, int32_t ibStart, int32_t cbSize)
{
    if (!m_Started)
        Initialize(); // made without its script constructor
    MD5Cpp::Check(mbedtls_md5_update_ret(MD5Cpp::ContextOf(m_Context), array->Data() + ibStart,
                                         static_cast<size_t>(cbSize)));
}

Ref<Array<uint8_t>> MD5CryptoServiceProvider::HashFinal()
{
    if (!m_Started)
        Initialize();
    // 16 bytes are the 128 bits announced in m_HashSizeValue. Once finished, the context needs
    // Initialize before it can take another hash.
    Ref<Array<uint8_t>> digest = Array<uint8_t>::New(16);
    MD5Cpp::Check(mbedtls_md5_finish_ret(MD5Cpp::ContextOf(m_Context), digest->Data()));
    return digest;
}
} // namespace System::Security::Cryptography
