/*
 * Runs HTTP and HTTPS transfers on one thread per session with libcurl's multi interface and turns
 * their progress into delegate calls. Callers change a task's atomic state and queue a command.
 * The engine's loop executes queued commands, lets libcurl work, and ends finished transfers. A
 * running transfer reports through libcurl callbacks: header lines build up a response, its head
 * goes to the delegate before the body does, and completion comes last. Cancelling is seen through
 * the shared task state, which the callbacks check, and through a queued command that ends a
 * transfer no callback is serving. The mutex guards the command queue, the list of created tasks
 * and the stop flag, while running transfers belong to the delegate thread.
 */
#include "StandIns/CFNetwork/URLSession.h"

#include "StandIns/CFNetwork/BoundStreamPair.h"
#include "StandIns/CFNetwork/OperationQueue.h"
#include "StandIns/Security/SecTrust.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>
#include <variant>

namespace URLSessionCpp
{
struct CurlCodeMapping
{
    CURLcode curl;
    URLErrorCode platform;
};
// Everything not listed is URLErrorCode::Unknown.
const CurlCodeMapping kCurlCodes[] = {
    {CURLE_OPERATION_TIMEDOUT, URLErrorCode::TimedOut},
    {CURLE_COULDNT_CONNECT, URLErrorCode::CannotConnectToHost},
    {CURLE_COULDNT_RESOLVE_HOST, URLErrorCode::CannotFindHost},
    {CURLE_GOT_NOTHING, URLErrorCode::NetworkConnectionLost},
    {CURLE_RECV_ERROR, URLErrorCode::NetworkConnectionLost},
    {CURLE_SEND_ERROR, URLErrorCode::NetworkConnectionLost},
    {CURLE_PARTIAL_FILE, URLErrorCode::NetworkConnectionLost},
    {CURLE_UNSUPPORTED_PROTOCOL, URLErrorCode::UnsupportedURL},
    {CURLE_URL_MALFORMAT, URLErrorCode::UnsupportedURL},
    {CURLE_PEER_FAILED_VERIFICATION, URLErrorCode::ServerCertificateUntrusted},
    {CURLE_SSL_CONNECT_ERROR, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_ENGINE_NOTFOUND, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_ENGINE_SETFAILED, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CERTPROBLEM, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CIPHER, URLErrorCode::SecureConnectionFailed},
    {CURLE_USE_SSL_FAILED, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_ENGINE_INITFAILED, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CACERT_BADFILE, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_SHUTDOWN_FAILED, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CRL_BADFILE, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_ISSUER_ERROR, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_INVALIDCERTSTATUS, URLErrorCode::SecureConnectionFailed},
    {CURLE_SSL_CLIENTCERT, URLErrorCode::SecureConnectionFailed},
    {CURLE_BAD_CONTENT_ENCODING, URLErrorCode::CannotDecodeContentData},
};

// Other 3xx answers, such as 300 and 304, count as ordinary responses even when they carry a
// "Location".
bool IsRedirectStatus(int64_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Line ends are stripped only from the back, so the closing header line "\r\n" becomes empty,
// which is how OnHeader recognises the end of a head.
std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

// One running task's libcurl side; owned by the engine, touched on the delegate thread only.
struct Transfer
{
    // Keeps the task, and with it the request and its body stream, alive until the transfer ends,
    // even if the caller has let go of it.
    std::shared_ptr<URLSessionDataTask> task;
    CURL* easy = nullptr;
    // libcurl uses this list without copying it, so it is freed only after the easy handle is
    // cleaned up.
    curl_slist* headers = nullptr;
    // Filled line by line in OnHeader and started afresh at each status line.
    URLResponse response;
    bool headDelivered = false;
    bool trustRefused = false;       // the default handling found the chain untrusted
    bool challengeCancelled = false; // the delegate cancelled the trust challenge
    std::string host;
    int port = 0;
    // libcurl writes here for as long as the easy handle exists. Finish copies the text before it
    // frees the transfer.
    char errorText[CURL_ERROR_SIZE] = {};
    URLSessionEngine* engine = nullptr;
};

// The task pointers in these commands keep a task alive while its command waits in the queue.
struct AddTask
{
    std::shared_ptr<URLSessionDataTask> task;
};
struct CancelTask
{
    std::shared_ptr<URLSessionDataTask> task;
};
// Carries an identifier and no pointer, because the transfer may have ended by the time the body
// stream has bytes. The lookup then finds nothing and the command has no effect.
struct UnpauseTask
{
    uint64_t identifier;
};
struct ListTasks
{
    std::function<void(const std::vector<std::shared_ptr<URLSessionDataTask>>&)> handler;
};
using Command = std::variant<AddTask, CancelTask, UnpauseTask, ListTasks>;
} // namespace URLSessionCpp

struct URLSessionEngine
{
    URLSession& session;
    URLSessionDelegate& Delegate() { return *session.m_Delegate; }
    // The task makes the engine a friend, but not the free callback functions, so those reach its
    // private counters through these two helpers.
    static void AddReceived(URLSessionDataTask& task, int64_t count) { task.m_Received.fetch_add(count, std::memory_order_acq_rel); }
    static void SetExpected(URLSessionDataTask& task, int64_t count) { task.m_Expected.store(count, std::memory_order_release); }
    // Made before the thread starts and null once the loop has dropped its transfers. Other
    // threads may only call curl_multi_wakeup on it; the rest of the multi calls belong to the
    // delegate thread.
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<URLSessionCpp::Command> commands;                  // guarded by mutex
    // Weak, so that listing tasks does not keep alive one that was never resumed and that its
    // caller has released.
    std::vector<std::weak_ptr<URLSessionDataTask>> created;         // guarded by mutex
    std::vector<std::unique_ptr<URLSessionCpp::Transfer>> running; // delegate thread
    // Once true it stays true: Enqueue ignores further commands and Run leaves its loop at the
    // next pass.
    bool stopping = false;                                          // guarded by mutex
    std::thread thread;

