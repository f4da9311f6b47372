#include "orvane60/drivers/sqlite/OVSQLiteDriver.hpp"

#include "orvane60/DriverTestUtil.hpp"

#include <cmath>
#include <fstream>

using namespace OVDriver;
using namespace DriverTestUtil;

namespace {

TEST(DriverList, HoldsExactlyTheThreeServersFoundWithoutRegardToCase) {
  ASSERT_EQ(Drivers().size(), 3u);
  EXPECT_EQ(FindDriver("sqlite"), Drivers()[0]);
  EXPECT_EQ(FindDriver("POSTGRESQL"), Drivers()[1]);
  EXPECT_EQ(FindDriver("mysql"), Drivers()[2]);
  EXPECT_EQ(Drivers()[2]->QuoteIdentifier("a`b"), "`a``b`");
  EXPECT_EQ(FindDriver("SQLBase"), nullptr);
  EXPECT_EQ(Drivers()[0]->PlaceholderFor(2), "?");
  EXPECT_EQ(Drivers()[1]->PlaceholderFor(2), "$3");
  EXPECT_FALSE(Drivers()[0]->SupportsStoredProcs());
  EXPECT_TRUE(Drivers()[1]->SupportsStoredProcs());
  EXPECT_EQ(Drivers()[0]->QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST(ConnectionURI, SplitsServerTypeAndDatabase) {
  auto Parsed = ParseConnectionURI("sqlite:/tmp/x.db");
  EXPECT_EQ(Parsed.Driver->ServerTypeName(), "SQLite");
  EXPECT_EQ(Parsed.Params.RemoteDatabase, "/tmp/x.db");
  EXPECT_EQ(ParseConnectionURI("SQLite:///tmp/x.db").Params.RemoteDatabase, "/tmp/x.db");
  EXPECT_EQ(ParseConnectionURI("sqlite::memory:").Params.RemoteDatabase, ":memory:");

  const std::string PgURI = "postgresql://me@/shop?host=/run/pg&port=5433";
  Parsed = ParseConnectionURI(PgURI);
  EXPECT_EQ(Parsed.Driver->ServerTypeName(), "PostgreSQL");
  EXPECT_EQ(Parsed.Params.RemoteDatabase, PgURI);
  EXPECT_EQ(ParseConnectionURI("postgres://h/db").Driver->ServerTypeName(), "PostgreSQL");

  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("sqlite:"); }), {"no database file"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("oracle://h/db"); }), {"oracle://h/db"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("/tmp/x.db"); }), {"must start with"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { ParseConnectionURI("postgresql://h/db?nosuchoption=1"); }),
                     {"nosuchoption"}));
  const std::string Secret = ErrorOf([] { ParseConnectionURI("oracle://me:s3cret@h/db"); });
  EXPECT_TRUE(HasAll(Secret, {"me:***@h/db"}));
  EXPECT_EQ(Secret.find("s3cret"), std::string::npos);
}

// Every form a password takes in a URI, a keyword string or a message that
// quotes one; Hide for what is shown, Remove for what is kept.
TEST(MaskPasswords, HidesEveryFormOfPassword) {
  const std::vector<std::pair<std::string, std::string>> Hidden{
      {"postgresql://alice:TopSecret9@127.0.0.1:1/shop", "postgresql://alice:***@127.0.0.1:1/shop"},
      {"postgres://u:p%40ss%2Fw@h/db", "postgres://u:***@h/db"},
      {"postgresql://u:p@ss/w@h/db?sslmode=require", "postgresql://u:***@h/db?sslmode=require"},
      {"postgresql://:only@h", "postgresql://:***@h"},
      {"weird+scheme.v2://me:s3cret@h/db", "weird+scheme.v2://me:***@h/db"},
      {"postgresql://me@h:5432/db", "postgresql://me@h:5432/db"},
      {"postgresql://h/db?user=me&password=x&port=1",
       "postgresql://h/db?user=me&password=***&port=1"},
      {"postgresql://h/db?PASS%57ORD=x", "postgresql://h/db?PASS%57ORD=***"},
      {"host=h password=s3cret user=me", "host=h password=*** user=me"},
      {"host=h Password = 's3 c\\'ret' user=me", "host=h Password = *** user=me"},
      {"sslpassword=k3y host=h", "sslpassword=*** host=h"},
      {"Cannot read \"host=h password=s3cret\": bad", "Cannot read \"host=h password=***\": bad"},
      {"invalid URI \"postgresql://u:s3cret@h/db\" (line 2)",
       "invalid URI \"postgresql://u:***@h/db\" (line 2)"},
      {"passwords=fine nopassword=fine", "passwords=fine nopassword=fine"},
      {"'host=h password=s3cret': no", "'host=h password=***': no"},
      {"password=***': no", "password=***': no"},
      {"", ""}};
  for (const auto& [Text, Shown] : Hidden)
    EXPECT_EQ(MaskPasswords(Text), Shown) << Text;

  const std::vector<std::pair<std::string, std::string>> Removed{
      {"postgresql://alice:TopSecret9@h/shop", "postgresql://alice@h/shop"},
      {"postgresql://h/db?password=x&user=me", "postgresql://h/db?user=me"},
      {"postgresql://h/db?user=me&password=x", "postgresql://h/db?user=me"},
      {"postgresql://h/db?password=x", "postgresql://h/db"},
      {"host=h password='a b' user=me", "host=h user=me"},
      {"host=h password=x", "host=h"},
      {"sqlite:/tmp/x.db", "sqlite:/tmp/x.db"}};
  for (const auto& [Text, Kept] : Removed)
    EXPECT_EQ(MaskPasswords(Text, TPasswordMask::Remove), Kept) << Text;

  // A driver's error never carries one, whatever it quotes.
  const EDriverError E("Connecting to postgresql://u:s3cret@h/db", "password=s3cret rejected");
  EXPECT_EQ(std::string(E.what()).find("s3cret"), std::string::npos) << E.what();
  EXPECT_EQ(E.Context().find("s3cret"), std::string::npos);
}

