// Feeds arbitrary bytes to the request decoder and, when they decode, to the procedure
// input readers and the answer writer; none may crash or hang on any input, and the answer
// text written straight from a record must equal the tree's. The input's numbers are written
// on as the page wrote them: every number written is one the request holds, as JSON writes
// numbers, and a number the request holds that JSON refuses makes it undecodable.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/rpc_transport.hpp"
#include "records/datetime.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"
#include "util/json_exact.hpp"

#include "number_tokens.hpp"

namespace {

using fuzz_numbers::json_number;
using fuzz_numbers::number_tokens;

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
    // Every number of the input is one the request holds, as written (a repeated member
    // drops the earlier value, and objects are written in key order, so only membership is
    // checked), and the input reads back to itself.
    auto given = number_tokens(text);
    for (auto token : given)
        if (!json_number(token))
            __builtin_trap();
    std::sort(given.begin(), given.end());
    std::string input_text;
    if (!util::append_exact_text(input, input_text))
        __builtin_trap();
    for (auto token : number_tokens(input_text))
        if (!std::binary_search(given.begin(), given.end(), token))
            __builtin_trap();
    auto again = util::parse_exact(input_text);
    if (!again || util::exact_text(again.value()) != input_text)
        __builtin_trap();
    // The answer text written straight from a record must be the tree's text, byte for byte,
    // with the metadata as it is written on (its tree for reading values holds doubles).
    if (auto sample = records::read<Sample>(input)) {
        std::string text;
        auto tree = records::write(*sample);
        if (sample->metadata)
            tree["metadata"] = sample->metadata->exact_tree();
        std::string tree_text;
        if (!records::write_text(*sample, text) || !util::append_exact_text(tree, tree_text) || text != tree_text)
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