    explicit URLSessionEngine(URLSession& owner) : session(owner) {}
    void Enqueue(URLSessionCpp::Command command);
    void Run();
    // Ends the delegate thread and waits for it; its transfers end with no delegate call. Not on the
    // delegate thread.
    void Stop();
    void DropTransfers();
    void Execute(URLSessionCpp::Command& command);
    void Start(const std::shared_ptr<URLSessionDataTask>& task);
    URLSessionCpp::Transfer* Find(uint64_t identifier);
    void Finish(URLSessionCpp::Transfer& transfer, CURLcode code);
    void CompleteUnstarted(URLSessionDataTask& task);
    bool DeliverHead(URLSessionCpp::Transfer& transfer);
};

namespace URLSessionCpp
{
// Cancel sets this state at once from the calling thread, so a callback can stop its transfer
// before the queued CancelTask is executed.
bool IsCancelling(const Transfer& transfer)
{
    return transfer.task->GetState() == URLSessionTaskState::Canceling;
}

// libcurl hands over one header line per call. Returning fewer bytes than it passed makes it abort
// the transfer, which is how a cancel or a refused response stops things here.
size_t OnHeader(char* buffer, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (IsCancelling(transfer))
        return 0;
    if (transfer.headDelivered)
        return length; // trailers of a chunked body
    const std::string line = Trim(std::string(buffer, length));
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // For "HTTP/1.1 404 Not Found" the space is at index 8 and atoll reads 404, stopping at
        // the next space. A status line without a space gives 0. The response is reset first, so
        // fields of an interim answer do not mix with those of the final one.
        const size_t space = line.find(' ');
        transfer.response = URLResponse();
        transfer.response.isHTTP = true;
        transfer.response.statusCode = space == std::string::npos ? 0 : std::atoll(line.c_str() + space + 1);
        return length;
    }
    if (line.empty())
    {
        if (transfer.response.statusCode / 100 == 1)
            return length; // an interim answer; the real head follows
        return transfer.engine->DeliverHead(transfer) ? length : 0;
    }
    // Split at the first colon only, so a value that contains colons, such as a URL, stays whole.
    // A line without a colon is skipped.
    const size_t colon = line.find(':');
    if (colon != std::string::npos)
        transfer.response.allHeaderFields.Append(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return length;
}

// The bytes arrive already decoded, so the received count may exceed the "Content-Length" of a
// compressed answer. As in OnHeader, returning 0 for a non-empty block aborts the transfer.
size_t OnBody(char* buffer, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (IsCancelling(transfer))
        return 0;
    // Normally the head has gone out at the blank line. This covers body bytes that come without
    // one, so the delegate still gets a response before data.
    if (!transfer.headDelivered && !transfer.engine->DeliverHead(transfer))
        return 0;
    URLSessionEngine::AddReceived(*transfer.task, static_cast<int64_t>(length));
    transfer.engine->Delegate().DidReceiveData(transfer.engine->session, *transfer.task,
                                                        reinterpret_cast<const uint8_t*>(buffer), length);
    // Checked again because the delegate may have cancelled the task during the call.
    return IsCancelling(transfer) ? 0 : length;
}

// Supplies the request body from the task's stream. Zero bytes means the end of the body to
// libcurl, so an empty but still open stream must pause the transfer instead of returning 0.
size_t OnBodyRead(char* buffer, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (IsCancelling(transfer))
        return CURL_READFUNC_ABORT;
    URLSessionEngine* engine = transfer.engine;
    const uint64_t identifier = transfer.task->GetTaskIdentifier();
    size_t copied = 0;
    switch (transfer.task->GetOriginalRequest().httpBodyStream->Read(
        reinterpret_cast<uint8_t*>(buffer), size * count, copied,
        [engine, identifier] { engine->Enqueue(UnpauseTask{identifier}); }))
    {
        case BoundStreamPair::ReadStatus::Bytes:
            return copied;
        case BoundStreamPair::ReadStatus::AtEnd:
            return 0;
        case BoundStreamPair::ReadStatus::WouldWait:
            return CURL_READFUNC_PAUSE;
    }
    return CURL_READFUNC_ABORT;
}

SecCertificateData ToDer(X509* certificate)
{
    SecCertificateData der;
    // The first call only measures the encoding and the second writes it. The second also advances
    // the pointer it is given, so it gets a copy and the vector's own data pointer stays put. A
    // certificate that cannot be encoded gives an empty result.
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0)
        return der;
    der.resize(static_cast<size_t>(length));
    unsigned char* out = der.data();
    i2d_X509(certificate, &out);
    return der;
}

// Replaces OpenSSL's chain verification on every connection: the server's chain goes to the
// delegate as a trust challenge, and the handshake goes on only when the answer accepts it.
int VerifyPeer(X509_STORE_CTX* store, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::vector<SecCertificateData> chain;
    // The leaf goes first in the chain. The list the server sent can hold it too, so certificates
    // equal to it are left out below and it does not appear twice.
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf != nullptr)
        chain.push_back(ToDer(leaf));
    if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store))
        for (int i = 0; i < sk_X509_num(sent); ++i)
            if (X509* certificate = sk_X509_value(sent, i); leaf == nullptr || X509_cmp(certificate, leaf) != 0)
                chain.push_back(ToDer(certificate));
    // Lives on the stack for this one call, so the pointer given to the delegate is good only
    // while it answers the challenge.
    SecTrust trust(std::move(chain), transfer.host);
    bool accepted = false;
    // A task already being cancelled gets no challenge: the chain is refused, and Finish reports
    // the cancel.
    if (!IsCancelling(transfer))
    {
        URLAuthenticationChallenge challenge;
        challenge.host = transfer.host;
        challenge.port = transfer.port;
        challenge.serverTrust = &trust;
        URLSession& session = transfer.engine->session;
        const URLChallengeAnswer answer = transfer.engine->Delegate().DidReceiveChallenge(session, *transfer.task, challenge);
        switch (answer.disposition)
        {
            case URLSessionAuthChallengeDisposition::UseCredential:
                // Compared by address: a credential counts only if it was made for this very trust
                // object. A null one, or one from another challenge, refuses the chain.
                accepted = answer.credentialForTrust == &trust;
                transfer.trustRefused = !accepted;
                break;
            case URLSessionAuthChallengeDisposition::CancelAuthenticationChallenge:
                // Kept apart from trustRefused because Finish reports this as Cancelled, although
                // the task's own state never became Canceling.
                transfer.challengeCancelled = true;
                break;
            case URLSessionAuthChallengeDisposition::PerformDefaultHandling:
            // Rejecting the protection space is handled like the default, as server trust is the
            // only kind of challenge there is to fall back from.
            case URLSessionAuthChallengeDisposition::RejectProtectionSpace:
            {
                SecTrustResult result = SecTrustResult::Invalid;
                accepted = trust.Evaluate(result) &&
                           (result == SecTrustResult::Proceed || result == SecTrustResult::Unspecified);
                transfer.trustRefused = !accepted;
                break;
            }
        }
    }
    // Returning 0 makes OpenSSL fail the handshake, and the error set here is the reason it
    // reports.
    if (!accepted)
        X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_UNTRUSTED);
    return accepted ? 1 : 0;
}

