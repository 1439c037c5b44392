/*
 * Sends JSON requests to one service over HTTPS as coroutines, on curl's multi interface. A public
 * method hands its work to a static coroutine in Impl, which goes through Request: that makes sure
 * a key pin is known, starts a transfer and sleeps until Poll finds it finished. Login stores the
 * session, which later transfers carry as a header and which some calls demand before anything is
 * sent. The coroutines hold Impl by shared pointer, so it can outlive the client that closes it.
 * Nothing here is locked, so calls and polling belong on one thread.
 */
#include "services/BackendClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "services/ServiceAnswers.h"
#include "services/protocol/BackendProtocol.h"
#include "services/protocol/CertificatePin.h"
#include "services/protocol/OnlineProtocol.h"

namespace qz::services {
namespace {

using engine::CompletionSource;
using engine::Task;
using nlohmann::json;
namespace Log = engine::Log;
namespace protocol = services::protocol;
namespace answers = services::answers;

// What came back from one HTTPS exchange, before it is read as an answer.
struct Exchange {
    // When set, no answer was read, and the fields below keep their defaults.
    std::optional<BackendError> transportError;
    long status = 0;
    std::string body;
    std::string certificatePem;  // only when asked for
};

// One running request. The curl handle and the header list are plain pointers, freed by whichever
// of Poll, Close or the destructor takes the transfer out of the map. The strings live here
// because curl reads the body from this memory while it sends.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url, body, received;
    bool wantCertificate = false;
    CompletionSource<Exchange> done;
};

// Curl's write callback, called once for each piece of the body. Returning less than was offered
// makes curl abort the transfer, so an answer beyond 1 MiB ends as a transport error rather than a
// cut body.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    auto* transfer = static_cast<Transfer*>(out);
    if (transfer->received.size() + size * count > 1024 * 1024) return 0;  // no answer is this large
    transfer->received.append(data, size * count);
    return size * count;
}

// Entry 0 of curl's list is the server's own certificate, the rest of the chain follows. Its items
// read "Name:value", and the one named "Cert" holds the PEM text. The result is a copy, since the
// list belongs to the handle; it is empty when there is no certificate.
std::string PemFromCertInfo(CURL* easy) {
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &info) != CURLE_OK || !info || info->num_of_certs < 1)
        return {};
    for (curl_slist* item = info->certinfo[0]; item; item = item->next) {
        std::string_view line(item->data);
        if (line.starts_with("Cert:")) return std::string(line.substr(5));
    }
    return {};
}

// Held as a static in Impl's constructor, so curl is set up once, before the first handle is made.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

struct BackendClient::Impl : std::enable_shared_from_this<Impl> {
    Options options;
    std::string where;  // host:port
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::string pin;
    std::optional<CompletionSource<bool>> probe;  // the first contact, while it runs
    // Empty means not logged in.
    std::string session;
    std::string playerId;
    // True while a Pump runs, so that Start does not launch a second one.
    bool pumping = false;
    bool closed = false;

    explicit Impl(Options o) : options(std::move(o)) {
        static CurlGlobal global;
        // An IPv6 address needs brackets before a port can follow: "::1" with port 8443 becomes
        // "[::1]:8443". The same text is the key in the list of known servers, so changing its
        // form would lose the stored pins.
        bool v6 = options.host.find(':') != std::string::npos;
        where = fmt::format("{}{}{}:{}", v6 ? "[" : "", options.host, v6 ? "]" : "", options.port);
        multi = curl_multi_init();
        pin = options.pin;
        // A pin given in the options wins over a remembered one. If both are empty, the first
        // request has to learn it.
        if (pin.empty()) pin = ReadKnownPin();
    }

    ~Impl() {
        // Each easy handle has to leave the multi handle before either is cleaned up.
        for (auto& [easy, transfer] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(transfer->headers);
        }
        curl_multi_cleanup(multi);
    }

    // ---- Pins ----

