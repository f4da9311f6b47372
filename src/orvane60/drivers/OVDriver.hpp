// The database driver interface of the runtime package: one driver per server
// type (SQLite, PostgreSQL, MySQL), each giving connections that run statements and
// answer catalog questions. Only the driver folders talk to a client library;
// everything above works with the plain types declared here.
//
// Threading: a connection and its result sets belong to one thread at a time.
#pragma once

#include "orvane60/OVSqlParse.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace OVDriver {

// Errors a server or client library reports, with the server's own words, the
// SQL state where the server has one, and what the driver was doing.
class EDriverError : public std::runtime_error {
public:
  EDriverError(std::string Context, std::string ServerMessage, std::string SQLState = {},
               int ErrorCode = 0);

  const std::string& Context() const noexcept { return FContext; }
  const std::string& ServerMessage() const noexcept { return FServerMessage; }
  // Five-character SQL state (PostgreSQL); empty where the server has none.
  const std::string& SQLState() const noexcept { return FSQLState; }
  // The client library's numeric code (SQLite's extended result code); 0 if none.
  int ErrorCode() const noexcept { return FErrorCode; }

private:
  std::string FContext;
  std::string FServerMessage;
  std::string FSQLState;
  int FErrorCode;
};

// A value that cannot be converted to the asked type.
class EValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TValueKind { Null, Integer, Float, Text, Blob };

// A parameter or column value: null, 64-bit integer, double, UTF-8 text or a
// blob (bytes kept in a std::string).
class TValue {
public:
  TValue() = default;
  TValue(std::nullptr_t) {}
  TValue(int Value) : FData(std::int64_t{Value}) {}
  TValue(std::int64_t Value) : FData(Value) {}
  TValue(double Value) : FData(Value) {}
  TValue(std::string Value) : FData(std::move(Value)) {}
  TValue(std::string_view Value) : FData(std::string(Value)) {}
  TValue(const char* Value) : FData(std::string(Value)) {}
  // Booleans travel as integers 0 and 1, which both servers accept.
  TValue(bool Value) : FData(std::int64_t{Value ? 1 : 0}) {}

  static TValue Blob(std::string Bytes);

  TValueKind Kind() const noexcept;
  bool IsNull() const noexcept { return Kind() == TValueKind::Null; }

  // Null gives an empty string; floats give the shortest text that reads back
  // to the same double; blobs give their bytes.
  std::string AsString() const;
  // Text must hold a whole number (surrounding blanks allowed); a float must be
  // integral and in range. Null and blobs are errors.
  std::int64_t AsInteger() const;
  // Text must hold a number; null and blobs are errors.
  double AsFloat() const;
  // Non-zero numbers and the texts "1", "t", "true", "y", "yes" (any case) are true.
  bool AsBoolean() const;
  // The bytes of a blob or of a text; other kinds are errors.
  const std::string& AsBlob() const;

  bool operator==(const TValue& Other) const = default;

private:
  struct TBlobData {
    std::string Bytes;
    bool operator==(const TBlobData&) const = default;
  };
  std::variant<std::monostate, std::int64_t, double, std::string, TBlobData> FData;
};

using TValues = std::vector<TValue>;

// Kinds of column the runtime maps onto its field types.
enum class TDataType {
  Unknown,
  Boolean,
  SmallInt,
  Integer,
  LargeInt,
  Float,
  Numeric,
  String, // text of a declared maximum length (Size)
  Memo,   // text without a declared length
  Blob,
  Date,
  Time,
  DateTime
};

std::string_view DataTypeName(TDataType DataType);

struct TColumnInfo {
  std::string Name;
  std::string TypeName; // as the server declares it, e.g. "varchar(30)"
  TDataType DataType = TDataType::Unknown;
  int Size = 0;      // declared length of String columns, 0 if none
  int Precision = 0; // declared precision and scale of Numeric columns
  int Scale = 0;
  bool Nullable = true;
  // Where a result column comes from; empty for expressions. The table is named
  // as GetTableNames names it; GetFieldNames of a table of SQLite's main
  // database gives the table text as the call gave it (SQLite ignores its case).
  std::string OriginTable;
  std::string OriginColumn;
  // What the catalogue calls (GetFieldNames, GetAllFieldNames) know of a
  // table column. Generated: the server always computes the value (a
  // generated column, an identity column GENERATED ALWAYS), so no statement
  // may write it. AutoIncrement: the server assigns a value when none is
  // given (an identity column, a serial column, SQLite's INTEGER PRIMARY
  // KEY). HasDefault: the column has a default of any kind.
  bool Generated = false;
  bool AutoIncrement = false;
  bool HasDefault = false;
};

