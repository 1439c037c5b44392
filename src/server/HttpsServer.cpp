// The one file that compiles the HTTP and TLS library, which is slow to build.
#include "server/HttpsServer.h"

#include <boost/asio.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "services/protocol/BackendProtocol.h"

namespace qz::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using services::protocol::ErrorCode;

// Makes each awaited call return its error as the first element of a tuple instead of throwing, so
// a lost connection is an ordinary case in the code below.
constexpr auto NoThrow = asio::as_tuple(asio::use_awaitable);
constexpr size_t HeaderLimit = 8 * 1024;

}  // namespace

// Owns the listening socket, the threads and what the connections share. One Accept coroutine
// starts a Serve coroutine for each client, and both run on whichever thread is in `ioc.run()`.
struct HttpsServer::Impl {
    Options options;
    Handler handler;
    ssl::context tls{ssl::context::tls_server};
    // Counts running Serve coroutines. It is atomic because they run on several threads.
    std::atomic<size_t> connections = 0;
    uint16_t port = 0;
    // Declared after all that a connection uses: its coroutines end when the context goes.
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::vector<std::thread> threads;

    // Everything that can fail for a wrong setting happens here, before any thread exists: the
    // certificate and key are loaded, the address is parsed and the port is bound.
    Impl(Options opts, Handler h) : options(std::move(opts)), handler(std::move(h)) {
        // With the older protocols switched off, clients need TLS 1.2 or newer.
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        boost::system::error_code ec;
        tls.use_certificate_chain_file(options.certificate.string(), ec);
        if (!ec) tls.use_private_key_file(options.key.string(), ssl::context::pem, ec);
        if (ec) {
            throw std::runtime_error(fmt::format("cannot use the certificate {} with the key {}: {}",
                                                 options.certificate.string(), options.key.string(),
                                                 ec.message()));
        }
        std::string where = fmt::format("{}:{}", options.address, options.port);
        asio::ip::address address = asio::ip::make_address(options.address, ec);
        if (ec) throw std::runtime_error(fmt::format("cannot listen on {}: not an IP address", where));
        tcp::endpoint endpoint(address, options.port);
        // Each step runs only if the one before it succeeded, so `ec` keeps the first failure for
        // the message. The option must be set before bind, and lets a restarted service take its
        // port again while old connections linger.
        if (!acceptor.open(endpoint.protocol(), ec))
            acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error(fmt::format("cannot listen on {}: {}", where, ec.message()));
        // Asked from the socket, because with port 0 the system has chosen the number.
        port = acceptor.local_endpoint().port();
    }

    asio::awaitable<void> Accept() {
        for (;;) {
            // Each socket gets a strand of its own, so the work of one connection never runs on
            // two threads at once, while different connections can run side by side.
            auto [ec, socket] = co_await acceptor.async_accept(asio::make_strand(ioc), NoThrow);
            if (ec) {
                // The loop ends on an error only once the acceptor is closed.
                if (!acceptor.is_open()) co_return;
                continue;
            }
            // Over the limit, the client is closed before any TLS work is spent on it.
            if (connections >= options.maxConnections) {
                socket.close(ec);
                continue;
            }
            auto executor = socket.get_executor();
            asio::co_spawn(executor, Serve(std::move(socket)), asio::detached);
        }
    }

    // Sends one answer and tells Serve whether the connection can take another request: false when
    // the write failed or when `keepAlive` was false.
    template <typename Stream>
    asio::awaitable<bool> Reply(Stream& stream, unsigned version, bool keepAlive, const ApiAnswer& answer) {
        http::response<http::string_body> response{http::status(answer.status), version};
        response.set(http::field::server, "korvamel");
        response.set(http::field::content_type, "application/json");
        response.keep_alive(keepAlive);
        response.body() = answer.body;
        // Sets Content-Length from the body, so it must come after the body is filled in.
        response.prepare_payload();
        beast::get_lowest_layer(stream).expires_after(options.idleTimeout);
        auto [ec, bytes] = co_await http::async_write(stream, response, NoThrow);
        co_return !ec && keepAlive;
    }

