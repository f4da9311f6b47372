// ovdesigner's UpdateSQL commands on the throwaway MariaDB server that
// ORVANE_TEST_MYSQL names: every statement generated for a schema of awkward
// names and computed columns runs on the server (--verify), quoted or not;
// fieldinfo reads the dialect and expands `*` from the catalogue.
#include "VerifiedTables.hpp"
#include "rtl/ScopeGuard.hpp"
#include "support/Process.hpp"
#include "support/Servers.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <unistd.h>

using namespace TestSupport;
using nlohmann::json;

namespace {

// Keys of every kind, reserved words, blanks and backticks in names, mixed
// case, AUTO_INCREMENT and generated columns, a view and a second database.
const char* const Schema = R"sql(
create table customer (id int auto_increment primary key, name varchar(40) not null,
  city varchar(30), upper_name varchar(40) as (upper(name)) stored,
  created timestamp not null default current_timestamp);
create table pair_key (a int not null, b int not null, c varchar(10), primary key (a, b));
create table unique_only (code char(3) not null, v int, unique key (code));
create table `order` (`key` int primary key, `group` varchar(10), `select` int);
create table `odd ``name`` x` (`Id Col` int primary key, `MixedCase` int, `two words` text);
create table `MixedTable` (`Id` int primary key, `Value` int);
create table keyless (x int, y int);
create view customer_names as select id, name from customer;
insert into customer (name, city) values ('Ann', 'Oslo'), ('Bob', null);
insert into pair_key values (1, 1, 'x'), (1, 2, 'y');
insert into unique_only values ('abc', 1);
insert into `order` values (1, 'g', 2);
insert into `odd ``name`` x` values (1, 2, 'a b');
insert into `MixedTable` values (1, 1);
insert into keyless values (1, 1);
)sql";

class UpdateSQLMySQL : public ::testing::Test {
protected:
  void SetUp() override {
    OV_REQUIRE_MYSQL();
    WriteRegistry(Registry / "registry.ini", Settings.Path().string());
    static std::atomic<int> Counter{0};
    Name = "ovhost_" + std::to_string(::getpid()) + "_" + std::to_string(Counter++);
    Sql("drop database if exists " + Name + "; create database " + Name + ";");
    const std::string Base = MySQLURI();
    const auto Query = Base.find('?');
    URI = Base.substr(0, Base.rfind('/', Query) + 1) + Name + Base.substr(Query);
  }
  void TearDown() override {
    if (!Name.empty())
      Sql("drop database if exists " + Name + ";");
  }

  // Runs SQL through the server's own client, in the test's database once
  // it exists.
  void Sql(const std::string& Script, bool InDatabase = false) const {
    const std::string Base = MySQLURI();
    const std::string Socket = Base.substr(Base.find("socket=") + 7);
    std::vector<std::string> Args{"/usr/bin/mariadb", "--no-defaults", "--socket=" + Socket,
                                  "-uroot"};
    if (InDatabase)
      Args.push_back(Name);
    Args.push_back("-e");
    Args.push_back(Script);
    const TRunResult R = TestSupport::Run(Args);
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
  }

  TRunResult Designer(std::vector<std::string> Args) const {
    return RunDesigner(std::move(Args), Registry / "registry.ini");
  }

  TTempDir Registry, Settings;
  std::string Name, URI;
};

} // namespace

TEST_F(UpdateSQLMySQL, EveryTableRoundTripsOnTheServerQuotedOrNot) {
  Sql(Schema, true);
  for (const bool Quote : {false, true}) {
    std::vector<std::string> Args{"--json", "updatesql",    "--connect",
                                  URI,      "--all-tables", "--verify"};
    if (Quote)
      Args.push_back("--quote");
    const TRunResult R = Designer(Args);
    const std::map<std::string, json> Tables = VerifiedTables(R);
    ASSERT_EQ(Tables.size(), 6u) << R.Out;
    const json J = json::parse(R.Out);
    std::map<std::string, std::string> Skipped;
    for (const json& S : J["skipped"])
      Skipped[S["table"]] = S["reason"];
    EXPECT_TRUE(Skipped.count("keyless")) << R.Out;
    EXPECT_TRUE(Skipped.count("customer_names")) << R.Out;
    const std::string Q = Quote ? "`" : "";
    // Computed columns are never written (the auto-increment key is, so
    // that refresh finds the row); reserved words and odd names are always
    // quoted, in backticks.
    EXPECT_EQ(
        Tables.at("customer")["insert"],
        "insert into " + Q + "customer" + Q + "\n  (" + Q + "id" + Q + ", " + Q + "name" + Q +
            ", " + Q + "city" + Q + ", " + Q + "created" + Q + ")\nvalues\n  (:" +
            (Quote ? "\"id\", :\"name\", :\"city\", :\"created\"" : "id, :name, :city, :created") +
            ")")
        << Tables.at("customer").dump();
    EXPECT_NE(Tables.at("`order`")["delete"].get<std::string>().find("delete from `order`"),
              std::string::npos);
    EXPECT_NE(Tables.at("`order`")["delete"].get<std::string>().find("`key` = :"),
              std::string::npos);
    EXPECT_NE(Tables.at("`odd ``name`` x`")["refresh"].get<std::string>().find("`odd ``name`` x`"),
              std::string::npos);
    EXPECT_NE(Tables.at("pair_key")["delete"].get<std::string>().find(" and\n"), std::string::npos);
  }
}

