// Feeds arbitrary bytes to the request decoder and, when they decode, to the procedure
// input readers and the answer writer; none may crash or hang on any input, and the answer
// text written straight from a record must equal the tree's.
#include <cstdint>
#include <string_view>

#include "api/rpc_transport.hpp"
#include "records/datetime.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"

namespace {

struct Sample {
    std::string name;
    std::int32_t count = 0;
    std::uint32_t limit = 0;
    std::optional<bool> flag;
    std::vector<std::string> tags;
    quorvel_lib::records::Tri<std::int32_t> cap;
    std::optional<quorvel_lib::records::JsonObject> metadata;
};

}

QUORVEL_RECORD(Sample, name, count, limit, flag, tags, cap, metadata);

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace quorvel_lib;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto request = api::rpc_transport::decode_request(text);
    if (!request)
        return 0;
    auto const& input = request->input;
    // The answer text written straight from a record must be the tree's text, byte for byte.
    if (auto sample = records::read<Sample>(input)) {
        std::string text;
        if (!records::write_text(*sample, text) || text != records::write(*sample).dump())
            __builtin_trap();
    }
    (void)records::read<std::tuple<std::string, Sample>>(input);
    (void)records::read<std::optional<Sample>>(input);
    if (input.is_string())
        (void)records::parse_rfc3339(input.get<std::string>());
    api::AnswerText answer;
    if (records::write_text(input, answer.json))
        (void)api::rpc_transport::encode_response(request->id, api::Outcome(std::move(answer)));
    return 0;
}
