/*
 * Runs HTTP requests on one worker thread through libcurl's multi interface and hands the answers
 * to whichever thread calls Dispatch. Send queues a job and wakes the worker; Loop starts it,
 * drives the transfers, repeats those that end as 408 and puts the final answer in done, from
 * where Dispatch calls the handler. The mutex guards the queues, counters and stop flag that both
 * sides use. HttpClient fills in requests from its shared settings, and the functions at the end
 * work on URL text.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>

namespace {

constexpr size_t kMaxBody = 16u << 20;  // a larger answer counts as no answer

// libcurl's global set-up is process-wide, so it runs once however many Http objects are made.
std::once_flag curlInit;

// A body may arrive in pieces, and the limit applies to their sum. An aborted transfer counts as
// 408 in Loop, so it may be retried.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxBody) return 0;  // aborts the transfer
    body->append(data, n);
    return n;
}

}  // namespace

// One request from Send to its answer, through all its tries; attempt is the number of retries
// already begun.
struct Http::Job {
    HttpRequest request;
    HttpHandler handler;
    int attempt = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string received;
    std::string caFile;

    // The handle must have left the multi handle before this. Clearing both pointers makes a
    // second call harmless, as when Begin releases a job that has no handle yet.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        easy = nullptr;
        headerList = nullptr;
    }
};

Http::Http() { std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); }); }

// The wakeup spares the destructor the rest of the worker's poll. The join comes before the
// cleanup because Loop uses the multi handle until it returns.
Http::~Http() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
    }
    if (worker.joinable()) worker.join();
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

// Send calls this with the mutex held, for the first request that needs the worker. The multi
// handle is made first because Loop reads it as soon as the thread runs.
void Http::Start() {
    multi = curl_multi_init();
    worker = std::thread([this] { Loop(); });
}

void Http::Send(HttpRequest request, HttpHandler handler) {
    // An answerer replaces the network. Its answer still goes through done, so the handler runs
    // from Dispatch and not inside Send.
    if (answerer) {
        HttpAnswer a = answerer(request);
        std::lock_guard<std::mutex> lock(mutex);
        done.emplace_back(std::move(handler), std::move(a));
        inFlight++;
        attempts++;
        answered.notify_all();
        return;
    }
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(mutex);
    job->caFile = caFile;
    if (!multi) Start();
    incoming.push_back(std::move(job));
    inFlight++;
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

int Http::Dispatch() {
    std::unique_lock<std::mutex> lock(mutex);
    if (done.empty()) return 0;  // most frames: nothing to hand out, and no queue to make
    std::deque<std::pair<HttpHandler, HttpAnswer>> ready;
    ready.swap(done);
    inFlight -= static_cast<int>(ready.size());
    // Handlers run without the lock, so a handler may call Send; an answer that comes in meanwhile
    // waits for the next Dispatch.
    lock.unlock();
    for (auto& [handler, answer] : ready) {
        if (handler) handler(answer);
    }
    return static_cast<int>(ready.size());
}

// Only waits: true means an answer is ready for Dispatch, false that the time ran out.
bool Http::WaitForAnswer(double realSeconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return answered.wait_for(lock, std::chrono::duration<double>(realSeconds), [this] { return !done.empty(); });
}

int Http::InFlight() const {
    std::lock_guard<std::mutex> lock(mutex);
    return inFlight;
}

int Http::Attempts() const {
    std::lock_guard<std::mutex> lock(mutex);
    return attempts;
}

// Worker thread only.
void Http::Begin(std::shared_ptr<Job> job) {
    // Retries come through here too. The old handle has to go, and the partial body with it, or
    // the new answer would be appended to it.
    job->Release();
    job->received.clear();
    const HttpRequest& r = job->request;
    CURL* e = curl_easy_init();
    job->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // To curl a timeout of 0 means no limit, so zero and negative values become 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutMs > 0 ? r.timeoutMs : 1));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, job->caFile.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status reaches the handler as the answer.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &job->received);
    // Loop finds the finished job by this pointer; its entry in running keeps the job alive until
    // then.
    curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());

    curl_slist* list = nullptr;
    for (const auto& [name, value] : r.headers) {
        // "Name;" is how libcurl sends a header with an empty value ("Name:" would drop it).
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    if (r.hasBody) {
        list = curl_slist_append(list, ("Content-Type: " + r.contentType).c_str());
        // An empty Expect stops curl from waiting for a 100 Continue before it sends the body.
        list = curl_slist_append(list, "Expect:");
    }
    job->headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
        // curl does not copy the body, so the job's request must stay unchanged until the transfer
        // ends.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        attempts++;
    }
    curl_multi_add_handle(static_cast<CURLM*>(multi), e);
}

void Http::Loop() {
    CURLM* m = static_cast<CURLM*>(multi);
    std::vector<std::shared_ptr<Job>> running;
    while (true) {
        std::deque<std::shared_ptr<Job>> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            fresh.swap(incoming);
        }
        for (auto& job : fresh) {
            running.push_back(job);
            Begin(job);
        }
        int still = 0;
        curl_multi_perform(m, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Job* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
            long code = 0;
            if (msg->data.result == CURLE_OK) curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &code);
            // A transfer that fails without a usable status becomes 408, and so shares the retry
            // path with a 408 sent by the server.
            int status = (msg->data.result == CURLE_OK && code > 0) ? static_cast<int>(code) : 408;
            curl_multi_remove_handle(m, msg->easy_handle);
            auto it = running.begin();
            while (it != running.end() && it->get() != raw) ++it;
            if (it == running.end()) continue;
            std::shared_ptr<Job> job = *it;
            // retryLimit counts all tries: with 3, attempt goes 0, 1, 2 and the third 408 is
            // final. With 0 or 1 there is a single try.
            if (status == 408 && job->attempt + 1 < job->request.retryLimit) {
                job->attempt++;
                Begin(job);
                continue;
            }
            HttpAnswer answer{status, status == 408 && msg->data.result != CURLE_OK ? std::string() : job->received};
            job->Release();
            running.erase(it);
            std::lock_guard<std::mutex> lock(mutex);
            done.emplace_back(std::move(job->handler), std::move(answer));
            answered.notify_all();
        }
        // Sleeps until there is socket activity, a curl timeout or a wakeup, at most a second. A
        // wakeup sent before the poll begins is not lost: the poll then returns at once.
        curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    // Jobs still running at the stop are dropped without a call to their handlers.
    for (auto& job : running) {
        curl_multi_remove_handle(m, job->easy);
        job->Release();
    }
}

void HttpClient::Get(const std::string& url, HttpHandler handler) {
    HttpRequest r;
    r.method = "GET";
    r.url = url;
    r.headers = headers;
    r.timeoutMs = timeout;
    r.retryLimit = retryLimit;
    http.Send(std::move(r), std::move(handler));
}

void HttpClient::Post(const std::string& url, const std::string& body, const std::string& mediaType,
                      HttpHandler handler) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = headers;
    r.hasBody = true;
    r.body = body;
    r.contentType = mediaType + "; charset=utf-8";
    r.timeoutMs = timeout;
    r.retryLimit = retryLimit;
    http.Send(std::move(r), std::move(handler));
}

// Works byte by byte: a space (0x20) gives hex[2] and hex[0], so "a b.c" becomes "a%20b%2Ec".
std::string PercentEncodeSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '~') {
            out += static_cast<char>(c);
        } else {
            // '.' too, so a segment of ".." stays a name rather than a step up
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A malformed or cut-off escape is kept as written: "%41%zz%4" gives "A%zz%4". A plus sign stays a
// plus.
std::string PercentDecode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = value(text[i + 1]), lo = value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsLoopbackUrl(const std::string& url) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) return false;
    size_t start = scheme.size();
    if (url.compare(start, 5, "[::1]") == 0) {
        return url.size() == start + 5 || url[start + 5] == ':' || url[start + 5] == '/';
    }
    size_t end = url.find_first_of(":/", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (host == "localhost") return true;
    // 127.0.0.0/8, written as four decimal numbers
    int parts = 0, value = -1;
    for (size_t i = 0; i <= host.size(); i++) {
        if (i == host.size() || host[i] == '.') {
            if (value < 0 || value > 255) return false;
            if (parts == 0 && value != 127) return false;
            parts++;
            value = -1;
        } else if (host[i] >= '0' && host[i] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4;
}