// libcurl calls this after it has set up the context itself. Since Start turns libcurl's own peer
// check off, SSL_VERIFY_PEER has to be set again here; without it a client handshake would go on
// even when VerifyPeer returns 0.
CURLcode OnSslContext(CURL*, void* context, void* user)
{
    auto* ssl = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ssl, &VerifyPeer, user);
    return CURLE_OK;
}

// Gives the trust challenge its host and port. A URL that libcurl cannot parse leaves them empty
// and 0.
void ReadHostAndPort(Transfer& transfer, const std::string& url)
{
    CURLU* parts = curl_url();
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* host = nullptr;
        if (curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        {
            transfer.host = host;
            // An IPv6 address comes with brackets, which are not part of the name to verify:
            // "[::1]" becomes "::1".
            if (transfer.host.size() > 2 && transfer.host.front() == '[' && transfer.host.back() == ']')
                transfer.host = transfer.host.substr(1, transfer.host.size() - 2);
        }
        curl_free(host);
        char* port = nullptr;
        // With CURLU_DEFAULT_PORT a URL that names no port yields its scheme's default, for
        // example 443 for https.
        if (curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            transfer.port = std::atoi(port);
        curl_free(port);
    }
    curl_url_cleanup(parts);
}

bool IsHttps(const std::string& url)
{
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

// The idle interval in whole seconds; 0 for none.
long IdleSeconds(double interval)
{
    // An interval of 0 or less becomes 60, and 0.2 is rounded up to 1 and 2.5 to 3. Rounding up
    // matters because a result of 0 tells Start to set no time-out.
    if (interval <= 0.0)
        interval = URLRequest::kDefaultTimeoutInterval;
    if (interval >= URLRequest::kNoTimeoutInterval)
        return 0;
    return std::max(1L, static_cast<long>(std::ceil(interval)));
}

void ConfigureMethodAndBody(Transfer& transfer, const URLRequest& request)
{
    CURL* easy = transfer.easy;
    const std::string& method = request.httpMethod;
    if (request.httpBodyStream != nullptr)
    {
        // POST mode is what makes libcurl read a body through the callback. For a method such as
        // PUT, CUSTOMREQUEST below replaces just the word in the request line and leaves the body
        // handling as it is.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &OnBodyRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
        const std::string* length = request.headerFields.Find("Content-Length");
        // -1 tells libcurl that the length is not known in advance.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(length != nullptr ? std::atoll(length->c_str()) : -1));
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        return;
    }
    if (method == "GET")
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method == "POST")
    {
        // A POST without a stream sends an explicit body of zero bytes. Plain POST mode would have
        // libcurl read from its default source, standard input.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
}
} // namespace URLSessionCpp

// Looks the code up in the table. CURLE_COULDNT_RESOLVE_HOST gives CannotFindHost, while an
// unlisted one such as CURLE_WRITE_ERROR gives Unknown.
URLErrorCode MapCurlResult(int curlCode)
{
    for (const auto& entry : URLSessionCpp::kCurlCodes)
        if (entry.curl == curlCode)
            return entry.platform;
    return URLErrorCode::Unknown;
}

// --- the engine, on the delegate thread ---

void URLSessionEngine::Enqueue(URLSessionCpp::Command command)
{
    // Woken under the lock: once stopping is set, the delegate thread may free the multi handle.
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return;
    commands.push_back(std::move(command));
    curl_multi_wakeup(multi);
}

void URLSessionEngine::Run()
{
    for (;;)
    {
        std::vector<URLSessionCpp::Command> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                break;
            // Taken out in one swap so that commands run without the lock. They can call the
            // delegate, which may resume or cancel tasks and so come back into Enqueue. What is
            // queued meanwhile waits for the next pass, and its wake-up makes the poll below
            // return at once.
            pending.swap(commands);
        }
        for (URLSessionCpp::Command& command : pending)
            Execute(command);
        int active = 0;
        curl_multi_perform(multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            void* found = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &found);
            // Copied before Finish, because removing the easy handle from the multi handle
            // invalidates the message.
            const CURLcode code = message->data.result;
            Finish(*static_cast<URLSessionCpp::Transfer*>(found), code);
        }
        // Woken by curl_multi_wakeup when a command arrives.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    DropTransfers();
}

