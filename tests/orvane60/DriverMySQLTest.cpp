// The MySQL/MariaDB driver against the throwaway server that ORVANE_TEST_MYSQL
// names: connecting and its failures, values, the catalogue (owners, keys,
// computed columns, names that need quotes), routines and statement checks.
#include "orvane60/drivers/mysql/OVMySQLDriver.hpp"

#include "orvane60/DriverTestUtil.hpp"
#include "orvane60/OVEngine.hpp"

#include <atomic>
#include <functional>
#include <map>

using namespace OVDriver;
using namespace DriverTestUtil;

namespace {

std::unique_ptr<TConnection> MyConnect(const std::string& URI) {
  TConnectParams Params = ParseConnectionURI(URI).Params;
  return FindDriver("MySQL")->Connect(Params);
}

// The server's URI with another database.
std::string WithDatabase(const std::string& URI, const std::string& Database) {
  const auto Query = URI.find('?');
  const auto Slash = URI.rfind('/', Query);
  return URI.substr(0, Slash + 1) + Database +
         (Query == std::string::npos ? "" : URI.substr(Query));
}

const char* const Schema = R"sql(
create table customer (id int auto_increment primary key, name varchar(40) not null,
  city varchar(30), upper_name varchar(40) as (upper(name)) virtual,
  created timestamp not null default current_timestamp);
create table pair_key (a int not null, b int not null, c varchar(10), primary key (a, b));
create table unique_only (code char(3) not null, v int, unique key uq_code (code));
create table nullable_unique (code char(3), v int, unique key uq_code (code));
create table `order` (`key` int primary key, `group` varchar(10), `select` int);
create table `odd ``name`` x` (`Id Col` int primary key, `MixedCase` int);
create table `MixedTable` (id int primary key);
create view customer_names as select id, name from customer;
create procedure add_one(in x int, out y int) begin set y = x + 1; end;
create function twice(x int) returns int deterministic return x * 2;
)sql";

class TMySQLTest : public ::testing::Test {
protected:
  void SetUp() override {
    OV_REQUIRE_MYSQL();
    static std::atomic<int> Counter{0};
    FName = "ovmy_" + std::to_string(::getpid()) + "_" + std::to_string(Counter++);
    FAdmin = MyConnect(TestSupport::MySQLURI());
    FAdmin->ExecuteScript("drop database if exists " + FName + "; create database " + FName +
                          "; drop database if exists " + FName + "_other; create database " +
                          FName + "_other");
    FURI = WithDatabase(TestSupport::MySQLURI(), FName);
    FConn = MyConnect(FURI);
  }
  void TearDown() override {
    FConn.reset();
    if (FAdmin)
      FAdmin->ExecuteScript("drop database if exists " + FName + "; drop database if exists " +
                            FName + "_other");
  }

  // A database on the test's database whose sessions add Mode to their
  // sql_mode (as a server configured so would), and a query on it.
  std::pair<OVEngine::TOVDatabase*, OVEngine::TOVQuery*> DatabaseInMode(Classes::TComponent& Form,
                                                                        const std::string& Mode) {
    auto* Db = new OVEngine::TOVDatabase(&Form);
    Db->SetDatabaseName(Mode);
    Db->SetServerType(OVEngine::TOVServerType::stMySQL);
    Db->SetRemoteDatabase(FURI);
    Db->SetLoginPrompt(false);
    Db->GetParams()->SetValue("init_command",
                              "set session sql_mode = concat(@@sql_mode, '," + Mode + "')");
    auto* Q = new OVEngine::TOVQuery(&Form);
    Q->SetDatabaseName(Mode);
    return {Db, Q};
  }

  std::string FName, FURI;
  std::unique_ptr<TConnection> FAdmin, FConn;
};

} // namespace

TEST(MySQLURI, ConnectionTextsAreReadOrRefusedWithTheReason) {
  const TConnectionURI U = ParseConnectionURI("mariadb://u%40x:p%3As@db.example:3307/shop");
  EXPECT_EQ(U.Driver->ServerTypeName(), "MySQL");
  EXPECT_TRUE(
      HasAll(ErrorOf([] { ParseConnectionURI("mysql://u@h:99999/db"); }), {"99999", "1 to 65535"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("mysql://u:secret@h/db?sslmode=x"); }),
                     {"unknown option \"sslmode\"", "u:***@h"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("mysql://h/db%zz"); }), {"hexadecimal"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("oracle://h/db"); }), {"mysql://"}));
}

TEST_F(TMySQLTest, ConnectionFailuresNameTheServerAndWhy) {
  EXPECT_TRUE(HasAll(ErrorOf([&] { MyConnect(WithDatabase(FURI, "no_such_db")); }),
                     {"Cannot connect to the MySQL server", "no_such_db", "Unknown database"}));
  TConnectParams Params = ParseConnectionURI(FURI).Params;
  Params.UserName = "root";
  Params.Password = "wrong";
  EXPECT_TRUE(HasAll(ErrorOf([&] { FindDriver("MySQL")->Connect(Params); }), {"Access denied"}));
  TTempDir Empty;
  Params = {};
  Params.RemoteDatabase = (Empty.Path() / "none.sock").string() + ":db";
  EXPECT_TRUE(HasAll(ErrorOf([&] { FindDriver("MySQL")->Connect(Params); }),
                     {"Cannot connect", "none.sock"}));
  EXPECT_TRUE(HasAll(FConn->ServerVersion(), {"MariaDB"}));
}