enum class TTableKind { Table, View, MaterializedView, ForeignTable, Virtual };

// A table or view as the catalogue stores it.
struct TTableRef {
  std::string Schema; // SQLite: "main", "temp" or an attached database
  std::string Name;
  // The name GetTableNames gives: Name alone in the default schema (SQLite's
  // main, PostgreSQL's current schema), else "Schema.Name". Two tables can
  // share it (a table "sales.orders" beside the table orders of schema
  // sales); Schema and Name never are ambiguous.
  std::string Display;
  TTableKind Kind = TTableKind::Table;
  // Where an unqualified name reaches the table: lower first; -1 when an
  // unqualified name never does (a schema off PostgreSQL's search path).
  int SearchOrder = -1;
};

// "table", "view", "materialized view", "foreign table", "virtual table".
std::string_view TableKindName(TTableKind Kind);

// Bits of TIndexColumn::IndexType.
constexpr int itNonUnique = 1;
constexpr int itUnique = 2;
constexpr int itPrimary = 4;

struct TIndexColumn {
  std::string IndexName;
  // Empty for an expression inside an index; such an index never counts as
  // unique, since its columns alone do not identify a row.
  std::string ColumnName;
  int IndexType = 0; // itPrimary | itUnique, itUnique, or itNonUnique
  int Position = 0;  // 1-based place of the column in its index
};

// A table with what the catalogue says of it (TConnection::DescribeTable).
struct TTableDescription {
  TTableRef Table;
  std::vector<TColumnInfo> Columns;
  std::vector<TIndexColumn> Indexes;
};

// Marks every index that holds an expression (a column with no name) as
// non-unique: its columns alone cannot serve as a key. For the drivers'
// GetIndexInfo.
void DowngradeExpressionIndexes(std::vector<TIndexColumn>& Columns);

enum class TParamDirection { Input, Output, InputOutput, Result };

struct TProcParam {
  std::string Name;
  TParamDirection Direction = TParamDirection::Input;
  std::string TypeName;
  TDataType DataType = TDataType::Unknown;
};

// Rows of one statement. Values are read from the current row, which Next()
// moves to; the set starts before its first row.
class TResultSet {
public:
  virtual ~TResultSet() = default;
  virtual int ColumnCount() const = 0;
  virtual const std::string& ColumnName(int Index) const = 0;
  // Full description; may ask the server's catalog once for all columns.
  virtual const TColumnInfo& Column(int Index) = 0;
  virtual bool Next() = 0;
  virtual bool IsNull(int Index) const = 0;
  virtual TValue Value(int Index) const = 0;
  // Index of the column of that name (case-insensitive), or -1.
  int FindColumn(std::string_view Name) const;
};

class TDriver;

using TTableColumns = std::map<std::string, std::vector<TColumnInfo>>;
using TTableIndexes = std::map<std::string, std::vector<TIndexColumn>>;

// Table and procedure names travel as the catalog calls return them: tables of
// the default schema unqualified, others as "schema.table". A table name given
// to a catalog call is read first as SQL writes a name (see NameReadings): a
// bare part as the server folds it, a quoted part exactly, a dot between
// parts only outside quotes. Only when that reading names no table is the
// text taken as a catalogue name: as written, then split at a dot.
class TConnection {
public:
  virtual ~TConnection() = default;
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  TDriver& Driver() const noexcept { return FDriver; }
  // Placeholder text of the Index-th (0-based) positional parameter.
  std::string PlaceholderFor(int Index) const;

  // One statement; returns the number of rows it changed.
  virtual std::int64_t Execute(std::string_view SQL, const TValues& Params = {}) = 0;
  // Several statements separated by semicolons, without parameters.
  virtual void ExecuteScript(std::string_view SQL) = 0;
  virtual std::unique_ptr<TResultSet> Query(std::string_view SQL, const TValues& Params = {}) = 0;
  // The result columns of a statement, without running it.
  virtual std::vector<TColumnInfo> Describe(std::string_view SQL) = 0;

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() = 0;