// Runs on the delegate thread after the loop has ended. Each easy handle must leave the multi
// handle before it is cleaned up, and the multi handle goes last.
void URLSessionEngine::DropTransfers()
{
    for (auto& transfer : running)
    {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        curl_slist_free_all(transfer->headers);
        transfer->task->m_State.store(URLSessionTaskState::Completed, std::memory_order_release);
        // A body writer blocked on the stream returns.
        if (transfer->task->GetOriginalRequest().httpBodyStream != nullptr)
            transfer->task->GetOriginalRequest().httpBodyStream->CloseInput();
    }
    running.clear();
    curl_multi_cleanup(multi);
    multi = nullptr;
}

// Repeated calls return early, so the thread is joined or detached once. The lock is released
// before the wait, since the loop needs it to see the flag.
void URLSessionEngine::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return;
        stopping = true;
        curl_multi_wakeup(multi);
    }
    // An exit called from a delegate call cannot wait for its own thread.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else if (thread.joinable())
        thread.join();
}

// Null when the transfer has not started or has already ended; callers treat both as nothing to
// do.
URLSessionCpp::Transfer* URLSessionEngine::Find(uint64_t identifier)
{
    for (auto& transfer : running)
        if (transfer->task->GetTaskIdentifier() == identifier)
            return transfer.get();
    return nullptr;
}