TEST_F(TMySQLTest, BoundParametersOfEveryKindRoundTrip) {
  FConn->ExecuteScript("create table vals (i bigint, f double, t text, b blob, d date, "
                       "n decimal(12,3), s smallint, bit1 tinyint(1))");
  const std::string Bytes("\x00\x01\xff'\"\\", 6);
  const std::string Text = "it's \"quoted\"; -- not a comment\n\xc3\xa9 ? #";
  EXPECT_EQ(FConn->Execute("insert into vals values (?, ?, ?, ?, ?, ?, ?, ?)",
                           {std::int64_t{1} << 40, 2.5, Text, TValue::Blob(Bytes), "2024-02-29",
                            "123456789.125", 7, true}),
            1);
  FConn->Execute("insert into vals (i) values (?)", {nullptr});
  auto R = FConn->Query("select i, f, t, b, d, n, s, bit1 from vals where t = ?", {Text});
  ASSERT_TRUE(R->Next());
  EXPECT_EQ(R->Value(0).AsInteger(), std::int64_t{1} << 40);
  EXPECT_EQ(R->Value(1).AsFloat(), 2.5);
  EXPECT_EQ(R->Value(2).AsString(), Text);
  EXPECT_EQ(R->Value(3).AsBlob(), Bytes);
  EXPECT_EQ(R->Value(4).AsString(), "2024-02-29");
  EXPECT_EQ(R->Value(5).AsString(), "123456789.125");
  EXPECT_EQ(R->Value(6).AsInteger(), 7);
  EXPECT_EQ(R->Column(7).DataType, TDataType::Boolean);
  EXPECT_FALSE(R->Next());
  // Without parameters the text protocol gives the same values.
  R = FConn->Query("select i, b from vals order by i is null, i", {});
  ASSERT_TRUE(R->Next());
  EXPECT_EQ(R->Value(1).AsBlob(), Bytes);
  ASSERT_TRUE(R->Next());
  EXPECT_TRUE(R->IsNull(0));
}

TEST_F(TMySQLTest, CatalogueListsTablesWithTheDatabaseAsOwner) {
  FConn->ExecuteScript(Schema);
  FAdmin->ExecuteScript("create table " + FName + "_other.elsewhere (id int primary key)");
  const std::vector<std::string> Names = FConn->GetTableNames();
  EXPECT_EQ(Names, (TStrings{"MixedTable", "customer", "customer_names", "nullable_unique",
                             "odd `name` x", "order", "pair_key", "unique_only"}));
  // Other databases' tables are reached by name, not listed.
  EXPECT_FALSE(Contains(FConn->GetTableNames({}, true), FName + "_other.elsewhere"));
  EXPECT_TRUE(Contains(FConn->GetSchemaNames(), FName + "_other"));
  EXPECT_TRUE(Contains(FConn->GetDatabaseNames(), FName));
  EXPECT_EQ(FConn->GetTableNames("MIXED%"), (TStrings{"MixedTable"}));

  // Names as SQL writes them: backticks, owners, and the catalogue's own spelling.
  ASSERT_TRUE(FConn->FindTable("`odd ``name`` x`"));
  EXPECT_EQ(FConn->FindTable(FName + "_other.elsewhere")->Schema, FName + "_other");
  EXPECT_EQ(FConn->FindTable("`" + FName + "`.`order`")->Display, "order");
  EXPECT_EQ(FConn->FindTable("customer_names")->Kind, TTableKind::View);
  EXPECT_FALSE(FConn->FindTable("no_such_table"));
  // Names differing in case only (this server compares them exactly): each
  // spelling finds its own table; a third spelling finds neither; one
  // table in another case is found.
  FConn->ExecuteScript("create table Dup (a int); create table dup (b int)");
  EXPECT_EQ(FConn->FindTable("Dup")->Name, "Dup");
  EXPECT_EQ(FConn->FindTable("dup")->Name, "dup");
  EXPECT_FALSE(FConn->FindTable("DUP"));
  EXPECT_EQ(FConn->FindTable("MIXEDTABLE")->Name, "MixedTable");
  EXPECT_TRUE(FConn->GetFieldNames("no_such_table").empty());

  EXPECT_EQ(ColumnFlags(FConn->GetFieldNames("customer")),
            (TStrings{"id:AD", "name:", "city:", "upper_name:GD", "created:D"}));
  const auto Customer = FConn->GetFieldNames("customer");
  EXPECT_EQ(Customer[1].DataType, TDataType::String);
  EXPECT_EQ(Customer[1].Size, 40);
  EXPECT_FALSE(Customer[1].Nullable);
}

