/*
 * Runs HTTP requests side by side on one libcurl multi handle held in a function-local static.
 * Starting a request builds a Transfer, gives its easy handle to the multi handle and files it
 * under a fresh id. Poll then drives the sockets, matches each finished handle back to its
 * Transfer through that id, and hands the result to the callback. A Transfer must outlive its easy
 * handle's use by curl, because curl keeps raw pointers into it.
 */
#include "engine/platform/Http.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <chrono>
#include <curl/curl.h>
#include <map>
#include <memory>

namespace engine {
namespace {

struct Transfer {
    CURL* easy = nullptr;
    HttpCallback callback;
    // curl reads the POST body from here without copying it, so it must not change while the
    // transfer runs.
    std::string postFields;
    std::string body;
    bool overflow = false;
};

struct HttpState {
    CURLM* multi = nullptr;
    uint64_t nextId = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> running;

    HttpState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~HttpState() {
        // Easy handles leave the multi handle and are freed before the multi handle itself is
        // cleaned up, the order libcurl asks for.
        for (auto& [id, t] : running) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        curl_multi_cleanup(multi);
    }
};

HttpState& HttpS() {
    static HttpState state;
    return state;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The check precedes the append, so the body never exceeds the limit: with 1,048,000 bytes
    // held, a 576-byte chunk still fits and a 577-byte one aborts.
    if (t->body.size() + n > Http::kMaxBodyBytes) {
        t->overflow = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

void EnsurePolled() {
    // The frame calls Poll at its end; tests that reset the engine get the system back with
    // their first request.
    if (!Engine::HasSystem("http")) Engine::SetSystem(FramePhase::EndOfFrame, "http", [] { Http::Poll(); });
}

uint64_t Start(const std::string& url, const HttpForm* form, HttpCallback callback, double timeoutSeconds) {
    HttpState& s = HttpS();
    // Heap allocation keeps the Transfer's address fixed when ownership moves into the map, so the
    // pointer given to WriteBody stays valid.
    auto t = std::make_unique<Transfer>();
    t->callback = std::move(callback);
    t->easy = curl_easy_init();
    curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
    curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
    // Only web addresses: a setting must not turn a request into a file read.
    curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t->easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (form) {
        for (const auto& [key, value] : *form) {
            // Separators go only between fields: a=1 and b="x y" become a=1&b=x%20y.
            if (!t->postFields.empty()) t->postFields += '&';
            t->postFields += Http::FormEncode(key) + "=" + Http::FormEncode(value);
        }
        curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postFields.size()));
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->postFields.c_str());
    }
    const uint64_t id = s.nextId++;
    curl_easy_setopt(t->easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    curl_multi_add_handle(s.multi, t->easy);
    s.running.emplace(id, std::move(t));
    EnsurePolled();
    return id;
}

} // namespace

uint64_t Http::Post(const std::string& url, const HttpForm& form, HttpCallback callback,
                    double timeoutSeconds) {
    return Start(url, &form, std::move(callback), timeoutSeconds);
}

uint64_t Http::Get(const std::string& url, HttpCallback callback, double timeoutSeconds) {
    return Start(url, nullptr, std::move(callback), timeoutSeconds);
}

void Http::Cancel(uint64_t id) {
    HttpState& s = HttpS();
    auto it = s.running.find(id);
    if (it == s.running.end()) return;
    // Detach, free, then erase: the Transfer's buffers go only after curl has stopped using them.
    curl_multi_remove_handle(s.multi, it->second->easy);
    curl_easy_cleanup(it->second->easy);
    s.running.erase(it);
}

bool Http::IsRunning(uint64_t id) {
    return HttpS().running.count(id) != 0;
}

size_t Http::RunningCount() {
    return HttpS().running.size();
}

void Http::Poll() {
    HttpState& s = HttpS();
    if (s.running.empty()) return;
    int still = 0;
    curl_multi_perform(s.multi, &still);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
        auto it = s.running.find(id);
        if (it == s.running.end()) continue;
        // Taken out of the map before the callback runs, so inside it IsRunning(id) is false and
        // cancelling this id does nothing.
        std::unique_ptr<Transfer> t = std::move(it->second);
        s.running.erase(it);
        HttpResult result;
        // Stays 0 if no response arrived, but can be 200 alongside an error, as when the body
        // outgrows the limit after the headers came. Callers tell failure by the missing body.
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &result.status);
        if (msg->data.result == CURLE_OK) {
            result.body = std::move(t->body);
        } else {
            result.error = t->overflow ? "answer too large" : curl_easy_strerror(msg->data.result);
            char* url = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
            // The URL carries no secret (form fields travel in the body).
            Log::Info("HTTP request to ", url ? url : "?", " failed: ", result.error);
        }
        // Removing the handle invalidates msg, so its result code has to be read above this point.
        curl_multi_remove_handle(s.multi, t->easy);
        curl_easy_cleanup(t->easy);
        // Called last: a callback may start or cancel requests.
        if (t->callback) t->callback(result);
    }
}

// Requests started by callbacks extend the wait, up to the deadline. Each pass waits at most about
// 10 ms, and with zero seconds nothing is polled.
bool Http::PollUntilIdle(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!HttpS().running.empty() && std::chrono::steady_clock::now() < end) {
        int fds = 0;
        curl_multi_poll(HttpS().multi, nullptr, 0, 10, &fds);
        Poll();
    }
    return HttpS().running.empty();
}

std::string Http::FormEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes keep the table index in 0 to 15 for non-ASCII text: byte 0xC3 gives C then 3,
    // so %C3. A space becomes %20, not a plus sign.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Cancelled requests get no callback. nextId keeps counting, so an id held from before the reset
// can't match a later request.
void Http::Reset() {
    HttpState& s = HttpS();
    while (!s.running.empty())
        Cancel(s.running.begin()->first);
    // A fresh multi handle also closes the kept-alive connections, so a server can stop at once.
    curl_multi_cleanup(s.multi);
    s.multi = curl_multi_init();
}

} // namespace engine
