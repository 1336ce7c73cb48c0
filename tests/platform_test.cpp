/*
 * Exercises the platform helpers against the real file system and process environment. Machine ids
 * are read from files written for each case, and directory paths are computed from XDG variables
 * pointed into a temporary folder. The whole process shares those variables, so a SavedVariable
 * must be created before the first setenv to be able to undo it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sys/stat.h>

#include "platform/dirs.hpp"
#include "platform/environment.hpp"
#include "platform/machine_id.hpp"
#include "platform/random.hpp"
#include "support/settings_file.hpp"

using namespace quorvel_lib;
using quorvel_test::TempDir;
using quorvel_test::write_text;

TEST(Platform, MachineIdIsTheFirstLineOfTheFirstUsableFileTrimmed)
{
    TempDir dir;
    auto a = dir.path() / "a", b = dir.path() / "b", missing = dir.path() / "missing";
    struct Case {
        char const* a_text; // nullptr: no file
        char const* b_text;
        std::optional<std::string> expected;
    };
    Case cases[] = {
        { "0123abcd\n", "ffff\n", "0123abcd" },
        { "  0123abcd \t\nsecond line\n", nullptr, "0123abcd" },
        { nullptr, "ffff\n", "ffff" },
        { "\n", "ffff", "ffff" },
        { nullptr, nullptr, std::nullopt },
    };
    for (auto const& c : cases) {
        // A file left by the previous case would be read in the next one. Removing a file that is
        // not there is no error.
        std::filesystem::remove(a);
        std::filesystem::remove(b);
        if (c.a_text)
            write_text(a, c.a_text);
        if (c.b_text)
            write_text(b, c.b_text);
        auto id = platform::read_machine_id({ a, b });
        if (c.expected) {
            ASSERT_TRUE(id);
            EXPECT_EQ(*id, *c.expected);
        } else {
            ASSERT_FALSE(id);
            EXPECT_NE(id.error().message().find(a.string()), std::string::npos) << id.error().message();
        }
    }
}

TEST(Platform, Uuid4HasItsVersionVariantAndFormAndNeverRepeats)
{
    // The fixed 4 is the version digit; 8, 9, a and b are the hex digits whose top two bits are
    // 10, the variant.
    std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto id = platform::uuid_v4();
        ASSERT_TRUE(id);
        ASSERT_TRUE(std::regex_match(*id, form)) << *id;
        seen.insert(*id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

namespace {

// Puts the process environment back as it was when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(char const* name) : name_(name)
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // name stays a bare pointer and must outlive the object.
        if (char const* v = std::getenv(name))
            value_ = v;
    }
    ~SavedVariable()
    {
        // Unset and empty are different states, so a variable that was missing is removed again.
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    char const* name_;
    std::optional<std::string> value_;
};

}

TEST(Platform, DirectoriesFollowXdgAndAreCreatedPrivate)
{
    SavedVariable data("XDG_DATA_HOME"), state("XDG_STATE_HOME"), home("HOME");
    TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
    auto env = platform::read_platform_environment();
    EXPECT_EQ(env.data_dir, dir.path() / "data" / "studio.halvenby.quorvel");
    EXPECT_EQ(env.log_dir, dir.path() / "state" / "studio.halvenby.quorvel");
    EXPECT_FALSE(std::filesystem::exists(env.data_dir)) << "nothing is created by reading the environment";
    EXPECT_EQ(env.machine_id.has_value(), env.machine_id_error.empty());

    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    ::setenv("HOME", dir.path().c_str(), 1);
    // XDG paths must be absolute, so the relative value is passed over and HOME is used. The env
    // read above is a snapshot and still names the earlier data folder.
    EXPECT_EQ(platform::user_data_dir(), dir.path() / ".local/share/studio.halvenby.quorvel");

    ASSERT_TRUE(platform::ensure_private_dir(env.data_dir));
    ASSERT_TRUE(platform::ensure_private_dir(env.data_dir)) << "an existing directory is fine";
    struct stat st {};
    ASSERT_EQ(::stat(env.data_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    // A plain file stands where the parent directory would have to be, so sub cannot be created.
    write_text(dir.path() / "file", "x");
    EXPECT_FALSE(platform::ensure_private_dir(dir.path() / "file" / "sub"));
}