// What every driver's GetIndexInfo does with an index that has an expression
// part: none of its columns counts as a key any more, other indexes keep
// what they are.
TEST(IndexInfo, AnIndexWithAnExpressionPartIsNoKey) {
  std::vector<TIndexColumn> Columns{{"pk", "id", itPrimary | itUnique, 1},
                                    {"u_mixed", "a", itUnique, 1},
                                    {"u_mixed", "", itNonUnique, 2},
                                    {"u_plain", "b", itUnique, 1},
                                    {"u_plain", "c", itUnique, 2}};
  DowngradeExpressionIndexes(Columns);
  ASSERT_EQ(Columns.size(), 5u);
  EXPECT_EQ(Columns[0].IndexType, itPrimary | itUnique);
  EXPECT_EQ(Columns[1].IndexType, itNonUnique);
  EXPECT_EQ(Columns[2].IndexType, itNonUnique);
  EXPECT_EQ(Columns[3].IndexType, itUnique);
  EXPECT_EQ(Columns[4].IndexType, itUnique);
  EXPECT_EQ(Columns[1].ColumnName, "a");
  EXPECT_EQ(Columns[2].Position, 2);
}

TEST(Value, ConvertsBetweenKindsAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(TValue(42).AsString(), "42");
  EXPECT_EQ(TValue(0.1).AsString(), "0.1");
  EXPECT_EQ(TValue(" 17 ").AsInteger(), 17);
  EXPECT_EQ(TValue(3.0).AsInteger(), 3);
  EXPECT_DOUBLE_EQ(TValue("2.5").AsFloat(), 2.5);
  EXPECT_TRUE(TValue("Yes").AsBoolean());
  EXPECT_FALSE(TValue(std::int64_t{0}).AsBoolean());
  EXPECT_EQ(TValue().AsString(), "");
  EXPECT_EQ(TValue::Blob(std::string("a\0b", 3)).AsBlob().size(), 3u);
  EXPECT_EQ(TValue(true), TValue(1));

  EXPECT_TRUE(HasAll(ErrorOf([] { TValue("12abc").AsInteger(); }), {"'12abc'"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue(2.5).AsInteger(); }), {"not a whole number"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue(1e300).AsInteger(); }), {"in range"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue().AsInteger(); }), {"null"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue("").AsFloat(); }), {"as a number"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue("maybe").AsBoolean(); }), {"Boolean"}));
  EXPECT_TRUE(HasAll(ErrorOf([] { TValue(5).AsBlob(); }), {"blob"}));
}

TEST(SQLiteTypes, DeclaredTypesMapToKindsSizesAndPrecision) {
  using OVSQLite::ColumnTypeFromDeclaration;
  EXPECT_EQ(ColumnTypeFromDeclaration("VARCHAR(30)").DataType, TDataType::String);
  EXPECT_EQ(ColumnTypeFromDeclaration("varchar(30)").Size, 30);
  EXPECT_EQ(ColumnTypeFromDeclaration("TEXT").DataType, TDataType::Memo);
  EXPECT_EQ(ColumnTypeFromDeclaration("INTEGER").DataType, TDataType::Integer);
  EXPECT_EQ(ColumnTypeFromDeclaration("BIGINT").DataType, TDataType::LargeInt);
  EXPECT_EQ(ColumnTypeFromDeclaration("double precision").DataType, TDataType::Float);
  EXPECT_EQ(ColumnTypeFromDeclaration("BLOB").DataType, TDataType::Blob);
  EXPECT_EQ(ColumnTypeFromDeclaration("").DataType, TDataType::Unknown);
  EXPECT_EQ(ColumnTypeFromDeclaration("DATETIME").DataType, TDataType::DateTime);
  EXPECT_EQ(ColumnTypeFromDeclaration("date").DataType, TDataType::Date);
  EXPECT_EQ(ColumnTypeFromDeclaration("BOOLEAN").DataType, TDataType::Boolean);
  const TColumnInfo Money = ColumnTypeFromDeclaration("DECIMAL(10, 2)");
  EXPECT_EQ(Money.DataType, TDataType::Numeric);
  EXPECT_EQ(Money.Precision, 10);
  EXPECT_EQ(Money.Scale, 2);
}

