// Answers that a damaged or hostile service could send: each is read as a refusal or a default, and
// none of them throws out of the client.
#include <gtest/gtest.h>

#include "services/ServiceAnswers.h"

namespace qz::services::answers {
namespace {

TEST(ServiceAnswersTest, AnErrorAnswerOfTheWrongKindsStillReadsAsAnError) {
    // The status is 200, yet an "error" member is enough to make this an error answer. With the
    // code sent as text and the name as a number, the code falls to 0 and the name to "BadAnswer",
    // and the text "1074" does not count as a lost session.
    HttpsAnswer answer = ReadHttpsAnswer(200, R"({"error":{"code":"1074","name":5,"message":null}})", "here");
    ASSERT_FALSE(answer.value);
    EXPECT_EQ(answer.error.code, 0);
    EXPECT_EQ(answer.error.name, "BadAnswer");
    EXPECT_FALSE(answer.sessionLost);

    answer =
        ReadHttpsAnswer(401, R"({"error":{"code":1074,"name":"NotAuthenticated","message":"m"}})", "here");
    EXPECT_EQ(answer.error.name, "NotAuthenticated");
    EXPECT_TRUE(answer.sessionLost);
    // Nothing, an array, a cut-off object and null hold no answer to read, and a status of 200
    // does not change that. For an empty object the status decides: "{}" is an error under 500 and
    // a value under 200.
    for (std::string_view body : {"", "[1]", "{\"a\":", "null"}) {
        EXPECT_EQ(ReadHttpsAnswer(200, body, "here").error.name, "BadAnswer") << body;
    }
    EXPECT_EQ(ReadHttpsAnswer(500, "{}", "here").error.name, "BadAnswer");
    EXPECT_TRUE(ReadHttpsAnswer(200, "{}", "here").value);
}

TEST(ServiceAnswersTest, ABoardWithADamagedRowIsRefusedWhole) {
    struct Case {
        const char* body;
        bool read;
    };
    // One bad row refuses the whole board. Position and value must be whole numbers in range:
    // 3000000000 is above the 32-bit limit of 2147483647, and a position may not be negative while
    // a value may. A playerId or name of the wrong kind does not refuse the row.
    const Case cases[] = {
        {R"({"rows":[{"position":0,"playerId":"p","name":"A","value":-5}]})", true},
        {R"({"rows":[{"position":0,"value":1}]})", true},  // names default to empty
        {R"({"rows":[{"position":0,"playerId":7,"name":["A"],"value":1}]})", true},
        {R"({"rows":[{"position":0,"value":3000000000}]})", false},
        {R"({"rows":[{"position":-1,"value":1}]})", false},
        {R"({"rows":[{"position":0.5,"value":1}]})", false},
        {R"({"rows":[{"position":0,"value":"1"}]})", false},
        {R"({"rows":[1]})", false},
        {R"({"rows":{}})", false},
        {R"({})", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadRows(nlohmann::json::parse(c.body)).has_value(), c.read) << c.body;
    }
    auto rows = ReadRows(nlohmann::json::parse(R"({"rows":[{"position":3,"playerId":7,"value":9}]})"));
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ((*rows)[0].position, 3);
    EXPECT_EQ((*rows)[0].playerId, "");
    EXPECT_EQ((*rows)[0].value, 9);
}

TEST(ServiceAnswersTest, FieldsOfTheWrongKindFallBackToTheirDefaults) {
    using nlohmann::json;
    EXPECT_FALSE(ReadLogin(json::parse(R"({"session":"","playerId":"p"})")));
    EXPECT_FALSE(ReadLogin(json::parse(R"({"session":5,"playerId":"p"})")));
    EXPECT_EQ(ReadLogin(json::parse(R"({"session":"s","playerId":"p"})"))->playerId, "p");
    // 1e30 fits no integer type, so this login is refused, while a wrong userId beside a good
    // result only becomes empty.
    EXPECT_FALSE(ReadOnlineLogin(json::parse(R"({"result":1e30})")));
    EXPECT_EQ(ReadOnlineLogin(json::parse(R"({"result":3,"userId":4})"))->userId, "");
    EXPECT_EQ(ReadDisplayName(json::parse(R"({"displayName":3})"), "Asked"), "Asked");

    FunctionOutcome failed =
        ReadFunctionOutcome(json::parse(R"({"functionError":{"name":[],"message":{}}})"));
    ASSERT_TRUE(failed.functionError);
    EXPECT_EQ(failed.functionError->name, "");
    EXPECT_EQ(ReadFunctionOutcome(json::parse(R"({"result":{"Balance":5}})")).result, R"({"Balance":5})");
    EXPECT_EQ(ReadFunctionOutcome(json::parse(R"({"result":"1"})")).result, "1");
    EXPECT_FALSE(ReadFunctionOutcome(json::parse(R"({"result":null})")).result);

    // No "result" is sent here, and the control fields then default to InvalidUser. An online
    // reply whose result is text defaults to InvalidState, so the two readers must keep separate
    // defaults.
    ControlFields fields = ReadControlFields(json::parse(R"({"t":5,"id":1e30,"status":"1","socket":[]})"));
    EXPECT_EQ(fields.type, "");
    EXPECT_EQ(fields.id, 0);
    EXPECT_EQ(fields.status, 0);
    EXPECT_EQ(fields.result, int32_t(OnlineResult::InvalidUser));
    EXPECT_EQ(ReadOnlineReply(json::parse(R"({"result":"0"})")).result, OnlineResult::InvalidState);

    // A lobby is mended entry by entry where a board is refused whole: the member 1 and the
    // attribute Q go, and "u" and S stay.
    LobbyDetails lobby = ReadReplyLobby(json::parse(
        R"({"lobby":{"lobbyId":1,"owner":"u","maxMembers":"4","members":[1,"u"],"attributes":{"Q":true,"S":"3"}}})"));
    EXPECT_EQ(lobby.lobbyId, "");
    EXPECT_EQ(lobby.owner, "u");
    EXPECT_EQ(lobby.maxMembers, 0);
    EXPECT_EQ(lobby.members, std::vector<std::string>{"u"});
    EXPECT_EQ(lobby.attributes, (std::map<std::string, std::string>{{"S", "3"}}));
    EXPECT_TRUE(ReadLobbies(json::parse(R"({"lobbies":{"a":1}})")).empty());
    EXPECT_FALSE(ReadControl("[1]"));
    EXPECT_FALSE(ReadControl("{"));
}

TEST(ServiceAnswersTest, ARelayedPacketCutShortIsDropped) {
    using namespace std::string_literals;
    // The suffix s keeps the zero bytes, which would end a plain C string at once. Two bytes give
    // the socket name's length, one byte the sender's, and the rest is payload; the channel comes
    // from the caller.
    std::optional<ReceivedPacket> packet = ReadDataPacket("\x00\x08Kolvaris\x02u1\x05\x06"s, 1);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->socket, "Kolvaris");
    EXPECT_EQ(packet->sender, "u1");
    EXPECT_EQ(packet->bytes, (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(packet->channel, 1);
    EXPECT_TRUE(ReadDataPacket("\x00\x08Kolvaris\x02u1"s, 0));  // an empty payload
    // The cuts fall inside or right after a length, or leave a name shorter than its length says:
    // nine announced with eight there, three with two.
    for (std::string cut :
         {""s, "\x00"s, "\x00\x09Kolvaris"s, "\x00\x08Kolvaris"s, "\x00\x08Kolvaris\x03u1"s}) {
        EXPECT_FALSE(ReadDataPacket(cut, 0)) << cut.size() << " bytes";
    }
}

}  // namespace
}  // namespace qz::services::answers
