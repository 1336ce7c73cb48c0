#pragma once
// One log record for each failed call to the licensing service: the procedure that made it,
// the method and path, the status and the service's error code (only when it has a code's
// form) or what failed. Never a header (the token travels in one), a query, or any other part
// of a body: the service's texts and records may hold licence keys.

#include <string>
#include <string_view>
#include <vector>

#include "api/error.hpp"
#include "client/http.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

// The procedure that the service calls made on this thread belong to, while the scope lasts.
// A procedure runs on one thread from start to end.
class ProcedureScope {
public:
    explicit ProcedureScope(std::string procedure);
    ~ProcedureScope();
    ProcedureScope(ProcedureScope const&) = delete;
    ProcedureScope& operator=(ProcedureScope const&) = delete;

    struct Exchange {
        std::string method;
        std::string path;
        int status = 0; // 0: no answer
        std::string code;
    };

    std::string procedure;
    std::vector<Exchange> exchanges;
    bool logged = false;

private:
    ProcedureScope* outer_;
};

// Called for every exchange: a transport failure or a failure status is logged at once.
void note_exchange(Method, std::vector<std::string> const& path, Result<HttpResponse, api::ServiceError> const&);

// Called where a failure of the procedure's service step becomes the page's error: an answer
// that arrived with success but could not be read is logged here, once; a failure already
// logged by note_exchange is not logged again.
void note_failed_step(api::ServiceError const&);

} // namespace quorvel_lib::client