TEST_F(TSQLiteTest, OpeningFailsClearlyAndCreatesNothingByAccident) {
  const std::string Missing = (FDir.Path() / "missing.db").string();
  EXPECT_TRUE(HasAll(ErrorOf([&] { Open(Missing); }), {Missing, "does not exist", "CREATE=TRUE"}));
  EXPECT_FALSE(std::filesystem::exists(Missing));

  const std::string NotADatabase = (FDir.Path() / "notes.txt").string();
  std::ofstream(NotADatabase) << "these are not the pages of a database, just some text that is "
                                 "long enough to fill a header of one hundred bytes or so....";
  EXPECT_TRUE(HasAll(ErrorOf([&] { Open(NotADatabase); }), {"not a database"}));

  TConnectParams Params;
  Params.RemoteDatabase = FPath;
  Params.Extra = {{"Create", "perhaps"}};
  EXPECT_TRUE(HasAll(ErrorOf([&] { FindDriver("SQLite")->Connect(Params); }), {"TRUE or FALSE"}));
  Params.Extra = {{"JOURNAL", "WAL"}};
  EXPECT_TRUE(HasAll(ErrorOf([&] { FindDriver("SQLite")->Connect(Params); }),
                     {"unknown setting \"JOURNAL\""}));

  auto Memory = Open(":memory:");
  EXPECT_EQ(Scalar(*Memory, "select 40 + 2"), 42);
  EXPECT_TRUE(HasAll(Memory->ServerVersion(), {"SQLite 3."}));
}

TEST_F(TSQLiteTest, ReadOnlyConnectionRefusesWrites) {
  FConn->ExecuteScript("create table t(a)");
  TConnectParams Params;
  Params.RemoteDatabase = FPath;
  Params.Extra = {{"READONLY", "TRUE"}};
  auto ReadOnly = FindDriver("SQLite")->Connect(Params);
  EXPECT_TRUE(
      HasAll(ErrorOf([&] { ReadOnly->Execute("insert into t values (1)"); }), {"readonly"}));
}

TEST_F(TSQLiteTest, BoundParametersOfEveryKindRoundTrip) {
  FConn->ExecuteScript("create table v(i integer, f real, t text, b blob, n text)");
  const std::string Bytes("\x00\x01\xff'\"", 5);
  const std::string Text = "it's \"quoted\"; -- not a comment\n\xc3\xa9";
  EXPECT_EQ(FConn->Execute("insert into v values (?, ?, ?, ?, ?)",
                           {std::int64_t{1} << 40, 2.5, Text, TValue::Blob(Bytes), TValue()}),
            1);
  EXPECT_EQ(FConn->Execute("insert into v(i) values (?)", {true}), 1);

  auto Rows = FConn->Query("select i, f, t, b, n from v where i > ? order by i desc", {0});
  ASSERT_TRUE(Rows->Next());
  EXPECT_EQ(Rows->Value(0).Kind(), TValueKind::Integer);
  EXPECT_EQ(Rows->Value(0).AsInteger(), std::int64_t{1} << 40);
  EXPECT_EQ(Rows->Value(1).Kind(), TValueKind::Float);
  EXPECT_EQ(Rows->Value(1).AsFloat(), 2.5);
  EXPECT_EQ(Rows->Value(2).AsString(), Text);
  EXPECT_EQ(Rows->Value(3).Kind(), TValueKind::Blob);
  EXPECT_EQ(Rows->Value(3).AsBlob(), Bytes);
  EXPECT_TRUE(Rows->IsNull(4));
  ASSERT_TRUE(Rows->Next());
  EXPECT_EQ(Rows->Value(0).AsInteger(), 1);
  EXPECT_FALSE(Rows->Next());
  EXPECT_FALSE(Rows->Next());
  EXPECT_TRUE(HasAll(ErrorOf([&] { Rows->Value(0); }), {"no current row"}));
  EXPECT_EQ(Rows->FindColumn("T"), 2);

  EXPECT_EQ(FConn->Execute("update v set n = ?", {"x"}), 2);
  EXPECT_EQ(FConn->Execute("create table w(a)"), 0);
  EXPECT_EQ(FConn->Execute("select * from v"), 0);
}