void URLSessionEngine::Execute(URLSessionCpp::Command& command)
{
    using namespace URLSessionCpp;
    if (auto* add = std::get_if<AddTask>(&command))
    {
        // The task was cancelled between Resume and this command, so it completes here without a
        // transfer ever being set up.
        if (add->task->GetState() == URLSessionTaskState::Canceling)
            CompleteUnstarted(*add->task);
        else
            Start(add->task);
    }
    else if (auto* cancel = std::get_if<CancelTask>(&command))
    {
        // Ends a transfer that may be idle, with no callback running to notice the cancel. If a
        // callback has already stopped it, the lookup fails and, as the task was resumed, nothing
        // more happens, so completion is not reported twice.
        if (Transfer* transfer = Find(cancel->task->GetTaskIdentifier()))
            Finish(*transfer, CURLE_ABORTED_BY_CALLBACK);
        else if (!cancel->task->m_Resumed.load(std::memory_order_acquire))
            CompleteUnstarted(*cancel->task); // no AddTask will come for it
    }
    else if (auto* unpause = std::get_if<UnpauseTask>(&command))
    {
        if (Transfer* transfer = Find(unpause->identifier))
            curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
    }
    else if (auto* list = std::get_if<ListTasks>(&command))
    {
        std::vector<std::shared_ptr<URLSessionDataTask>> tasks;
        {
            // The lock covers only the copying. The handler runs without it, because cancelling a
            // task from there takes the same mutex in Enqueue.
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& weak : created)
                if (auto task = weak.lock(); task != nullptr && task->GetState() != URLSessionTaskState::Completed)
                    tasks.push_back(std::move(task));
        }
        list->handler(tasks);
    }
}