  // Catalog. Names reach the server as bound parameters or hexadecimal literals.
  // SQLite: the connection's schemas (main, temp once used, attached ones);
  // PostgreSQL: the server's databases that accept connections.
  virtual std::vector<std::string> GetDatabaseNames() = 0;
  // The owners that qualify table names: SQLite's schemas, PostgreSQL's
  // schemas other than the system ones.
  virtual std::vector<std::string> GetSchemaNames() = 0;
  // Tables and views in order of name; Pattern is a LIKE pattern matched
  // without regard to case ('\' escapes), empty for all.
  virtual std::vector<std::string> GetTableNames(std::string_view Pattern = {},
                                                 bool SystemTables = false) = 0;
  virtual std::vector<std::string> GetStoredProcNames() = 0;
  // Columns in table order; empty when there is no such table.
  virtual std::vector<TColumnInfo> GetFieldNames(std::string_view Table) = 0;
  // The primary key first, then the other indexes in order of creation, each
  // in column order; empty when there is no such table.
  virtual std::vector<TIndexColumn> GetIndexInfo(std::string_view Table) = 0;
  // Parameters in declaration order, a function's result first; empty when
  // there is no such procedure.
  virtual std::vector<TProcParam> GetProcParams(std::string_view Proc) = 0;
  // The tables and views of GetTableNames, in its order, with what the
  // catalogue stores of each.
  virtual std::vector<TTableRef> GetTables(bool SystemTables = false) = 0;
  // The table or view a table text designates (read as for GetFieldNames),
  // or nothing.
  virtual std::optional<TTableRef> FindTable(std::string_view Table) = 0;
  // The table FindTable finds, with its columns and index columns as
  // GetFieldNames and GetIndexInfo give them, or nothing. By default three
  // questions, the last two by the found table's exact name; a server driver
  // may ask them in one exchange.
  virtual std::optional<TTableDescription> DescribeTable(std::string_view Table);

  // Whether the server reads Name as itself only in identifier quotes: a
  // name it would fold or could not read bare (PostgreSQL: anything but
  // lower-case letters, digits, '_' and '$'; SQLite: other characters than
  // letters, digits, '_' and '$'), one that starts with a digit or '$', or
  // one of the server's keywords.
  virtual bool NeedsQuotes(std::string_view Name) = 0;
  // The comparison that is true when both sides are equal or both are null
  // (" is not distinct from ", " is ", " <=> "), blanks around it.
  virtual std::string_view NullSafeEquals() const;
  // The quote character names are written in for this session (MySQL: the
  // backtick, or '"' when the session runs with ANSI_QUOTES).
  virtual char IdentifierQuote() const;
  // The rules this session reads SQL by: the driver's, unless the session's
  // settings change them (MySQL in ANSI_QUOTES mode reads "x" as a name).
  virtual OVSqlParse::TSqlDialect SessionDialect() const;
  // Name in the session's identifier quotes, quote characters inside doubled.
  std::string QuoteIdentifier(std::string_view Name) const;
  // Whether table names compare exactly on this server, else in any letter
  // case (MySQL: as lower_case_table_names says).
  virtual bool ExactTableNames() const;
  // Whether a stored procedure is a function (called in a select) rather
  // than a procedure (called with call); true when the server cannot tell.
  virtual bool IsFunction(std::string_view Proc) { return true; }
  // Whether INSERT and UPDATE take a RETURNING clause.
  virtual bool SupportsReturning() = 0;

  // Checks statements without running them: each is prepared and, where the
  // server can, planned, so that a missing table or column, a value that
  // cannot go where it is put and a missing privilege show. SQL[I] holds
  // ParamCounts[I] placeholders as PlaceholderFor writes them. One answer per
  // statement: "" when it passed, else the server's message. PostgreSQL
  // sends them all in one pipeline.
  virtual std::vector<std::string> CheckStatements(const std::vector<std::string>& SQL,
                                                   const std::vector<int>& ParamCounts) = 0;
  // The first row of each query, or why it failed; PostgreSQL sends them all
  // in one pipeline.
  struct TFirstRow {
    std::string Error;
    bool Found = false;
    std::vector<std::string> Columns;
    TValues Values;
  };
  virtual std::vector<TFirstRow> FirstRows(const std::vector<std::string>& Queries);
  // For each table, a condition on its rows (the row named by Alias) that
  // holds for a row no foreign key refers to, so that deleting it touches
  // no other table; "" where no key refers to the table (SQLite enforces
  // none unless told to). One catalogue question for all.
  virtual std::vector<std::string> DeletableRowConditions(const std::vector<TTableRef>& Tables,
                                                          std::string_view Alias) {
    return std::vector<std::string>(Tables.size());
  }
  // False once the connection to the server is lost.
  virtual bool Alive() { return true; }

  // The same for every table at once, one query per kind, keyed by the names
  // GetTableNames gives (system tables excluded). Tables without indexes are
  // absent from GetAllIndexInfo. A view that cannot be read (a SQLite view
  // over a dropped table) is absent from GetAllFieldNames; its own
  // GetFieldNames reports the error.
  virtual TTableColumns GetAllFieldNames() = 0;
  virtual TTableIndexes GetAllIndexInfo() = 0;