TEST_F(TMySQLTest, KeysArePrimaryOrUniqueOverColumnsThatAreNeverNull) {
  FConn->ExecuteScript(Schema);
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("pair_key")),
            (TStrings{"PRIMARY:a:6:1", "PRIMARY:b:6:2"}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("unique_only")), (TStrings{"uq_code:code:2:1"}));
  // Several rows may hold null in a unique column: it identifies no row.
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("nullable_unique")), (TStrings{"uq_code:code:1:1"}));
  // The batch gives the same, keyed by the names the table list gives.
  const TTableIndexes All = FConn->GetAllIndexInfo();
  EXPECT_EQ(IndexRows(All.at("pair_key")), IndexRows(FConn->GetIndexInfo("pair_key")));
  EXPECT_EQ(IndexRows(All.at("odd `name` x")), (TStrings{"PRIMARY:Id Col:6:1"}));
  const TTableColumns Columns = FConn->GetAllFieldNames();
  EXPECT_EQ(ColumnNames(Columns.at("order")), (TStrings{"key", "group", "select"}));
  EXPECT_FALSE(Columns.count("customer_names") == 0);
}

TEST_F(TMySQLTest, NamesAreQuotedWhereTheServerNeedsItInTheSessionsQuotes) {
  // Reserved words from both ends of the list and around its underscores.
  for (const std::string N : {"order", "key", "group", "Id Col", "1abc", "123", "a-b", "SELECT",
                              "Accessible", "zerofill", "year_month", "xor", "day_hour", "add"})
    EXPECT_TRUE(FConn->NeedsQuotes(N)) << N;
  for (const std::string N :
       {"name", "status", "MixedCase", "a$b", "date", "ab", "zerofills", "year_", "accessibl"})
    EXPECT_FALSE(FConn->NeedsQuotes(N)) << N;
  EXPECT_EQ(WriteName(*FConn, "odd `name` x", false), "`odd ``name`` x`");
  EXPECT_EQ(FConn->NullSafeEquals(), " <=> ");
  // A session that starts in ANSI_QUOTES mode (here through the init_command
  // option) writes names in double quotes.
  TConnectParams Params = ParseConnectionURI(FURI).Params;
  Params.Extra = {{"init_command", "set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES')"}};
  auto Quoted = FindDriver("MySQL")->Connect(Params);
  EXPECT_EQ(WriteName(*Quoted, "order", false), "\"order\"");
}

TEST_F(TMySQLTest, DescribeGivesTheOriginsTheServerReports) {
  FConn->ExecuteScript(Schema);
  FAdmin->ExecuteScript("create table " + FName + "_other.elsewhere (id int primary key)");
  const auto Columns = FConn->Describe("select c.id as cid, c.name, 1 + 1, e.id from customer c, " +
                                       FName + "_other.elsewhere e where c.id = ?");
  ASSERT_EQ(Columns.size(), 4u);
  EXPECT_EQ(Columns[0].Name, "cid");
  EXPECT_EQ(Columns[0].OriginTable + "." + Columns[0].OriginColumn, "customer.id");
  EXPECT_EQ(Columns[1].OriginColumn, "name");
  EXPECT_TRUE(Columns[2].OriginTable.empty());
  EXPECT_EQ(Columns[3].OriginTable, FName + "_other.elsewhere");
}

TEST_F(TMySQLTest, RoutinesAndTheirParametersComeFromTheCatalogue) {
  FConn->ExecuteScript(Schema);
  // Those of the current database unqualified (other tests' are qualified).
  const TStrings Procs = FConn->GetStoredProcNames();
  EXPECT_TRUE(Contains(Procs, "add_one") && Contains(Procs, "twice"));
  EXPECT_FALSE(Contains(Procs, FName + ".twice"));
  const auto Params = FConn->GetProcParams("add_one");
  ASSERT_EQ(Params.size(), 2u);
  EXPECT_EQ(Params[0].Name, "x");
  EXPECT_EQ(Params[1].Direction, TParamDirection::Output);
  const auto Fn = FConn->GetProcParams("TWICE");
  ASSERT_EQ(Fn.size(), 2u);
  EXPECT_EQ(Fn[0].Direction, TParamDirection::Result);
  EXPECT_TRUE(FConn->IsFunction("twice"));
  EXPECT_FALSE(FConn->IsFunction("add_one"));
  EXPECT_TRUE(FConn->GetProcParams("no_such").empty());
}

