/*
 * Implements keys, certificate lists, PEM decoding, digests and random bytes on top of Mbed TLS.
 * Operations that take an error state do nothing when it is unusable and report failures through
 * it, keeping the library's own number where there is one. PEM input is normally decoded to DER
 * and handed to the DER functions, so both forms end in the same parser. Keys and lists made here
 * are owned by the caller and go back through their Free functions, while a TLSRef is just an
 * address that owns nothing. One shared state supplies the default CA list and the random
 * generator.
 */
#include "Modules/TLS/Mbedtls.h"

#include "Modules/TLS/TemporaryBuffer.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/Base64.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/x509_crt.h>

#include <cstring>
#include <string_view>

namespace MbedtlsCpp
{
// Handed to the key parser when the caller gives none: an encrypted key then fails as a password
// mismatch instead of being read with an empty password.
constexpr char kPlaceholderPassword[] = "5b0f9d2e-7c41-4a83-b6e5-19d3c0a27f48";
static_assert(sizeof(kPlaceholderPassword) - 1 == 36, "a GUID's text form");

constexpr size_t kKeyExportScratch = 5679; // room for a 4096-bit RSA key's DER
constexpr size_t kHeapTextFrom = 2000;
constexpr std::string_view kPemBegin = "-----BEGIN ";
// The leading line break is part of the marker, so a found position is the end of the body and the
// dashes stay outside it.
constexpr std::string_view kPemEnd = "\n-----END ";

// The generator keeps a pointer to the entropy context beside it. The entropy is therefore
// initialised before seeding and freed after the generator, and the struct must not be copied or
// moved.
struct TLSSharedState
{
    TLSSharedState()
    {
        mbedtls_x509_crt_init(&defaultCAList);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&generator);
        seedError = mbedtls_ctr_drbg_seed(&generator, mbedtls_entropy_func, &entropy, nullptr, 0);
    }
    ~TLSSharedState()
    {
        mbedtls_ctr_drbg_free(&generator);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&defaultCAList);
    }
    TLSSharedState(const TLSSharedState&) = delete;
    TLSSharedState& operator=(const TLSSharedState&) = delete;

    mbedtls_x509_crt defaultCAList;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context generator;
    // Kept because a constructor cannot return it; DrawShared reports it at every draw.
    int seedError = 0;
};

constinit RuntimeStatic<TLSSharedState> s_Shared(kMemTLS);

// The generator's own mutex serialises the draws of all threads.
int DrawShared(void* context, unsigned char* output, size_t length)
{
    TLSSharedState* shared = static_cast<TLSSharedState*>(context);
    // A generator that was never seeded must not hand out bytes, so each draw fails with the
    // seeding error instead.
    if (shared->seedError != 0)
        return shared->seedError;
    return mbedtls_ctr_drbg_random(&shared->generator, output, length);
}

// A plain cast without a check: callers have to rule out 0 and kTLSInvalidHandle first.
mbedtls_x509_crt* CertificateOf(TLSRef reference)
{
    return reinterpret_cast<mbedtls_x509_crt*>(static_cast<uintptr_t>(reference));
}

TLSRef ReferenceOf(const void* object)
{
    return static_cast<TLSRef>(reinterpret_cast<uintptr_t>(object));
}

// An initialised list already consists of one node without data. The first certificate parsed
// fills that head, later ones are chained behind it.
bool IsEmptyList(const mbedtls_x509_crt* list)
{
    return list->raw.p == nullptr;
}

