// archive copy on the command line: a laptop's file into the team's PostgreSQL database
// and back, and history archiving straight into the database.
#include <gtest/gtest.h>

#include "cli/cli_commands.h"
#include "cli/headless_session.h"
#include "cli_support.h"
#include "pg_test_database.h"
#include "support/exact_log.h"

namespace lgcset::cli::test {
namespace {

TEST(CliArchiveCopy, CopyOptionsNameArchivesWhileOtherCommandsStillWantDates) {
    EXPECT_EQ(Cli({"archive", "copy", "--from", "a.sqlite"}).status, kExitUsage);
    EXPECT_NE(Cli({"archive", "copy", "--from", "a.sqlite"}).err.find("needs --from and --to"),
              std::string::npos);
    EXPECT_NE(Cli({"archive", "copy", "--from", "a", "--to", "b", "--archive", "c"})
                  .err.find("not --archive"),
              std::string::npos);
    EXPECT_NE(Cli({"archive", "export", "--device-id", "1", "--from", "postgresql://h/db", "--to",
                   "24-03-01"})
                  .err.find("is not a date"),
              std::string::npos);
    EXPECT_NE(Cli({"--demo", "history", "--from", "x.sqlite", "--to", "24-03-01"})
                  .err.find("is not a date"),
              std::string::npos);
}

TEST(CliArchiveCopy, LaptopFileIntoTheTeamDatabaseTwiceTheSecondAddsNothing) {
    archive::testing::TestDatabase team;
    if (!team.SkipReason().empty())
        GTEST_SKIP() << team.SkipReason();
    ASSERT_EQ(team.Error(), "");
    Logger logger(support::HourlyLog(100));
    TempFolder folder;
    const std::string laptop = folder.File("archive.sqlite");
    const CliResult fetched = logger.Run({"history", "--from", "24-03-01", "--to", "24-03-10",
                                          "--out", folder.File("out"), "--archive", laptop});
    ASSERT_EQ(fetched.status, kExitOk) << fetched.err;

    const CliResult first = Cli({"archive", "copy", "--from", laptop, "--to", team.Url()});
    ASSERT_EQ(first.status, kExitOk) << first.err;
    EXPECT_EQ(first.out,
              "downloads: 1 copied, 0 already there; readings: 100 new, 0 already there\n");
    const CliResult second = Cli({"archive", "copy", "--from", laptop, "--to", team.Url()});
    ASSERT_EQ(second.status, kExitOk) << second.err;
    EXPECT_EQ(second.out,
              "downloads: 0 copied, 1 already there; readings: 0 new, 100 already there\n");
    EXPECT_EQ(Cli({"archive", "list", "--archive", team.Url()}).out,
              Cli({"archive", "list", "--archive", laptop}).out);

    // A second technician's overlapping history goes straight into the database.
    const CliResult direct = logger.Run({"history", "--from", "24-03-09", "--to", "24-03-10",
                                         "--out", folder.File("out2"), "--archive", team.Url()});
    ASSERT_EQ(direct.status, kExitOk) << direct.err;
    EXPECT_NE(direct.out.find("\n0 new records archived ("), std::string::npos) << direct.out;

    // The laptop file gets the technician's download back, with nothing new in it.
    const CliResult back = Cli({"archive", "copy", "--from", team.Url(), "--to", laptop});
    ASSERT_EQ(back.status, kExitOk) << back.err;
    EXPECT_EQ(back.out.rfind("downloads: 1 copied, 1 already there; readings: 0 new", 0), 0u)
        << back.out;
}

TEST(CliArchiveCopy, AnArchiveThatCannotBeOpenedIsOneMessageWithoutThePassword) {
    TempFolder folder;
    const CliResult r = Cli({"archive", "copy", "--from", folder.File("none/a.sqlite"), "--to",
                             "postgresql://ann:hunter2@127.0.0.1:1/fleet"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    const CliResult unreachable =
        Cli({"archive", "list", "--archive", "postgresql://ann:hunter2@127.0.0.1:1/fleet"});
    EXPECT_EQ(unreachable.status, kExitUsage);
    EXPECT_EQ(unreachable.err.find("hunter2"), std::string::npos) << unreachable.err;
    EXPECT_NE(unreachable.err.find("ann:***@"), std::string::npos) << unreachable.err;
}

}  // namespace
}  // namespace lgcset::cli::test
