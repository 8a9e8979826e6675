// The HTTP layer and the wire format: exact requests, the 408 rule, answers on the main thread.

#include <thread>

#include "NetFixture.h"
#include "net/Wire.h"

// Each text goes through the JSON parser first, so "\"250\"" is a string and 250 a number, and
// both must read as 250. INT32_MIN still fits, while 2147483648 is one past the largest int and is
// refused. On refusal only the return value is checked, not what is left in v.
TEST(Wire, ScalarsAreReadThroughTheirText) {
    using wire::json;
    struct Case {
        const char* value;
        bool intOk;
        int i;
    } cases[] = {{"250", true, 250},       {"\"250\"", true, 250},   {"\" 7 \"", true, 7},
                 {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"2.5", false, 0},
                 {"true", false, 0},       {"null", false, 0},       {"[1]", false, 0}};
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(wire::Int(json::parse(c.value), v), c.intOk) << c.value;
        if (c.intOk) {
            EXPECT_EQ(v, c.i) << c.value;
        }
    }
    bool b = false;
    // b carries over from line to line: this call has to turn false into true, and the "fALSE" one
    // has to turn it back. The && reads b only after the call has written it.
    EXPECT_TRUE(wire::Bool(json::parse("\"True\""), b) && b);
    EXPECT_TRUE(wire::Bool(json::parse("true"), b) && b);
    EXPECT_TRUE(wire::Bool(json::parse("\"fALSE\""), b) && !b);
    EXPECT_FALSE(wire::Bool(json::parse("1"), b));
    float f = 0;
    EXPECT_TRUE(wire::Float(json::parse("\"12.5\""), f) && f == 12.5f);
    EXPECT_FALSE(wire::Float(json::parse("\"12,5\""), f));
    // 1e999 is beyond the range of float and has to be refused, not read as infinity.
    EXPECT_FALSE(wire::Float(json::parse("\"1e999\""), f));
}

TEST(Wire, DatesWithAndWithoutZone) {
    // The first text names no zone, so the process zone is pinned to keep the expected strings the
    // same on every machine. tzset makes the C library take up the change, which stays for later
    // tests in this process.
    setenv("TZ", "UTC", 1);
    tzset();
    DateTime d;
    ASSERT_TRUE(wire::DateText("2024-01-05T10:00:05", d));
    EXPECT_EQ(d.ToString(), "2024-01-05 10:00:05");
    // 10:00:05 at two hours ahead of UTC is 08:00:05. ToString shows no fraction, so the .250 is
    // checked through micros, where it is 250000 below the full second.
    ASSERT_TRUE(wire::DateText("2024-01-05T10:00:05.250+02:00", d));
    EXPECT_EQ(d.ToString(), "2024-01-05 08:00:05");
    EXPECT_EQ(d.micros % 1000000, 250000);
    ASSERT_TRUE(wire::DateText("2024-01-05T10:00:05Z", d));
    // In turn: no text, month 13, plain words, a time without seconds, and an offset without
    // minutes.
    for (const char* bad : {"", "2024-13-01T00:00:00", "yesterday", "2024-01-05T10:00", "2024-01-05T10:00:05+2"}) {
        EXPECT_FALSE(wire::DateText(bad, d)) << bad;
    }
}

TEST(Wire, RecordIsShortestWithPointZero) {
    // The double parameter turns 75 into 75.0 before it is stored, while goal stays an integer.
    // The expected texts also fix the key order, goal before record.
    auto body = [](double r) {
        wire::ojson b;
        b["goal"] = 3;
        b["record"] = r;
        return wire::Dump(b);
    };
    EXPECT_EQ(body(75), R"({"goal":3,"record":75.0})");
    EXPECT_EQ(body(75.5), R"({"goal":3,"record":75.5})");
    EXPECT_EQ(body(0.1 + 0.2), R"({"goal":3,"record":0.30000000000000004})");
}

