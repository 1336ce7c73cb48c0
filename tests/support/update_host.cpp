/*
 * Supplies the outside parts of an update test: signatures made by running the minisign tool, and
 * a server that publishes a manifest and a download. The server answers on its own thread from
 * state the test may change at any time, so handlers and setters share one mutex. Failures while
 * preparing keys, directories or ports throw, which stops the test before it can work with
 * half-made data. Temporary directories and reserved ports last as long as their owning objects.
 */
#include "support/update_host.hpp"

#include <cstdlib>
#include <fstream>
#include <openssl/evp.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quorvel_test {

std::string base64_encode(std::string const& bytes)
{
    // Three bytes become four characters, rounded up, plus one for the null that EVP_EncodeBlock
    // appends: 5 bytes need 8 + 1. The resize drops that null.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string base64_decode(std::string const& text)
{
    std::string out(text.size() / 4 * 3 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        throw std::runtime_error("bad Base64 in test fixture");
    // The decoder's count includes the bytes that padding stands for, so "QUI=" reports 3 and is
    // cut to 2.
    size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it)
        ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

TempDir::TempDir(std::string const& prefix)
{
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X characters, so the path is taken from the pattern
    // only after the call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string read_file(fs::path const& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(fs::path const& p, std::string const& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {
void run(std::string const& command)
{
    // The command goes through the shell, so callers must quote paths themselves. With input from
    // /dev/null the tool cannot wait for someone to type, and any non-zero status throws.
    if (std::system((command + " </dev/null >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}
}

MinisignKey::MinisignKey()
    : dir_("quorvel-minisign")
{
    // -W creates the key without a password, which lets sign() run unattended later.
    run("minisign -G -W -p '" + (dir_.path() / "key.pub").string() + "' -s '" + (dir_.path() / "key.sec").string() + "'");
}

std::string MinisignKey::public_key_b64() const
{
    return base64_encode(read_file(dir_.path() / "key.pub"));
}

// Each call reuses the same two file names in the key's directory, so calls on one key must not
// overlap.
std::string MinisignKey::sign(std::string const& bytes, std::string const& trusted_comment, bool legacy) const
{
    auto file = dir_.path() / "payload";
    auto sig = dir_.path() / "payload.minisig";
    write_file(file, bytes);
    // Removes the last signature, so the text returned can only come from this run.
    fs::remove(sig);
    // The comment is ours and holds no single quote.
    run(std::string("minisign -S") + (legacy ? " -l" : "") + " -s '" + (dir_.path() / "key.sec").string() + "' -m '" + file.string()
        + "' -x '" + sig.string() + "' -t '" + trusted_comment + "'");
    return read_file(sig);
}

std::string replace_signature_line(std::string const& minisig, size_t index, std::string const& line)
{
    std::vector<std::string> lines;
    std::stringstream in(minisig);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // at() throws when the index is past the last line. The rebuilt text ends every line with a
    // newline, even if the input's last line had none.
    lines.at(index) = line;
    std::string out;
    for (auto const& l : lines)
        out += l + "\n";
    return out;
}

UpdateHost::UpdateHost()
{
    // Recorded before the answer goes out, so a client never sees an answer that is not yet listed.
    server_.set_pre_routing_handler([this](httplib::Request const& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        requests_.push_back(req.target);
        // Unhandled passes the request on to the routes below, so paths that no route matches are
        // recorded too.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get(R"(/release/update/.*)", [this](httplib::Request const&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.status = feed_.status;
        if (!feed_.body.empty())
            res.set_content(feed_.body, "application/json");
    });
    server_.Get("/download/quorvel", [this](httplib::Request const&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (!download_) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        // With set_content the length is known and sent in advance; the chunked branch below sends
        // none, so a client cannot learn the size before the end.
        if (announce_length_) {
            res.set_content(*download_, "application/octet-stream");
            return;
        }
        // The provider runs after this handler has returned and released the lock. The shared copy
        // keeps the bytes alive and unchanged even if the test replaces or withdraws the download
        // meanwhile.
        auto bytes = std::make_shared<std::string>(*download_);
        res.set_chunked_content_provider("application/octet-stream", [bytes](size_t offset, httplib::DataSink& sink) {
            // Sends at most 4096 bytes per call: 10000 bytes go out as 4096, 4096 and 1808. An
            // empty download writes nothing and finishes on the first call.
            size_t n = std::min<size_t>(4096, bytes->size() - offset);
            if (n > 0)
                sink.write(bytes->data() + offset, n);
            if (offset + n >= bytes->size())
                sink.done();
            return true;
        });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Holds the constructor until the server runs, so the addresses it hands out can be used
    // straight away.
    while (!server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UpdateHost::~UpdateHost()
{
    server_.stop();
    // The server thread must end before the mutex and the answers it reads are destroyed.
    thread_.join();
}

void UpdateHost::answer_feed(Answer answer)
{
    std::lock_guard lock(mutex_);
    feed_ = std::move(answer);
}

void UpdateHost::serve_download(std::string bytes, bool announce_length)
{
    std::lock_guard lock(mutex_);
    download_ = std::move(bytes);
    announce_length_ = announce_length;
}

void UpdateHost::withdraw_download()
{
    std::lock_guard lock(mutex_);
    // Later download requests get a 404, while a manifest already set keeps pointing to the
    // address.
    download_.reset();
}

std::vector<std::string> UpdateHost::requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

ClosedPort::ClosedPort()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 in the zeroed address asks the system for a free port, and getsockname then tells
    // which one it gave. The socket stays open until destruction, which keeps the port reserved.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("could not reserve a loopback port");
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort()
{
    ::close(fd_);
}

} // namespace quorvel_test