TEST_F(TSQLiteTest, StatementErrorsNameWhatFailedAndChangeNothing) {
  FConn->ExecuteScript("create table t(a integer not null)");
  EXPECT_TRUE(
      HasAll(ErrorOf([&] { FConn->Query("selec * from t"); }), {"selec * from t", "syntax error"}));
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Execute("insert into t values (?)", {}); }),
                     {"1 parameter(s) but 0 value(s)"}));
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Execute("insert into t values (1); drop table t"); }),
                     {"more than one statement"}));
  EXPECT_TRUE(
      HasAll(ErrorOf([&] { FConn->Execute("insert into t values (null)"); }), {"NOT NULL"}));
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Execute("  -- nothing\n"); }), {"no statement"}));
  EXPECT_EQ(Scalar(*FConn, "select count(*) from t"), 0);
  // A trailing semicolon and comment are not a second statement.
  EXPECT_EQ(FConn->Execute("insert into t values (1); -- done"), 1);

  try {
    FConn->Execute("insert into t values (null)");
    FAIL();
  } catch (const EDriverError& E) {
    EXPECT_NE(E.ErrorCode(), 0);
    EXPECT_TRUE(HasAll(E.Context(), {"Executing"}));
  }
}

TEST_F(TSQLiteTest, TransactionsCommitRollBackAndRefuseNesting) {
  FConn->ExecuteScript("create table t(a)");
  FConn->StartTransaction();
  EXPECT_TRUE(FConn->InTransaction());
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->StartTransaction(); }), {"already active"}));
  FConn->Execute("insert into t values (1)");
  FConn->Rollback();
  EXPECT_FALSE(FConn->InTransaction());
  EXPECT_EQ(Scalar(*FConn, "select count(*) from t"), 0);

  FConn->StartTransaction();
  FConn->Execute("insert into t values (1)");
  FConn->Commit();
  EXPECT_EQ(Scalar(*Open(FPath), "select count(*) from t"), 1);
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Commit(); }), {"no transaction"}));
  EXPECT_TRUE(HasAll(ErrorOf([&] { FConn->Rollback(); }), {"no transaction"}));
}

TEST_F(TSQLiteTest, DescribeTellsColumnsAndOriginsWithoutRunning) {
  FConn->ExecuteScript("create table item(id integer primary key, name varchar(40) not null, "
                       "price decimal(8,2)); attach ':memory:' as aux; "
                       "create table aux.extra(code text)");
  const auto Columns = FConn->Describe(
      "select i.name as label, price, 1 + 1 as two, e.code from item i, aux.extra e");
  ASSERT_EQ(Columns.size(), 4u);
  EXPECT_EQ(Columns[0].Name, "label");
  EXPECT_EQ(Columns[0].DataType, TDataType::String);
  EXPECT_EQ(Columns[0].Size, 40);
  EXPECT_FALSE(Columns[0].Nullable);
  EXPECT_EQ(Columns[0].OriginTable, "item");
  EXPECT_EQ(Columns[0].OriginColumn, "name");
  EXPECT_EQ(Columns[1].DataType, TDataType::Numeric);
  EXPECT_TRUE(Columns[1].Nullable);
  EXPECT_EQ(Columns[2].OriginTable, "");
  EXPECT_EQ(Columns[2].DataType, TDataType::Unknown);
  EXPECT_EQ(Columns[3].OriginTable, "aux.extra");

  FConn->Describe("insert into item(name) values ('x')");
  EXPECT_EQ(Scalar(*FConn, "select count(*) from item"), 0);

  auto Rows = FConn->Query("select name from item");
  EXPECT_EQ(Rows->Column(0).OriginTable, "item");
  EXPECT_TRUE(HasAll(ErrorOf([&] { Rows->Column(5); }), {"no column 5"}));
}

TEST_F(TSQLiteTest, ResultSetMayOutliveItsConnection) {
  FConn->ExecuteScript("create table t(a); insert into t values (1), (2)");
  auto Rows = FConn->Query("select a from t order by a");
  FConn.reset();
  ASSERT_TRUE(Rows->Next());
  EXPECT_EQ(Rows->Value(0).AsInteger(), 1);
}

// The catalog schema shared by the catalog tests below.
class TSQLiteCatalogTest : public TSQLiteTest {
protected:
  void SetUp() override {
    TSQLiteTest::SetUp();
    // One transaction: a sync per statement would make each test slow.
    FConn->ExecuteScript(R"(
      begin;
      create table order_lines(order_no integer, line_no integer, qty integer not null,
                               note text, primary key (order_no, line_no));
      create table "Order Items"("Item Id" integer primary key, "Unit Price" real);
      create table uniq_only(a text, b text, c text, d text unique);
      create unique index uniq_b_c on uniq_only(b, c);
      create index plain_a on uniq_only(a);
      create unique index uniq_expr on uniq_only(lower(a));
      create unique index uniq_partial on uniq_only(c) where c is not null;
      create table "select"("from" text primary key, "order" int) without rowid;
      create table Customers(Id integer primary key, Name text);
      create table no_index(x);
      create view order_view as select order_no, qty from order_lines;
      commit;
    )");
    FConn->ExecuteScript("attach '" + (FDir.Path() / "aux.db").string() + "' as aux");
    FConn->ExecuteScript("create table aux.archive(id integer primary key, kept text)");
  }
};