TEST_F(TMySQLTest, StatementChecksAndRolledBackRuns) {
  FConn->ExecuteScript(Schema);
  // Statements go to the server many at a time; those holding text the
  // session's mode decides how to read (strings, comments) one by one. Each
  // refusal is the answer of its own statement, and checking goes on after
  // it, past several batches.
  std::vector<std::string> SQL{"update customer set name = ? where id = ?",
                               "update customer set nope = ? where id = ?",
                               "select * from no_such_table",
                               "select '?' as q, `odd ``name`` x`.`Id Col` from `odd ``name`` x` "
                               "where `MixedCase` = ? # a comment ?",
                               "select * from customer where id = ? and name = ?",
                               "select ? from customer -- ?\n where id = 'x\\\\' and 1 = ?",
                               "delete from `order` where `key` = ?"};
  std::vector<int> Counts{2, 2, 0, 1, 1, 2, 1};
  for (int I = 0; I < 400; ++I) {
    SQL.push_back("select name, '" + std::string(I == 399 ? 0 : 3000, 'x') +
                  "' from customer where id = ?");
    SQL.push_back("select " + std::string(3000, ' ') + "name from customer where id = ?");
    Counts.insert(Counts.end(), {1, 1});
  }
  SQL.back() = "select missing_at_the_end from customer where id = ?";
  const auto Answers = FConn->CheckStatements(SQL, Counts);
  ASSERT_EQ(Answers.size(), SQL.size());
  EXPECT_EQ(Answers[0], "");
  EXPECT_TRUE(HasAll(Answers[1], {"nope"}));
  EXPECT_TRUE(HasAll(Answers[2], {"no_such_table"}));
  EXPECT_EQ(Answers[3], "");
  EXPECT_EQ(Answers[4], "the statement takes 2 parameters, not 1");
  EXPECT_EQ(Answers[5], "");
  EXPECT_EQ(Answers[6], "");
  EXPECT_TRUE(HasAll(Answers.back(), {"missing_at_the_end"}));
  EXPECT_EQ(std::count(Answers.begin(), Answers.end(), ""), static_cast<long>(SQL.size()) - 4);
  // Nothing stays behind in the session.
  auto Left = FConn->Query("select @ov_check is null", {});
  ASSERT_TRUE(Left->Next());
  EXPECT_EQ(Left->Value(0).AsInteger(), 1);
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Execute("execute ov_check", {}); }), {"ov_check"}));

  // A first row of each query, many at a time; a refused one answers with
  // its message, the rest as they are.
  FConn->Execute("insert into `order` values (7, 'g', 1)", {});
  const auto Rows = FConn->FirstRows({"select `key`, `group` from `order` -- a comment",
                                      "select * from no_such_table", "select 1 from customer",
                                      "select 2 as two"});
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_TRUE(Rows[0].Found);
  EXPECT_EQ(Rows[0].Columns, (TStrings{"key", "group"}));
  EXPECT_EQ(Rows[0].Values[0].AsInteger(), 7);
  EXPECT_EQ(Rows[0].Values[1].AsString(), "g");
  EXPECT_TRUE(HasAll(Rows[1].Error, {"no_such_table"}));
  EXPECT_FALSE(Rows[2].Found);
  EXPECT_EQ(Rows[2].Error, "");
  EXPECT_EQ(Rows[3].Values[0].AsInteger(), 2);
  FConn->Execute("insert into customer (name) values (?)", {"Ann"});
  FConn->StartTransaction();
  EXPECT_TRUE(FConn->InTransaction());
  // Found rows, not changed ones: an update to the same values counts.
  EXPECT_EQ(FConn->Execute("update customer set name = ? where name = ?", {"Ann", "Ann"}), 1);
  EXPECT_EQ(FConn->Execute("delete from customer", {}), 1);
  FConn->Rollback();
  EXPECT_FALSE(FConn->InTransaction());
  auto R = FConn->Query("select count(*) from customer", {});
  ASSERT_TRUE(R->Next());
  EXPECT_EQ(R->Value(0).AsInteger(), 1);
  EXPECT_TRUE(FConn->Alive());
}

TEST_F(TMySQLTest, DeletableRowsAreThoseNoForeignKeyKeeps) {
  FConn->ExecuteScript("create table parent (id int primary key); create table child (id int "
                       "primary key, pid int, foreign key (pid) references parent (id));"
                       "insert into parent values (1), (2); insert into child values (1, 1)");
  const auto Parent = *FConn->FindTable("parent");
  const auto Conditions = FConn->DeletableRowConditions({Parent, *FConn->FindTable("child")}, "r");
  ASSERT_EQ(Conditions.size(), 2u);
  EXPECT_EQ(Conditions[1], "");
  auto R = FConn->Query("select id from parent r where " + Conditions[0], {});
  ASSERT_TRUE(R->Next());
  EXPECT_EQ(R->Value(0).AsInteger(), 2);
}

namespace {

std::string Describe(const TColumnInfo& C) {
  return C.Name + " " + C.TypeName + " " + std::string(DataTypeName(C.DataType)) + " " +
         std::to_string(C.Size) + " " + std::to_string(C.Precision) + "," +
         std::to_string(C.Scale) + (C.Nullable ? " null" : "") + (C.Generated ? " G" : "") +
         (C.AutoIncrement ? " A" : "") + (C.HasDefault ? " D" : "");
}

std::vector<std::string> Kinds(const std::vector<TTableRef>& Tables) {
  std::vector<std::string> Result;
  for (const TTableRef& T : Tables)
    Result.push_back(T.Display + ":" + std::string(TableKindName(T.Kind)));
  return Result;
}

} // namespace

namespace {

// A description whole: the table, every column in full, the index rows.
std::vector<std::string> Whole(const std::optional<TTableDescription>& D) {
  if (!D)
    return {"none"};
  std::vector<std::string> Result{D->Table.Schema + "|" + D->Table.Name + "|" + D->Table.Display +
                                  "|" + std::string(TableKindName(D->Table.Kind)) + "|" +
                                  std::to_string(D->Table.SearchOrder)};
  for (const TColumnInfo& C : D->Columns)
    Result.push_back(Describe(C));
  for (const std::string& Row : IndexRows(D->Indexes))
    Result.push_back(Row);
  return Result;
}

} // namespace

