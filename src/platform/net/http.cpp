#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "platform/log/log.h"

namespace rf::net {

namespace {

void initCurlOnce() {
    // curl_global_init is not thread-safe; every worker goes through here first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// "http" or "https" for an address with that scheme (any letter case), else empty.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" ? scheme : std::string{};
}

bool isNetworkFailure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            return true;
        default:
            return false;
    }
}

struct Transfer {
    std::string body;
    std::string statusLine;
    std::size_t maxBody = 0;
    bool tooBig = false;
    const std::atomic<bool>* cancelled = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
        t->tooBig = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    // Every response of a redirect chain starts with its status line; keep the last one.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        t->statusLine = std::move(line);
        t->body.clear();
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->cancelled->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url, HttpOptions options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), options));
    request->worker_ = std::thread([raw = request.get()] { raw->run(); });
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::post(std::string url, std::string body, std::string contentType,
                                               HttpOptions options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), options));
    request->post_ = true;
    request->postBody_ = std::move(body);
    request->contentType_ = std::move(contentType);
    request->worker_ = std::thread([raw = request.get()] { raw->run(); });
    return request;
}

HttpRequest::HttpRequest(std::string url, HttpOptions options) : url_(std::move(url)), options_(options) {}

HttpRequest::~HttpRequest() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

void HttpRequest::run() {
    HttpResult r;
    const std::string scheme = schemeOf(url_);
    if (scheme.empty()) {
        r.error = "not an http or https address";
        result_ = std::move(r);
        done_.store(true, std::memory_order_release);
        return;
    }

    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "the HTTP client could not start";
        result_ = std::move(r);
        done_.store(true, std::memory_order_release);
        return;
    }

    Transfer t;
    t.maxBody = options_.maxBodyBytes;
    t.cancelled = &cancelled_;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_slist* headers = nullptr;
    if (post_) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody_.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        headers = curl_slist_append(headers, ("Content-Type: " + contentType_).c_str());
        headers = curl_slist_append(headers, "Expect:");  // send at once, no 100-continue round trip
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads: no SIGALRM for timeouts
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may move the file, never downgrade https to http (or the other way round).
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, post_ ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!options_.trustedCertificatesPem.empty()) {
        curl_blob authorities{};
        authorities.data = options_.trustedCertificatesPem.data();
        authorities.len = options_.trustedCertificatesPem.size();
        authorities.flags = CURL_BLOB_COPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authorities);
    }

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    r.status = status;
    if (code == CURLE_OK) {
        if (status >= 200 && status < 300) {
            r.ok = true;
            r.body = std::move(t.body);
        } else {
            r.error = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
            r.body = std::move(t.body);
        }
    } else if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the response is bigger than " + std::to_string(options_.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OUT_OF_MEMORY) {
        // What curl reports for a single header line over its limit (it keeps no text for it); a
        // request this small runs out of memory for no other reason.
        r.error = "the response has a header bigger than " + std::to_string(CURL_MAX_HTTP_HEADER) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK && cancelled_.load()) {
        r.networkError = true;
        r.error = "cancelled";
    } else {
        r.networkError = isNetworkFailure(code);
        r.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    }
    if (!r.ok) rf::log::info("HTTP {} {}: {}", post_ ? "POST" : "GET", url_, r.error);
    result_ = std::move(r);
    done_.store(true, std::memory_order_release);
}

}  // namespace rf::net