TEST(Wire, PathSegmentsAndLoopback) {
    // Dots are escaped along with the slashes, so "/../" becomes %2F%2E%2E%2F and stays inside one
    // path segment.
    EXPECT_EQ(PercentEncodeSegment("0912/../x y"), "0912%2F%2E%2E%2Fx%20y");
    EXPECT_EQ(PercentDecode("abc%2Fdef"), "abc/def");
    // A plus is not a space here, and the malformed escapes %zz and %4 come through unchanged.
    EXPECT_EQ(PercentDecode("a+b%zz%4"), "a+b%zz%4");
    for (const char* yes : {"http://127.0.0.1:8080/", "http://localhost:1/", "http://[::1]:9/", "http://127.1.2.3/"}) {
        EXPECT_TRUE(IsLoopbackUrl(yes)) << yes;
    }
    for (const char* no : {"http://127.0.0.1.evil.com/", "http://10.0.0.1/", "https://127.0.0.1/", "http://localhost.x/",
                           "http://128.0.0.1/"}) {
        EXPECT_FALSE(IsLoopbackUrl(no)) << no;
    }
    EXPECT_TRUE(NetHandler::AcceptableAddress("https://api.example.org/"));
    EXPECT_FALSE(NetHandler::AcceptableAddress("http://api.example.org/"));
}

// An attempt with no answer is a 408, retried while attempts remain; other statuses are not.
TEST(HttpLayer, NoAnswerIsA408AfterTheRetryLimit) {
    std::atomic<int> calls{0};
    FaultServer server([&](const WireRequest& r) -> std::optional<WireReply> {
        calls++;
        if (r.path == "/silent") return std::nullopt;
        if (r.path == "/busy") return WireReply{408, "later"};
        return WireReply{500, "boom"};
    });
    // retryLimit counts attempts in total, not extra ones: 2 gives two calls, and 0 still gives
    // one. A 408 sent by the server is retried just like silence, so /busy with 3 is called three
    // times, while the 500 ends after one.
    struct Case {
        const char* path;
        int retryLimit;
        int attempts;
        int status;
    } cases[] = {{"/silent", 2, 2, 408}, {"/silent", 1, 1, 408}, {"/silent", 0, 1, 408},
                 {"/busy", 3, 3, 408},   {"/fail", 2, 1, 500}};
    for (const Case& c : cases) {
        Http http;
        HttpClient client(http);
        EXPECT_EQ(client.timeout, 5000);
        EXPECT_EQ(client.retryLimit, 2);
        client.timeout = 150;  // the same rule as 5000, without a long test
        client.retryLimit = c.retryLimit;
        calls = 0;
        // -1 means that the handler has not run yet; it is the loop's condition below.
        int status = -1;
        // Base() ends in a slash and each path begins with one, so the last character of the base
        // is dropped.
        client.Get(server.Base().substr(0, server.Base().size() - 1) + c.path, [&](const HttpAnswer& a) { status = a.status; });
        while (status < 0) {
            ASSERT_TRUE(http.WaitForAnswer(10)) << c.path;
            http.Dispatch();
        }
        EXPECT_EQ(status, c.status) << c.path << " limit " << c.retryLimit;
        // The server's count and the client's own count must both match the table.
        EXPECT_EQ(calls.load(), c.attempts) << c.path << " limit " << c.retryLimit;
        EXPECT_EQ(http.Attempts(), c.attempts);
    }
    // Nothing listening: refused at once, still 408 after two attempts.
    Http http;
    // The defaults stay in place here, and their retryLimit of 2 gives the two attempts expected
    // below.
    HttpClient client(http);
    int status = -1;
    client.Get("http://127.0.0.1:1/", [&](const HttpAnswer& a) { status = a.status; });
    ASSERT_TRUE(http.WaitForAnswer(10));
    http.Dispatch();
    EXPECT_EQ(status, 408);
    EXPECT_EQ(http.Attempts(), 2);
}

TEST(HttpLayer, HandlersRunOnlyInsideDispatchOnTheCallingThread) {
    FaultServer server([](const WireRequest&) { return std::optional<WireReply>(WireReply{200, "ok"}); });
    Http http;
    HttpClient client(http);
    // A default id belongs to no thread, so the comparison below also fails if the handler never
    // ran.
    std::thread::id ran;
    std::string body;
    client.Post(server.Base() + "x", "", "text/plain", [&](const HttpAnswer& a) {
        ran = std::this_thread::get_id();
        body = a.body;
    });
    ASSERT_TRUE(http.WaitForAnswer(10));
    EXPECT_EQ(body, "");  // queued, not yet handled
    // An answered request still counts as in flight until Dispatch has run its handler; NetTest's
    // pumping relies on this.
    EXPECT_EQ(http.InFlight(), 1);
    EXPECT_EQ(http.Dispatch(), 1);
    EXPECT_EQ(ran, std::this_thread::get_id());
    EXPECT_EQ(body, "ok");
    EXPECT_EQ(http.InFlight(), 0);
}