TEST_F(TSQLiteCatalogTest, DatabaseNamesAreTheSchemas) {
  EXPECT_EQ(FConn->GetDatabaseNames(), (TStrings{"main", "aux"}));
  FConn->ExecuteScript("create temp table scratch(x)");
  EXPECT_EQ(FConn->GetDatabaseNames(), (TStrings{"main", "temp", "aux"}));
  EXPECT_TRUE(FConn->GetStoredProcNames().empty());
  EXPECT_TRUE(FConn->GetProcParams("anything").empty());
}

TEST_F(TSQLiteCatalogTest, TableNamesAreSortedQualifiedAndFiltered) {
  EXPECT_EQ(FConn->GetTableNames(), (TStrings{"Customers", "Order Items", "aux.archive", "no_index",
                                              "order_lines", "order_view", "select", "uniq_only"}));
  EXPECT_EQ(FConn->GetTableNames("ORDER%"), (TStrings{"Order Items", "order_lines", "order_view"}));
  EXPECT_EQ(FConn->GetTableNames("order\\_%"), (TStrings{"order_lines", "order_view"}));
  const auto All = FConn->GetTableNames({}, true);
  EXPECT_TRUE(Contains(All, "sqlite_schema"));
  EXPECT_TRUE(Contains(All, "aux.sqlite_schema"));
}

TEST_F(TSQLiteCatalogTest, FieldNamesFollowTableOrderForEveryKindOfName) {
  const auto Lines = FConn->GetFieldNames("order_lines");
  EXPECT_EQ(ColumnNames(Lines), (TStrings{"order_no", "line_no", "qty", "note"}));
  EXPECT_FALSE(Lines[2].Nullable);
  EXPECT_TRUE(Lines[3].Nullable);
  EXPECT_EQ(Lines[3].DataType, TDataType::Memo);
  EXPECT_EQ(Lines[0].OriginTable, "order_lines");

  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("Order Items")), (TStrings{"Item Id", "Unit Price"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("select")), (TStrings{"from", "order"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("CUSTOMERS")), (TStrings{"Id", "Name"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("order_view")), (TStrings{"order_no", "qty"}));
  const auto Archive = FConn->GetFieldNames("aux.archive");
  EXPECT_EQ(ColumnNames(Archive), (TStrings{"id", "kept"}));
  EXPECT_EQ(Archive[0].OriginTable, "aux.archive");
  EXPECT_TRUE(FConn->GetFieldNames("nosuch").empty());
  EXPECT_TRUE(FConn->GetFieldNames("nosuch.order_lines").empty());
}

TEST_F(TSQLiteCatalogTest, MainWinsOverTempForUnqualifiedNames) {
  FConn->ExecuteScript("create temp table no_index(shadowing)");
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("no_index")), (TStrings{"x"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("temp.no_index")), (TStrings{"shadowing"}));
  EXPECT_TRUE(Contains(FConn->GetTableNames(), "temp.no_index"));
}