    std::map<std::string, std::string> ReadKnownPins() const {
        // One server per line: its address, white space, its pin. A line with fewer than two
        // fields is skipped, a later line for the same server wins, and a missing file reads as an
        // empty list.
        std::map<std::string, std::string> pins;
        if (options.knownServers.empty()) return pins;
        std::ifstream in(options.knownServers);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string server, value;
            if (fields >> server >> value) pins[server] = value;
        }
        return pins;
    }

    std::string ReadKnownPin() const {
        auto pins = ReadKnownPins();
        auto found = pins.find(where);
        return found == pins.end() ? std::string() : found->second;
    }

    void RememberPin(const std::string& value) {
        pin = value;
        // Without a list file, or with a pin from the options, the pin is kept in memory only.
        if (options.knownServers.empty() || !options.pin.empty()) return;
        // The file is read again and rewritten whole, so the pins of other servers stay.
        auto pins = ReadKnownPins();
        pins[where] = value;
        std::string text;
        for (auto& [server, known] : pins) text += server + " " + known + "\n";
        std::error_code ec;
        std::filesystem::create_directories(options.knownServers.parent_path(), ec);
        // The new list is written beside the old one, so that the rename stays within one file
        // system and replaces the file in one step.
        std::filesystem::path temporary = options.knownServers;
        temporary += ".new";
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Flushed before the rename, so that the list is never torn: a torn list would forget pins.
        bool ok =
            fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        // Close comes first in the expression so that it runs even after a failed write; its own
        // failure counts as well.
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
        if (!ok) ::unlink(temporary.c_str());
        // A failure is only logged. The pin still holds for this client, but the next one will
        // have to learn it again.
        if (!ok || ::rename(temporary.c_str(), options.knownServers.c_str()) != 0) {
            Log::Warning("[Backend] cannot store the certificate of {} in {}", where,
                         options.knownServers.string());
        }
    }

    // ---- Transfers ----

    Task<Exchange> Start(std::string_view path, std::string body, bool wantCertificate) {
        // Queues a POST and returns a task that ends when Poll or Close completes the transfer.
        // The transfer sits on the heap because curl is given its address, which must stay the
        // same when the pointer moves into the map.
        auto transfer = std::make_unique<Transfer>();
        transfer->url = fmt::format("https://{}{}", where, path);
        transfer->body = std::move(body);
        transfer->wantCertificate = wantCertificate;
        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        transfer->headers = curl_slist_append(nullptr, "Content-Type: application/json");
        // An empty Expect header keeps curl from announcing larger bodies with "Expect:
        // 100-continue" and waiting for a go-ahead.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        if (!session.empty()) {
            std::string header = fmt::format("Authorization: {}{}", protocol::SessionScheme, session);
            transfer->headers = curl_slist_append(transfer->headers, header.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl keeps this pointer and does not copy the text, hence the body stored in the
        // transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(transfer->body.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options.timeoutMs));
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        // Keeps curl from using signals for its timeouts, which would not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        // The certificate is trusted by its pin, not by a certificate authority.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        // The first contact has no pin to compare with and asks curl to record the certificates
        // instead. Other transfers fail with a pin mismatch before the request is sent if the key
        // differs.
        if (wantCertificate) {
            curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, pin.c_str());
        }
        // The task has to be taken before the move, which leaves the local pointer null.
        Task<Exchange> task = transfer->done.GetTask();
        transfers[easy] = std::move(transfer);
        curl_multi_add_handle(multi, easy);
        // One Pump serves all transfers. A transfer started while it runs is in the map when the
        // loop looks again.
        if (!pumping) {
            pumping = true;
            Pump(shared_from_this()).Forget();
        }
        return task;
    }

    // Polls once per frame until no transfer is left or the client is closed. Its shared pointer
    // keeps Impl alive while it sleeps between frames.
    static Task<> Pump(std::shared_ptr<Impl> self) {
        while (!self->closed && !self->transfers.empty()) {
            self->Poll();
            if (self->transfers.empty()) break;
            co_await engine::NextFrame();
        }
        self->pumping = false;
    }

    // Turns a curl failure into an error with code 0, which marks it as found on this side;
    // callers tell the cases apart by name. For a changed key the advice depends on where the pin
    // came from: a remembered one can be deleted from the list, one from the options cannot.
    BackendError TransportError(CURLcode code) const {
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                return {0, "Timeout", fmt::format("the service at {} did not answer in time", where)};
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH: {
                std::string file = options.knownServers.empty() ? std::string("the list of known servers")
                                                                : options.knownServers.string();
                return {0, "CertificateChanged",
                        options.pin.empty()
                            ? fmt::format(
                                  "the service at {} shows a different certificate from the one first met "
                                  "there, so it may not be the same service. If its operator has replaced "
                                  "the certificate, delete the line for {} in {} and start again",
                                  where, where, file)
                            : fmt::format("the service at {} is not the one this game started", where)};
            }
            default:
                return {0, "NoConnection",
                        fmt::format("cannot reach the service at {}: {}", where, curl_easy_strerror(code))};
        }
    }

    // Moves all transfers on without blocking, then collects those that have ended and wakes their
    // tasks.
    void Poll() {
        int running = 0;
        curl_multi_perform(multi, &running);
        std::vector<std::pair<std::unique_ptr<Transfer>, Exchange>> finished;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            auto found = transfers.find(easy);
            if (found == transfers.end()) continue;
            Exchange exchange;
            // Curl reports success for any complete HTTP exchange, a status of 500 included.
            // Judging the status is left to Request.
            if (message->data.result != CURLE_OK) {
                exchange.transportError = TransportError(message->data.result);
                Log::Warning("[Backend] {}", exchange.transportError->message);
            } else {
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &exchange.status);
                exchange.body = std::move(found->second->received);
                if (found->second->wantCertificate) exchange.certificatePem = PemFromCertInfo(easy);
            }
            // The message is invalid once its handle is removed, and the handle's details are gone
            // after the cleanup, so both are read above.
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(found->second->headers);
            finished.emplace_back(std::move(found->second), std::move(exchange));
            transfers.erase(found);
        }
        // Completing wakes the waiting tasks, which may start new transfers: do it after the scan.
        for (auto& [transfer, exchange] : finished) transfer->done.TrySetResult(std::move(exchange));
    }

    void Close() {
        // Set first, so that Pump stops and new requests fail at once, even those made by tasks
        // woken below.
        closed = true;
        std::vector<std::unique_ptr<Transfer>> pending;
        for (auto& [easy, transfer] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(transfer->headers);
            pending.push_back(std::move(transfer));
        }
        // The map is emptied before any task is woken, because a woken task may look at it or add
        // to it.
        transfers.clear();
        for (auto& transfer : pending) {
            transfer->done.TrySetResult(Exchange{BackendError{0, "Closed", "the backend client was closed"}});
        }
        // Requests still waiting for the first contact get false, which Request reports as
        // NoConnection.
        if (probe) probe->TrySetResult(false);
    }

    // ---- Requests ----

    // Makes the first contact when no pin is known: asks for the service's certificate with a request
    // that carries nothing, and pins it.
    static Task<bool> EnsurePin(std::shared_ptr<Impl> self) {
        if (!self->pin.empty()) co_return true;
        // Only one first contact runs at a time; requests that arrive meanwhile wait for its
        // result.
        if (self->probe) co_return co_await self->probe->GetTask();
        self->probe.emplace();
        // A second hold on the same source, needed because the member is reset before the waiters
        // are completed.
        CompletionSource<bool> source = *self->probe;
        Exchange exchange = co_await self->Start(protocol::HelloPath, "{}", true);
        std::optional<std::string> found;
        // A pin is taken only from a complete exchange with status 200 whose certificate yields a
        // key.
        if (!exchange.transportError && exchange.status == 200)
            found = protocol::PublicKeyPin(exchange.certificatePem);
        // If the client was closed during the wait, nothing is stored.
        if (found && !self->closed) {
            self->RememberPin(*found);
            Log::Info("[Backend] first contact with {}: its certificate is now pinned", self->where);
        }
        // Reset before completing, so that a woken task finds no contact running. After a failure
        // the pin is still empty and the next request tries again.
        self->probe.reset();
        source.TrySetResult(found.has_value());
        co_return found.has_value();
    }

    // One request, read as a JSON object; an error answer becomes a BackendError.
    static Task<BackendResult<json>> Request(std::shared_ptr<Impl> self, std::string_view path, json body) {
        if (self->closed) co_return BackendResult<json>::Fail({0, "Closed", "the backend client was closed"});
        if (!co_await EnsurePin(self)) {
            co_return BackendResult<json>::Fail(
                {0, "NoConnection",
                 fmt::format("cannot reach the service at {} to learn its certificate", self->where)});
        }
        // Remembers which session this request carries, for the comparison after the wait.
        std::string session = self->session;
        Exchange exchange = co_await self->Start(path, body.dump(), false);
        if (exchange.transportError) co_return BackendResult<json>::Fail(*exchange.transportError);
        answers::HttpsAnswer answer = answers::ReadHttpsAnswer(exchange.status, exchange.body, self->where);
        if (!answer.value) {
            // A login may have finished during the wait. If this request went out with session A
            // and the client now holds B, the loss of A must not clear B.
            if (answer.sessionLost && self->session == session) self->session.clear();
            co_return BackendResult<json>::Fail(std::move(answer.error));
        }
        co_return BackendResult<json>{std::move(*answer.value), {}};
    }

    static Task<BackendResult<json>> Authenticated(std::shared_ptr<Impl> self, std::string_view path,
                                                   json body) {
        // Fails without any traffic. A session that Request has cleared leads here too, until the
        // next login.
        if (self->session.empty()) {
            co_return BackendResult<json>::Fail(
                {int(protocol::ErrorCode::NotAuthenticated), "NotLoggedIn", "not logged in to the service"});
        }
        co_return co_await Request(std::move(self), path, std::move(body));
    }

    static Task<BackendResult<std::vector<LeaderboardEntry>>> Board(std::shared_ptr<Impl> self,
                                                                    std::string_view path, json body) {
        // Copied now, because self is moved into the next call and cannot be used for the error
        // message.
        std::string where = self->where;
        BackendResult<json> answer = co_await Authenticated(std::move(self), path, std::move(body));
        if (!answer) co_return BackendResult<std::vector<LeaderboardEntry>>::Fail(answer.error);
        auto rows = answers::ReadRows(*answer.value);
        if (!rows) {
            co_return BackendResult<std::vector<LeaderboardEntry>>::Fail(
                {0, "BadAnswer", fmt::format("the service at {} sent a board without rows", where)});
        }
        co_return BackendResult<std::vector<LeaderboardEntry>>{std::move(*rows), {}};
    }

    // Stores the session and player id only from a readable answer. An answer without a session
    // leaves the earlier values as they were.
    static Task<BackendResult<BackendLogin>> Login(std::shared_ptr<Impl> self, std::string deviceId) {
        BackendResult<json> answer =
            co_await Request(self, protocol::LoginPath, json{{"deviceId", deviceId}});
        if (!answer) co_return BackendResult<BackendLogin>::Fail(answer.error);
        std::optional<answers::SessionAnswer> login = answers::ReadLogin(*answer.value);
        if (!login)
            co_return BackendResult<BackendLogin>::Fail({0, "BadAnswer", "the login answer has no session"});
        self->session = std::move(login->session);
        self->playerId = std::move(login->playerId);
        Log::Info("[Backend] logged in as {}", self->playerId);
        co_return BackendResult<BackendLogin>{BackendLogin{self->playerId}, {}};
    }

    // Goes straight to Request, so it works without a login, and it stores nothing from the answer
    // in the client.
    static Task<BackendResult<OnlineLoginAnswer>> OnlineLogin(std::shared_ptr<Impl> self,
                                                              std::string deviceId) {
        BackendResult<json> answer =
            co_await Request(self, protocol::OnlineLoginPath, json{{"deviceId", deviceId}});
        if (!answer) co_return BackendResult<OnlineLoginAnswer>::Fail(answer.error);
        std::optional<OnlineLoginAnswer> login = answers::ReadOnlineLogin(*answer.value);
        if (!login) {
            co_return BackendResult<OnlineLoginAnswer>::Fail(
                {0, "BadAnswer", "the online login answer has no result"});
        }
        co_return BackendResult<OnlineLoginAnswer>{std::move(*login), {}};
    }

    // Shared by the two online creation calls, neither of which needs a session. A successful
    // result means only that the service answered with a code; the code is passed on whatever its
    // value, and the caller has to check it.
    static Task<BackendResult<int>> OnlineStep(std::shared_ptr<Impl> self, std::string_view path, json body) {
        BackendResult<json> answer = co_await Request(self, path, std::move(body));
        if (!answer) co_return BackendResult<int>::Fail(answer.error);
        std::optional<int32_t> result = answers::ReadResultCode(*answer.value);
        if (!result) co_return BackendResult<int>::Fail({0, "BadAnswer", "the answer has no result"});
        co_return BackendResult<int>{*result, {}};
    }

    static Task<BackendResult<std::string>> DisplayName(std::shared_ptr<Impl> self, std::string name) {
        // The name is copied into the body because it is needed again to read the answer.
        BackendResult<json> answer =
            co_await Authenticated(self, protocol::DisplayNamePath, json{{"name", name}});
        if (!answer) co_return BackendResult<std::string>::Fail(answer.error);
        co_return BackendResult<std::string>{answers::ReadDisplayName(*answer.value, name), {}};
    }

    static Task<BackendResult<FunctionOutcome>> Function(std::shared_ptr<Impl> self, std::string name,
                                                         std::string argumentsJson) {
        // With exceptions off, bad syntax gives a discarded value, which is not an object. So
        // broken text and valid JSON such as "[1]" both end as InvalidParams, with no request
        // sent.
        json arguments = json::parse(argumentsJson, nullptr, false);
        if (!arguments.is_object()) {
            co_return BackendResult<FunctionOutcome>::Fail({int(protocol::ErrorCode::InvalidParams),
                                                            "InvalidParams",
                                                            "the arguments are not a JSON object"});
        }
        BackendResult<json> answer = co_await Authenticated(
            self, protocol::FunctionPath, json{{"name", name}, {"args", std::move(arguments)}});
        if (!answer) co_return BackendResult<FunctionOutcome>::Fail(answer.error);
        FunctionOutcome outcome = answers::ReadFunctionOutcome(*answer.value);
        co_return BackendResult<FunctionOutcome>{std::move(outcome), {}};
    }

    // Passes a JSON object through to an account operation and gives the answer back as JSON text.
    // Text that is not an object is refused before any request.
    static Task<BackendResult<std::string>> Account(std::shared_ptr<Impl> self, std::string operation,
                                                    std::string bodyJson, bool needsSession) {
        json body = json::parse(bodyJson, nullptr, false);
        if (!body.is_object()) {
            co_return BackendResult<std::string>::Fail(
                {int(protocol::ErrorCode::InvalidParams), "InvalidParams", "the body is not a JSON object"});
        }
        // The calls below take a view of the path and may sleep before reading it, so the string
        // has to live in this coroutine until they end.
        const std::string path = std::string(protocol::AccountPrefix) + operation;
        // The flag decides only whether a missing session is refused here. Without it, Start still
        // sends the session if there is one.
        BackendResult<json> answer = needsSession ? co_await Authenticated(self, path, std::move(body))
                                                  : co_await Request(self, path, std::move(body));
        if (!answer) co_return BackendResult<std::string>::Fail(answer.error);
        co_return BackendResult<std::string>{answer.value->dump(), {}};
    }
};

