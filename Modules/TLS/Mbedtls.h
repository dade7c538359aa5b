#pragma once
// The TLS module's operations over Mbed TLS: private keys, certificate lists (Mbed TLS's linked
// certificate chains, each certificate keeping its DER bytes), chain verification with the module's
// profile against an explicit list or the system trust store, digests and the shared random
// generator. Every operation reports through a TLSErrorState (Common.h) and never throws; objects
// live under kMemTLS until their Free.
//
// Threads: any thread; one key or list must not be used by two threads at once. The shared
// generator is guarded by Mbed TLS's own (pthread) mutex.
#include "Modules/TLS/Common.h"

#include <cstddef>
#include <cstdint>

struct mbedtls_pk_context;
struct mbedtls_x509_crt;
using TLSKey = mbedtls_pk_context;
using TLSCertificateList = mbedtls_x509_crt;

// Called for each certificate of a chain, root side first: answers the certificate's result.
using TLSVerifyCallback = TLSVerifyResult (*)(void* userData, TLSRef certificate, TLSVerifyResult result,
                                              TLSErrorState* state);

// Keys. Without a password (null or length 0) a placeholder is passed, so an encrypted key fails
// with 3 rather than being read.
TLSRef TLSKeyGetRef(TLSKey* key, TLSErrorState* state);
TLSKey* TLSKeyParseDer(const uint8_t* bytes, size_t length, const uint8_t* password, size_t passwordLength,
                       TLSErrorState* state);
// The text's first PEM block, any label.
TLSKey* TLSKeyParsePem(const char* text, size_t length, const uint8_t* password, size_t passwordLength,
                       TLSErrorState* state);
void TLSKeyFree(TLSKey* key);
// The key as DER at the start of buffer; returns its length (0 on failure).
size_t TLSKeyExportDer(TLSRef key, uint8_t* buffer, size_t size, TLSErrorState* state);

// Certificates and lists. A certificate reference is one node of a list and lives with it.
TLSCertificateList* TLSCertificateListCreate(TLSErrorState* state);
TLSRef TLSCertificateListGetRef(TLSCertificateList* list, TLSErrorState* state);
// The invalid handle past the end, without raising.
TLSRef TLSCertificateListGetCertificate(TLSRef list, size_t index, TLSErrorState* state);
void TLSCertificateListAppend(TLSCertificateList* list, TLSRef certificate, TLSErrorState* state);
void TLSCertificateListAppendDer(TLSCertificateList* list, const uint8_t* bytes, size_t length, TLSErrorState* state);
// Appends every PEM block of the text and returns how many; a failed block's error replaces an
// earlier one (the caller's code is set only while it holds none) and the scan goes on.
size_t TLSCertificateListAppendPem(TLSCertificateList* list, const char* text, size_t length, TLSErrorState* state);
void TLSCertificateListFree(TLSCertificateList* list);
// Without a buffer: the needed length. A smaller buffer raises 5 and gives 0.
size_t TLSCertificateExportDer(TLSRef certificate, uint8_t* buffer, size_t size, TLSErrorState* state);
// A new list of one certificate (the URL-session transport's peer certificates).
TLSCertificateList* TLSCertificateListParseDer(const uint8_t* bytes, size_t length, TLSErrorState* state);

// Decodes the first PEM block of the text into output; returns the bytes written.
size_t TLSPemDecode(uint8_t* output, size_t size, const char* text, size_t length, TLSErrorState* state);

// A name length of SIZE_MAX means no name check.
constexpr size_t kTLSNoName = SIZE_MAX;
TLSVerifyResult TLSVerifyWithExplicitCA(TLSRef chain, TLSRef trusted, const char* name, size_t nameLength,
                                        TLSVerifyCallback callback, void* userData, TLSErrorState* state);
// The system trust store (StandIns/Security) completes the chain with its anchor and missing
// intermediates, then the explicit check runs against those (X509VerifyIOS.cpp).
TLSVerifyResult TLSVerifyWithSystemTrust(TLSRef chain, const char* name, size_t nameLength, TLSVerifyCallback callback,
                                         void* userData, TLSErrorState* state);

// Digests; the bundle cache names its folders with SHA-1.
enum class TLSDigestKind : uint32_t
{
    MD5 = 0,
    SHA1 = 1,
    SHA256 = 2,
};
size_t TLSDigest(TLSDigestKind kind, const uint8_t* data, size_t length, uint8_t* output, size_t size,
                 TLSErrorState* state);

// Random bytes from the shared CTR-DRBG, drawn in pieces of at most kTLSRandomPiece bytes.
constexpr size_t kTLSRandomPiece = 1024;
void TLSRandomGenerateBytes(uint8_t* buffer, size_t length, TLSErrorState* state);
// The same over any generator of Mbed TLS's form (the shared one above, a test's recorder).
using TLSRandomSource = int (*)(void* context, unsigned char* output, size_t length);
void TLSRandomFill(TLSRandomSource source, void* context, uint8_t* buffer, size_t length, TLSErrorState* state);

// The shared state: the default (empty) CA list of sessions and the generator seeded from the
// entropy collector. Created on first use.
TLSCertificateList* TLSSharedDefaultCAList();
TLSRandomSource TLSSharedRandomSource(void** context);