TEST_F(UpdateSQLMySQL, FieldInfoReadsTheDialectAndExpandsStarsFromTheCatalogue) {
  Sql(Schema, true);
  TRunResult R =
      Designer({"--json", "fieldinfo", "--server-type", "MySQL", "--sql",
                "select `o`.`key` as k, \"text\" t, o.`group` # comment\nfrom `order` o"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  json J = json::parse(R.Out);
  EXPECT_EQ(J.dump().find("text\":"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("`order`.key"), std::string::npos) << R.Out;
  R = Designer({"--json", "fieldinfo", "--connect", URI, "--sql",
                "select * from `odd ``name`` x` -- tail\n"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("Id Col"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("two words"), std::string::npos) << R.Out;
}

TEST_F(UpdateSQLMySQL, BadConnectionsAreClearErrorsNamingTheServer) {
  const std::string Base = MySQLURI();
  const std::string Socket = Base.substr(Base.find("socket=") + 7);
  TRunResult R = Designer({"updatesql", "--connect",
                           "mysql://root@localhost/no_such_db?socket=" + Socket, "--all-tables"});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Unknown database"), std::string::npos) << R.Err;
  R = Designer({"updatesql", "--connect",
                "mysql://root:wrong@localhost/" + Name + "?socket=" + Socket, "--all-tables"});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Access denied"), std::string::npos) << R.Err;
  EXPECT_EQ(R.Err.find("wrong"), std::string::npos) << R.Err;
  R = Designer({"updatesql", "--connect", "mysql://root@localhost/x?socket=/nonexistent/sock",
                "--all-tables"});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("MySQL server"), std::string::npos) << R.Err;
}

// A database without tables, and a user who may read one table only: each
// is told with the server's database named, and nothing is written for it.
TEST_F(UpdateSQLMySQL, EmptyDatabasesAndUsersWithFewRightsAreToldClearly) {
  const std::string Socket = MySQLURI().substr(MySQLURI().find("socket=") + 7);
  TTempDir Out;
  TRunResult R = Designer(
      {"updatesql", "--connect", URI, "--all-tables", "--out", (Out.Path() / "sql").string()});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Err.find("the MySQL database mysql://root@localhost/" + Name), std::string::npos)
      << R.Err;
  EXPECT_NE(R.Err.find("has no tables, or none this user may read"), std::string::npos) << R.Err;
  EXPECT_TRUE(!std::filesystem::exists(Out.Path() / "sql") ||
              std::filesystem::is_empty(Out.Path() / "sql"));

  Sql(Schema, true);
  const std::string User = "ovlim_" + std::to_string(::getpid());
  Sql("drop user if exists '" + User + "'@'localhost'; create user '" + User +
      "'@'localhost' identified by 'pw'; grant select on " + Name + ".pair_key to '" + User +
      "'@'localhost';");
  const ScopeGuard::TFinally DropUser(
      [&] { Sql("drop user if exists '" + User + "'@'localhost'"); });
  const std::string Limited = "mysql://" + User + ":pw@localhost/" + Name + "?socket=" + Socket;
  // The catalogue shows the user its own tables only; the server refuses
  // what it may not do, and says so.
  R = Designer({"--json", "updatesql", "--connect", Limited, "--all-tables", "--verify"});
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  const json J = json::parse(R.Out);
  ASSERT_EQ(J["tables"].size(), 1u) << R.Out;
  EXPECT_EQ(J["tables"][0]["table"], "pair_key");
  EXPECT_NE(R.Out.find("UPDATE command denied"), std::string::npos) << R.Out;
  R = Designer({"updatesql", "--connect", Limited, "--table", "customer"});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Unable to determine field names for customer: the MySQL database "
                       "mysql://" +
                       User + ":***@localhost/" + Name),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(R.Err.find(":pw@"), std::string::npos) << R.Err;
}