BackendClient::BackendClient(Options options) : impl(std::make_shared<Impl>(std::move(options))) {}

BackendClient::~BackendClient() {
    // Open requests end with a "Closed" error. Impl itself goes away when the last coroutine lets
    // go of it.
    impl->Close();
}

bool BackendClient::IsLoggedIn() const {
    // Tells whether a session is held here. One that the service has ended counts until a
    // request's answer reports it lost.
    return !impl->session.empty();
}
const std::string& BackendClient::PlayerId() const {
    return impl->playerId;
}
void BackendClient::Logout() {
    // Purely local: the service is not told, and PlayerId keeps its last value.
    impl->session.clear();
}

Task<BackendResult<BackendLogin>> BackendClient::Login(std::string deviceId) {
    return Impl::Login(impl, std::move(deviceId));
}

Task<BackendResult<std::string>> BackendClient::UpdateDisplayName(std::string name) {
    return Impl::DisplayName(impl, std::move(name));
}

Task<BackendResult<std::vector<LeaderboardEntry>>> BackendClient::GetLeaderboard(std::string board, int start,
                                                                                 int limit) {
    // The range is sent as given; no limits are applied on this side.
    return Impl::Board(impl, protocol::LeaderboardPath,
                       json{{"board", board}, {"start", start}, {"limit", limit}});
}