// Describing a table asks for the table, its columns and its indexes in one
// exchange of plain statements, nothing prepared; a table found before, for
// its columns and indexes alone. Another letter case first looks the table
// up as FindTable does, in one prepared statement more.
TEST_F(TMySQLTest, DescribingATableTakesOneExchange) {
  FConn->ExecuteScript(Schema);
  FAdmin->ExecuteScript("create table " + FName + "_other.elsewhere (id int primary key)");
  const auto Counts = [this] {
    std::map<std::string, long long> Result;
    auto R = FConn->Query("show session status where Variable_name in ('Com_stmt_prepare', "
                          "'Com_select', 'Questions')",
                          {});
    while (R->Next())
      Result[R->Value(0).AsString()] = std::stoll(R->Value(1).AsString());
    return Result;
  };
  // Statements prepared and selects run (the count itself taken away). A
  // statement run in between makes the connection forget the tables it
  // found: a table found before is described right after finding it.
  const auto Asked = [&](const std::function<void()>& Action) {
    auto Before = Counts();
    Action();
    auto After = Counts();
    return std::to_string(After["Com_stmt_prepare"] - Before["Com_stmt_prepare"]) + " " +
           std::to_string(After["Com_select"] - Before["Com_select"]);
  };
  for (const std::string& Text : std::vector<std::string>{
           "pair_key", "`odd ``name`` x`", FName + "_other.elsewhere", "`" + FName + "`.`order`"}) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(Asked([&] { EXPECT_TRUE(FConn->DescribeTable(Text)); }), "0 3");
    // Three selects in one exchange, then two.
    EXPECT_EQ(Asked([&] {
                EXPECT_TRUE(FConn->DescribeTable(Text));
                EXPECT_TRUE(FConn->DescribeTable(Text));
              }),
              "0 5");
  }
  EXPECT_EQ(Asked([&] { EXPECT_TRUE(FConn->DescribeTable("MIXEDTABLE")); }), "1 6");
  EXPECT_EQ(Asked([&] { EXPECT_FALSE(FConn->DescribeTable("no_such_table")); }), "1 4");
  // A name with a character past U+FFFF, or that is no UTF-8, names no
  // table here: nothing is asked, and nothing is found rather than the
  // server's refusal to compare.
  EXPECT_EQ(Asked([&] {
              EXPECT_FALSE(FConn->DescribeTable("caf\xe9"));
              EXPECT_FALSE(FConn->DescribeTable("no\xf0\x9f\x98\x80table"));
              EXPECT_FALSE(FConn->FindTable("`no\xf0\x9f\x98\x80`.customer"));
              EXPECT_TRUE(FConn->GetFieldNames("no\xf0\x9f\x98\x80table").empty());
            }),
            "0 0");
}

// On a new session the settings (database, name case, sql_mode) come in the
// same exchange as the table, its columns and its indexes: one packet of
// statements, as the server's general log records it, the first time and
// for a table found before; a table text in double quotes, which the
// session's mode decides how to read, waits for the settings.
TEST_F(TMySQLTest, ANewSessionDescribesATableInOneExchange) {
  FConn->ExecuteScript(Schema);
  FAdmin->ExecuteScript("set global log_output = 'TABLE'; set global general_log = 1");
  const auto Exchanges = [&](const std::string& Marker) {
    // The session's packets: those after its connection, named by the
    // database it connected to.
    auto R = FAdmin->Query(
        "select count(*) from mysql.general_log where command_type in ('Query', 'Prepare', "
        "'Execute') and thread_id = (select max(thread_id) from mysql.general_log where "
        "command_type = 'Connect' and argument like ?)",
        {"%" + Marker + "%"});
    EXPECT_TRUE(R->Next());
    return R->Value(0).AsInteger();
  };
  TConnectParams Params = ParseConnectionURI(FURI).Params;
  auto Fresh = FindDriver("MySQL")->Connect(Params);
  const auto Found = Fresh->DescribeTable("pair_key");
  const auto Count = Exchanges(FName);
  auto Quoted = FindDriver("MySQL")->Connect(Params);
  const auto Described = Quoted->DescribeTable("\"pair_key\"");
  const auto QuotedCount = Exchanges(FName);
  FAdmin->ExecuteScript("set global general_log = 0; truncate table mysql.general_log");
  ASSERT_TRUE(Found);
  EXPECT_EQ(Count, 1);
  EXPECT_EQ(IndexRows(Found->Indexes), (TStrings{"PRIMARY:a:6:1", "PRIMARY:b:6:2"}));
  EXPECT_EQ(ColumnNames(Found->Columns), (TStrings{"a", "b", "c"}));
  EXPECT_EQ(Found->Table.Display, "pair_key");
  EXPECT_EQ(Fresh->IdentifierQuote(), '`');
  // Not a name in this mode but a string, which names no table: the
  // settings, the exchange, then the look-up in other letter cases
  // (prepared and executed).
  EXPECT_FALSE(Described);
  EXPECT_EQ(QuotedCount, 4);
}

// The settings are asked when first needed: a session the server ended
// before that fails the question that needed them as a database error
// naming the database and what it was doing, rather than with a guess.
TEST_F(TMySQLTest, SettingsAskedOfALostSessionFailNamingTheDatabase) {
  FConn.reset();
  Classes::TComponent Form(nullptr);
  auto [Db, Q] = DatabaseInMode(Form, "ANSI_QUOTES");
  Db->Open();
  auto Id = FAdmin->Query("select id from information_schema.PROCESSLIST where db = ?", {FName});
  ASSERT_TRUE(Id->Next());
  FAdmin->Execute("kill connection " + std::to_string(Id->Value(0).AsInteger()), {});
  EXPECT_THROW(Db->Dialect(), DB::EDatabaseError);
  const std::string Error = ErrorOf([&] { Db->Dialect(); });
  EXPECT_TRUE(HasAll(Error, {"Reading the session's settings", FName})) << Error;
}

