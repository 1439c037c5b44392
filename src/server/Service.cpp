/*
 * Assembles the whole server in one process: data folder lock, store, sessions, API, then an HTTPS
 * and a UDP listener on the same port number. The constructor does all the setup that can be
 * refused and throws on failure; Start then sets both listeners going. The ticket table is shared
 * by the API and the UDP side, which is how a login over HTTPS admits a peer over UDP.
 */
#include "server/Service.h"

#include <optional>

#include "engine/core/Log.h"
#include "server/Api.h"
#include "server/Certificate.h"
#include "server/FolderLock.h"
#include "server/HttpsServer.h"
#include "server/UdpServer.h"

namespace qz::server {

// Member order matters: destruction runs from the bottom up, so the listeners go before the API
// and tickets they refer to, and the folder lock is released last, after the store is gone.
struct Service::Impl {
    ServiceOptions options;
    std::optional<FolderLock> lock;
    std::unique_ptr<Store> store;
    std::unique_ptr<Sessions> sessions;
    OnlineTickets tickets;
    std::unique_ptr<Api> api;
    std::unique_ptr<HttpsServer> https;
    std::unique_ptr<UdpServer> udp;
    std::string certificatePem;
    bool running = false;
};

Service::Service(ServiceOptions options) : impl(std::make_unique<Impl>()) {
    impl->options = std::move(options);
    ServiceOptions& o = impl->options;
    if (!o.clock) o.clock = [] { return std::chrono::system_clock::now(); };
    if (o.dataDir.empty()) throw std::runtime_error("the service needs a data folder");

    std::string error;
    impl->lock = FolderLock::TryTake(o.dataDir, error, "service.lock");
    // Drops the error's first word so the rest follows the new subject. Without a space, npos + 1
    // wraps to 0 and the whole text is kept.
    if (!impl->lock)
        throw std::runtime_error("the service's data folder " + error.substr(error.find(' ') + 1));

    Economy economy = Economy::Load(CommonDataFile(o.assetsDir));
    impl->store = std::make_unique<Store>(o.dataDir / DatabaseFile, o.clock, economy);
    impl->sessions = std::make_unique<Sessions>(o.clock, o.limits);
    impl->api = std::make_unique<Api>(*impl->store, *impl->sessions, impl->tickets);

    CertificateFiles files{o.certificate, o.key};
    if (files.certificate.empty() != files.key.empty()) {
        throw std::runtime_error("give both a certificate and its key, or neither");
    }
    if (files.certificate.empty()) files = EnsureSelfSigned(o.dataDir);
    impl->certificatePem = ReadTextFile(files.certificate);

    HttpsServer::Options http;
    http.address = o.address;
    http.port = o.port;
    http.certificate = files.certificate;
    http.key = files.key;
    http.threads = o.threads;
    http.idleTimeout = o.idleTimeout;
    // At most ten seconds: an idle timeout of 30 s gives 10 s, one of 5 s gives 5 s.
    http.handshakeTimeout = std::min<std::chrono::milliseconds>(o.idleTimeout, std::chrono::seconds(10));
    Api& api = *impl->api;
    auto handler = [&api](const ApiRequest& request) { return api.Handle(request); };
    // One port number for both sides. A free port for TCP may be taken for UDP: then try another.
    for (int attempt = 0;; ++attempt) {
        // The previous server is destroyed only once its replacement is built, so a port it still
        // holds is not picked again.
        impl->https = std::make_unique<HttpsServer>(http, handler);
        try {
            impl->udp = std::make_unique<UdpServer>(o.address, impl->https->Port(), impl->tickets);
            break;
        } catch (const std::runtime_error&) {
            // A fixed port fails at once; port 0 gets nine attempts in all.
            if (o.port != 0 || attempt >= 8) throw;
        }
    }
}

Service::~Service() {
    Stop();
}

void Service::Start() {
    if (impl->running) return;
    impl->https->Start();
    impl->udp->Start();
    impl->running = true;
    const std::string& address = impl->options.address;
    // An IPv6 address needs brackets in a URL: ::1 is logged as [::1].
    bool v6 = address.find(':') != std::string::npos;
    engine::Log::Info("[Service] listening on https://{}{}{}:{}", v6 ? "[" : "", address, v6 ? "]" : "",
                      Port());
}

void Service::Stop() {
    if (!impl->running) return;
    impl->https->Stop();
    impl->udp->Stop();
    impl->running = false;
    engine::Log::Info("[Service] stopped");
}

uint16_t Service::Port() const {
    return impl->https->Port();
}
const std::string& Service::Address() const {
    return impl->options.address;
}
const std::string& Service::CertificatePem() const {
    return impl->certificatePem;
}
ServiceOptions EmbeddedServiceOptions(const std::filesystem::path& gameDataDir,
                                      const std::filesystem::path& assets) {
    ServiceOptions options;
    options.address = "127.0.0.1";
    // The system picks a free port; Port() tells which.
    options.port = 0;
    options.dataDir = gameDataDir / "service";
    options.assetsDir = assets;
    options.threads = 1;
    return options;
}

std::filesystem::path FindAssets(const std::filesystem::path& program) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(program, ec).parent_path();
    // For /opt/qz/bin/server this tries /opt/qz/bin/assets, then /opt/qz/assets. The latter is
    // also returned when neither has the data file, so the result may not exist.
    for (std::filesystem::path candidate : {folder / "assets", folder.parent_path() / "assets"}) {
        if (std::filesystem::exists(CommonDataFile(candidate), ec)) return candidate;
    }
    return folder.parent_path() / "assets";
}

}  // namespace qz::server