    // Runs one connection from handshake to shutdown. Requests are taken strictly in turn: the
    // next is not read before the answer to the last is written.
    asio::awaitable<void> Serve(tcp::socket socket) {
        ++connections;
        // Takes the connection off the count however the coroutine ends, also when it is destroyed
        // while suspended.
        struct Count {
            std::atomic<size_t>& n;
            ~Count() { --n; }
        } count{connections};

        beast::error_code ec;
        socket.set_option(tcp::no_delay(true), ec);
        std::string peer = socket.remote_endpoint(ec).address().to_string();
        beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
        beast::get_lowest_layer(stream).expires_after(options.handshakeTimeout);
        auto [handshake] = co_await stream.async_handshake(ssl::stream_base::server, NoThrow);
        if (handshake) co_return;

        // Kept outside the loop, as it may already hold the first bytes of the next request.
        beast::flat_buffer buffer;
        for (bool open = true; open;) {
            // A parser reads a single message, so each request needs a new one.
            http::request_parser<http::string_body> parser;
            parser.header_limit(HeaderLimit);
            parser.body_limit(services::protocol::MaxBodyBytes);
            // This one deadline covers the header and the body together, as it is not renewed
            // between them. With the default, a request must be complete 30 seconds after the wait
            // for it began.
            beast::get_lowest_layer(stream).expires_after(options.idleTimeout);
            auto [headerError, headerBytes] =
                co_await http::async_read_header(stream, buffer, parser, NoThrow);
            // Such a client holds its body back until it is told to go on, so the interim answer
            // must be sent before the body is read.
            if (!headerError && parser.get()[http::field::expect] == "100-continue") {
                http::response<http::empty_body> proceed{http::status::continue_, parser.get().version()};
                auto [continueError, continueBytes] = co_await http::async_write(stream, proceed, NoThrow);
                headerError = continueError;
            }
            beast::error_code readError = headerError;
            if (!readError && !parser.is_done()) {
                auto [bodyError, bodyBytes] = co_await http::async_read(stream, buffer, parser, NoThrow);
                readError = bodyError;
            }
            if (readError) {
                // Answer what can be answered; a closed or silent connection just ends.
                bool fromParser =
                    readError.category() == make_error_code(http::error::end_of_stream).category();
                if (readError == http::error::body_limit) {
                    // Version 11 means HTTP/1.1. The connection is not kept, because the rest of
                    // the unread body would be taken for the next request.
                    co_await Reply(stream, 11, false,
                                   Api::Error(int(ErrorCode::RequestTooLarge), "the body is too large"));
                } else if (fromParser && readError != http::error::end_of_stream &&
                           readError != http::error::partial_message) {
                    co_await Reply(
                        stream, 11, false,
                        Api::Error(int(ErrorCode::InvalidParams), "the request is not readable HTTP/1.1"));
                }
                break;
            }

            const auto& request = parser.get();
            std::string_view target(request.target().data(), request.target().size());
            // "/a?b=1" becomes "/a". Without a question mark, find gives npos and the whole target
            // stays.
            target = target.substr(0, target.find('?'));
            auto authorization = request[http::field::authorization];
            // The handler runs on this thread and holds it until it returns. With several threads
            // it can be called for different connections at the same time. The views point into
            // `parser`, so they must not be kept after the call.
            ApiAnswer answer = handler(ApiRequest{
                std::string_view(request.method_string().data(), request.method_string().size()), target,
                std::string_view(authorization.data(), authorization.size()), request.body(), peer});
            open = co_await Reply(stream, request.version(), request.keep_alive(), answer);
        }
        // A client that does not answer the TLS close may hold the connection for two more seconds
        // at most.
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
        co_await stream.async_shutdown(NoThrow);
    }
};

HttpsServer::HttpsServer(Options options, Handler handler)
    : impl(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpsServer::~HttpsServer() {
    Stop();
}

uint16_t HttpsServer::Port() const {
    return impl->port;
}

void HttpsServer::Start() {
    asio::co_spawn(impl->ioc, impl->Accept(), asio::detached);
    // At least one thread runs, even if the option is zero or negative.
    for (int i = 0; i < std::max(1, impl->options.threads); ++i) {
        impl->threads.emplace_back([this] { impl->ioc.run(); });
    }
}

// Must not be called from the handler, which runs on one of the threads joined here. A handler
// already running finishes first. A second call, such as the destructor's, finds no threads left
// to join.
void HttpsServer::Stop() {
    impl->ioc.stop();
    for (std::thread& thread : impl->threads) thread.join();
    impl->threads.clear();
    boost::system::error_code ignored;
    // Closed only after the threads have ended, so no Accept is using it on another thread.
    impl->acceptor.close(ignored);
}

}  // namespace qz::server