// What describing a table gives equals what FindTable, GetFieldNames and
// GetIndexInfo give on a connection of its own, for names that hold quotes
// of every kind, backslashes, semicolons and comment marks, names in other
// letter cases, in other databases, views and generated columns, under
// every sql_mode that changes how SQL is read; so does describing it again.
TEST_F(TMySQLTest, DescribingATableGivesWhatTheTableByTableCallsGive) {
  FConn->ExecuteScript(Schema);
  FConn->ExecuteScript(R"sql(
create table `it's "odd"; -- x` (`a\b` int primary key, `c'` varchar(5) not null,
  `/*d*/` int as (`a\b` + 1) stored, unique key `u;k` (`c'`));
create table `x'41'` (v int, key (v));
create table `café` (`é` int primary key);
create table Dup (a int primary key); create table dup (b int);
)sql");
  FAdmin->ExecuteScript("create table " + FName + "_other.elsewhere (id int primary key, " +
                        "g int as (id * 2) virtual); create view " + FName +
                        "_other.seen as select id, g from " + FName + "_other.elsewhere");
  const std::string Other = FName + "_other";
  std::vector<std::string> Texts{"customer",
                                 "customer_names",
                                 "`it's \"odd\"; -- x`",
                                 "`x'41'`",
                                 "x'41'",
                                 "café",
                                 "CAFÉ",
                                 "MIXEDTABLE",
                                 "mixedtable",
                                 "Dup",
                                 "dup",
                                 "DUP",
                                 Other + ".elsewhere",
                                 "`" + Other + "`.`seen`",
                                 SysUtils::UpperCase(Other) + ".ELSEWHERE",
                                 FName + ".`order`",
                                 "no_such_table",
                                 "no\xf0\x9f\x98\x80table",
                                 "caf\xe9",
                                 "`caf\xe9`.customer",
                                 ""};
  for (const std::string Mode : {"", "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES"}) {
    TConnectParams Params = ParseConnectionURI(FURI).Params;
    if (!Mode.empty())
      Params.Extra = {
          {"init_command", "set session sql_mode = concat(@@sql_mode, '," + Mode + "')"}};
    auto Conn = FindDriver("MySQL")->Connect(Params);
    std::vector<std::string> ModeTexts = Texts;
    if (Mode == "ANSI_QUOTES")
      ModeTexts.insert(ModeTexts.end(), {"\"order\"", "\"" + Other + "\".\"elsewhere\"",
                                         "\"it's \"\"odd\"\"; -- x\""});
    for (const std::string& Text : ModeTexts) {
      SCOPED_TRACE(Mode + ": " + Text);
      auto Fresh = FindDriver("MySQL")->Connect(Params);
      const std::vector<std::string> Expected = Whole(Fresh->TConnection::DescribeTable(Text));
      EXPECT_EQ(Whole(Conn->DescribeTable(Text)), Expected);
      EXPECT_EQ(Whole(Conn->DescribeTable(Text)), Expected);
    }
  }
  // The cases that matter, spelled out.
  EXPECT_EQ(Whole(FConn->DescribeTable("`it's \"odd\"; -- x`")),
            (TStrings{FName + "|it's \"odd\"; -- x|it's \"odd\"; -- x|table|0",
                      "a\\b int(11) Integer 0 0,0", "c' varchar(5) String 5 0,0",
                      "/*d*/ int(11) Integer 0 0,0 null G D", "PRIMARY:a\\b:6:1", "u;k:c':2:1"}));
  EXPECT_EQ(Whole(FConn->DescribeTable("`" + Other + "`.`seen`"))[0],
            Other + "|seen|" + Other + ".seen|view|-1");
  EXPECT_EQ(Whole(FConn->DescribeTable("DUP")), TStrings{"none"});
}

// The batch reads all columns in one unsorted query and tells views only
// among the tables without a key mark: it must give what the per-table
// calls and a plain table list give.
TEST_F(TMySQLTest, TheBatchGivesWhatTheTableByTableCallsGive) {
  FConn->ExecuteScript(R"sql(
create table keyed (id int unsigned auto_increment primary key, e enum('a','it''s','ééé') not null,
  s set('x','yy'), d decimal(10,2) default 1.5, c char(3), v varchar(20) not null,
  g int as (length(v) * 2) stored, t text, b varbinary(8));
create table plain (x int, y varchar(5));
create table indexed (x int, key (x));
create table Twin (id int primary key);
create table twin (id int);
create view v as select id, e from keyed;
)sql");
  const TTableColumns All = FConn->GetAllFieldNames();
  const std::vector<std::string> Batch = Kinds(FConn->GetTables());
  EXPECT_EQ(Batch, (TStrings{"Twin:table", "indexed:table", "keyed:table", "plain:table",
                             "twin:table", "v:view"}));
  // Without the batch's hint the server is asked about every table.
  EXPECT_EQ(Kinds(FConn->GetTables()), Batch);
  ASSERT_EQ(All.size(), 6u);
  for (const auto& [Table, Columns] : All) {
    std::vector<std::string> One, Each;
    for (const auto& C : Columns)
      One.push_back(Describe(C));
    for (const auto& C : FConn->GetFieldNames("`" + Table + "`"))
      Each.push_back(Describe(C));
    EXPECT_EQ(One, Each) << Table;
  }
  EXPECT_EQ(Describe(All.at("keyed")[1]), "e enum('a','it''s','ééé') String 4 0,0");
  EXPECT_EQ(Describe(All.at("keyed")[2]), "s set('x','yy') String 4 0,0 null");
  EXPECT_EQ(Describe(All.at("keyed")[3]), "d decimal(10,2) Numeric 0 10,2 null D");
  EXPECT_EQ(Describe(All.at("keyed")[0]).substr(0, 28), "id int(10) unsigned LargeInt");
  EXPECT_EQ(ColumnFlags(All.at("keyed"))[6], "g:GD");

  // A statement run in between (here one that turns a table into a view)
  // makes the next list ask again.
  FConn->GetAllFieldNames();
  EXPECT_EQ(FConn->FindTable("indexed")->Kind, TTableKind::Table);
  FConn->ExecuteScript("drop table indexed; create view indexed as select 1 as x");
  EXPECT_TRUE(Contains(Kinds(FConn->GetTables()), "indexed:view"));
  EXPECT_EQ(FConn->FindTable("indexed")->Kind, TTableKind::View);
}