TEST_F(TSQLiteCatalogTest, NamesAreReadAsSQLWritesThemBeforeAsCatalogueNames) {
  FConn->ExecuteScript(
      R"(create table "aux.archive"(literal); create table "a.b.c"(dots); create table "q""t"(q))");
  // A dot parts schema and name only outside quotes, as SQLite reads it.
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("aux.archive")), (TStrings{"id", "kept"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("\"aux\".\"ARCHIVE\"")), (TStrings{"id", "kept"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("\"aux.archive\"")), (TStrings{"literal"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("main.\"aux.archive\"")), (TStrings{"literal"}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("\"aux.archive\"")), (TStrings{}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("aux.archive")), (TStrings{"PRIMARY:id:6:1"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("\"q\"\"t\"")), (TStrings{"q"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("[Order Items]")),
            (TStrings{"Item Id", "Unit Price"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("main.\"Order Items\"")),
            (TStrings{"Item Id", "Unit Price"}));
  // What no SQL reading names is looked for as the catalogue lists it.
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("a.b.c")), (TStrings{"dots"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("Order Items")), (TStrings{"Item Id", "Unit Price"}));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames("q\"t")), (TStrings{"q"}));
  // The batch keeps one table per listed name, the one of main.
  EXPECT_EQ(ColumnNames(FConn->GetAllFieldNames().at("aux.archive")), (TStrings{"literal"}));
  EXPECT_EQ(FConn->GetAllIndexInfo().count("aux.archive"), 0u);

  const auto Literal = FConn->FindTable("\"aux.archive\"");
  ASSERT_TRUE(Literal);
  EXPECT_EQ(Literal->Schema, "main");
  EXPECT_EQ(Literal->Name, "aux.archive");
  EXPECT_EQ(WriteTableName(*FConn, *Literal, false), "\"aux.archive\"");
  const auto Attached = FConn->FindTable("AUX.Archive");
  ASSERT_TRUE(Attached);
  EXPECT_EQ(Attached->Schema, "aux");
  EXPECT_EQ(WriteTableName(*FConn, *Attached, false), "aux.archive");
  EXPECT_EQ(WriteTableName(*FConn, *Attached, true), "\"aux\".\"archive\"");
  EXPECT_FALSE(FConn->FindTable("nosuch"));
}

TEST_F(TSQLiteCatalogTest, TablesTellSchemaNameAndKind) {
  std::vector<std::string> Seen;
  for (const TTableRef& T : FConn->GetTables())
    Seen.push_back(T.Schema + "|" + T.Name + "|" + T.Display + "|" +
                   std::string(TableKindName(T.Kind)) + "|" + std::to_string(T.SearchOrder));
  EXPECT_EQ(Seen,
            (TStrings{"main|Customers|Customers|table|0", "main|Order Items|Order Items|table|0",
                      "aux|archive|aux.archive|table|2", "main|no_index|no_index|table|0",
                      "main|order_lines|order_lines|table|0", "main|order_view|order_view|view|0",
                      "main|select|select|table|0", "main|uniq_only|uniq_only|table|0"}));
}

TEST_F(TSQLiteCatalogTest, ColumnsTellWhatTheServerComputes) {
  FConn->ExecuteScript(R"(
    create table computed(id integer primary key, a int, twice int generated always as (a * 2)
                          stored, next int as (a + 1), d text default 'x', e INTEGER);
    create table keyed(id integer primary key, v) without rowid;
    create table pair(a integer, b integer, primary key (a, b));
    create table intkey(id int primary key);
  )");
  const TStrings Computed{"id:A", "a:", "twice:G", "next:G", "d:D", "e:"};
  EXPECT_EQ(ColumnFlags(FConn->GetFieldNames("computed")), Computed);
  const auto All = FConn->GetAllFieldNames();
  EXPECT_EQ(ColumnFlags(All.at("computed")), Computed);
  // Only the sole INTEGER column of a rowid table's key is the rowid.
  for (const char* Table : {"keyed", "pair", "intkey"}) {
    SCOPED_TRACE(Table);
    for (const TColumnInfo& C : FConn->GetFieldNames(Table))
      EXPECT_FALSE(C.AutoIncrement) << C.Name;
    for (const TColumnInfo& C : All.at(Table))
      EXPECT_FALSE(C.AutoIncrement) << C.Name;
  }
}

TEST_F(TSQLiteTest, NamesNeedQuotesWhereSQLiteWouldReadThemOtherwise) {
  // A keyword with a digit or a dollar sign added is none.
  for (const char* Plain :
       {"customer", "Customer", "a$b", "_x", "na\xc3\xafve", "x1", "order2", "select$"})
    EXPECT_FALSE(FConn->NeedsQuotes(Plain)) << Plain;
  for (const char* Odd : {"order", "SELECT", "key", "Current_Timestamp", "My Table", "1st", "$a",
                          "", "a\"b", "a.b", "a\rb", " "})
    EXPECT_TRUE(FConn->NeedsQuotes(Odd)) << Odd;
  EXPECT_EQ(WriteName(*FConn, "order", false), "\"order\"");
  EXPECT_EQ(WriteName(*FConn, "Name", false), "Name");
  EXPECT_EQ(WriteName(*FConn, "Name", true), "\"Name\"");
  EXPECT_EQ(WriteName(*FConn, "a\"b", false), "\"a\"\"b\"");
  EXPECT_EQ(FConn->NullSafeEquals(), " is ");
  EXPECT_TRUE(FConn->SupportsReturning());
}

// The rowid's column has no index: its key is read from the table info,
// wherever the column stands.
TEST_F(TSQLiteTest, IndexInfoFindsTheRowidKeyAfterOtherColumns) {
  FConn->ExecuteScript("create table late_key(a text, b text, id integer primary key, c text);"
                       "create table keyless(a text, b text)");
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("late_key")), (TStrings{"PRIMARY:id:6:1"}));
  EXPECT_TRUE(FConn->GetIndexInfo("keyless").empty());
  EXPECT_EQ(IndexRows(FConn->GetAllIndexInfo().at("late_key")), (TStrings{"PRIMARY:id:6:1"}));
}

