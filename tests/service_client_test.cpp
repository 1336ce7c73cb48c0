// The request conventions and the answer classification of the record kinds' client, against
// the loopback stand-in.
#include <gtest/gtest.h>

#include "client/service_client.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::client;
using api::ServiceErrorKind;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

TEST(ServiceClient, HeadersFollowTheConventions)
{
    StandIn service;
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    ServiceClient client(ConfigScope::account(service.url(), "A", "secret"));

    ASSERT_TRUE(client.get({ "products" }));
    auto plain = service.last();
    EXPECT_EQ(plain.method, "GET");
    EXPECT_EQ(plain.target, "/v1/products");
    EXPECT_EQ(plain.header("Accept"), "application/vnd.api+json");
    EXPECT_EQ(plain.header("Keygen-Version"), "1.7");
    EXPECT_EQ(plain.header("User-Agent"), "Quorvel/1.0.0");
    EXPECT_EQ(plain.header("Authorization"), "Bearer secret");
    // A GET without a query or a body names no content type; the next request shows that a query
    // alone changes this.
    EXPECT_FALSE(plain.has_header("Content-Type"));
    EXPECT_FALSE(plain.has_header("Keygen-Environment"));

    // The query pairs keep the caller's order; with a query, Content-Type is sent.
    ASSERT_TRUE(client.get({ "machines" }, { { "license", "L 1" }, { "limit", 100 } }));
    auto listed = service.last();
    // The space in "L 1" is sent as +, the form encoding, and not as %20.
    EXPECT_EQ(listed.target, "/v1/machines?license=L+1&limit=100");
    EXPECT_EQ(listed.header("Content-Type"), "application/vnd.api+json");

    ASSERT_TRUE(client.post({ "products" }, json { { "data", { { "type", "products" } } } }));
    auto posted = service.last();
    EXPECT_EQ(posted.header("Content-Type"), "application/vnd.api+json");
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // further macro arguments.
    EXPECT_EQ(posted.json_body(), (json { { "data", { { "type", "products" } } } }));
}

TEST(ServiceClient, ConfigurationChoosesEnvironmentAndAuthorisation)
{
    StandIn service;
    service.set_default(Answer::json(200, json::object()));
    auto config = ConfigScope::account(service.url(), "A", std::nullopt);
    // Without a value the header is left out altogether, not sent empty; the missing token does
    // the same for Authorization.
    config.user_agent.reset();
    ASSERT_TRUE(ServiceClient(config).get({ "products" }));
    EXPECT_FALSE(service.last().has_header("Authorization"));
    EXPECT_FALSE(service.last().has_header("User-Agent"));

    config.environment = "staging";
    // Both credentials are set on purpose: the license key wins, and the token is not sent.
    config.license_key = "KEY";
    config.token = "tok";
    ASSERT_TRUE(ServiceClient(config).get({ "products" }));
    EXPECT_EQ(service.last().header("Keygen-Environment"), "staging");
    EXPECT_EQ(service.last().header("Authorization"), "License KEY");
}

TEST(ServiceClient, ControlCharactersInHeaderValuesStopTheRequest)
{
    StandIn service;
    // Newline, NUL, DEL and carriage return, at the end, in the middle and at the start. The NUL
    // case needs the explicit length 3, because a string built from the bare literal would stop at
    // "t".
    for (std::string token : { std::string("tok\n"), std::string("t\0k", 3), std::string("tok\x7f"), std::string("\rtok") }) {
        auto r = ServiceClient(ConfigScope::account(service.url(), "A", token)).get({ "products" });
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), "Invalid header value: failed to parse header value");
        // The refused value is a credential, so the message must not repeat it.
        EXPECT_EQ(r.error().display().find("tok"), std::string::npos);
    }
    auto config = ConfigScope::account(service.url(), "A", "a\tb");
    // The user agent comes from the configuration as well, and a control character in it stops the
    // request in the same way.
    config.user_agent = "agent\x01";
    EXPECT_EQ(ServiceClient(config).get({ "products" }).error().kind, ServiceErrorKind::InvalidHeader);
    // The count covers the loop and the last call: each was refused before anything reached the
    // service.
    EXPECT_EQ(service.count(), 0u);
}

TEST(ServiceClient, SuccessfulAnswersAreReadAsOneDocument)
{
    StandIn service;
    ServiceClient client(ConfigScope::account(service.url(), "A", "t"));

    // Queued answers are used up one per request, in order. A 204 has no body and is read as a
    // document whose root is null, so actions without a result still succeed.
    service.enqueue(Answer::empty(204));
    auto no_content = client.post({ "webhook-events", "E", "actions", "retry" });
    ASSERT_TRUE(no_content);
    EXPECT_TRUE(no_content->root().is_null());

    // Status 200 is not enough: a body that is not JSON is an error of the Json kind.
    service.enqueue(Answer::text(200, "<html></html>"));
    EXPECT_EQ(client.get({ "products" }).error().kind, ServiceErrorKind::Json);

    // DELETE: 204, or a body that is JSON null; anything else cannot be read.
    service.enqueue(Answer::empty(204)).enqueue(Answer::text(200, " null ", "application/json")).enqueue(Answer::json(200, json::object()));
    // The three calls take the three queued answers in turn. Spaces around null are accepted,
    // while the {} of the last is refused despite its 200.
    EXPECT_TRUE(client.remove({ "products", "P" }));
    EXPECT_TRUE(client.remove({ "products", "P" }));
    EXPECT_EQ(client.remove({ "products", "P" }).error().kind, ServiceErrorKind::Json);
    EXPECT_EQ(service.last().method, "DELETE");
}

TEST(ServiceClient, RedirectsAreNotFollowed)
{
    StandIn service;
    Answer moved = Answer::text(302, "", "text/plain");
    moved.headers = { { "Location", service.url() + "/elsewhere" } };
    service.enqueue(moved);
    auto r = ServiceClient(ConfigScope::account(service.url(), "A", "t")).get({ "products" });
    ASSERT_FALSE(r);
    EXPECT_EQ(service.count(), 1u);
}

TEST(ServiceClient, UnreachableServiceIsAnHttpClientError)
{
    int port;
    {
        StandIn gone;
        port = gone.port();
    }
    auto r = ServiceClient(ConfigScope::account("http://127.0.0.1:" + std::to_string(port), "A", "secret")).get({ "products" });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ServiceErrorKind::HttpClient);
    EXPECT_EQ(r.error().display().find("secret"), std::string::npos);
}

TEST(ServiceClient, ReadThenActKeepsOneConfiguration)
{
    StandIn first, second;
    first.set_default(Answer::empty(204));
    second.set_default(Answer::empty(204));
    ConfigScope scope(first);
    // The client takes its configuration here and keeps it. The switch below changes what a later
    // current() would see, but not this client, so an act cannot land in another account than the
    // read before it.
    auto client = ServiceClient::current();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->get({ "machines", "M" }));
    // The account switches between the read and the act.
    ConfigScope switched(second);
    ASSERT_TRUE(client->remove({ "machines", "M" }));
    // The get and the remove both reached the first service.
    EXPECT_EQ(first.count(), 2u);
    EXPECT_EQ(second.count(), 0u);
}
