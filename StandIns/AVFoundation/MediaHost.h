#pragma once
// The media-framework stand-in's host side and its share of Foundation: URLs (NSURL's parts the loader
// uses), the clock players and dates run on (real time, or manual for tests that move it), the
// contents served for http and https URLs (no network playback: the host registers a URL's bytes),
// the notification centre and key-value observation. Any thread unless said otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MediaURL
{
public:
    // Null for an empty string or one with characters a URL never holds unescaped (blanks,
    // backslashes, controls, non-ASCII).
    static std::shared_ptr<MediaURL> FromString(const std::string& text);
    // "file://" and the percent-escaped path.
    static std::shared_ptr<MediaURL> FileURLWithPath(const std::string& path);
    // Escapes every byte other than letters, digits and -._~/:!$&'()*+,;=@ as %XX.
    static std::string AddPercentEscapes(const std::string& text);
    static std::string RemovePercentEscapes(const std::string& text);

    // As given, lower or upper case; empty without one.
    const std::string& Scheme() const { return m_Scheme; }
    const std::string& AbsoluteString() const { return m_String; }
    // What follows "scheme://" (or "scheme:"), unescaped.
    std::string Path() const;
    bool IsFileURL() const;

private:
    std::string m_String;
    std::string m_Scheme;
};

// Case-insensitive ASCII comparison.
bool MediaEqualsIgnoringCase(const std::string& a, const char* b);

class MediaHostClock
{
public:
    // Seconds; real monotonic time unless manual.
    static double Now();
    // Manual: Now stands still until Advance moves it (tests). Main thread.
    static void SetManual(bool manual);
    // Manual mode only: moves the clock, then every player notices an item that reached its end
    // (its notification posted on this thread).
    static void Advance(double seconds);
};

class MediaHostNetwork
{
public:
    // The bytes an http or https URL (its absolute string, exact) answers with.
    static void Serve(const std::string& url, std::vector<uint8_t> bytes);
    static void Clear();
    static bool Fetch(const std::string& url, std::vector<uint8_t>& bytes);
};

enum class AVNotificationName
{
    kPlayerItemDidPlayToEndTime,
    kPlayerItemFailedToPlayToEndTime,
    kPlayerItemPlaybackStalled,
    kAudioSessionRouteChange,
};

enum class AVAudioSessionRouteChangeReason : int32_t
{
    kUnknown = 0,
    kNewDeviceAvailable = 1,
    kOldDeviceUnavailable = 2,
};

struct AVNotification
{
    AVNotificationName name = AVNotificationName::kPlayerItemDidPlayToEndTime;
    const void* object = nullptr;
    std::string errorDescription;
    AVAudioSessionRouteChangeReason routeChangeReason = AVAudioSessionRouteChangeReason::kUnknown;
};

class AVNotificationCenter
{
public:
    typedef std::function<void(const AVNotification&)> Handler;
    static AVNotificationCenter& Default();
    // object null: from any sender. Answers a token for RemoveObserver (never 0).
    uint64_t AddObserver(AVNotificationName name, const void* object, Handler handler);
    void RemoveObserver(uint64_t token);
    // Calls the matching handlers on this thread, outside the centre's lock.
    void Post(const AVNotification& notification);
    size_t GetObserverCount() const;

    struct Impl;

private:
    AVNotificationCenter();
    Impl* m_Impl;
};

// The audio session's route changes, posted by the host.
void AVAudioSessionPostRouteChange(AVAudioSessionRouteChangeReason reason);

enum AVKeyValueObservingOptions : uint32_t
{
    kAVKeyValueObservingOptionNew = 1u << 0,
    kAVKeyValueObservingOptionInitial = 1u << 2,
};

class AVKeyValueObserver
{
public:
    virtual ~AVKeyValueObserver() = default;
    // newValue: the changed object (a player item for "currentItem", the item for "status"), or null.
    virtual void ObserveValueForKeyPath(const std::string& keyPath, const void* object, const void* newValue,
                                        void* context) = 0;
};

// Key-value observation of one object: observers added and removed by key path; a change calls each
// on the thread that made it.
class AVObservable
{
public:
    virtual ~AVObservable();
    void AddObserver(AVKeyValueObserver* observer, const std::string& keyPath, uint32_t options, void* context);
    void RemoveObserver(AVKeyValueObserver* observer, const std::string& keyPath);
    size_t GetObserverCount() const;

protected:
    AVObservable();
    // The value an observer added with the initial option receives at once.
    virtual const void* ValueForKeyPath(const std::string& keyPath) const = 0;
    void DidChangeValueForKey(const std::string& keyPath, const void* newValue);

private:
    struct Impl;
    Impl* m_Impl;
};