TEST_F(TSQLiteTest, CheckStatementsPreparesWithoutRunning) {
  FConn->ExecuteScript("create table t(id integer primary key, v text); insert into t values (1, "
                       "'kept')");
  const auto Errors = FConn->CheckStatements(
      {"update t set v = ? where id = ?", "delete from t where id = ?",
       "update t set gone = ? where id = ?", "insert into missing values (?)", "select"},
      {2, 1, 2, 1, 0});
  EXPECT_EQ(Errors[0], "");
  EXPECT_EQ(Errors[1], "");
  EXPECT_TRUE(HasAll(Errors[2], {"gone"}));
  EXPECT_TRUE(HasAll(Errors[3], {"missing"}));
  EXPECT_FALSE(Errors[4].empty());
  EXPECT_EQ(Scalar(*FConn, "select count(*) from t"), 1);
  // On a database opened for reading, writing statements cannot run.
  TConnectParams Params;
  Params.RemoteDatabase = FPath;
  Params.Extra = {{"READONLY", "TRUE"}};
  auto ReadOnly = FindDriver("SQLite")->Connect(Params);
  const auto ReadOnlyErrors =
      ReadOnly->CheckStatements({"select v from t where id = ?", "delete from t"}, {1, 0});
  EXPECT_EQ(ReadOnlyErrors[0], "");
  EXPECT_TRUE(HasAll(ReadOnlyErrors[1], {"readonly"}));
}

TEST_F(TSQLiteCatalogTest, IndexInfoPutsPrimaryKeyFirstThenIndexesInCreationOrder) {
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("order_lines")),
            (TStrings{"sqlite_autoindex_order_lines_1:order_no:6:1",
                      "sqlite_autoindex_order_lines_1:line_no:6:2"}));
  // An INTEGER PRIMARY KEY is the rowid and has no index of its own.
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("Order Items")), (TStrings{"PRIMARY:Item Id:6:1"}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("select")),
            (TStrings{"sqlite_autoindex_select_1:from:6:1"}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("uniq_only")),
            (TStrings{"sqlite_autoindex_uniq_only_1:d:2:1", "uniq_b_c:b:2:1", "uniq_b_c:c:2:2",
                      "plain_a:a:1:1", "uniq_expr::1:1", "uniq_partial:c:1:1"}));
  EXPECT_EQ(IndexRows(FConn->GetIndexInfo("aux.archive")), (TStrings{"PRIMARY:id:6:1"}));
  EXPECT_TRUE(FConn->GetIndexInfo("no_index").empty());
  EXPECT_TRUE(FConn->GetIndexInfo("order_view").empty());
  EXPECT_TRUE(FConn->GetIndexInfo("nosuch").empty());
}

TEST_F(TSQLiteCatalogTest, BatchCatalogMatchesTheOneTableCalls) {
  const TTableColumns AllColumns = FConn->GetAllFieldNames();
  const TTableIndexes AllIndexes = FConn->GetAllIndexInfo();
  const std::vector<std::string> Keys = TablesOf(AllColumns);
  auto Expected = FConn->GetTableNames();
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Keys, Expected);
  for (const std::string& Table : Expected) {
    SCOPED_TRACE(Table);
    const auto One = FConn->GetFieldNames(Table);
    const auto& Batch = AllColumns.at(Table);
    ASSERT_EQ(ColumnNames(Batch), ColumnNames(One));
    for (std::size_t I = 0; I < One.size(); ++I) {
      EXPECT_EQ(Batch[I].TypeName, One[I].TypeName);
      EXPECT_EQ(Batch[I].Nullable, One[I].Nullable);
      EXPECT_EQ(Batch[I].OriginTable, One[I].OriginTable);
    }
    const auto OneIndexes = IndexRows(FConn->GetIndexInfo(Table));
    const auto Found = AllIndexes.find(Table);
    EXPECT_EQ(Found == AllIndexes.end() ? std::vector<std::string>{} : IndexRows(Found->second),
              OneIndexes);
  }
}

TEST_F(TSQLiteCatalogTest, BrokenViewFailsItsOwnCallButNotTheBatch) {
  FConn->ExecuteScript("create table doomed(x); create view broken as select * from doomed; "
                       "drop table doomed");
  EXPECT_TRUE(
      HasAll(ErrorOf([&] { FConn->GetFieldNames("broken"); }), {"broken", "no such table"}));
  const auto All = FConn->GetAllFieldNames();
  EXPECT_EQ(All.count("broken"), 0u);
  EXPECT_EQ(All.count("order_lines"), 1u);
}

