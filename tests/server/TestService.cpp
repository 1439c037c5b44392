#include "tests/server/TestService.h"

#include <curl/curl.h>

#include <fstream>

#include "services/protocol/BackendProtocol.h"
#include "services/protocol/CertificatePin.h"

namespace qz::server::testing {

void WritePriceTable(const std::filesystem::path& assets) {
    std::filesystem::create_directories(assets / "data");
    std::ofstream(assets / "data" / "CommonData.json")
        << R"({"210": 100, "220": 300, "230": 200, "231": 400, "232": 800, "233": 1600})";
}

ServiceOptions TestService::MakeOptions(const std::filesystem::path& dataDir, TestClock& clock,
                                        TestServiceOptions options) {
    ServiceOptions service;
    service.dataDir = dataDir;
    service.assetsDir = dataDir / "assets";
    WritePriceTable(service.assetsDir);
    service.clock = clock.AsWallClock();
    service.limits = options.limits;
    service.idleTimeout = options.idleTimeout;
    service.port = options.port;
    return service;
}

TestService::TestService(TestServiceOptions options)
    : folder(std::make_unique<TempFolder>()), ownClock(std::make_unique<TestClock>()) {
    clock = ownClock.get();
    dataDir = folder->Path() / "data";
    service = std::make_unique<Service>(MakeOptions(dataDir, *clock, options));
    service->Start();
}

TestService::TestService(const std::filesystem::path& dir, TestClock& clock, TestServiceOptions options)
    : clock(&clock), dataDir(dir) {
    service = std::make_unique<Service>(MakeOptions(dataDir, clock, options));
    service->Start();
}

std::string TestService::Pin() const {
    return services::protocol::PublicKeyPin(service->CertificatePem()).value();
}

std::string Answer::ResultText() const {
    auto result = body.find("result");
    if (result == body.end() || result->is_null()) return "";
    if (result->is_string()) return result->get<std::string>();
    return result->dump();
}

namespace {

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

TestClient::TestClient(uint16_t port, std::string pin)
    : curl(curl_easy_init()), port(port), pin(std::move(pin)) {}

TestClient::~TestClient() {
    curl_easy_cleanup(static_cast<CURL*>(curl));
}

Answer TestClient::Post(const std::string& path, const std::string& body) {
    CURL* handle = static_cast<CURL*>(curl);
    std::string url = fmt::format("https://127.0.0.1:{}{}", port, path);
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    if (!session.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + session).c_str());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_PINNEDPUBLICKEY, pin.c_str());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(services::protocol::RequestTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    CURLcode code = curl_easy_perform(handle);
    curl_slist_free_all(headers);
    Answer answer;
    if (code != CURLE_OK) {
        answer.error = curl_easy_strerror(code);
        return answer;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = nlohmann::json::parse(received, nullptr, false);
    return answer;
}

Answer TestClient::Login(const std::string& deviceId) {
    Answer answer = Post(std::string(services::protocol::LoginPath), nlohmann::json{{"deviceId", deviceId}});
    if (answer.status == 200) {
        session = answer.body.value("session", "");
        playerId = answer.body.value("playerId", "");
    }
    return answer;
}

Answer TestClient::Run(const std::string& function, const nlohmann::json& args) {
    return Post(std::string(services::protocol::FunctionPath),
                nlohmann::json{{"name", function}, {"args", args}});
}

}  // namespace qz::server::testing