bool IsAsciiWhiteSpace(char c)
{
    // The range from '\t' to '\r' covers the codes 9 to 13: tab, line feed, vertical tab, form
    // feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A PEM block carrying RFC 1421 headers ("Proc-Type: 4,ENCRYPTED", "DEK-Info: ..."): the legacy
// encrypted key form, which only the library's own PEM reader decrypts.
bool HasEncryptionHeaders(std::string_view text)
{
    const size_t begin = text.find(kPemBegin);
    const size_t end = text.find(kPemEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return false;
    // Only the part before the first END line is searched, so a header in a later block does not
    // change how the first is read.
    return text.substr(begin, end - begin).find("Proc-Type:") != std::string_view::npos;
}

TLSKey* ParseKey(const uint8_t* bytes, size_t length, const uint8_t* password, size_t passwordLength,
                 TLSErrorState* state)
{
    if (password == nullptr || passwordLength == 0)
    {
        password = reinterpret_cast<const uint8_t*>(kPlaceholderPassword);
        passwordLength = sizeof(kPlaceholderPassword) - 1;
    }
    TLSKey* key = QUARN_NEW(mbedtls_pk_context, kMemTLS);
    mbedtls_pk_init(key);
    const int result = mbedtls_pk_parse_key(key, bytes, length, password, passwordLength);
    if (result == 0)
        return key;
    // The context was initialised before parsing, so it can be freed after a failure at any point
    // of it.
    TLSKeyFree(key);
    // Only these two library errors mean that another password could help. Every other one becomes
    // InvalidFormat, and the raw field still tells them apart.
    const bool password_fault =
        result == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || result == MBEDTLS_ERR_PK_PASSWORD_MISMATCH;
    TLSRaise(state, password_fault ? TLSErrorCode::InvalidPassword : TLSErrorCode::InvalidFormat, result);
    return nullptr;
}
} // namespace MbedtlsCpp

using namespace MbedtlsCpp;

// The list is a member of the shared state. It must not be given to TLSCertificateListFree, which
// would delete it as an allocation of its own.
TLSCertificateList* TLSSharedDefaultCAList()
{
    return &s_Shared->defaultCAList;
}

// The function and the context belong together: DrawShared casts the context back to the shared
// state, so it must be passed on unchanged.
TLSRandomSource TLSSharedRandomSource(void** context)
{
    *context = s_Shared.Get();
    return &DrawShared;
}

// The reference is the key's address and does not keep it alive; after TLSKeyFree it must not be
// used.
TLSRef TLSKeyGetRef(TLSKey* key, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return kTLSInvalidHandle;
    if (key == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return kTLSInvalidHandle;
    }
    return ReferenceOf(key);
}

TLSKey* TLSKeyParseDer(const uint8_t* bytes, size_t length, const uint8_t* password, size_t passwordLength,
                       TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    return ParseKey(bytes, length, password, passwordLength, state);
}

TLSKey* TLSKeyParsePem(const char* text, size_t length, const uint8_t* password, size_t passwordLength,
                       TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    if (text == nullptr || length == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    // One buffer serves both ways: the text with its NUL needs length + 1 bytes, and decoded
    // base64 is shorter than its text.
    TLSTemporaryBuffer<kHeapTextFrom> scratch(length + 1);
    if (HasEncryptionHeaders(std::string_view(text, length)))
    {
        // The library's PEM reader wants the text with its terminating NUL counted.
        std::memcpy(scratch.Data(), text, length);
        scratch.Data()[length] = 0;
        return ParseKey(scratch.Data(), length + 1, password, passwordLength, state);
    }
    // Keys in an "ENCRYPTED PRIVATE KEY" block come this way too: they have no Proc-Type header,
    // since the encryption is described inside the DER, where the key parser applies the password.
    const size_t decoded = TLSPemDecode(scratch.Data(), length, text, length, state);
    if (decoded == 0)
        return nullptr;
    return TLSKeyParseDer(scratch.Data(), decoded, password, passwordLength, state);
}

void TLSKeyFree(TLSKey* key)
{
    if (key == nullptr)
        return;
    mbedtls_pk_free(key);
    QUARN_DELETE(key, kMemTLS);
}

size_t TLSKeyExportDer(TLSRef key, uint8_t* buffer, size_t size, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return 0;
    if (key == kTLSInvalidHandle || key == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return 0;
    }
    // Without a buffer the key is written to scratch memory merely to learn its length; the size
    // passed in is then ignored.
    TLSTemporaryBuffer<1> scratch(buffer == nullptr ? kKeyExportScratch : 0);
    if (buffer == nullptr)
    {
        buffer = scratch.Data();
        size = scratch.Size();
    }
    // The writer fills the buffer from its end.
    const int written =
        mbedtls_pk_write_key_der(reinterpret_cast<mbedtls_pk_context*>(static_cast<uintptr_t>(key)), buffer, size);
    if (written < 0)
    {
        const bool small = written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL;
        TLSRaise(state, small ? TLSErrorCode::BufferTooSmall : TLSErrorCode::InternalError, written);
        return 0;
    }
    // The result is moved to the front, where callers expect it. With a size of 4096 and 2400
    // bytes written, the key starts at 1696 and overlaps its destination, hence memmove and not
    // memcpy.
    std::memmove(buffer, buffer + size - static_cast<size_t>(written), static_cast<size_t>(written));
    return static_cast<size_t>(written);
}

TLSCertificateList* TLSCertificateListCreate(TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    TLSCertificateList* list = QUARN_NEW(mbedtls_x509_crt, kMemTLS);
    mbedtls_x509_crt_init(list);
    return list;
}

TLSRef TLSCertificateListGetRef(TLSCertificateList* list, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return kTLSInvalidHandle;
    if (list == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return kTLSInvalidHandle;
    }
    return ReferenceOf(list);
}

// An empty list or an index past the end gives the invalid handle without raising an error, so a
// caller can count up from 0 until it appears. Each call walks the chain from the given node.
TLSRef TLSCertificateListGetCertificate(TLSRef list, size_t index, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return kTLSInvalidHandle;
    if (list == kTLSInvalidHandle || list == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return kTLSInvalidHandle;
    }
    const mbedtls_x509_crt* node = CertificateOf(list);
    if (IsEmptyList(node))
        return kTLSInvalidHandle;
    for (size_t i = 0; i < index && node != nullptr; ++i)
        node = node->next;
    return node != nullptr ? ReferenceOf(node) : kTLSInvalidHandle;
}

void TLSCertificateListAppendDer(TLSCertificateList* list, const uint8_t* bytes, size_t length, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return;
    if (list == nullptr || bytes == nullptr || length == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return;
    }
    // The library parses a copy of the bytes, so the caller may reuse or free its buffer
    // afterwards.
    const int result = mbedtls_x509_crt_parse_der(list, bytes, length);
    if (result != 0)
        TLSRaise(state, TLSErrorCode::InvalidFormat, result);
}

void TLSCertificateListAppend(TLSCertificateList* list, TLSRef certificate, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return;
    if (certificate == kTLSInvalidHandle || certificate == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return;
    }
    // Parses the source's DER again, which gives the list a certificate of its own that outlives
    // the source. Only this one certificate is added, not those chained behind it. A null list is
    // caught by the call below.
    const mbedtls_x509_crt* source = CertificateOf(certificate);
    TLSCertificateListAppendDer(list, source->raw.p, source->raw.len, state);
}

size_t TLSCertificateListAppendPem(TLSCertificateList* list, const char* text, size_t length, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return 0;
    if (list == nullptr || text == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return 0;
    }
    const std::string_view whole(text, length);
    TLSTemporaryBuffer<kHeapTextFrom> scratch(length);
    size_t appended = 0;
    for (size_t at = whole.find(kPemBegin); at != std::string_view::npos; at = whole.find(kPemBegin, at + 1))
    {
        // Each block gets a fresh state, because a failed one would make the decoder and the
        // parser skip all later blocks. Three blocks with a middle one that is no certificate
        // return 2 and leave InvalidFormat in the caller's state, so count and state have to be
        // read together.
        TLSErrorState block = TLSErrorStateCreate();
        const size_t decoded = TLSPemDecode(scratch.Data(), length, text + at, length - at, &block);
        if (decoded != 0)
            TLSCertificateListAppendDer(list, scratch.Data(), decoded, &block);
        if (block.code != 0)
            *state = block;
        else
            ++appended;
    }
    // Text that is empty or only white space is accepted as a list of none. Other text raises
    // InvalidFormat, unless a failed block has already left its code, which TLSRaise keeps.
    if (appended == 0)
    {
        for (char c : whole)
        {
            if (!IsAsciiWhiteSpace(c))
            {
                TLSRaise(state, TLSErrorCode::InvalidFormat);
                break;
            }
        }
    }
    return appended;
}

void TLSCertificateListFree(TLSCertificateList* list)
{
    if (list == nullptr)
        return;
    // Frees the chained nodes and the head's contents but not the head itself, which came from
    // QUARN_NEW and is deleted next. References to any certificate of the list end here.
    mbedtls_x509_crt_free(list);
    QUARN_DELETE(list, kMemTLS);
}

size_t TLSCertificateExportDer(TLSRef certificate, uint8_t* buffer, size_t size, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return 0;
    if (certificate == kTLSInvalidHandle || certificate == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return 0;
    }
    const mbedtls_x509_crt* source = CertificateOf(certificate);
    // A null buffer asks for the needed size, so a caller can allocate and call again.
    if (buffer == nullptr)
        return source->raw.len;
    if (size < source->raw.len)
    {
        TLSRaise(state, TLSErrorCode::BufferTooSmall);
        return 0;
    }
    std::memcpy(buffer, source->raw.p, source->raw.len);
    return source->raw.len;
}

TLSCertificateList* TLSCertificateListParseDer(const uint8_t* bytes, size_t length, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    TLSCertificateList* list = TLSCertificateListCreate(state);
    TLSCertificateListAppendDer(list, bytes, length, state);
    // The state was usable on entry, so a code in it now can only come from the two calls above.
    if (state->code == 0)
        return list;
    TLSCertificateListFree(list);
    return nullptr;
}

size_t TLSPemDecode(uint8_t* output, size_t size, const char* text, size_t length, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return 0;
    if (output == nullptr || text == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return 0;
    }
    const std::string_view whole(text, length);
    const size_t begin = whole.find(kPemBegin);
    // Searched from the BEGIN line on, so an END line left over before it is not taken for this
    // block's end.
    const size_t end = begin == std::string_view::npos ? begin : whole.find(kPemEnd, begin);
    if (begin == std::string_view::npos || end == std::string_view::npos)
    {
        TLSRaise(state, TLSErrorCode::InvalidFormat);
        return 0;
    }
    // In "-----BEGIN CERTIFICATE-----" this finds the first dash after the label, and the loop
    // then steps over the dashes and the line break to the base64 text. If the label is never
    // closed, the dash found is that of the END line, which lies past the end, and the block is
    // refused.
    size_t at = whole.find('-', begin + kPemBegin.size()); // past the label
    while (at < end && (whole[at] == '-' || IsAsciiWhiteSpace(whole[at])))
        ++at;
    const size_t decoded = at < end ? Base64Decode(text + at, end - at, output, size) : 0;
    if (decoded == 0)
        TLSRaise(state, TLSErrorCode::InvalidFormat);
    return decoded;
}

size_t TLSDigest(TLSDigestKind kind, const uint8_t* data, size_t length, uint8_t* output, size_t size,
                 TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return 0;
    size_t digestSize = 0;
    switch (kind)
    {
    case TLSDigestKind::MD5:
        digestSize = 16;
        break;
    case TLSDigestKind::SHA1:
        digestSize = 20;
        break;
    case TLSDigestKind::SHA256:
        digestSize = 32;
        break;
    }
    // A digest size still at 0 means that the kind matched no case. Empty data is refused as well,
    // not hashed.
    if (digestSize == 0 || data == nullptr || length == 0 || output == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return 0;
    }
    if (size < digestSize)
    {
        TLSRaise(state, TLSErrorCode::BufferTooSmall);
        return 0;
    }
    int result = 0;
    switch (kind)
    {
    case TLSDigestKind::MD5:
        result = mbedtls_md5_ret(data, length, output);
        break;
    case TLSDigestKind::SHA1:
        result = mbedtls_sha1_ret(data, length, output);
        break;
    case TLSDigestKind::SHA256:
        // The last argument 0 selects SHA-256; 1 would make it SHA-224.
        result = mbedtls_sha256_ret(data, length, output, 0);
        break;
    }
    if (result != 0)
    {
        TLSRaise(state, TLSErrorCode::InternalError, result);
        return 0;
    }
    return digestSize;
}

void TLSRandomFill(TLSRandomSource source, void* context, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return;
    if (buffer == nullptr || source == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return;
    }
    // The generator refuses requests above its limit, so long buffers are filled in pieces: two
    // and a half pieces take two full draws and a half one. A length of 0 draws nothing and is no
    // error. After a failure the pieces already drawn stay in the buffer.
    for (size_t at = 0; at < length; at += kTLSRandomPiece)
    {
        const size_t piece = length - at < kTLSRandomPiece ? length - at : kTLSRandomPiece;
        const int result = source(context, buffer + at, piece);
        if (result == 0)
            continue;
        const bool generatorFault =
            result == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED || result == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG;
        TLSRaise(state, generatorFault ? TLSErrorCode::RandomFailed : TLSErrorCode::InternalError, result);
        return;
    }
}

// Adds only the shared source; the checks of the state and the buffer are left to TLSRandomFill.
void TLSRandomGenerateBytes(uint8_t* buffer, size_t length, TLSErrorState* state)
{
    void* context = nullptr;
    const TLSRandomSource source = TLSSharedRandomSource(&context);
    TLSRandomFill(source, context, buffer, length, state);
}
