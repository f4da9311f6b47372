// ovdesigner with databases and disks that misbehave, run as a program:
// passwords never shown or kept, a server that stops answering, a disk that
// fills up under --out.
#include "ShopDatabase.hpp"

#include "rtl/ScopeGuard.hpp"
#include "support/Process.hpp"
#include "support/Relay.hpp"
#include "support/Servers.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace TestSupport;
using HostTest::ShopDatabaseObject;
namespace fs = std::filesystem;

namespace {

class SafetyCommand : public ::testing::Test {
protected:
  void SetUp() override { WriteRegistry(Registry / "registry.ini", Settings.Path().string()); }

  TRunResult Designer(std::vector<std::string> Args) const {
    return RunDesigner(std::move(Args), Registry / "registry.ini");
  }
  std::string Ini() const { return Settings / "orvane.ini"; }

  // psql on the test cluster's database Database ("" for the cluster's own).
  static void Psql(const std::string& Database, const std::string& SQL) {
    std::string Target = PgURI();
    if (!Database.empty()) {
      const auto Slash = Target.find('/', Target.find("://") + 3);
      Target = Target.substr(0, Slash + 1) + Database + Target.substr(Target.find('?'));
    }
    const TRunResult R =
        TestSupport::Run({"/usr/bin/psql", "-q", "-v", "ON_ERROR_STOP=1", Target, "-c", SQL});
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
  }

  TTempDir Registry, Settings, Work;
};

} // namespace

TEST_F(SafetyCommand, PasswordsAreNeverShownInMessagesOrCaptions) {
  for (const std::string URI :
       {"postgresql://alice:TopSecret9@127.0.0.1:1/shop",
        "postgres://alice:Top%53ecret9@127.0.0.1:1/shop",
        "postgresql://127.0.0.1:1/shop?password=TopSecret9&user=alice",
        "odd+scheme://alice:TopSecret9@h/shop", "host=127.0.0.1 port=1 password='TopSecret9'"}) {
    const auto R = Designer({"--json", "fieldinfo", "--connect", URI, "--sql", "select 1"});
    EXPECT_EQ(R.ExitCode, 1) << URI;
    EXPECT_EQ((R.Out + R.Err).find("TopSecret9"), std::string::npos) << R.Out << R.Err;
    EXPECT_EQ((R.Out + R.Err).find("Top%53ecret9"), std::string::npos) << R.Out << R.Err;
    if (R.Err.find("alice") != std::string::npos) {
      EXPECT_NE(R.Err.find("***"), std::string::npos) << R.Err;
    }
  }

  const std::string Form = Work / "remote.dfm";
  WriteFile(Form, "object DataModule1: TDataModule\n" +
                      ShopDatabaseObject("postgresql://alice:TopSecret9@db.example/shop",
                                         "    ServerType = stPostgreSQL\n") +
                      "end\n");
  for (const bool Json : {false, true}) {
    std::vector<std::string> Args{"tree", Form};
    if (Json)
      Args.insert(Args.begin(), "--json");
    const auto R = Designer(Args);
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_NE(R.Out.find("PostgreSQL | postgresql://alice:***@db.example/shop"), std::string::npos)
        << R.Out;
    EXPECT_EQ(R.Out.find("TopSecret9"), std::string::npos) << R.Out;
  }
  // The file keeps what its author wrote.
  EXPECT_EQ(Designer({"save", Form}).ExitCode, 0);
  EXPECT_NE(ReadFile(Form).find("alice:TopSecret9@db.example"), std::string::npos);
}