// A session whose sql_mode holds ANSI_QUOTES (a server configured so, here
// through init_command) reads "x" as a name: so does the parser reading a
// query's SQL on it, and the server agrees on every origin.
TEST_F(TMySQLTest, AnAnsiQuotesSessionReadsDoubleQuotedTextAsNames) {
  FConn->ExecuteScript(Schema);
  Classes::TComponent Form(nullptr);
  auto [Db, Q] = DatabaseInMode(Form, "ANSI_QUOTES");
  const std::string SQL = R"(select "c"."id", "name" as "Who", 'x' as "Lit", "o"."key" )"
                          R"(from "customer" "c" join "order" "o" on "o"."key" = "c"."id")";
  Classes::TStringList Fields, Tables;
  // Not connected, the server type's rules: "x" is a string.
  Q->ParseFieldInfoFromSQL("select \"id\" from customer", &Fields, &Tables, nullptr);
  EXPECT_EQ(Fields.ToVector(), TStrings{});
  Db->Open();
  EXPECT_EQ(Db->Dialect(), OVSqlParse::TSqlDialect::MySQLAnsiQuotes);
  Q->ParseFieldInfoFromSQL(SQL, &Fields, &Tables, nullptr);
  EXPECT_EQ(Fields.ToVector(),
            (TStrings{"id=\"customer\".id", "Who=\"customer\".name", "key=\"order\".key"}));
  EXPECT_EQ(Tables.ToVector(), (TStrings{"\"c\"=\"customer\"", "\"o\"=\"order\""}));
  const auto Described = Db->Connection().Describe(SQL);
  ASSERT_EQ(Described.size(), 4u);
  EXPECT_EQ(Described[0].OriginTable + "." + Described[0].OriginColumn, "customer.id");
  EXPECT_EQ(Described[1].Name + "=" + Described[1].OriginColumn, "Who=name");
  EXPECT_EQ(Described[2].Name + ":" + Described[2].OriginTable, "Lit:");
  EXPECT_EQ(Described[3].OriginTable + "." + Described[3].OriginColumn, "order.key");
  // Names in a catalogue call are read the same way.
  EXPECT_EQ(Db->Connection().FindTable("\"order\"")->Name, "order");
  EXPECT_EQ(Db->Connection().QuoteIdentifier("order"), "\"order\"");
}

// A session in NO_BACKSLASH_ESCAPES mode reads 'C:\' as a whole string: so
// does the parser (field info and the parameters after it, checked against
// what the server reports and returns), and a statement that changes the
// mode part way through a session changes how the next SQL is read.
TEST_F(TMySQLTest, ASessionWithoutBackslashEscapesEndsAStringAtItsQuote) {
  FConn->ExecuteScript(Schema);
  FConn->Execute("insert into customer (name, city) values (?, ?), (?, ?)",
                 {"Ann", "C:\\", "Bob", "D:\\"});
  Classes::TComponent Form(nullptr);
  auto [Db, Q] = DatabaseInMode(Form, "NO_BACKSLASH_ESCAPES");
  Db->Open();
  EXPECT_EQ(Db->Dialect(), OVSqlParse::TSqlDialect::MySQLNoBackslashEscapes);
  const std::string SQL = R"(select 'C:\' as dir, 'a\tb', name from customer )"
                          R"(where city = 'C:\' or name = :who order by name)";
  Q->GetSQL()->SetText(SQL);
  ASSERT_EQ(Q->GetParams()->Names(), (TStrings{"who"}));
  Q->GetParams()->ParamByName("who")->SetAsString("Bob");
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 2);
  EXPECT_EQ(Q->FieldByName("dir")->GetAsString(), "C:\\");
  EXPECT_EQ(Q->FieldByName("a\\tb")->GetAsString(), "a\\tb");
  Q->Close();
  Classes::TStringList Fields, Tables;
  Q->ParseFieldInfoFromSQL(SQL, &Fields, &Tables, nullptr);
  EXPECT_EQ(Fields.ToVector(), (TStrings{"name=customer.name"}));
  const auto Described = Db->Connection().Describe(SQL.substr(0, SQL.find(":who")) + "?");
  ASSERT_EQ(Described.size(), 3u);
  EXPECT_EQ(Described[0].Name + ":" + Described[0].OriginTable, "dir:");
  EXPECT_EQ(Described[1].Name, "a\\tb");
  EXPECT_EQ(Described[2].OriginTable + "." + Described[2].OriginColumn, "customer.name");

  // The mode set back by a statement: a backslash escapes again, and a
  // string may hold an escaped quote.
  Db->Connection().Execute("set session sql_mode = replace(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')",
                           {});
  EXPECT_EQ(Db->Dialect(), OVSqlParse::TSqlDialect::MySQL);
  Q->GetSQL()->SetText(R"(select 'it\'s :no' as t, name from customer where name = :who)");
  EXPECT_EQ(Q->GetParams()->Names(), (TStrings{"who"}));
  Q->GetParams()->ParamByName("who")->SetAsString("Ann");
  Q->Open();
  EXPECT_EQ(Q->FieldByName("t")->GetAsString(), "it's :no");
  // Both modes at once, set by a script.
  Db->Connection().ExecuteScript(
      "set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES,NO_BACKSLASH_ESCAPES')");
  EXPECT_EQ(Db->Dialect(), OVSqlParse::TSqlDialect::MySQLAnsiQuotesNoBackslashEscapes);
}

