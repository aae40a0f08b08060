// Which engine a name opens, how a URL shows in messages, and the configuration file's line.
#include "archive/archive_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "archive/archive_config.h"
#include "pg_test_database.h"

namespace lgcset::archive {
namespace {

namespace fs = std::filesystem;

TEST(ShownArchiveName, PasswordHiddenWhereverLibpqFindsIt) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"postgresql://fleetq:Sec?ret#42@127.0.0.1:55432/nosuchdb",
         "postgresql://fleetq:***@127.0.0.1:55432/nosuchdb"},
        {"postgresql://ann:s3cr%40t@db.example:5433/fleet",
         "postgresql://ann:***@db.example:5433/fleet"},
        // Encoded or not, character by character, in any case of hex digit.
        {"postgresql://ann:a%2Fb%3fc@host/db?application_name=a/b?c",
         "postgresql://ann:***@host/db?application_name=***"},
        // A raw '/' or '@' ends libpq's user part early: the rest is hidden up to the '@'.
        {"postgresql://ann:Sec/ret@host:5432/db", "postgresql://ann:***@host:5432/db"},
        {"postgres://ann:p@ss@host/db", "postgres://ann:***@host/db"},
        // Wherever else it occurs.
        {"postgresql://ann:fleet@host/fleet", "postgresql://ann:***@host/***"},
        {"postgresql://ann@host/db?sslmode=require&password=x%26y&a=b",
         "postgresql://ann@host/db?sslmode=require&password=***&a=b"},
        {"postgresql://ann@host/db?password=first&password=second",
         "postgresql://ann@host/db?password=***&password=***"},
        {"postgresql://host/db", "postgresql://host/db"},
        {"postgresql://host:5432/db@x", "postgresql://host:5432/db@x"},
        {"/home/ann/a:b@c.sqlite", "/home/ann/a:b@c.sqlite"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownArchiveName(c.name), c.shown) << c.name;
}

TEST(OpenArchive, ADatabaseThatIsNotThereSaysSoWithoutThePassword) {
    const testing::TestDatabase db;
    if (!db.SkipReason().empty())
        GTEST_SKIP() << db.SkipReason();
    // The server trusts every login, so the password only travels; the database is missing.
    std::string url = db.Url();
    url.replace(url.find("@"), 1, ":Sec?ret#42@");
    url.replace(url.rfind('/') + 1, std::string::npos, "nosuchdb");
    const OpenResult opened = OpenArchive(url, false);
    EXPECT_EQ(opened.status.error, ArchiveError::CannotOpen);
    EXPECT_EQ(opened.status.message.find("Sec"), std::string::npos) << opened.status.message;
    EXPECT_NE(opened.status.message.find("lgcset:***@"), std::string::npos)
        << opened.status.message;
    EXPECT_NE(opened.status.message.find("nosuchdb"), std::string::npos) << opened.status.message;
}

TEST(OpenArchive, AUrlThatCannotBeReachedSaysSoWithoutItsPassword) {
    // Port 1 on the loopback: refused at once.
    const OpenResult opened =
        OpenArchive("postgresql://ann:hunter2@127.0.0.1:1/fleet?connect_timeout=2", false);
    EXPECT_EQ(opened.status.error, ArchiveError::CannotOpen);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_EQ(opened.status.message.find("hunter2"), std::string::npos) << opened.status.message;
    EXPECT_NE(opened.status.message.find("postgresql://ann:***@127.0.0.1:1/fleet"),
              std::string::npos)
        << opened.status.message;
    // libpq's lines and hint become one sentence, each line ended so that none runs into
    // the next ("Connection refused Is the server running").
    EXPECT_EQ(opened.status.message.find_first_of("\n\t"), std::string::npos);
    EXPECT_NE(opened.status.message.find("refused. Is the server"), std::string::npos)
        << opened.status.message;
    EXPECT_TRUE(opened.status.message.ends_with("connections.")) << opened.status.message;
    // Anything else is a file, whose folder must exist.
    EXPECT_EQ(OpenArchive("no-such-folder-here/x.sqlite", false).status.error,
              ArchiveError::FolderMissing);
}

class ConfiguredArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("lgcset-config-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        variables_["HOME"] = home_.string();
    }
    void TearDown() override { fs::remove_all(home_); }

    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::optional<std::string> Configured() {
        return ConfiguredArchive([this](const char* name) -> std::optional<std::string> {
            const auto v = variables_.find(name);
            return v == variables_.end() ? std::nullopt : std::optional(v->second);
        });
    }

    fs::path home_;
    std::map<std::string, std::string> variables_;
};

TEST_F(ConfiguredArchiveTest, ArchiveLineOfTheIniInTheConfigFolder) {
    EXPECT_EQ(Configured(), std::nullopt);  // no file
    const fs::path ini = home_ / ".config" / "lgcset" / "lgcset.ini";
    Write(ini, "; the team's archive\n[General]\n archive = postgresql://ann@db/fleet \r\n");
    EXPECT_EQ(Configured(), "postgresql://ann@db/fleet");
    Write(ini, "archive=\"~/team archive.sqlite\"\n");
    EXPECT_EQ(Configured(), (home_ / "team archive.sqlite").string());
    Write(ini, "[window]\narchive=/elsewhere.sqlite\n");
    EXPECT_EQ(Configured(), std::nullopt);
    Write(ini, "archive=\n");
    EXPECT_EQ(Configured(), std::nullopt);

    // XDG_CONFIG_HOME first, when absolute.
    variables_["XDG_CONFIG_HOME"] = (home_ / "xdg").string();
    Write(home_ / "xdg" / "lgcset" / "lgcset.ini", "archive=/x.sqlite\n");
    EXPECT_EQ(Configured(), "/x.sqlite");
    variables_["XDG_CONFIG_HOME"] = "relative";
    Write(ini, "archive=/home.sqlite\n");
    EXPECT_EQ(Configured(), "/home.sqlite");
}

}  // namespace
}  // namespace lgcset::archive
