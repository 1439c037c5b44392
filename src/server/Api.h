// The service's requests, apart from how they travel: each takes a path, the session header and a JSON
// body, and gives a status and a JSON answer. Bad input gets an error with a code and a message, and
// changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "server/OnlineTickets.h"
#include "server/Sessions.h"
#include "server/Store.h"

namespace qz::server {

struct ApiRequest {
    std::string_view method;
    std::string_view path;
    std::string_view authorization;  // the header's whole value
    std::string_view body;
    std::string peer;  // the client's address, for the login budget
};

struct ApiAnswer {
    int status = 200;
    std::string body;
};

class Api {
public:
    Api(Store& store, Sessions& sessions, OnlineTickets& tickets);

    ApiAnswer Handle(const ApiRequest& request);
    // The answer to a request that could not be read at all.
    static ApiAnswer Error(int code, std::string_view message);

private:
    Store& store;
    Sessions& sessions;
    OnlineTickets& tickets;
};

// The display-name rule: 3 to 25 UTF-16 units of valid UTF-8 without control characters. Returns what
// is wrong, or nothing.
std::optional<std::string> DisplayNameProblem(std::string_view name);

}  // namespace qz::server
