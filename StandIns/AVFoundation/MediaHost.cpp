#include "StandIns/AVFoundation/MediaHost.h"

#include "StandIns/AVFoundation/AVPlayer.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace MediaHostState
{
bool IsSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : (letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// Slash and colon pass, so a path keeps its structure. The percent sign does not, so escaping text
// twice changes it again: "%20" becomes "%2520".
bool IsUnreserved(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (const char* p = "-._~/:!$&'()*+,;=@"; *p != 0; ++p)
        if (c == static_cast<unsigned char>(*p))
            return true;
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Clock
{
    std::atomic<bool> manual{false};
    std::atomic<double> manualNow{0.0};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& TheClock()
{
    // Built on first use, so real time counts from the first call that touches the clock.
    static Clock s_Clock;
    return s_Clock;
}

struct Network
{
    std::mutex mutex;
    std::map<std::string, std::vector<uint8_t>> contents; // guarded by mutex
};

Network& TheNetwork()
{
    static Network s_Network;
    return s_Network;
}
} // namespace MediaHostState

bool MediaEqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both strings must end together: "file" against "files" leaves the loop at 4 with an 's'
    // still unread, and is unequal.
    return i == a.size() && b[i] == 0;
}

std::shared_ptr<MediaURL> MediaURL::FromString(const std::string& text)
{
    if (text.empty())
        return nullptr;
    // Spaces, control characters and bytes from 0x7F up must be percent-escaped beforehand. A
    // percent sign is accepted without looking at the digits after it.
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7F || c == '\\' || c == '"' || c == '<' || c == '>' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}')
            return nullptr;
    std::shared_ptr<MediaURL> url(new MediaURL());
    url->m_String = text;
    size_t colon = 0;
    while (colon < text.size() && MediaHostState::IsSchemeCharacter(text[colon], colon == 0))
        ++colon;
    if (colon > 0 && colon < text.size() && text[colon] == ':')
        url->m_Scheme = text.substr(0, colon);
    return url;
}

std::shared_ptr<MediaURL> MediaURL::FileURLWithPath(const std::string& path)
{
    std::shared_ptr<MediaURL> url(new MediaURL());
    url->m_Scheme = "file";
    url->m_String = "file://" + AddPercentEscapes(path);
    return url;
}

std::string MediaURL::AddPercentEscapes(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: a space gives
    // "%20", an e with an acute accent "%C3%A9".
    for (unsigned char c : text)
    {
        if (MediaHostState::IsUnreserved(c))
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string MediaURL::RemovePercentEscapes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // An escape needs two more characters. One that is cut short or has a non-hex digit stays
        // as it is, so "100%" comes back unchanged.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int high = MediaHostState::HexValue(text[i + 1]), low = MediaHostState::HexValue(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string MediaURL::Path() const
{
    if (m_Scheme.empty())
        return RemovePercentEscapes(m_String);
    std::string rest = m_String.substr(m_Scheme.size() + 1);
    if (rest.compare(0, 2, "//") == 0)
        rest = rest.substr(2);
    return RemovePercentEscapes(rest);
}

bool MediaURL::IsFileURL() const
{
    return MediaEqualsIgnoringCase(m_Scheme, "file");
}

double MediaHostClock::Now()
{
    MediaHostState::Clock& clock = MediaHostState::TheClock();
    if (clock.manual.load())
        return clock.manualNow.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count();
}

void MediaHostClock::SetManual(bool manual)
{
    MediaHostState::Clock& clock = MediaHostState::TheClock();
    // Seeds the manual time from real time before the flag flips, so the clock doesn't jump on the
    // switch. Asking for manual again keeps the time already advanced; switching back resumes the
    // real elapsed time.
    if (manual && !clock.manual.load())
        clock.manualNow.store(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.start).count());
    clock.manual.store(manual);
}

void MediaHostClock::Advance(double seconds)
{
    MediaHostState::Clock& clock = MediaHostState::TheClock();
    // On the real clock this does nothing, not even the end check.
    if (!clock.manual.load())
        return;
    clock.manualNow.store(clock.manualNow.load() + seconds);
    // Must follow the store, so that the players judge their items by the new time.
    AVPlayer::CheckAllForItemEnd();
}

void MediaHostNetwork::Serve(const std::string& url, std::vector<uint8_t> bytes)
{
    MediaHostState::Network& network = MediaHostState::TheNetwork();
    std::lock_guard<std::mutex> lock(network.mutex);
    // Serving the same URL again replaces its bytes. Fetch looks up the exact string, so case and
    // escapes must match.
    network.contents[url] = std::move(bytes);
}

void MediaHostNetwork::Clear()
{
    MediaHostState::Network& network = MediaHostState::TheNetwork();
    std::lock_guard<std::mutex> lock(network.mutex);
    network.contents.clear();
}

bool MediaHostNetwork::Fetch(const std::string& url, std::vector<uint8_t>& bytes)
{
    MediaHostState::Network& network = MediaHostState::TheNetwork();
    std::lock_guard<std::mutex> lock(network.mutex);
    auto found = network.contents.find(url);
    if (found == network.contents.end())
        return false;
    // Copied under the lock, so the caller's bytes survive a later Clear or Serve. When the URL
    // isn't found, the output is left untouched.
    bytes = found->second;
    return true;
}

struct AVNotificationCenter::Impl
{
    struct Entry
    {
        uint64_t token;
        AVNotificationName name;
        // Compared by address only; null matches a notification from any object.
        const void* object;
        // Shared so that a copy taken by Post keeps the handler alive if its entry is erased
        // meanwhile.
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries; // guarded by mutex
    uint64_t nextToken = 1;     // guarded by mutex
};

AVNotificationCenter::AVNotificationCenter() : m_Impl(new Impl()) {}

AVNotificationCenter& AVNotificationCenter::Default()
{
    // Never destroyed: observers may be removed by objects the process frees at exit.
    static AVNotificationCenter* s_Center = new AVNotificationCenter();
    return *s_Center;
}

uint64_t AVNotificationCenter::AddObserver(AVNotificationName name, const void* object, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // Tokens count up from 1 and are not reused after a removal, so removing a stale one has no
    // effect.
    const uint64_t token = m_Impl->nextToken++;
    m_Impl->entries.push_back({token, name, object, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void AVNotificationCenter::RemoveObserver(uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    for (size_t i = 0; i < m_Impl->entries.size(); ++i)
        if (m_Impl->entries[i].token == token)
        {
            m_Impl->entries.erase(m_Impl->entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void AVNotificationCenter::Post(const AVNotification& notification)
{
    std::vector<std::shared_ptr<Handler>> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        for (const Impl::Entry& entry : m_Impl->entries)
            if (entry.name == notification.name && (entry.object == nullptr || entry.object == notification.object))
                handlers.push_back(entry.handler);
    }
    // The lock is free here, so a handler may add or remove observers or post again. One removed
    // during the post still gets this notification if it was already collected; one added waits
    // for the next.
    for (const std::shared_ptr<Handler>& handler : handlers)
        (*handler)(notification);
}

size_t AVNotificationCenter::GetObserverCount() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->entries.size();
}

void AVAudioSessionPostRouteChange(AVAudioSessionRouteChangeReason reason)
{
    AVNotification notification;
    notification.name = AVNotificationName::kAudioSessionRouteChange;
    notification.routeChangeReason = reason;
    AVNotificationCenter::Default().Post(notification);
}

struct AVObservable::Impl
{
    struct Entry
    {
        AVKeyValueObserver* observer;
        std::string keyPath;
        void* context;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries; // guarded by mutex
};

AVObservable::AVObservable() : m_Impl(new Impl()) {}

AVObservable::~AVObservable()
{
    delete m_Impl;
}

void AVObservable::AddObserver(AVKeyValueObserver* observer, const std::string& keyPath, uint32_t options, void* context)
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        // Duplicates are kept: adding the same observer and key path twice means two calls per
        // change.
        m_Impl->entries.push_back({observer, keyPath, context});
    }
    // The initial call comes before this method returns and outside the lock, so the observer may
    // call back into this object.
    if ((options & kAVKeyValueObservingOptionInitial) != 0)
        observer->ObserveValueForKeyPath(keyPath, this, ValueForKeyPath(keyPath), context);
}

void AVObservable::RemoveObserver(AVKeyValueObserver* observer, const std::string& keyPath)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // Takes out just the first match, whatever its context, so each AddObserver needs its own
    // removal.
    for (size_t i = 0; i < m_Impl->entries.size(); ++i)
        if (m_Impl->entries[i].observer == observer && m_Impl->entries[i].keyPath == keyPath)
        {
            m_Impl->entries.erase(m_Impl->entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

size_t AVObservable::GetObserverCount() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->entries.size();
}

void AVObservable::DidChangeValueForKey(const std::string& keyPath, const void* newValue)
{
    std::vector<Impl::Entry> matching;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        for (const Impl::Entry& entry : m_Impl->entries)
            if (entry.keyPath == keyPath)
                matching.push_back(entry);
    }
    // The copies hold plain observer pointers, so an observer has to stay alive until a change
    // already being delivered is finished, even if it was removed meanwhile.
    for (const Impl::Entry& entry : matching)
        entry.observer->ObserveValueForKeyPath(keyPath, this, newValue, entry.context);
}
