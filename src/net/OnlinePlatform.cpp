/*
 * Logs this installation in to the online service and passes the service's notices on as events.
 * Configure stores the options, a manager turns them into a platform, and For finds that platform
 * for other code. A login asks the backend for a ticket, links the online client with it and then
 * stores the local user id, which is dropped when the link ends.
 */
#include "net/OnlinePlatform.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace qz::network {

namespace {
std::optional<OnlinePlatformOptions>& Configuration() {
    static std::optional<OnlinePlatformOptions> options;
    return options;
}
// Weak, so this entry does not keep a platform alive once its manager has let it go.
std::weak_ptr<OnlinePlatform>& Primary() {
    static std::weak_ptr<OnlinePlatform> platform;
    return platform;
}
}  // namespace

// A manager that already has a platform does not pick up new options, since InitializeSingleton
// leaves it alone.
void OnlinePlatform::Configure(OnlinePlatformOptions options) {
    Configuration() = std::move(options);
}

bool OnlinePlatform::IsConfigured() {
    return Configuration().has_value();
}

OnlinePlatform* OnlinePlatform::For(const engine::Component* near) {
    if (near)
        if (auto* manager = near->GetComponent<OnlinePlatformManager>(); manager && manager->Platform())
            return manager->Platform();
    // The locked pointer is released on return, so the raw pointer lasts only while someone else
    // owns the platform. Do not keep it across a wait.
    return Primary().lock().get();
}

OnlinePlatform::OnlinePlatform(const OnlinePlatformOptions& options)
    : deviceId(options.deviceId),
      backend(std::make_unique<services::BackendClient>(options.service)),
      online(std::make_unique<services::OnlineClient>(services::OnlineClient::Options{
          options.service.host, options.service.port, options.service.timeoutMs})) {
    // These callbacks capture a bare this, so the destructor has to clear them.
    auto& notices = online->notices;
    notices.lobbyUpdated = [this](const std::string& lobby) { lobbyUpdated.Raise(lobby); };
    notices.memberUpdated = [this](const std::string& lobby, const std::string& user) {
        memberUpdated.Raise(lobby, user);
    };
    notices.memberStatus = [this](const std::string& lobby, const std::string& user, MemberStatus status) {
        memberStatus.Raise(lobby, user, status);
    };
    notices.connectionRequest = [this](const std::string& socket, const std::string& peer) {
        connectionRequest.Raise(socket, peer);
    };
    notices.established = [this](const std::string& socket, const std::string& peer) {
        established.Raise(socket, peer);
    };
    notices.closed = [this](const std::string& socket, const std::string& peer) {
        closed.Raise(socket, peer);
    };
    notices.disconnected = [this] {
        // A link that ends before a login stored its id raises nothing. The id is reset before the
        // event, so listeners already find LocalUserId() empty.
        if (!localUserId) return;
        localUserId.reset();
        engine::Log::Warning("[OnlinePlatform] The link to the online service ended; log in again to go on.");
        disconnected.Raise();
    };
}

OnlinePlatform::~OnlinePlatform() {
    // Members are destroyed in reverse order, localUserId before online, so a notice during the
    // client's teardown would touch a dead member.
    online->notices = {};
}

// The display name is not used. The weak pointer is set by OnlinePlatformManager::Start; without
// it DeviceLogin answers NoConnection.
engine::Task<ConnectLoginResult> OnlinePlatform::LoginWithDeviceToken(std::string) {
    return DeviceLogin(weak);
}

engine::Task<ConnectLoginResult> OnlinePlatform::Login(ExternalCredentialType type,
                                                       std::optional<std::string>, std::string displayName) {
    if (type == ExternalCredentialType::DeviceIdAccessToken)
        return LoginWithDeviceToken(std::move(displayName));
    engine::Log::Warning("[OnlinePlatform] The online service accepts device credentials only.");
    return engine::FromResult(ConnectLoginResult{OnlineResult::InvalidParameters, std::nullopt, {}});
}