// Completion for a task that has no transfer. The check on entry keeps a second command from
// completing it again, and the state is set first so that the delegate already sees the task as
// Completed.
void URLSessionEngine::CompleteUnstarted(URLSessionDataTask& task)
{
    if (task.GetState() == URLSessionTaskState::Completed)
        return;
    task.m_State.store(URLSessionTaskState::Completed, std::memory_order_release);
    if (task.GetOriginalRequest().httpBodyStream != nullptr)
        task.GetOriginalRequest().httpBodyStream->CloseInput();
    URLError error{URLErrorCode::Cancelled, "cancelled"};
    session.m_Delegate->DidCompleteWithError(session, task, &error);
}

void URLSessionEngine::Start(const std::shared_ptr<URLSessionDataTask>& task)
{
    using namespace URLSessionCpp;
    auto transfer = std::make_unique<Transfer>();
    transfer->task = task;
    transfer->engine = this;
    const URLRequest& request = task->GetOriginalRequest();
    ReadHostAndPort(*transfer, request.url);
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    // libcurl keeps raw pointers to the transfer here and in the callback data. They stay good
    // when the running list grows, because the list owns each transfer through a separate heap
    // allocation.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Another scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which reaches the delegate as
    // UnsupportedURL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Keeps libcurl from using signals for its time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // The trust hook below checks the peer and its name on every connection, in place of these.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, transfer.get());
    // A resumed TLS session or a reused connection would skip the hook, and with it a task's own
    // trust decision.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (IsHttps(request.url))
    {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (const long idle = IdleSeconds(request.timeoutInterval); idle > 0)
    {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, idle);
        // Less than 1 byte per second for the whole interval counts as idle and ends in
        // CURLE_OPERATION_TIMEDOUT. A long transfer that keeps moving is not cut off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idle);
    }
    for (const auto& [name, value] : request.headerFields.GetFields())
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    // No interim "100 Continue" wait, and no form type that the caller did not ask for.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    // A name with a colon and nothing after it tells libcurl to leave out the header it would add
    // by itself.
    if (request.headerFields.Find("Content-Type") == nullptr)
        transfer->headers = curl_slist_append(transfer->headers, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    ConfigureMethodAndBody(*transfer, request);
    curl_multi_add_handle(multi, easy);
    running.push_back(std::move(transfer));
}

// Returns false when the transfer must stop, and the calling callback then returns 0. The flag is
// set first, so the head is delivered once at most.
bool URLSessionEngine::DeliverHead(URLSessionCpp::Transfer& transfer)
{
    using namespace URLSessionCpp;
    transfer.headDelivered = true;
    URLResponse& response = transfer.response;
    char* effective = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective != nullptr ? effective : transfer.task->GetOriginalRequest().url;
    const std::string* encoding = response.allHeaderFields.Find("Content-Encoding");
    const std::string* length = response.allHeaderFields.Find("Content-Length");
    // "Content-Length" counts encoded bytes while the delegate gets decoded ones. A gzip answer
    // with length 500 therefore keeps -1, and an answer that is not encoded reports 500.
    if (length != nullptr && (encoding == nullptr || strcasecmp(encoding->c_str(), "identity") == 0))
        response.expectedContentLength = std::atoll(length->c_str());
    SetExpected(*transfer.task, response.expectedContentLength);
    if (IsRedirectStatus(response.statusCode) && response.allHeaderFields.Find("Location") != nullptr)
    {
        URLRequest proposed = transfer.task->GetOriginalRequest();
        char* target = nullptr;
        // With following turned off, libcurl gives the address it would have gone to, with a
        // relative "Location" already resolved against the request's URL.
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &target);
        proposed.url = target != nullptr ? target : "";
        // The stream is read once, by the running task, so the proposed request does not share it.
        proposed.httpBodyStream = nullptr;
        session.m_Delegate->WillPerformHTTPRedirection(session, *transfer.task, response, proposed);
        if (IsCancelling(transfer))
            return false;
    }
    // A redirect answer gets here too: after the proposal it is delivered like another response,
    // and its body follows.
    if (session.m_Delegate->DidReceiveResponse(session, *transfer.task, response) == URLSessionResponseDisposition::Cancel)
        transfer.task->Cancel();
    return !IsCancelling(transfer);
}