// A procedure's OUT and INOUT parameters come from the catalogue and are
// filled by a call through TOVStoredProc; so is a function's result, and a
// procedure that also gives rows gives its output values all the same.
TEST_F(TMySQLTest, StoredProcsGiveTheirOutputParameters) {
  FConn->ExecuteScript(R"sql(
create procedure split_name(in full varchar(40), out first varchar(20), inout n int)
  begin set first = substring_index(full, ' ', 1); set n = n * 10; end;
create procedure rows_and_out(out total int) begin select 1 as a union select 2; set total = 42; end;
create procedure no_out(in x int) begin select x; end;
create function twice(x int) returns int deterministic return x * 2;
)sql");
  Classes::TComponent Form(nullptr);
  auto* Db = new OVEngine::TOVDatabase(&Form);
  Db->SetDatabaseName("Procs");
  Db->SetServerType(OVEngine::TOVServerType::stMySQL);
  Db->SetRemoteDatabase(FURI);
  Db->SetLoginPrompt(false);
  Db->Open();
  const auto Proc = [&](const std::string& Name) {
    auto* P = new OVEngine::TOVStoredProc(&Form);
    P->SetDatabaseName("Procs");
    P->SetStoredProcName(Name);
    P->Prepare();
    return P;
  };
  auto* Split = Proc("split_name");
  ASSERT_EQ(Split->GetParams()->Names(), (TStrings{"full", "first", "n"}));
  EXPECT_EQ(Split->GetParams()->Items(0)->GetParamType(), DB::TParamType::ptInput);
  EXPECT_EQ(Split->GetParams()->Items(1)->GetParamType(), DB::TParamType::ptOutput);
  EXPECT_EQ(Split->GetParams()->Items(2)->GetParamType(), DB::TParamType::ptInputOutput);
  Split->ParamByName("full")->SetAsString("Ada Lovelace");
  Split->ParamByName("n")->SetAsInteger(4);
  Split->ExecProc();
  EXPECT_EQ(Split->ParamByName("first")->GetAsString(), "Ada");
  EXPECT_EQ(Split->ParamByName("n")->GetAsInteger(), 40);

  auto* Rows = Proc("rows_and_out");
  Rows->ExecProc();
  EXPECT_EQ(Rows->ParamByName("total")->GetAsInteger(), 42);

  auto* Twice = Proc("twice");
  ASSERT_EQ(Twice->GetParams()->Names(), (TStrings{"Result", "x"}));
  Twice->ParamByName("x")->SetAsInteger(21);
  Twice->ExecProc();
  EXPECT_EQ(Twice->ParamByName("Result")->GetAsInteger(), 42);

  // Without output parameters the call only runs; its rows are read off, so
  // the session takes the next statement.
  auto* NoOut = Proc("no_out");
  NoOut->ParamByName("x")->SetAsInteger(7);
  NoOut->ExecProc();
  Db->Connection().Execute("call no_out(1)", {});
  auto R = Db->Connection().Query("select 5", {});
  ASSERT_TRUE(R->Next());
  EXPECT_EQ(R->Value(0).AsInteger(), 5);
}

// The server ends the session between two catalogue reads (as a restart or
// an administrator's KILL does): the read fails naming what it was doing
// and the server, and the connection knows it is lost.
TEST_F(TMySQLTest, ADroppedConnectionFailsTheCatalogueReadNamingTheServer) {
  FConn->ExecuteScript(Schema);
  auto Id = FConn->Query("select connection_id()", {});
  ASSERT_TRUE(Id->Next());
  FAdmin->Execute("kill connection " + std::to_string(Id->Value(0).AsInteger()), {});
  const std::string Error = ErrorOf([&] { FConn->GetAllFieldNames(); });
  EXPECT_TRUE(HasAll(Error, {"Reading the columns of all tables", "MySQL server", FName})) << Error;
  EXPECT_FALSE(FConn->Alive());
}