engine::Task<ConnectLoginResult> OnlinePlatform::DeviceLogin(std::weak_ptr<OnlinePlatform> weak) {
    // Holds the platform only between waits: it may go while a request is out.
    const ConnectLoginResult gone{OnlineResult::NoConnection, std::nullopt, {}};
    auto self = weak.lock();
    if (!self) co_return gone;
    // Already linked: the same device is the same user.
    if (self->online->IsConnected() && self->localUserId)
        co_return ConnectLoginResult{OnlineResult::Success, self->localUserId, {}};
    auto request = self->backend->OnlineLogin(self->deviceId ? self->deviceId() : std::string());
    self.reset();
    auto answer = co_await request;
    if (!answer) {
        engine::Log::Warning("[OnlinePlatform] Login request failed: {} {}", answer.error.name,
                             answer.error.message);
        co_return ConnectLoginResult{
            answer.error.name == "Timeout" ? OnlineResult::TimedOut : OnlineResult::NoConnection,
            std::nullopt,
            {}};
    }
    const services::OnlineLoginAnswer login = *answer.value;
    ConnectLoginResult result{OnlineResult(login.result), std::nullopt, login.continuanceToken};
    // Any other result ends here, before the ticket is used. It keeps its continuance token, which
    // CreateUser takes.
    if (result.result != OnlineResult::Success) co_return result;
    self = weak.lock();
    if (!self) co_return gone;
    // Asked again after the wait, because another login may have made the link meanwhile; this
    // ticket then stays unused.
    if (!self->online->IsConnected()) {
        auto connect = self->online->Connect(login.ticket);
        self.reset();
        OnlineResult linked = co_await connect;
        if (linked != OnlineResult::Success) co_return ConnectLoginResult{linked, std::nullopt, {}};
        self = weak.lock();
        if (!self) co_return gone;
    }
    if (!self->online->UserId().empty()) self->localUserId = self->online->UserId();
    result.localUserId = self->localUserId;
    co_return result;
}

// Turns a failed request into TimedOut or NoConnection and otherwise takes the backend's number as
// the result. It is static and touches no platform, which may therefore go while the request is
// out.
engine::Task<OnlineResult> OnlinePlatform::Step(engine::Task<services::BackendResult<int>> request) {
    auto answer = co_await request;
    if (!answer)
        co_return answer.error.name == "Timeout" ? OnlineResult::TimedOut : OnlineResult::NoConnection;
    co_return OnlineResult(*answer.value);
}

engine::Task<OnlineResult> OnlinePlatform::CreateDeviceId(std::string) {
    return Step(backend->CreateOnlineDevice(deviceId ? deviceId() : std::string()));
}

engine::Task<OnlineResult> OnlinePlatform::CreateUser(std::string continuanceToken) {
    return Step(backend->CreateOnlineUser(std::move(continuanceToken)));
}

void OnlinePlatformManager::OnCreated() {
    if (!OnlinePlatform::IsConfigured()) return;
    // A failure to build the clients is kept for StartError() instead of leaving OnCreated as an
    // exception.
    try {
        InitializeSingleton();
    } catch (const std::exception& error) {
        startError = error.what();
    }
}

void OnlinePlatformManager::InitializeSingleton() {
    if (!platform && Configuration()) Start(*Configuration());
}

void OnlinePlatformManager::Start(const OnlinePlatformOptions& options) {
    platform = std::make_shared<OnlinePlatform>(options);
    // Set here because the constructor runs before any shared_ptr owns the object.
    platform->weak = platform;
    // The first live platform stays the default. With peers A and B started in that order, For()
    // gives A; once A is gone it gives null, not B, until another Start fills the entry.
    if (!Primary().lock()) Primary() = platform;
}

void OnlinePlatformManager::OnDestroyed() {
    platform.reset();
}

}  // namespace qz::network
