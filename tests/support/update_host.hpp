#pragma once
// Stand-ins for the update side of the world: a minisign key pair made by the real minisign
// tool, and a loopback update host serving a release manifest and a download.

#include <filesystem>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel_test {

std::string base64_encode(std::string const& bytes);
std::string base64_decode(std::string const& text);

// A directory that is removed with the object.
class TempDir {
public:
    explicit TempDir(std::string const& prefix);
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::filesystem::path const& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(std::filesystem::path const&);
void write_file(std::filesystem::path const&, std::string const& bytes);

class MinisignKey {
public:
    MinisignKey();
    // Base64 of the public-key file, as the build setting carries it.
    std::string public_key_b64() const;
    // The text of a .minisig file for the bytes; legacy picks the non-prehashed form.
    std::string sign(std::string const& bytes, std::string const& trusted_comment = "timestamp:0\tfile:quorvel", bool legacy = false) const;

private:
    TempDir dir_;
};

// Rewrites line `index` (0-based) of a minisign signature file.
std::string replace_signature_line(std::string const& minisig, size_t index, std::string const& line);

class UpdateHost {
public:
    struct Answer {
        int status = 204;
        std::string body;
    };

    UpdateHost();
    ~UpdateHost();

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string endpoint_template() const { return base() + "/release/update/{{target}}/{{arch}}/{{current_version}}"; }
    std::string download_url() const { return base() + "/download/quorvel"; }

    void answer_feed(Answer);
    // Serves the download with a Content-Length, or chunked without one.
    void serve_download(std::string bytes, bool announce_length = true);
    void withdraw_download();
    // Paths of every request, in order.
    std::vector<std::string> requests();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    Answer feed_;
    std::optional<std::string> download_;
    bool announce_length_ = true;
    std::vector<std::string> requests_;
};

// A loopback port that is bound but never listens, so connections to it are refused.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(ClosedPort const&) = delete;
    ClosedPort& operator=(ClosedPort const&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace quorvel_test