// Connecting adds the database to the recent list of the settings file;
// without its password.
TEST_F(SafetyCommand, TheRecentDatabaseListNeverHoldsAPassword) {
  OV_REQUIRE_PG();
  const std::string URI = PgURI();
  const auto Slash = URI.find("@/");
  ASSERT_NE(Slash, std::string::npos) << URI;
  const std::string WithPassword = URI.substr(0, Slash) + ":TopSecret9" + URI.substr(Slash);
  const std::string Form = Work / "pg.dfm";
  WriteFile(Form, "object DataModule1: TDataModule\n" +
                      ShopDatabaseObject(WithPassword, "    ServerType = stPostgreSQL\n") +
                      "end\n");
  const auto R = Designer({"set", Form, "OVDatabase1", "Connected", "True"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::string Settings = ReadFile(Ini());
  EXPECT_EQ(Settings.find("TopSecret9"), std::string::npos) << Settings;
  EXPECT_NE(Settings.find("Item00=" + URI), std::string::npos) << Settings;
}

// A server that stops answering after the session has started: the command
// ends within its --timeout with an error naming what timed out.
TEST_F(SafetyCommand, AServerThatStopsAnsweringEndsInATimeout) {
  OV_REQUIRE_PG();
  const std::string Upstream = TStallingRelay::UpstreamOf(PgURI());
  if (Upstream.empty())
    GTEST_SKIP() << "the cluster is not on a Unix socket";
  const std::string Name = "ovsafe_" + std::to_string(::getpid());
  Psql("", "drop database if exists " + Name);
  Psql("", "create database " + Name);
  std::string Columns;
  for (int I = 0; I < 150; ++I)
    Columns += ", a_rather_long_column_name_number_" + std::to_string(I) + " integer";
  Psql(Name, "create table wide (id integer primary key" + Columns + ")");
  TTempDir Folder;
  // The start of a session fits; the catalogue's answers do not.
  TStallingRelay Relay(Folder.Path(), 5433, Upstream, 1500);
  const auto Started = std::chrono::steady_clock::now();
  const auto R =
      Designer({"--timeout", "1", "updatesql", "--connect", Relay.URI(Name), "--table", "wide"});
  const auto Took = std::chrono::steady_clock::now() - Started;
  Psql("", "drop database if exists " + Name + " with (force)");
  EXPECT_EQ(R.ExitCode, 1) << R.Out << R.Err;
  EXPECT_NE(R.Err.find("did not answer within 1 second"), std::string::npos) << R.Err;
  EXPECT_LT(Took, std::chrono::seconds(8));

  EXPECT_EQ(Designer({"--timeout", "-1", "package-info"}).ExitCode, 2);
}

// The same on MySQL, and Ctrl-C (one SIGINT from timeout(1); without
// --foreground it sends a second to its process group, which ends the
// program at once as a second Ctrl-C should) while the server does not
// answer: exit code 130 within seconds, and --out writes nothing.
TEST_F(SafetyCommand, AMySQLServerThatStopsAnsweringEndsInATimeoutOrAtCtrlC) {
  OV_REQUIRE_MYSQL();
  const std::string URI = MySQLURI();
  const auto At = URI.find("socket=");
  if (At == std::string::npos)
    GTEST_SKIP() << "the server is not on a Unix socket";
  const std::string Socket = URI.substr(At + 7);
  const auto MariaDB = [&](const std::string& SQL) {
    const TRunResult R = TestSupport::Run(
        {"/usr/bin/mariadb", "--no-defaults", "--socket=" + Socket, "-uroot", "-e", SQL});
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
  };
  const std::string Name = "ovsafe_" + std::to_string(::getpid());
  std::string Columns;
  for (int I = 0; I < 150; ++I)
    Columns += ", a_rather_long_column_name_number_" + std::to_string(I) + " integer";
  MariaDB("drop database if exists " + Name + "; create database " + Name + "; create table " +
          Name + ".wide (id integer primary key" + Columns + ")");
  const ScopeGuard::TFinally Drop([&] { MariaDB("drop database if exists " + Name); });
  TTempDir Folder;
  // The start of a session fits; the catalogue's answers do not.
  TStallingRelay Relay(Folder.Path(), 3306, Socket, 1500);
  const auto Slash = URI.rfind('/', URI.find('?'));
  const std::string Relayed = URI.substr(0, Slash + 1) + Name +
                              URI.substr(URI.find('?'), At + 7 - URI.find('?')) +
                              Relay.SocketPath();
  auto Started = std::chrono::steady_clock::now();
  auto R = Designer({"--timeout", "1", "updatesql", "--connect", Relayed, "--all-tables"});
  EXPECT_EQ(R.ExitCode, 1) << R.Out << R.Err;
  EXPECT_NE(R.Err.find("did not answer within 1 second"), std::string::npos) << R.Err;
  EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(8));

  const std::string Out = Work / "out";
  Started = std::chrono::steady_clock::now();
  R = TestSupport::Run(
      {"/usr/bin/timeout", "--foreground", "--preserve-status", "-s", "INT", "1", DesignerFile(),
       "updatesql", "--connect", Relayed, "--all-tables", "--out", Out},
      {{"ORVANE_REGISTRY", Registry / "registry.ini"}, {"ORVANE_PACKAGE", PackageFile()}});
  EXPECT_EQ(R.ExitCode, 130) << R.Out << R.Err;
  EXPECT_NE(R.Err.find("cancelled (Ctrl-C)"), std::string::npos) << R.Err;
  EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(8));
  EXPECT_FALSE(fs::exists(Out));
}

// A disk that fills up half-way through --out: nothing new is left, and the
// error names the file.
TEST_F(SafetyCommand, OutOnAFullDiskLeavesNothing) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  std::string Script;
  for (int I = 0; I < 60; ++I)
    Script += "create table t" + std::to_string(I) +
              " (id integer primary key, name text, city text, note text);\n";
  const std::string Db = Work / "many.db", Sql = Work / "many.sql";
  WriteFile(Sql, Script);
  ASSERT_EQ(TestSupport::Run({OV_BINARY_DIR "/bin/ovsqlexec", Db, Sql}).ExitCode, 0);
  const std::string Small = Work / "small";
  fs::create_directory(Small);
  if (std::system(("mount -t tmpfs -o size=64k ovtest " + Small + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  const auto R =
      Designer({"updatesql", "--connect", "sqlite:" + Db, "--all-tables", "--out", Small + "/out"});
  const bool Empty = fs::is_empty(Small);
  [[maybe_unused]] const int Unmounted = std::system(("umount " + Small).c_str());
  EXPECT_EQ(R.ExitCode, 1) << R.Out << R.Err;
  EXPECT_NE(R.Err.find("No space left on device"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find(Small + "/out/t"), std::string::npos) << R.Err;
  EXPECT_TRUE(Empty);
}
