/*
 * The constructor builds a self-signed certificate in memory, keeps its PEM text and gives the
 * certificate and key to an httplib server. Handlers are added through server(), then start()
 * binds and serves on a background thread. url() is usable only after start(), which sets the
 * port. The destructor calls stop(), which ends the serving loop and joins the thread.
 */
#pragma once
// A real HTTPS server on 127.0.0.1 at a free port, with a certificate made for the run (an EC key,
// valid for IP 127.0.0.1 for an hour); a client trusts it through certificatePem(). Requests are
// counted, so a test can tell that none arrived.
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace rf::test {

class HttpsTestServer {
  public:
    HttpsTestServer() {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
        // The version field counts from zero: 2 means X.509 v3, the version that allows the
        // extensions added below.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // Starts a minute in the past, so a small clock difference does not make it not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        // Clients match the host in url() against the alternative name; CA:TRUE lets this same
        // certificate act as the trust root.
        for (const auto& [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert.get(), ext, -1);
            // X509_add_ext stored a copy, so this one is still ours to free.
            X509_EXTENSION_free(ext);
        }
        // Signed last, because the signature covers every field and extension set above.
        X509_sign(cert.get(), key.get(), EVP_sha256());

        std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_X509(pem.get(), cert.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(pem.get(), &data);
        // data points into the BIO's own buffer, without a terminator, so it is copied by length.
        certificatePem_.assign(data, static_cast<std::size_t>(size));

        server_ = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
        // Runs on the server's threads, hence the atomic counter; Unhandled passes the request on
        // to the test's handlers.
        server_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            requests_.fetch_add(1);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~HttpsTestServer() { stop(); }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    httplib::Server& server() { return *server_; }
    int start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        return port_;
    }
    void stop() {
        server_->stop();
        // The check allows a second stop(), or one without start().
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    [[nodiscard]] const std::string& certificatePem() const { return certificatePem_; }
    [[nodiscard]] int requests() const { return requests_.load(); }

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::string certificatePem_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
};

}  // namespace rf::test
