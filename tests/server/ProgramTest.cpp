/*
 * Runs the built server program as a separate process and judges it as an operator would, by its
 * output, its exit status and its answers over HTTPS. Each process is started with its output in a
 * pipe, read until an expected text or its end, and then waited for. The longer test keeps one
 * server up while further processes work on the same data folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "server/Certificate.h"
#include "services/protocol/BackendProtocol.h"
#include "services/protocol/CertificatePin.h"
#include "tests/server/TestService.h"

namespace qz::server {
namespace {

using nlohmann::json;

// Goes by the test's own executable, so the working directory does not matter. The /proc link
// exists on Linux only.
std::filesystem::path Program() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvamel-server";
}

// Runs the program with its standard error in a pipe.
struct Child {
    // Stays above zero only while there is a process to reap; Wait sets it back to -1.
    pid_t pid = -1;
    int output = -1;  // the read end of standard output and error together

    explicit Child(std::vector<std::string> args) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            std::vector<char*> argv;
            // The argument array holds bare pointers into this string and into args, so both must
            // live until execv.
            std::string program = Program().string();
            argv.push_back(program.data());
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit leaves without running the test's exit handlers
            // or flushing its copied buffers a second time.
            _exit(127);
        }
        // The parent must give up its write end, or reading would never see the end of the output
        // after the child exits.
        close(fds[1]);
        output = fds[0];
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0) close(output);
    }
    // Reads until `pattern` shows up in the output or the output ends.
    std::string ReadUntil(const std::regex& pattern, std::smatch* match = nullptr) {
        // Starts empty on each call: text read earlier, even beyond a match, is not searched
        // again. Within a call the whole text is searched after every read, so a phrase split
        // between two reads is found.
        std::string text;
        char buffer[512];
        for (;;) {
            std::smatch found;
            if (std::regex_search(text, found, pattern)) {
                if (match) *match = found;
                return text;
            }
            ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0) return text;
            text.append(buffer, size_t(got));
        }
    }
    // Call it after reading the output, since a child that fills the pipe would block and not
    // exit. A death by signal gives 128 plus its number, so SIGKILL gives 137.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        // The number may be reused once reaped, so the destructor must not signal it.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST(ProgramTest, AnswersHelpVersionAndBadOptions) {
    {
        Child child({"--help"});
        // A dollar sign followed by the start of the text can never occur, so this pattern reads
        // to the end of the output.
        std::string text = child.ReadUntil(std::regex("\\$^"));
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_NE(text.find("--listen"), std::string::npos);
        EXPECT_NE(text.find("--data-dir"), std::string::npos);
    }
    {
        Child child({"--version"});
        std::string text = child.ReadUntil(std::regex("\\$^"));
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_TRUE(std::regex_search(text, std::regex("^\\d+\\.\\d+\\.\\d+\n$"))) << text;
    }
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--frobnicate"}, {"--listen", "nowhere"}}) {
        Child child(args);
        std::string text = child.ReadUntil(std::regex("\\$^"));
        EXPECT_NE(child.Wait(), 0) << args[0];
        // One newline and the prefix at position 0: the whole complaint is a single line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.rfind("korvamel-server: ", 0), 0u) << text;
    }
}

TEST(ProgramTest, ServesLogsWhereAndStopsCleanlyOnSigterm) {
    testing::TempFolder folder;
    testing::WritePriceTable(folder.Path() / "assets");
    std::string data = (folder.Path() / "data").string(), assets = (folder.Path() / "assets").string();
    // Port 0 lets the system choose a free one; the number is then taken from the log line.
    Child server({"--listen", "127.0.0.1:0", "--data-dir", data, "--assets", assets});
    std::smatch match;
    std::string log = server.ReadUntil(std::regex("listening on https://127\\.0\\.0\\.1:(\\d+)"), &match);
    ASSERT_FALSE(match.empty()) << log;
    uint16_t port = uint16_t(std::stoi(match[1]));

    // The folder is new, so the server itself makes this file; it is read only after the server
    // reports listening.
    std::string pin =
        services::protocol::PublicKeyPin(ReadTextFile(folder.Path() / "data" / "service-certificate.pem"))
            .value();
    testing::TestClient client(port, pin);
    ASSERT_EQ(client.Login("program-device-1").status, 200);
    client.Post(std::string(services::protocol::DisplayNamePath), json{{"name", "Patron"}});

    // The operator's command writes a supporters' board while the service runs.
    {
        Child member({"--data-dir", data, "--assets", assets, "member", "add", "gold", client.PlayerId()});
        member.ReadUntil(std::regex("\\$^"));
        EXPECT_EQ(member.Wait(), 0);
        Child unknown({"--data-dir", data, "--assets", assets, "member", "add", "gold", "NOSUCHPLAYER0000"});
        EXPECT_NE(unknown.ReadUntil(std::regex("\\$^")).find("no player"), std::string::npos);
        EXPECT_EQ(unknown.Wait(), 1);
    }
    // The row was written by another process, so finding it here shows that the running server
    // sees such changes.
    json rows = client
                    .Post(std::string(services::protocol::LeaderboardPath),
                          json{{"board", "m_member_gold"}, {"start", 0}, {"limit", 100}})
                    .body["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Patron");

    // A second server on the same folder says so and exits.
    {
        // Asks for any free port, so the refusal must come from the shared folder and not from the
        // port.
        Child second({"--listen", "127.0.0.1:0", "--data-dir", data, "--assets", assets});
        std::string text = second.ReadUntil(std::regex("\\$^"));
        EXPECT_EQ(second.Wait(), 1);
        EXPECT_NE(text.find("in use"), std::string::npos) << text;
    }

    kill(server.pid, SIGTERM);
    // Appended to the start-up text, so the checks below cover both parts.
    log += server.ReadUntil(std::regex("stopped"));
    // Had the signal killed it, this would be 143, which is 128 plus 15.
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(log.find("SIGTERM"), std::string::npos) << log;
    EXPECT_EQ(log.find("program-device-1"), std::string::npos) << "the device id reached the log";
}

}  // namespace
}  // namespace qz::server