  virtual std::string ServerVersion() = 0;

protected:
  explicit TConnection(TDriver& Driver) : FDriver(Driver) {}

private:
  TDriver& FDriver;
};

struct TConnectParams {
  // SQLite: the database file path (or ":memory:"). PostgreSQL: a conninfo
  // string or a postgresql:// URI.
  std::string RemoteDatabase;
  // Override what RemoteDatabase says, when not empty.
  std::string UserName;
  std::string Password;
  // Driver-specific settings (name, value); names are case-insensitive.
  std::vector<std::pair<std::string, std::string>> Extra;
};

// The dialect of a server type; its rules are OVSqlParse::DialectRules.
using TDialect = OVSqlParse::TSqlDialect;

class TDriver {
public:
  virtual ~TDriver() = default;
  virtual std::string_view ServerTypeName() const = 0;
  virtual TDialect Dialect() const = 0;
  virtual std::unique_ptr<TConnection> Connect(const TConnectParams& Params) = 0;

  const OVSqlParse::TDialectRules& Rules() const { return OVSqlParse::DialectRules(Dialect()); }
  char IdentifierQuoteChar() const { return Rules().QuoteOpen; }
  virtual bool SupportsObjectOwners() const = 0;
  virtual bool SupportsStoredProcs() const = 0;
  virtual std::string PlaceholderFor(int Index) const = 0;
  // Name in identifier quotes, quote characters inside doubled.
  std::string QuoteIdentifier(std::string_view Name) const;

  // Checks a connection URI of this server type and turns it into parameters.
  virtual TConnectParams ParseURI(std::string_view URI) const = 0;
};

// How long a connection waits for its server, in seconds: to connect, and
// for any sign of life while a statement runs (PostgreSQL also tells the
// server to give up a statement after as long). 0 waits without limit; 30
// unless set. Connections made afterwards take the new value. A wait also
// ends at Ctrl-C (SysUtils::InstallInterruptHandler): the statement is
// cancelled on the server and SysUtils::EInterrupted raised.
void SetServerTimeout(int Seconds);
int ServerTimeout() noexcept;

// The drivers, SQLite first, in the order of the server types.
const std::vector<TDriver*>& Drivers();
// Case-insensitive; nullptr when no driver has that name.
TDriver* FindDriver(std::string_view ServerTypeName);

struct TConnectionURI {
  TDriver* Driver = nullptr;
  TConnectParams Params;
};

// "sqlite:PATH" (also "sqlite://PATH") and PostgreSQL URIs
// "postgresql://user@host:port/db" or "postgres://..." (with "?host=/socket/dir"
// for a Unix socket). Anything else is an EDriverError naming the URI.
TConnectionURI ParseConnectionURI(std::string_view URI);

// Helpers the drivers share.
bool SameText(std::string_view A, std::string_view B) noexcept;
std::string LowerCase(std::string_view Text);

// One way to read a table text: a schema (absent for an unqualified name)
// and a name. Exact: both are the names as the catalogue stores them (read
// as SQL); otherwise they are the text's own spelling.
struct TNameReading {
  std::optional<std::string> Schema;
  std::string Name;
  bool Exact = false;
};
// Ways to read a table text, in order: as SQL writes a name in the dialect
// (one part, or schema and name, or catalogue, schema and name), when the
// text is one; then as a catalogue name: the whole text, then split into
// schema and name at each dot from the first on.
std::vector<TNameReading> NameReadings(std::string_view Text, TDialect Dialect);
// Name as SQL writes it: in identifier quotes (quotes inside doubled) when
// Quote is set or the connection's server needs them, else as it is.
std::string WriteName(TConnection& Connection, std::string_view Name, bool Quote);
// The table as SQL writes it: its schema, a dot and its name where the
// catalogue's display name is qualified or Qualified asks for it, else
// its name; each part through WriteName.
std::string WriteTableName(TConnection& Connection, const TTableRef& Table, bool Quote,
                           bool Qualified = false);
// Text (a message, a caption, a connection URI or keyword string) with every
// password it may hold hidden: the password of a URI's user part
// (scheme://user:PASSWORD@host, whatever the scheme, escapes and all) and
// the value of a password or sslpassword keyword (key=value in a keyword
// string or a URI's query; blanks around '=', quoted values and %-escaped
// keys too) become "***". Remove leaves them out instead (user@host, the
// keyword gone whole), for a text that is kept and may be used again. Every
// EDriverError's text has been through here.
enum class TPasswordMask { Hide, Remove };
std::string MaskPasswords(std::string_view Text, TPasswordMask How = TPasswordMask::Hide);
// Statement text shortened for an error message.
std::string SQLExcerpt(std::string_view SQL);

} // namespace OVDriver
