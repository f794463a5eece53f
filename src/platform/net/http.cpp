#include "platform/net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <utility>

#include "platform/log/log.h"

namespace rf::net {

namespace {

/// libcurl, opened the first time a request is made instead of linked: linked, it and the two dozen
/// libraries it pulls in (TLS, LDAP, Kerberos, SSH...) were loaded and bound at every start of
/// every program, a run that never asks for the network among them, and that was a third of the
/// dynamic loader's work at start.
struct CurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) init = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_cleanup) cleanup = nullptr;
    decltype(&::curl_easy_strerror) strerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

const CurlLibrary& curlLibrary() {
    // Made once, by the first worker that asks (curl_global_init is not thread-safe).
    static const CurlLibrary library = [] {
        CurlLibrary c;
        void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            c.problem = std::string("the HTTP client library cannot be loaded (") + (why ? why : "libcurl.so.4") + ")";
            return c;
        }
        const auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (!function && c.problem.empty()) c.problem = std::string("the HTTP client library has no ") + name;
        };
        take(c.globalInit, "curl_global_init");
        take(c.init, "curl_easy_init");
        take(c.setopt, "curl_easy_setopt");
        take(c.perform, "curl_easy_perform");
        take(c.getinfo, "curl_easy_getinfo");
        take(c.cleanup, "curl_easy_cleanup");
        take(c.strerror, "curl_easy_strerror");
        take(c.slistAppend, "curl_slist_append");
        take(c.slistFreeAll, "curl_slist_free_all");
        if (c.problem.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.problem = "the HTTP client library could not start";
        return c;
    }();
    return library;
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

    const CurlLibrary& lib = curlLibrary();
    CURL* curl = lib.problem.empty() ? lib.init() : nullptr;
    if (!curl) {
        r.error = lib.problem.empty() ? "the HTTP client could not start" : lib.problem;
        result_ = std::move(r);
        done_.store(true, std::memory_order_release);
        return;
    }

    Transfer t;
    t.maxBody = options_.maxBodyBytes;
    t.cancelled = &cancelled_;
    char errorText[CURL_ERROR_SIZE] = {};

    lib.setopt(curl, CURLOPT_URL, url_.c_str());
    curl_slist* headers = nullptr;
    if (post_) {
        lib.setopt(curl, CURLOPT_POST, 1L);
        lib.setopt(curl, CURLOPT_POSTFIELDS, postBody_.data());
        lib.setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        headers = lib.slistAppend(headers, ("Content-Type: " + contentType_).c_str());
        headers = lib.slistAppend(headers, "Expect:");  // send at once, no 100-continue round trip
        lib.setopt(curl, CURLOPT_HTTPHEADER, headers);
    } else {
        lib.setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    lib.setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads: no SIGALRM for timeouts
    lib.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    lib.setopt(curl, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    lib.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may move the file, never downgrade https to http (or the other way round).
    lib.setopt(curl, CURLOPT_FOLLOWLOCATION, post_ ? 0L : 1L);
    lib.setopt(curl, CURLOPT_MAXREDIRS, options_.maxRedirects);
    lib.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    lib.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    lib.setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib.setopt(curl, CURLOPT_WRITEDATA, &t);
    lib.setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    lib.setopt(curl, CURLOPT_HEADERDATA, &t);
    lib.setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib.setopt(curl, CURLOPT_XFERINFODATA, &t);
    lib.setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!options_.trustedCertificatesPem.empty()) {
        curl_blob authorities{};
        authorities.data = options_.trustedCertificatesPem.data();
        authorities.len = options_.trustedCertificatesPem.size();
        authorities.flags = CURL_BLOB_COPY;
        lib.setopt(curl, CURLOPT_CAINFO_BLOB, &authorities);
    }

    const CURLcode code = lib.perform(curl);
    long status = 0;
    lib.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.cleanup(curl);
    lib.slistFreeAll(headers);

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
        r.error = errorText[0] != '\0' ? std::string(errorText) : std::string(lib.strerror(code));
    }
    if (!r.ok) rf::log::info("HTTP {} {}: {}", post_ ? "POST" : "GET", url_, r.error);
    result_ = std::move(r);
    done_.store(true, std::memory_order_release);
}

}  // namespace rf::net
