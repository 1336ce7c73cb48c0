// Feeds arbitrary bytes, as the service's answer, to the document readers of every record kind
// (the first byte chooses the kind) and writes what they read as the page would receive it:
// nothing may crash or hang, however deeply the answer nests. What the reader takes is written
// back with the very number tokens it was given, each one a number as JSON writes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/license/documents.hpp"
#include "api/handlers/machine/documents.hpp"
#include "api/handlers/policy/documents.hpp"
#include "api/handlers/product/documents.hpp"
#include "api/handlers/user/documents.hpp"
#include "api/handlers/webhook_endpoint/documents.hpp"
#include "api/handlers/webhook_event/documents.hpp"
#include "util/json_view.hpp"

#include "number_tokens.hpp"

namespace {

using fuzz_numbers::json_number;
using fuzz_numbers::number_tokens;

using namespace quorvel_lib::api::handlers;
using quorvel_lib::records::write;
using Json = quorvel_lib::util::JsonView;

// Each record read, converted and written; the document read both as a list and as one.
template<class ReadList, class ReadOne, class Convert>
void exercise(Json const& document, ReadList read_list, ReadOne read_one, Convert convert)
{
    if (auto list = read_list(document))
        for (auto& item : list.value())
            (void)write(convert(std::move(item)));
    if (auto one = read_one(document))
        (void)write(convert(std::move(one).value()));
}


template<class Read>
auto resources(Read read)
{
    return std::pair { [read](Json const& d) { return read_document_list(d, read); }, [read](Json const& d) { return read_document_one(d, read); } };
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto parsed = quorvel_lib::util::JsonDocument::parse(std::string_view(reinterpret_cast<char const*>(data) + 1, size - 1));
    if (!parsed)
        return 0;
    Json document = parsed.value().root();
    // Read is written back with the same numbers, and nothing malformed is ever read.
    std::string_view given(reinterpret_cast<char const*>(data) + 1, size - 1);
    auto tokens = number_tokens(given);
    for (auto token : tokens)
        if (!json_number(token))
            __builtin_trap();
    std::string const written = document.text();
    if (number_tokens(written) != tokens)
        __builtin_trap();
    switch (data[0] % 7) {
    case 0: {
        auto [list, one] = resources(&product::read_service_product);
        exercise(document, list, one, &product::to_response);
        break;
    }
    case 1: {
        auto [list, one] = resources(&policy::read_service_policy);
        exercise(document, list, one, &policy::to_response);
        break;
    }
    case 2:
        exercise(document, &user::read_user_list, &user::read_user_document, &user::to_user_response);
        break;
    case 3:
        exercise(document, &webhook_endpoint::read_webhook_endpoint_list, &webhook_endpoint::read_webhook_endpoint_document,
            &webhook_endpoint::to_webhook_endpoint_response);
        break;
    case 4:
        exercise(document, &webhook_event::read_webhook_event_list, &webhook_event::read_webhook_event_document,
            &webhook_event::to_webhook_event_response);
        break;
    case 5:
        (void)machine::read_machine_list_answer(document);
        (void)machine::read_machine_answer(document);
        break;
    case 6:
        exercise(document, &license::keygen_admin::decode_license_list, &license::keygen_admin::decode_license,
            [](license::keygen_admin::LicenseData&& data) { return license::keygen_admin::to_record(std::move(data)).metadata; });
        break;
    }
    return 0;
}