// The batch reads share one reading of the table list; whatever changes the
// schema, here or through another connection, is seen by the next read.
TEST_F(TSQLiteCatalogTest, BatchReadsFollowEveryChangeOfTheSchema) {
  const auto Displays = [&] {
    std::vector<std::string> Names;
    for (const TTableRef& T : FConn->GetTables())
      Names.push_back(T.Display);
    return Names;
  };
  ASSERT_EQ(FConn->GetAllFieldNames().count("late"), 0u);
  FConn->ExecuteScript("create table late(id integer primary key, v)");
  EXPECT_TRUE(Contains(Displays(), "late"));
  EXPECT_EQ(ColumnNames(FConn->GetAllFieldNames().at("late")), (TStrings{"id", "v"}));
  EXPECT_EQ(IndexRows(FConn->GetAllIndexInfo().at("late")), (TStrings{"PRIMARY:id:6:1"}));

  auto Other = Open(FPath);
  Other->ExecuteScript("drop table late; create table later(k text primary key)");
  EXPECT_FALSE(Contains(Displays(), "late"));
  EXPECT_EQ(FConn->GetAllFieldNames().count("late"), 0u);
  EXPECT_EQ(ColumnNames(FConn->GetAllFieldNames().at("later")), (TStrings{"k"}));

  FConn->ExecuteScript("create temp table scratch(x)");
  EXPECT_EQ(FConn->GetAllFieldNames().count("temp.scratch"), 1u);
  FConn->ExecuteScript("attach '" + (FDir.Path() / "more.db").string() + "' as \"we\"\"ird\";" +
                       "create table \"we\"\"ird\".extra(e integer primary key)");
  EXPECT_TRUE(Contains(Displays(), "we\"ird.extra"));
  EXPECT_EQ(ColumnFlags(FConn->GetFieldNames("\"we\"\"ird\".extra")), (TStrings{"e:A"}));
  EXPECT_EQ(IndexRows(FConn->GetAllIndexInfo().at("we\"ird.extra")), (TStrings{"PRIMARY:e:6:1"}));
  FConn->ExecuteScript("detach \"we\"\"ird\"");
  EXPECT_FALSE(Contains(Displays(), "we\"ird.extra"));
  EXPECT_EQ(FConn->GetAllIndexInfo().count("we\"ird.extra"), 0u);
}

// A batch read takes one read transaction of its own and ends it, whatever
// happens; inside the caller's transaction it reads what that one sees and
// leaves it open.
TEST_F(TSQLiteCatalogTest, BatchReadsLeaveTransactionsAsTheyFoundThem) {
  FConn->ExecuteScript("create table doomed(x); create view broken as select * from doomed; "
                       "drop table doomed");
  EXPECT_EQ(FConn->GetAllFieldNames().count("broken"), 0u);
  FConn->GetAllIndexInfo();
  EXPECT_FALSE(FConn->InTransaction());
  FConn->Execute("insert into no_index values (1)"); // nothing left locked

  FConn->StartTransaction();
  FConn->ExecuteScript("create table uncommitted(u integer primary key)");
  EXPECT_EQ(ColumnNames(FConn->GetAllFieldNames().at("uncommitted")), (TStrings{"u"}));
  EXPECT_EQ(IndexRows(FConn->GetAllIndexInfo().at("uncommitted")), (TStrings{"PRIMARY:u:6:1"}));
  EXPECT_TRUE(FConn->InTransaction());
  FConn->Rollback();
  // The schema is back at its version from before; a new change takes the
  // version the rolled back one had.
  FConn->ExecuteScript("create table committed(c integer primary key)");
  const auto Tables = FConn->GetTables();
  EXPECT_FALSE(std::any_of(Tables.begin(), Tables.end(),
                           [](const TTableRef& T) { return T.Name == "uncommitted"; }));
  EXPECT_EQ(FConn->GetAllFieldNames().count("uncommitted"), 0u);
  EXPECT_EQ(FConn->GetAllFieldNames().count("committed"), 1u);
}

TEST_F(TSQLiteCatalogTest, HostileNamesAreOnlyEverData) {
  const std::string Table = "x\"; drop table order_lines; --";
  const std::string Column = "a'b\"c; /* --";
  const std::string Index = "i'); drop table \"select\"; --";
  FConn->ExecuteScript("create table " + FConn->Driver().QuoteIdentifier(Table) + "(" +
                       FConn->Driver().QuoteIdentifier(Column) + " primary key)");
  FConn->ExecuteScript("create unique index " + FConn->Driver().QuoteIdentifier(Index) + " on " +
                       FConn->Driver().QuoteIdentifier(Table) + "(" +
                       FConn->Driver().QuoteIdentifier(Column) + ")");
  EXPECT_TRUE(Contains(FConn->GetTableNames(), Table));
  EXPECT_EQ(ColumnNames(FConn->GetFieldNames(Table)), (TStrings{Column}));
  const auto Indexes = IndexRows(FConn->GetIndexInfo(Table));
  EXPECT_TRUE(Contains(Indexes, Index + ":" + Column + ":2:1"));
  EXPECT_EQ(FConn->GetAllFieldNames().at(Table)[0].Name, Column);
  for (const char* Probe : {"order_lines'; drop table order_lines; --", "x' or '1'='1",
                            "order_lines\"; delete from order_lines; --"}) {
    EXPECT_TRUE(FConn->GetFieldNames(Probe).empty()) << Probe;
    EXPECT_TRUE(FConn->GetIndexInfo(Probe).empty()) << Probe;
    FConn->GetTableNames(Probe);
  }
  EXPECT_TRUE(Contains(FConn->GetTableNames(), "order_lines"));
  EXPECT_TRUE(Contains(FConn->GetTableNames(), "select"));
}

} // namespace