// Ends a started transfer. The erase below frees the transfer, so whatever is still needed is
// copied out first and the reference must not be used after it.
void URLSessionEngine::Finish(URLSessionCpp::Transfer& transfer, CURLcode code)
{
    curl_multi_remove_handle(multi, transfer.easy);
    curl_easy_cleanup(transfer.easy);
    curl_slist_free_all(transfer.headers);
    std::shared_ptr<URLSessionDataTask> task = transfer.task;
    const bool cancelled = task->GetState() == URLSessionTaskState::Canceling || transfer.challengeCancelled;
    const bool trustRefused = transfer.trustRefused;
    const std::string text = transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(code);
    running.erase(std::find_if(running.begin(), running.end(), [&](const auto& t) { return t.get() == &transfer; }));
    task->m_State.store(URLSessionTaskState::Completed, std::memory_order_release);
    if (task->GetOriginalRequest().httpBodyStream != nullptr)
        task->GetOriginalRequest().httpBodyStream->CloseInput();
    URLError error;
    // The order decides what is reported. A callback stopped by a cancel leaves CURLE_WRITE_ERROR,
    // which would map to Unknown, so the cancel is tested first. A cancel also wins over a
    // transfer that has just succeeded.
    if (cancelled)
        error = URLError{URLErrorCode::Cancelled, "cancelled"};
    else if (trustRefused)
        error = URLError{URLErrorCode::ServerCertificateUntrusted, text};
    else if (code != CURLE_OK)
        error = URLError{MapCurlResult(code), text};
    session.m_Delegate->DidCompleteWithError(session, *task, cancelled || trustRefused || code != CURLE_OK ? &error : nullptr);
}

namespace URLSessionCpp
{
// Every session's engine, for the process's exit; never freed (sessions live for the process).
struct Engines
{
    std::mutex mutex;
    std::vector<URLSessionEngine*> list; // guarded by mutex
};

Engines& GetEngines()
{
    static Engines* s_Engines = new Engines();
    return *s_Engines;
}

void StopEngines()
{
    Engines& engines = GetEngines();
    std::vector<URLSessionEngine*> list;
    {
        std::lock_guard<std::mutex> lock(engines.mutex);
        // The list is emptied under the lock, but the waiting is done without it: a delegate call
        // that is creating a session needs this mutex, and its thread could otherwise not end.
        list.swap(engines.list);
    }
    for (URLSessionEngine* engine : list)
        engine->Stop();
}
} // namespace URLSessionCpp