Task<BackendResult<std::vector<LeaderboardEntry>>> BackendClient::GetLeaderboardAroundPlayer(
    std::string board, int limit) {
    return Impl::Board(impl, protocol::AroundPath, json{{"board", board}, {"limit", limit}});
}

Task<BackendResult<FunctionOutcome>> BackendClient::RunFunction(std::string name, std::string argumentsJson) {
    return Impl::Function(impl, std::move(name), std::move(argumentsJson));
}

Task<BackendResult<std::string>> BackendClient::AccountRequest(std::string operation, std::string bodyJson,
                                                               bool needsSession) {
    return Impl::Account(impl, std::move(operation), std::move(bodyJson), needsSession);
}

Task<BackendResult<OnlineLoginAnswer>> BackendClient::OnlineLogin(std::string deviceId) {
    return Impl::OnlineLogin(impl, std::move(deviceId));
}

Task<BackendResult<int>> BackendClient::CreateOnlineDevice(std::string deviceId) {
    return Impl::OnlineStep(impl, protocol::OnlineDevicePath, json{{"deviceId", std::move(deviceId)}});
}

Task<BackendResult<int>> BackendClient::CreateOnlineUser(std::string continuanceToken) {
    return Impl::OnlineStep(impl, protocol::OnlineUserPath,
                            json{{"continuanceToken", std::move(continuanceToken)}});
}

const std::string& BackendClient::Host() const {
    return impl->options.host;
}
uint16_t BackendClient::Port() const {
    return impl->options.port;
}

void BackendClient::Poll() {
    // Drives the transfers by hand, for a caller that cannot wait for the next frame. It can be
    // mixed with Pump, since a finished transfer leaves the map and is completed once.
    impl->Poll();
}
size_t BackendClient::InFlight() const {
    // Includes a first contact under way. A transfer stops counting just before its task is woken.
    return impl->transfers.size();
}

}  // namespace qz::services
