// korvamel-server: the accounts, leaderboards and server functions that many players share, over
// HTTPS on one port. Also the operator's command for the supporters' boards.
#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Version.h"
#include "server/Service.h"

namespace {

using namespace qz;
constexpr uint16_t DefaultPort = 27450;

// A variable that is set but empty counts as unset. With HOME=/srv/game and no XDG_DATA_HOME this
// gives /srv/game/.local/share/korvamel-server; with neither, the folder is relative to the
// working directory.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "korvamel-server";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "korvamel-server";
    }
    return "korvamel-server-data";
}

// "ADDRESS:PORT", "[IPv6]:PORT" or ":PORT".
bool ParseListen(const std::string& text, std::string& address, uint16_t& port) {
    // Splitting at the last colon keeps an IPv6 address whole: "[::1]:8080" gives "[::1]" and
    // "8080", and the brackets come off below.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    address = text.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    // ":8080" therefore listens on loopback only, not on every interface; wider exposure has to be
    // asked for by address.
    if (address.empty()) address = "127.0.0.1";
    std::string digits = text.substr(colon + 1);
    // Signs and spaces are refused here, and five digits at most keep stoi from overflowing:
    // "99999" converts and then fails the 65535 check. The address is already overwritten by now,
    // so a caller must not use it after false.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::stoi(digits);
    if (value > 65535) return false;
    port = uint16_t(value);
    return true;
}

// Works on the database file directly instead of asking a running service. The result is the
// process's exit status: 0 when done, 1 when the store reports no change made, 2 for a wrong
// argument.
int RunMembers(const std::string& action, const std::string& boardName, const std::string& playerId,
               int value, const std::filesystem::path& dataDir, const std::filesystem::path& assets) {
    std::optional<server::BoardInfo> board = server::FindMemberBoard(boardName);
    if (!board) {
        std::cerr << "korvamel-server: no supporters' board \"" << boardName
                  << "\" (use vip, platinum or gold)\n";
        return 2;
    }
    // Opening the store loads the price table too, so even a plain listing needs the assets
    // folder.
    server::Store store(
        dataDir / server::Service::DatabaseFile, [] { return std::chrono::system_clock::now(); },
        server::Economy::Load(server::CommonDataFile(assets)));
    if (action == "list") {
        // Tab-separated for other programs to read; the name comes last, so a tab inside it cannot
        // shift the other columns.
        for (const server::BoardRow& row : store.Top(*board, 0, 1000)) {
            std::cout << row.position << '\t' << row.playerId << '\t' << row.value << '\t' << row.name
                      << '\n';
        }
        return 0;
    }
    // The parser leaves the player optional because a listing needs none; the two editing actions
    // insist on it here.
    if (playerId.empty()) {
        std::cerr << "korvamel-server: name the player by the player id that the boards show\n";
        return 2;
    }
    // The parser admits three actions and "list" has returned above, so whatever is not "add" is
    // "remove".
    bool done =
        action == "add" ? store.SetMember(*board, playerId, value) : store.RemoveMember(*board, playerId);
    if (!done) {
        std::cerr << "korvamel-server: " << (action == "add" ? "no player " : "not on that board: ")
                  << playerId << '\n';
        return 1;
    }
    std::cout << (action == "add" ? "added " : "removed ") << playerId
              << (action == "add" ? " to " : " from ") << board->name << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The Korvamel service: accounts, leaderboards and server functions over HTTPS."};
    app.set_version_flag("--version", std::string(engine::ProgramVersion()));
    // The defaults are set before the options are declared, because capture_default_str copies the
    // value held at that moment into the help text. The parser writes into these variables by
    // reference, so they must outlive the parse.
    std::string listen = fmt::format("127.0.0.1:{}", DefaultPort);
    std::filesystem::path dataDir = DefaultDataDir();
    std::filesystem::path assets;
    std::filesystem::path certificate, key;
    int threads = 4;
    app.add_option("--listen", listen, "ADDRESS:PORT to serve on (loopback unless told otherwise)")
        ->capture_default_str();
    app.add_option("--data-dir", dataDir, "Folder of the database and the self-signed certificate")
        ->capture_default_str();
    app.add_option("--assets", assets, "The game's assets folder, which holds the price table");
    app.add_option("--certificate", certificate,
                   "PEM certificate chain to serve instead of a self-signed one");
    app.add_option("--key", key, "PEM private key of --certificate");
    app.add_option("--threads", threads, "Threads that serve requests")->check(CLI::Range(1, 64));

    std::string action, boardName, playerId;
    int value = 1;
    CLI::App* members = app.add_subcommand("member", "Edit a supporters' board (vip, platinum, gold)");
    members->add_option("action", action, "add, remove or list")
        ->required()
        ->check(CLI::IsMember({"add", "remove", "list"}));
    members->add_option("board", boardName, "vip, platinum or gold")->required();
    members->add_option("player", playerId, "The player id that the boards show");
    members->add_option("--value", value, "The value that orders the board, highest first")
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive as a ParseError, with exit code 0; app.exit prints
        // their text and returns that 0.
        if (error.get_exit_code() != 0) {
            std::cerr << "korvamel-server: " << error.what() << " (see --help)\n";
            return error.get_exit_code();
        }
        return app.exit(error);
    }
    // Runs after parsing so that a given --assets wins. The link names the running executable,
    // whatever the working directory.
    if (assets.empty()) assets = server::FindAssets(std::filesystem::path("/proc/self/exe"));

    try {
        // A subcommand tests true once it was parsed. The member command then ends here, with no
        // service started and --listen never examined.
        if (*members) return RunMembers(action, boardName, playerId, value, dataDir, assets);

        server::ServiceOptions options;
        if (!ParseListen(listen, options.address, options.port)) {
            std::cerr << "korvamel-server: --listen wants ADDRESS:PORT, not \"" << listen << "\"\n";
            return 2;
        }
        options.dataDir = dataDir;
        options.assetsDir = assets;
        options.certificate = certificate;
        options.key = key;
        options.threads = threads;

        // The signals are taken by this thread alone, before any other thread starts.
        sigset_t stopSignals;
        // New threads inherit the signal mask, so the block must precede the service's
        // construction. Otherwise a signal could be delivered to a worker and end the process by
        // default action, skipping Stop.
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // Writing to a connection the peer has closed would otherwise end the whole process;
        // ignored, the write fails with an error instead.
        signal(SIGPIPE, SIG_IGN);

        server::Service service(options);
        service.Start();
        int received = 0;
        // The main thread sleeps here while the service runs. The set holds two signals, so what
        // is not SIGINT below is SIGTERM.
        sigwait(&stopSignals, &received);
        engine::Log::Info("[Service] {} received, stopping", received == SIGINT ? "SIGINT" : "SIGTERM");
        service.Stop();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "korvamel-server: " << error.what() << '\n';
        return 1;
    }
}
