// The online service as the rest of the library sees it: one process-wide platform that logs this
// installation in (a device credential over HTTPS, then a one-time ticket on the service's UDP side),
// remembers the local user id of the last login, and hands the service's notices to any number of
// listeners. The lobby manager and the transport reach the service only through it.
//
// The program configures it once with the service's address and this installation's device id; an
// unconfigured process has no platform, and every online feature reports that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "services/BackendClient.h"
#include "services/OnlineClient.h"

namespace qz::network {

using services::MemberStatus;
using services::protocol::OnlineResult;

// The kinds of credential a login may present; the service knows device credentials only.
enum class ExternalCredentialType : int32_t { NintendoNsaIdToken = 7, DeviceIdAccessToken = 10 };

struct OnlinePlatformOptions {
    services::BackendClient::Options service;
    // This installation's credential with the service. Never logged.
    std::function<std::string()> deviceId;
};

// What a login answered: the local user id on Success, a continuance token on InvalidUser.
struct ConnectLoginResult {
    OnlineResult result = OnlineResult::NoConnection;
    std::optional<std::string> localUserId;
    std::string continuanceToken;
};

class OnlinePlatform {
public:
    // The options every platform manager starts with on its creation.
    static void Configure(OnlinePlatformOptions options);
    static bool IsConfigured();
    // The platform of the manager on the same object as `near`, else the process's first; or null.
    static OnlinePlatform* For(const engine::Component* near = nullptr);

    explicit OnlinePlatform(const OnlinePlatformOptions& options);
    ~OnlinePlatform();

    services::OnlineClient& Online() { return *online; }
    services::BackendClient& Backend() { return *backend; }
    // The user of the last successful login while the link to the service holds; none otherwise.
    const std::optional<std::string>& LocalUserId() const { return localUserId; }

    engine::Task<ConnectLoginResult> LoginWithDeviceToken(std::string displayName);
    engine::Task<ConnectLoginResult> Login(ExternalCredentialType type, std::optional<std::string> token,
                                           std::string displayName);
    // Success, or DuplicateNotAllowed when the device is known already.
    engine::Task<OnlineResult> CreateDeviceId(std::string deviceModel);
    engine::Task<OnlineResult> CreateUser(std::string continuanceToken);

    // The service's notices: (lobby), (lobby, user), (lobby, user, status), and (socket, peer) for sockets.
    engine::Event<std::string> lobbyUpdated;
    engine::Event<std::string, std::string> memberUpdated;
    engine::Event<std::string, std::string, MemberStatus> memberStatus;
    engine::Event<std::string, std::string> connectionRequest;
    engine::Event<std::string, std::string> established;
    engine::Event<std::string, std::string> closed;
    // The link to the service ended; the login is gone with it.
    engine::Event<> disconnected;

private:
    friend class OnlinePlatformManager;
    static engine::Task<ConnectLoginResult> DeviceLogin(std::weak_ptr<OnlinePlatform> weak);
    static engine::Task<OnlineResult> Step(engine::Task<services::BackendResult<int>> request);

    std::weak_ptr<OnlinePlatform> weak;
    std::function<std::string()> deviceId;
    std::unique_ptr<services::BackendClient> backend;
    std::unique_ptr<services::OnlineClient> online;
    std::optional<std::string> localUserId;
};

// The platform's place in the scene: one is made as the manager is created when the process has been
// configured, or by Start. Several peers can run in one process, each object with a manager of its own.
class OnlinePlatformManager : public engine::Component {
public:
    OnlinePlatform* Platform() const { return platform.get(); }
    std::weak_ptr<OnlinePlatform> SharedPlatform() const { return platform; }
    bool HasPlatform() const { return platform != nullptr; }
    // Brings the platform up with the process's options. Throws when its clients cannot be made.
    void InitializeSingleton();
    // Brings the platform up with these options, in place of any it had.
    void Start(const OnlinePlatformOptions& options);
    // Why bringing the platform up on creation failed; empty when it did not.
    const std::string& StartError() const { return startError; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<OnlinePlatform> platform;
    std::string startError;
};

}  // namespace qz::network
