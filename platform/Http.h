#pragma once
// The HTTP client. Requests run on one worker thread (libcurl's multi interface); their answers
// wait in a queue until the main thread drains it inside a frame tick (Dispatch), so a slow
// server never holds up a frame and handlers never run beside game logic.
//
// An attempt that ends without any HTTP answer (time-out, refused, no route, TLS failure) is
// reported as status 408, like a real 408. After attempt k (from 0) ends with 408 the request is
// sent again while k + 1 < its retry limit; other statuses are never retried.
//
// TLS peers are always verified. A local server with its own certificate is trusted by pointing
// caFile at that certificate, never by turning the check off.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpAnswer {
    int status = 0;
    std::string body;
};

using HttpHandler = std::function<void(const HttpAnswer&)>;
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // sent in this order

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    HttpHeaders headers;
    bool hasBody = false;
    std::string body;
    std::string contentType;  // sent after headers when hasBody
    int timeoutMs = 5000;     // per attempt
    int retryLimit = 2;       // most attempts; 0 and 1 both mean one
};

class Http {
public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Any thread may send; handler runs later on the thread that calls Dispatch.
    void Send(HttpRequest request, HttpHandler handler);
    // Main thread, once a frame: runs the handlers of every answer that has arrived. Returns
    // how many ran.
    int Dispatch();
    // Blocks until an answer is queued or realSeconds pass (tools and tests that pump frames
    // while a request is out). True when one is queued.
    bool WaitForAnswer(double realSeconds);
    int InFlight() const;  // sent and not yet dispatched
    int Attempts() const;  // attempts started since the client was made

    std::string caFile;  // extra trusted certificate (PEM); empty: the system's store
    // When set, answers every request in place of the network (the fuzz target of the answer
    // handlers): called in Send, its answer dispatched like one from a server.
    std::function<HttpAnswer(const HttpRequest&)> answerer;

private:
    struct Job;
    void Start();
    void Loop();
    void Begin(std::shared_ptr<Job> job);

    mutable std::mutex mutex;
    std::condition_variable answered;
    std::deque<std::shared_ptr<Job>> incoming;
    std::deque<std::pair<HttpHandler, HttpAnswer>> done;
    int inFlight = 0;
    int attempts = 0;
    bool stopping = false;
    void* multi = nullptr;  // CURLM, worker-owned after Start
    std::thread worker;
};

// The settings one client object carries: its headers, per-attempt time-out and retry limit.
// Dropping a client object leaves its requests in flight; they still reach their handlers.
class HttpClient {
public:
    explicit HttpClient(Http& http) : http(http) {}

    HttpHeaders headers;
    int timeout = 5000;
    int retryLimit = 2;

    void Get(const std::string& url, HttpHandler handler);
    // contentType is the media type; "; charset=utf-8" is added.
    void Post(const std::string& url, const std::string& body, const std::string& mediaType, HttpHandler handler);

private:
    Http& http;
};

// Percent-encodes text as one URL path segment: everything but A-Z a-z 0-9 - _ ~ is escaped
// ("." too), so "/" and ".." cannot change the path.
std::string PercentEncodeSegment(const std::string& text);
std::string PercentDecode(const std::string& text);
// True for plain-http addresses of this machine: 127.x.x.x, localhost and [::1].
bool IsLoopbackUrl(const std::string& url);
