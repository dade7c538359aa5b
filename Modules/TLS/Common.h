#pragma once
// The TLS module's error-state convention, shared by every operation of its interface table: a
// state keeps the first code raised in it, and an operation given a missing, foreign or already
// failed state does no work, so a caller may run a sequence of operations and check once.
// Free functions; any thread (a state belongs to one thread at a time).
#include <cstddef>
#include <cstdint>

struct TLSErrorState
{
    uint32_t magic;
    uint32_t code; // 0 until the first raised code, which stays
    uint64_t raw;  // Mbed TLS's own error number for format, password, buffer and internal errors
};
static_assert(sizeof(TLSErrorState) == 16, "the script runtime's class library lays the state out itself");

constexpr uint32_t kTLSErrorStateMagic = 0x6cbfac7;

enum class TLSErrorCode : uint32_t
{
    Success = 0,
    InvalidArgument = 1, // a null pointer, the invalid handle, an empty list or an impossible range
    InvalidFormat = 2,
    InvalidPassword = 3,
    InvalidState = 4, // a session used before its handshake
    BufferTooSmall = 5,
    InternalError = 7,
    RandomFailed = 9,
    StreamClosed = 10,
    WouldBlock = 0x100001,
    VerifyCallbackFatal = 0x100004,
};

constexpr uint32_t TLSCode(TLSErrorCode code)
{
    return static_cast<uint32_t>(code);
}

// References are object addresses; 1 is never one.
using TLSRef = uint64_t;
constexpr TLSRef kTLSInvalidHandle = 1;

// Verification outcome flags.
using TLSVerifyResult = uint32_t;
constexpr TLSVerifyResult kTLSVerifySuccess = 0;
constexpr TLSVerifyResult kTLSVerifyExpired = 0x00000001;
constexpr TLSVerifyResult kTLSVerifyRevoked = 0x00000002;
constexpr TLSVerifyResult kTLSVerifyNameMismatch = 0x00000004;
constexpr TLSVerifyResult kTLSVerifyNotTrusted = 0x00000008;
constexpr TLSVerifyResult kTLSVerifyOtherFailure = 0x08000000;
constexpr TLSVerifyResult kTLSVerifyFatal = 0x80000000;
constexpr TLSVerifyResult kTLSVerifyNotRun = 0xFFFFFFFF;

TLSErrorState TLSErrorStateCreate();
// Sets the code (and clears raw) when the state exists and holds no code.
void TLSErrorStateRaise(TLSErrorState* state, uint32_t code);

// The module's own raise: the code with Mbed TLS's error number.
void TLSRaise(TLSErrorState* state, TLSErrorCode code, int64_t raw = 0);
// Whether an operation may work with the state: present, valid magic, no code.
bool TLSStateUsable(const TLSErrorState* state);
bool TLSStateHolds(const TLSErrorState& state, TLSErrorCode code);

// Mbed TLS's verification flags as TLSVerifyResult: the four lowest are copied, certificate missing
// and verification skipped become fatal, every other flag other failure.
TLSVerifyResult TLSMapVerifyFlags(uint32_t libraryFlags);