// --- the public side ---

URLSession* URLSession::Create(URLSessionDelegate* delegate, OperationQueue* operationQueue)
{
    static std::once_flag s_Global;
    std::call_once(s_Global, [] {
        // Must come before other libcurl use; call_once makes concurrent first calls wait until it
        // is done.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Registered before any session's thread starts, so it runs before the exit checks that the
        // sanitizers registered earlier: no delegate thread is left running when they stop the process.
        std::atexit(&URLSessionCpp::StopEngines);
    });
    URLSession* session = new URLSession(delegate, operationQueue);
    URLSessionCpp::Engines& engines = URLSessionCpp::GetEngines();
    std::lock_guard<std::mutex> lock(engines.mutex);
    engines.list.push_back(session->m_Engine);
    return session;
}

URLSession::URLSession(URLSessionDelegate* delegate, OperationQueue* operationQueue)
    : m_Delegate(delegate), m_OperationQueue(operationQueue), m_Engine(new URLSessionEngine(*this))
{
    // The multi handle must exist before the thread starts, because Run uses it right away.
    m_Engine->multi = curl_multi_init();
    m_Engine->thread = std::thread([engine = m_Engine] { engine->Run(); });
}

std::shared_ptr<URLSessionDataTask> URLSession::DataTaskWithRequest(const URLRequest& request)
{
    // The constructor is private, so make_shared cannot call it. Identifiers start at 1 and need
    // only be unique, hence the relaxed increment.
    std::shared_ptr<URLSessionDataTask> task(
        new URLSessionDataTask(*this, m_NextIdentifier.fetch_add(1, std::memory_order_relaxed), request));
    std::lock_guard<std::mutex> lock(m_Engine->mutex);
    auto& created = m_Engine->created;
    // Dropping expired entries at each creation keeps the list from growing with every task ever
    // made.
    created.erase(std::remove_if(created.begin(), created.end(), [](const auto& weak) { return weak.expired(); }),
                  created.end());
    created.push_back(task);
    return task;
}

void URLSession::GetAllTasks(std::function<void(const std::vector<std::shared_ptr<URLSessionDataTask>>&)> handler)
{
    m_Engine->Enqueue(URLSessionCpp::ListTasks{std::move(handler)});
}

URLSessionDataTask::URLSessionDataTask(URLSession& session, uint64_t identifier, URLRequest request)
    : m_Session(session), m_Identifier(identifier), m_Request(std::move(request))
{
}

void URLSessionDataTask::Resume()
{
    // Only the change from Suspended succeeds, so of several calls one queues the AddTask, and a
    // task cancelled earlier stays unstarted.
    URLSessionTaskState expected = URLSessionTaskState::Suspended;
    if (!m_State.compare_exchange_strong(expected, URLSessionTaskState::Running, std::memory_order_acq_rel))
        return;
    // Tells the engine that an AddTask follows, so a CancelTask that finds no transfer leaves the
    // completion to it.
    m_Resumed.store(true, std::memory_order_release);
    // Running from here on for callers; the engine starts the transfer on the delegate thread.
    m_Session.m_Engine->Enqueue(URLSessionCpp::AddTask{shared_from_this()});
}

void URLSessionDataTask::Cancel()
{
    URLSessionTaskState state = m_State.load(std::memory_order_acquire);
    while (state == URLSessionTaskState::Running || state == URLSessionTaskState::Suspended)
    {
        // A failed exchange reloads the state and the loop tests it again. If Resume turns
        // Suspended into Running in between, the second try cancels the running task. Once the
        // state is Canceling or Completed the loop ends, so a task queues one CancelTask at most.
        if (m_State.compare_exchange_weak(state, URLSessionTaskState::Canceling, std::memory_order_acq_rel))
        {
            m_Session.m_Engine->Enqueue(URLSessionCpp::CancelTask{shared_from_this()});
            return;
        }
    }
}
