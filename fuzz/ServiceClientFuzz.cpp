// What the game's two service clients read off the network: an HTTPS answer with each of the readers
// that may look at it, a control message of the UDP side, and a relayed packet. The readers never
// throw, and what they accept keeps its promises.
#include <cstdlib>
#include <exception>

#include "fuzz/FuzzInput.h"
#include "services/ServiceAnswers.h"

namespace {

namespace answers = qz::services::answers;

void Https(uint8_t choice, std::string_view body) {
    // Most answers are 200; the choice byte also tries an error status.
    long status = choice & 0x10 ? 400 + (choice & 0x0f) : 200;
    answers::HttpsAnswer answer = answers::ReadHttpsAnswer(status, body, "127.0.0.1:1");
    if (answer.value.has_value() == !answer.error.name.empty()) std::abort();  // one or the other
    if (!answer.value) return;
    const answers::json& value = *answer.value;
    if (auto rows = answers::ReadRows(value))
        for (const auto& row : *rows)
            if (row.position < 0) std::abort();
    if (auto login = answers::ReadLogin(value); login && login->session.empty()) std::abort();
    answers::ReadOnlineLogin(value);
    answers::ReadResultCode(value);
    answers::ReadDisplayName(value, "Asked");
    qz::services::FunctionOutcome outcome = answers::ReadFunctionOutcome(value);
    if (outcome.result && outcome.functionError) std::abort();
}

void Control(std::string_view bytes) {
    std::optional<answers::json> message = answers::ReadControl(bytes);
    if (!message) return;
    if (!message->is_object()) std::abort();
    answers::ReadControlFields(*message);
    answers::ReadOnlineReply(*message);
    answers::ReadLobbies(*message);
    answers::ReadReplyLobby(*message);
}

void Data(uint8_t channel, std::string_view bytes) {
    std::optional<qz::services::ReceivedPacket> packet = answers::ReadDataPacket(bytes, channel);
    if (!packet) return;
    if (3 + packet->socket.size() + packet->sender.size() + packet->bytes.size() != bytes.size())
        std::abort();
    if (packet->channel != channel) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    qz::fuzz::FuzzInput input(data, size);
    std::string_view text = input.Text();
    try {
        switch (input.choice % 3) {
            case 0: Https(input.choice, text); break;
            case 1: Control(text); break;
            case 2: Data(input.choice, text); break;
        }
    } catch (const std::exception&) {
        std::abort();  // a reader that throws would fail more than its one request
    }
    return 0;
}
