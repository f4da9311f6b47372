#include "orvane60/drivers/mysql/OVMySQLDriver.hpp"

#include "orvane60/drivers/mysql/OVMySQLLib.hpp"
#include "orvane60/drivers/mysql/OVMySQLWait.hpp"
#include "rtl/ScopeGuard.hpp"
#include "rtl/StrUtils.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

namespace OVDriver::OVMySQL {

namespace {

using Lib::Api;

// Client errors that mean the connection is gone.
constexpr unsigned ServerGone = 2006;
constexpr unsigned ServerLost = 2013;
constexpr unsigned BinaryCharset = 63;

const char* const SystemSchemas = "'information_schema', 'mysql', 'performance_schema', 'sys'";

// Reserved words of MySQL 8 and MariaDB 10/11: a name among them is quoted.
// Keywords that may stand bare as names (name, status, date, ...) are not.
// Sorted when the program is built and searched in place: asking costs no
// allocation, and no table is built at run time.
constexpr auto ReservedWords = [] {
  std::array<std::string_view, 279> Words = {
      "accessible",
      "add",
      "all",
      "alter",
      "analyze",
      "and",
      "as",
      "asc",
      "asensitive",
      "before",
      "between",
      "bigint",
      "binary",
      "blob",
      "both",
      "by",
      "call",
      "cascade",
      "case",
      "change",
      "char",
      "character",
      "check",
      "collate",
      "column",
      "condition",
      "constraint",
      "continue",
      "convert",
      "create",
      "cross",
      "cube",
      "cume_dist",
      "current_date",
      "current_role",
      "current_time",
      "current_timestamp",
      "current_user",
      "cursor",
      "database",
      "databases",
      "day_hour",
      "day_microsecond",
      "day_minute",
      "day_second",
      "dec",
      "decimal",
      "declare",
      "default",
      "delayed",
      "delete",
      "delete_domain_id",
      "dense_rank",
      "desc",
      "describe",
      "deterministic",
      "distinct",
      "distinctrow",
      "div",
      "do_domain_ids",
      "double",
      "drop",
      "dual",
      "each",
      "else",
      "elseif",
      "empty",
      "enclosed",
      "escaped",
      "except",
      "exists",
      "exit",
      "explain",
      "false",
      "fetch",
      "first_value",
      "float",
      "float4",
      "float8",
      "for",
      "force",
      "foreign",
      "from",
      "fulltext",
      "function",
      "general",
      "generated",
      "get",
      "grant",
      "group",
      "grouping",
      "groups",
      "having",
      "high_priority",
      "hour_microsecond",
      "hour_minute",
      "hour_second",
      "if",
      "ignore",
      "ignore_domain_ids",
      "ignore_server_ids",
      "in",
      "index",
      "infile",
      "inner",
      "inout",
      "insensitive",
      "insert",
      "int",
      "int1",
      "int2",
      "int3",
      "int4",
      "int8",
      "integer",
      "intersect",
      "interval",
      "into",
      "io_after_gtids",
      "io_before_gtids",
      "is",
      "iterate",
      "join",
      "json_table",
      "key",
      "keys",
      "kill",
      "lag",
      "last_value",
      "lateral",
      "lead",
      "leading",
      "leave",
      "left",
      "like",
      "limit",
      "linear",
      "lines",
      "load",
      "localtime",
      "localtimestamp",
      "lock",
      "long",
      "longblob",
      "longtext",
      "loop",
      "low_priority",
      "master_bind",
      "master_heartbeat_period",
      "master_ssl_verify_server_cert",
      "match",
      "maxvalue",
      "mediumblob",
      "mediumint",
      "mediumtext",
      "middleint",
      "minute_microsecond",
      "minute_second",
      "mod",
      "modifies",
      "natural",
      "not",
      "no_write_to_binlog",
      "nth_value",
      "ntile",
      "null",
      "numeric",
      "of",
      "offset",
      "on",
      "optimize",
      "optimizer_costs",
      "option",
      "optionally",
      "or",
      "order",
      "out",
      "outer",
      "outfile",
      "over",
      "page_checksum",
      "parse_vcol_expr",
      "partition",
      "percent_rank",
      "position",
      "precision",
      "primary",
      "procedure",
      "purge",
      "range",
      "rank",
      "read",
      "reads",
      "read_write",
      "real",
      "recursive",
      "ref_system_id",
      "references",
      "regexp",
      "release",
      "rename",
      "repeat",
      "replace",
      "require",
      "resignal",
      "restrict",
      "return",
      "returning",
      "revoke",
      "right",
      "rlike",
      "row",
      "row_number",
      "rows",
      "schema",
      "schemas",
      "second_microsecond",
      "select",
      "sensitive",
      "separator",
      "set",
      "show",
      "signal",
      "slow",
      "smallint",
      "spatial",
      "specific",
      "sql",
      "sqlexception",
      "sqlstate",
      "sqlwarning",
      "sql_big_result",
      "sql_calc_found_rows",
      "sql_small_result",
      "ssl",
      "starting",
      "stats_auto_recalc",
      "stats_persistent",
      "stats_sample_pages",
      "stored",
      "straight_join",
      "system",
      "table",
      "terminated",
      "then",
      "tinyblob",
      "tinyint",
      "tinytext",
      "to",
      "trailing",
      "trigger",
      "true",
      "undo",
      "union",
      "unique",
      "unlock",
      "unsigned",
      "update",
      "usage",
      "use",
      "using",
      "utc_date",
      "utc_time",
      "utc_timestamp",
      "values",
      "varbinary",
      "varchar",
      "varcharacter",
      "varying",
      "virtual",
      "when",
      "where",
      "while",
      "window",
      "with",
      "write",
      "xor",
      "year_month",
      "zerofill",
  };
  std::sort(Words.begin(), Words.end());
  return Words;
}();
static_assert(std::adjacent_find(ReservedWords.begin(), ReservedWords.end()) == ReservedWords.end(),
              "a reserved word is listed twice");

bool IsReservedWord(std::string_view LowerCaseName) {
  return std::binary_search(ReservedWords.begin(), ReservedWords.end(), LowerCaseName);
}

[[noreturn]] void Fail(MYSQL* Conn, const std::string& Context) {
  const unsigned Code = Api().mysql_errno(Conn);
  throw EDriverError(Context, Api().mysql_error(Conn), Api().mysql_sqlstate(Conn),
                     static_cast<int>(Code));
}

[[noreturn]] void FailStmt(MYSQL_STMT* Stmt, const std::string& Context) {
  throw EDriverError(Context, Api().mysql_stmt_error(Stmt), Api().mysql_stmt_sqlstate(Stmt),
                     static_cast<int>(Api().mysql_stmt_errno(Stmt)));
}

// Bytes a character takes at most in a character set, for turning a
// column's length in bytes into characters.
unsigned MaxBytesPerChar(unsigned Charset) {
  if (Charset == 45 || Charset == 46 || (Charset >= 224 && Charset <= 247) || Charset >= 255)
    return 4; // utf8mb4
  if (Charset == 33 || Charset == 83 || (Charset >= 192 && Charset <= 215))
    return 3; // utf8mb3
  return 1;
}

// A column of a result or a described statement, from its field.
TColumnInfo ColumnOf(const MYSQL_FIELD& F, const std::string& CurrentDb) {
  TColumnInfo C;
  C.Name.assign(F.name, F.name_length);
  C.Nullable = !(F.flags & NOT_NULL_FLAG);
  if (F.org_table && F.org_table_length > 0 && F.org_name && F.org_name_length > 0) {
    const std::string Db = F.db ? std::string(F.db, F.db_length) : std::string();
    const std::string Table(F.org_table, F.org_table_length);
    C.OriginTable = Db.empty() || Db == CurrentDb ? Table : Db + "." + Table;
    C.OriginColumn.assign(F.org_name, F.org_name_length);
  }
  C.AutoIncrement = (F.flags & AUTO_INCREMENT_FLAG) != 0;
  const bool Binary = F.charsetnr == BinaryCharset;
  switch (F.type) {
  case MYSQL_TYPE_TINY:
    C.DataType = F.length == 1 ? TDataType::Boolean : TDataType::SmallInt;
    C.TypeName = "tinyint";
    break;
  case MYSQL_TYPE_SHORT:
  case MYSQL_TYPE_YEAR:
    C.DataType = TDataType::SmallInt;
    C.TypeName = F.type == MYSQL_TYPE_YEAR ? "year" : "smallint";
    break;
  case MYSQL_TYPE_INT24:
  case MYSQL_TYPE_LONG:
    C.DataType = (F.flags & UNSIGNED_FLAG) && F.type == MYSQL_TYPE_LONG ? TDataType::LargeInt
                                                                        : TDataType::Integer;
    C.TypeName = F.type == MYSQL_TYPE_LONG ? "int" : "mediumint";
    break;
  case MYSQL_TYPE_LONGLONG:
  case MYSQL_TYPE_BIT:
    C.DataType = TDataType::LargeInt;
    C.TypeName = F.type == MYSQL_TYPE_BIT ? "bit" : "bigint";
    break;
  case MYSQL_TYPE_FLOAT:
  case MYSQL_TYPE_DOUBLE:
    C.DataType = TDataType::Float;
    C.TypeName = F.type == MYSQL_TYPE_FLOAT ? "float" : "double";
    break;
  case MYSQL_TYPE_DECIMAL:
  case MYSQL_TYPE_NEWDECIMAL:
    C.DataType = TDataType::Numeric;
    C.Scale = static_cast<int>(F.decimals);
    C.Precision =
        static_cast<int>(F.length) - (F.decimals > 0 ? 1 : 0) - ((F.flags & UNSIGNED_FLAG) ? 0 : 1);
    C.TypeName = "decimal(" + std::to_string(C.Precision) + "," + std::to_string(C.Scale) + ")";
    break;
  case MYSQL_TYPE_DATE:
  case MYSQL_TYPE_NEWDATE:
    C.DataType = TDataType::Date;
    C.TypeName = "date";
    break;
  case MYSQL_TYPE_TIME:
    C.DataType = TDataType::Time;
    C.TypeName = "time";
    break;
  case MYSQL_TYPE_DATETIME:
  case MYSQL_TYPE_TIMESTAMP:
    C.DataType = TDataType::DateTime;
    C.TypeName = F.type == MYSQL_TYPE_DATETIME ? "datetime" : "timestamp";
    break;
  case MYSQL_TYPE_STRING:
  case MYSQL_TYPE_VAR_STRING:
  case MYSQL_TYPE_VARCHAR:
    if (Binary) {
      C.DataType = TDataType::Blob;
      C.TypeName = "varbinary";
    } else {
      C.DataType = TDataType::String;
      C.Size = static_cast<int>(F.length / MaxBytesPerChar(F.charsetnr));
      C.TypeName = "varchar(" + std::to_string(C.Size) + ")";
    }
    break;
  case MYSQL_TYPE_TINY_BLOB:
  case MYSQL_TYPE_MEDIUM_BLOB:
  case MYSQL_TYPE_LONG_BLOB:
  case MYSQL_TYPE_BLOB:
    C.DataType = Binary ? TDataType::Blob : TDataType::Memo;
    C.TypeName = Binary ? "blob" : "text";
    break;
  default:
    C.DataType = TDataType::Memo;
    C.TypeName = "text";
  }
  return C;
}

// Whether Text holds Part, letters compared in any case (Part in lower case).
bool HasNoCase(std::string_view Text, std::string_view Part) {
  return std::search(Text.begin(), Text.end(), Part.begin(), Part.end(), [](char A, char B) {
           return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
         }) != Text.end();
}

bool StartsNoCase(std::string_view Text, std::string_view Start) {
  return Text.size() >= Start.size() && HasNoCase(Text.substr(0, Start.size()), Start);
}

// A column of the catalogue by its type's name in lower case (T) and its
// declared type (COLUMN_TYPE). Asked for every column of every table.
TDataType LowerCaseType(std::string_view T, std::string_view ColumnType) {
  if (T == "tinyint")
    return StartsNoCase(ColumnType, "tinyint(1)") ? TDataType::Boolean : TDataType::SmallInt;
  if (T == "smallint" || T == "year")
    return TDataType::SmallInt;
  if (T == "mediumint" || T == "int" || T == "integer")
    return HasNoCase(ColumnType, "unsigned") && T != "mediumint" ? TDataType::LargeInt
                                                                 : TDataType::Integer;
  if (T == "bigint" || T == "bit")
    return TDataType::LargeInt;
  if (T == "float" || T == "double" || T == "real")
    return TDataType::Float;
  if (T == "decimal" || T == "numeric")
    return TDataType::Numeric;
  if (T == "char" || T == "varchar" || T == "enum" || T == "set")
    return TDataType::String;
  if (T == "binary" || T == "varbinary" || T.find("blob") != std::string_view::npos)
    return TDataType::Blob;
  if (T == "date")
    return TDataType::Date;
  if (T == "time")
    return TDataType::Time;
  if (T == "datetime" || T == "timestamp")
    return TDataType::DateTime;
  return TDataType::Memo;
}

// A column of the catalogue (information_schema.COLUMNS).
TDataType CatalogType(std::string_view DataType, std::string_view ColumnType) {
  return LowerCaseType(LowerCase(DataType), ColumnType);
}

// Rows read whole from the server: column descriptions and text values.
struct TRows {
  std::vector<TColumnInfo> Columns;
  std::vector<enum_field_types> Types;
  std::vector<bool> Binary;
  std::vector<std::vector<std::optional<std::string>>> Data;
  std::int64_t Affected = 0;
};

// A cell of a row: its text, or nothing for null.
using TCell = std::optional<std::string_view>;

// A row of a text result as the client library holds it.
struct TRowView {
  MYSQL_ROW Row;
  const unsigned long* Lengths;
  TCell operator[](std::size_t I) const {
    if (!Row[I])
      return std::nullopt;
    return std::string_view(Row[I], Lengths[I]);
  }
};

// A row of TRows, read the same way.
struct TStoredRowView {
  const std::vector<std::optional<std::string>>& Row;
  TCell operator[](std::size_t I) const {
    if (!Row[I])
      return std::nullopt;
    return std::string_view(*Row[I]);
  }
};

int Number(std::string_view Text) {
  int N = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), N);
  return N;
}

// Characters of UTF-8 text.
int Characters(std::string_view Text) {
  int N = 0;
  for (const char C : Text)
    N += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  return N;
}

// What a column's declared type (COLUMN_TYPE: "varchar(20)",
// "decimal(10,2) unsigned", "enum('a','it''s')") says: the type's name and
// the numbers in its parentheses; for enum and set, the longest value the
// column can hold in characters, as CHARACTER_MAXIMUM_LENGTH gives it.
struct TDeclaredType {
  std::string Name;
  int First = 0, Second = 0;
  int Width = 0;
};

TDeclaredType ReadDeclaredType(std::string_view Type) {
  TDeclaredType T;
  // Read for every column of every table: the name up to '(' or a blank,
  // in lower case, without a search for either.
  std::size_t End = 0;
  while (End < Type.size() && Type[End] != '(' && Type[End] != ' ')
    ++End;
  T.Name.assign(Type.data(), End);
  for (char& C : T.Name)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  if (End == Type.size() || Type[End] != '(')
    return T;
  const std::string_view Inside = Type.substr(End + 1);
  if (T.Name != "enum" && T.Name != "set") {
    const std::size_t Comma = Inside.find(',');
    T.First = Number(Inside);
    if (Comma != std::string_view::npos && Comma < Inside.find(')'))
      T.Second = Number(Inside.substr(Comma + 1));
    return T;
  }
  // Quoted values, a quote inside doubled, separated by commas.
  int Longest = 0, Total = 0, Count = 0;
  for (std::size_t I = 0; I < Inside.size() && Inside[I] == '\'';) {
    std::string Value;
    std::size_t J = I + 1;
    for (; J < Inside.size(); ++J) {
      if (Inside[J] == '\'') {
        if (J + 1 < Inside.size() && Inside[J + 1] == '\'') {
          Value += '\'';
          ++J;
          continue;
        }
        break;
      }
      Value += Inside[J];
    }
    const int Length = Characters(Value);
    Longest = std::max(Longest, Length);
    Total += Length;
    ++Count;
    I = J + 1;
    if (I < Inside.size() && Inside[I] == ',')
      ++I;
  }
  // A set holds any of its values, separated by commas.
  T.Width = T.Name == "enum" ? Longest : Total + std::max(Count - 1, 0);
  return T;
}

// The placeholders of a statement as every reading of it finds them: each
// '?' outside backtick names. Nothing when the statement holds what the
// session's mode or the server's character set decides how to read (a
// string, a double quote, a backslash, a comment, a byte past ASCII).
std::optional<unsigned long> PlainPlaceholders(std::string_view SQL) {
  unsigned long Count = 0;
  bool InName = false;
  for (std::size_t I = 0; I < SQL.size(); ++I) {
    const char C = SQL[I];
    const char Next = I + 1 < SQL.size() ? SQL[I + 1] : '\0';
    if (static_cast<unsigned char>(C) >= 0x80)
      return std::nullopt;
    if (C == '`')
      InName = !InName;
    else if (InName)
      continue;
    else if (C == '\'' || C == '"' || C == '\\' || C == '#' || (C == '-' && Next == '-') ||
             (C == '/' && Next == '*'))
      return std::nullopt;
    else if (C == '?')
      ++Count;
  }
  if (InName)
    return std::nullopt;
  return Count;
}

std::int64_t ToInteger(std::string_view Text) {
  std::int64_t Result = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Result);
  if (Error != std::errc() || End != Text.data() + Text.size()) {
    // An unsigned bigint past the signed range: its text is kept.
    throw EValueError("not a 64-bit integer: " + std::string(Text));
  }
  return Result;
}

TValue ValueOf(const TRows& Rows, std::size_t Row, std::size_t Col) {
  const std::optional<std::string>& Cell = Rows.Data[Row][Col];
  if (!Cell)
    return TValue();
  switch (Rows.Types[Col]) {
  case MYSQL_TYPE_TINY:
  case MYSQL_TYPE_SHORT:
  case MYSQL_TYPE_INT24:
  case MYSQL_TYPE_LONG:
  case MYSQL_TYPE_LONGLONG:
  case MYSQL_TYPE_YEAR:
    try {
      return TValue(ToInteger(*Cell));
    } catch (const EValueError&) {
      return TValue(*Cell);
    }
  case MYSQL_TYPE_FLOAT:
  case MYSQL_TYPE_DOUBLE: {
    double D = 0;
    std::from_chars(Cell->data(), Cell->data() + Cell->size(), D);
    return TValue(D);
  }
  case MYSQL_TYPE_BIT: {
    // Bits come as bytes, most significant first.
    std::int64_t V = 0;
    for (const char C : *Cell)
      V = (V << 8) | static_cast<unsigned char>(C);
    return TValue(V);
  }
  default:
    if (Rows.Binary[Col])
      return TValue::Blob(*Cell);
    return TValue(*Cell);
  }
}

class TMySQLResultSet final : public TResultSet {
public:
  explicit TMySQLResultSet(TRows Rows) : FRows(std::move(Rows)) {}

  int ColumnCount() const override { return static_cast<int>(FRows.Columns.size()); }
  const std::string& ColumnName(int Index) const override {
    return FRows.Columns[Check(Index)].Name;
  }
  const TColumnInfo& Column(int Index) override { return FRows.Columns[Check(Index)]; }
  bool Next() override {
    if (FRow + 1 >= static_cast<std::ptrdiff_t>(FRows.Data.size())) {
      FRow = static_cast<std::ptrdiff_t>(FRows.Data.size());
      return false;
    }
    ++FRow;
    return true;
  }
  bool IsNull(int Index) const override {
    return !FRows.Data[RowIndex()][Check(Index)].has_value();
  }
  TValue Value(int Index) const override { return ValueOf(FRows, RowIndex(), Check(Index)); }

private:
  std::size_t Check(int Index) const {
    if (Index < 0 || Index >= ColumnCount())
      throw EDriverError("Reading a result column", "no column " + std::to_string(Index) +
                                                        " in a result of " +
                                                        std::to_string(ColumnCount()));
    return static_cast<std::size_t>(Index);
  }
  std::size_t RowIndex() const {
    if (FRow < 0 || FRow >= static_cast<std::ptrdiff_t>(FRows.Data.size()))
      throw EDriverError("Reading a result row", "there is no current row");
    return static_cast<std::size_t>(FRow);
  }

  TRows FRows;
  std::ptrdiff_t FRow = -1;
};

// A prepared statement, closed when it goes.
struct TStmt {
  MYSQL_STMT* Stmt = nullptr;
  ~TStmt() {
    if (Stmt)
      Api().mysql_stmt_close(Stmt);
  }
};

// Parameter buffers that live as long as the bind array points at them.
struct TParamBinds {
  std::vector<MYSQL_BIND> Binds;
  std::vector<std::int64_t> Ints;
  std::vector<double> Floats;
  std::vector<unsigned long> Lengths;

  explicit TParamBinds(const TValues& Params)
      : Binds(Params.size()), Ints(Params.size()), Floats(Params.size()), Lengths(Params.size()) {
    for (std::size_t I = 0; I < Params.size(); ++I) {
      MYSQL_BIND& B = Binds[I];
      std::memset(&B, 0, sizeof B);
      const TValue& V = Params[I];
      switch (V.Kind()) {
      case TValueKind::Null:
        B.buffer_type = MYSQL_TYPE_NULL;
        break;
      case TValueKind::Integer:
        Ints[I] = V.AsInteger();
        B.buffer_type = MYSQL_TYPE_LONGLONG;
        B.buffer = &Ints[I];
        break;
      case TValueKind::Float:
        Floats[I] = V.AsFloat();
        B.buffer_type = MYSQL_TYPE_DOUBLE;
        B.buffer = &Floats[I];
        break;
      case TValueKind::Text:
      case TValueKind::Blob: {
        const std::string& Bytes = V.AsBlob();
        B.buffer_type = V.Kind() == TValueKind::Blob ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        B.buffer = const_cast<char*>(Bytes.data());
        Lengths[I] = static_cast<unsigned long>(Bytes.size());
        B.buffer_length = Lengths[I];
        B.length = &Lengths[I];
        break;
      }
      }
    }
  }
};

// The parts of a connection text.
struct TTarget {
  std::string Host, Socket, Database, User, Password;
  unsigned Port = 0;
};

std::string PercentDecode(std::string_view Text, std::string_view Whole) {
  std::string Out;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '%') {
      unsigned Value = 0;
      if (I + 2 >= Text.size() + 0 ||
          std::from_chars(Text.data() + I + 1, Text.data() + I + 3, Value, 16).ptr !=
              Text.data() + I + 3)
        throw EDriverError("Cannot read the connection URI \"" + MaskPasswords(Whole) + "\"",
                           "a '%' must be followed by two hexadecimal digits");
      Out += static_cast<char>(Value);
      I += 2;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

unsigned ParsePort(std::string_view Text, std::string_view Whole) {
  unsigned Port = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Port);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Port == 0 ||
      Port > 65535)
    throw EDriverError("Cannot read the MySQL connection \"" + MaskPasswords(Whole) + "\"",
                       "the port \"" + std::string(Text) + "\" is no number from 1 to 65535");
  return Port;
}

// mysql://user:password@host:port/database?socket=/path (also mariadb://).
TTarget ParseURIText(std::string_view URI) {
  TTarget T;
  const auto Scheme = URI.find("://");
  std::string_view Rest = URI.substr(Scheme + 3);
  std::string_view Query;
  if (const auto Q = Rest.find('?'); Q != std::string_view::npos) {
    Query = Rest.substr(Q + 1);
    Rest = Rest.substr(0, Q);
  }
  std::string_view Authority = Rest;
  if (const auto Slash = Rest.find('/'); Slash != std::string_view::npos) {
    Authority = Rest.substr(0, Slash);
    T.Database = PercentDecode(Rest.substr(Slash + 1), URI);
  }
  if (const auto At = Authority.rfind('@'); At != std::string_view::npos) {
    const std::string_view UserInfo = Authority.substr(0, At);
    Authority = Authority.substr(At + 1);
    const auto Colon = UserInfo.find(':');
    T.User = PercentDecode(UserInfo.substr(0, Colon), URI);
    if (Colon != std::string_view::npos)
      T.Password = PercentDecode(UserInfo.substr(Colon + 1), URI);
  }
  if (const auto Colon = Authority.rfind(':');
      Colon != std::string_view::npos && Authority.find(']') == std::string_view::npos) {
    T.Port = ParsePort(Authority.substr(Colon + 1), URI);
    Authority = Authority.substr(0, Colon);
  } else if (Authority.size() > 2 && Authority.front() == '[') {
    const auto Close = Authority.find(']');
    if (Close + 1 < Authority.size() && Authority[Close + 1] == ':')
      T.Port = ParsePort(Authority.substr(Close + 2), URI);
    Authority = Authority.substr(1, Close - 1);
  }
  T.Host = PercentDecode(Authority, URI);
  while (!Query.empty()) {
    const auto Amp = Query.find('&');
    const std::string_view Pair = Query.substr(0, Amp);
    Query = Amp == std::string_view::npos ? std::string_view() : Query.substr(Amp + 1);
    const auto Eq = Pair.find('=');
    const std::string Key = LowerCase(Pair.substr(0, Eq));
    const std::string Value =
        Eq == std::string_view::npos ? std::string() : PercentDecode(Pair.substr(Eq + 1), URI);
    if (Key == "socket")
      T.Socket = Value;
    else if (Key == "port")
      T.Port = ParsePort(Value, URI);
    else if (Key == "user")
      T.User = Value;
    else if (Key == "password")
      T.Password = Value;
    else if (Key == "database" || Key == "dbname")
      T.Database = Value;
    else
      throw EDriverError("Cannot read the connection URI \"" + MaskPasswords(URI) + "\"",
                         "unknown option \"" + std::string(Pair.substr(0, Eq)) +
                             "\" (known: socket, port, user, password, database)");
  }
  return T;
}

// RemoteDatabase: a URI, "/socket:database", "host[:port]/database" or
// "database".
TTarget ParseTarget(std::string_view Text) {
  const std::string Lower = LowerCase(Text.substr(0, 11));
  if (Lower.rfind("mysql://", 0) == 0 || Lower.rfind("mariadb://", 0) == 0)
    return ParseURIText(Text);
  TTarget T;
  if (!Text.empty() && Text.front() == '/') {
    const auto Colon = Text.rfind(':');
    if (Colon == std::string_view::npos)
      throw EDriverError("Cannot read the MySQL connection \"" + std::string(Text) + "\"",
                         "a socket path must be followed by ':' and the database name");
    T.Socket = Text.substr(0, Colon);
    T.Database = Text.substr(Colon + 1);
    return T;
  }
  std::string_view Host = Text;
  if (const auto Slash = Text.find('/'); Slash != std::string_view::npos) {
    Host = Text.substr(0, Slash);
    T.Database = Text.substr(Slash + 1);
  } else {
    T.Database = Text;
    Host = {};
  }
  if (const auto Colon = Host.rfind(':'); Colon != std::string_view::npos) {
    T.Port = ParsePort(Host.substr(Colon + 1), Text);
    Host = Host.substr(0, Colon);
  }
  T.Host = Host;
  return T;
}

class TMySQLConnection final : public TConnection {
public:
  TMySQLConnection(TDriver& Driver, MYSQL* Conn, std::string Where, TServerAddress Address)
      : TConnection(Driver), FConn(Conn), FWhere(std::move(Where)),
        FWaits(Conn, std::move(Address), FWhere) {}
  ~TMySQLConnection() override { Api().mysql_close(FConn); }

  std::int64_t Execute(std::string_view SQL, const TValues& Params) override {
    ForgetCatalogue();
    TSettingsWatch Watch(*this, SQL);
    return Run(SQL, Params, "Executing " + SQLExcerpt(SQL)).Affected;
  }

  void ExecuteScript(std::string_view SQL) override {
    ForgetCatalogue();
    TSettingsWatch Watch(*this, SQL);
    const std::string Context = "Executing the script " + SQLExcerpt(SQL);
    KnowSettings();
    if (FWaits.RealQuery(SQL, Context) != 0)
      Raise(Context);
    for (;;) {
      if (MYSQL_RES* Res = FWaits.StoreResult(Context))
        Api().mysql_free_result(Res);
      else if (Api().mysql_field_count(FConn) != 0)
        Raise(Context);
      const int Next = FWaits.NextResult(Context);
      if (Next < 0)
        break;
      if (Next > 0)
        Raise(Context);
    }
  }

  std::unique_ptr<TResultSet> Query(std::string_view SQL, const TValues& Params) override {
    ForgetCatalogue();
    TSettingsWatch Watch(*this, SQL);
    return std::make_unique<TMySQLResultSet>(
        Run(SQL, Params, "Running the query " + SQLExcerpt(SQL)));
  }

  std::vector<TColumnInfo> Describe(std::string_view SQL) override {
    const std::string Context = "Describing " + SQLExcerpt(SQL);
    TStmt S;
    Prepare(S, SQL, Context);
    std::vector<TColumnInfo> Columns;
    if (MYSQL_RES* Meta = Api().mysql_stmt_result_metadata(S.Stmt)) {
      const unsigned Count = Api().mysql_num_fields(Meta);
      const MYSQL_FIELD* Fields = Api().mysql_fetch_fields(Meta);
      for (unsigned I = 0; I < Count; ++I)
        Columns.push_back(ColumnOf(Fields[I], Settings().Database));
      Api().mysql_free_result(Meta);
    }
    return Columns;
  }

  void StartTransaction() override { Execute("start transaction", {}); }
  void Commit() override { Execute("commit", {}); }
  void Rollback() override { Execute("rollback", {}); }
  bool InTransaction() override { return (FConn->server_status & SERVER_STATUS_IN_TRANS) != 0; }

  std::vector<std::string> GetDatabaseNames() override {
    return Strings("select SCHEMA_NAME from information_schema.SCHEMATA where SCHEMA_NAME not in "
                   "('information_schema', 'performance_schema') order by SCHEMA_NAME",
                   {}, "Reading the databases");
  }

  std::vector<std::string> GetSchemaNames() override {
    return Strings(std::string("select SCHEMA_NAME from information_schema.SCHEMATA where "
                               "SCHEMA_NAME not in (") +
                       SystemSchemas + ") order by SCHEMA_NAME",
                   {}, "Reading the databases");
  }

  std::vector<std::string> GetTableNames(std::string_view Pattern, bool SystemTables) override {
    std::vector<std::string> Names;
    for (const TTableRef& T : GetTables(SystemTables))
      if (Pattern.empty() || Like(T.Display, Pattern))
        Names.push_back(T.Display);
    return Names;
  }

  std::vector<std::string> GetStoredProcNames() override {
    TRows Rows = Run("select ROUTINE_SCHEMA, ROUTINE_NAME from information_schema.ROUTINES where " +
                         ListedSchemas("ROUTINE_SCHEMA", false),
                     {}, "Reading the stored procedures");
    std::vector<std::string> Names;
    for (const auto& R : Rows.Data)
      Names.push_back(Display(*R[0], *R[1]));
    std::sort(Names.begin(), Names.end());
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    return Names;
  }

  std::vector<TColumnInfo> GetFieldNames(std::string_view Table) override {
    const auto Found = FindTable(Table);
    if (!Found)
      return {};
    return ColumnsOf(
        Run(ColumnsOfTable("?", "?"), {Found->Schema, Found->Name}, ColumnsContext(Table)));
  }

  std::vector<TIndexColumn> GetIndexInfo(std::string_view Table) override {
    const auto Found = FindTable(Table);
    if (!Found)
      return {};
    return IndexesOf(
        Run(IndexesOfTable("?", "?"), {Found->Schema, Found->Name}, IndexesContext(Table)), *Found);
  }

  std::vector<TProcParam> GetProcParams(std::string_view Proc) override {
    const auto Found = FindRoutine(Proc);
    if (!Found)
      return {};
    TRows Rows = Run("select ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DATA_TYPE, "
                     "DTD_IDENTIFIER from information_schema.PARAMETERS where SPECIFIC_SCHEMA = ? "
                     "and SPECIFIC_NAME = ? order by ORDINAL_POSITION",
                     {Found->first, Found->second},
                     "Reading the parameters of the procedure \"" + std::string(Proc) + "\"");
    std::vector<TProcParam> Params;
    for (const auto& R : Rows.Data) {
      TProcParam P;
      const std::string Mode = R[1].value_or("");
      P.Name = R[2].value_or("");
      P.Direction = R[0].value_or("") == "0" ? TParamDirection::Result
                    : Mode == "OUT"          ? TParamDirection::Output
                    : Mode == "INOUT"        ? TParamDirection::InputOutput
                                             : TParamDirection::Input;
      if (P.Direction == TParamDirection::Result)
        P.Name = "Result";
      P.TypeName = R[4].value_or(R[3].value_or(""));
      P.DataType = CatalogType(R[3].value_or(""), P.TypeName);
      Params.push_back(std::move(P));
    }
    return Params;
  }

  bool IsFunction(std::string_view Proc) override {
    const auto Found = FindRoutine(Proc);
    return !Found || Found->third;
  }

  std::vector<TTableRef> GetTables(bool SystemTables) override {
    // Telling a view from a table makes MariaDB open every table's
    // definition, as long again as reading all columns. A table with a key
    // mark on a column is no view: when the columns of all tables were just
    // read, only the tables without one are asked about (a comparison of
    // names alone, which the server makes before opening anything).
    std::unordered_set<std::string> Keyed = std::exchange(FKeyedTables, {});
    if (!CatalogueFresh())
      Keyed.clear();
    std::vector<TTableRef> Tables;
    std::string SQL = "select TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE from information_schema.TABLES "
                      "where " +
                      ListedSchemas("TABLE_SCHEMA", SystemTables);
    TValues Params;
    const std::string& Database = Settings().Database;
    if (!SystemTables && !Database.empty() && !Keyed.empty()) {
      SQL += " and binary TABLE_NAME not in (";
      for (const std::string& Key : Keyed) {
        const auto Zero = Key.find('\0');
        if (Key.compare(0, Zero, Database) != 0)
          continue;
        SQL += Params.empty() ? "?" : ", ?";
        Params.emplace_back(Key.substr(Zero + 1));
        Tables.push_back(TableRef(Database, Key.substr(Zero + 1), "BASE TABLE"));
      }
      SQL += ")";
    }
    if (Params.empty()) {
      SQL = SQL.substr(0, SQL.find(" and binary TABLE_NAME"));
      Tables.clear();
    }
    TRows Rows = Run(SQL, Params, "Reading the tables");
    Tables.reserve(Tables.size() + Rows.Data.size());
    for (const auto& R : Rows.Data)
      Tables.push_back(TableRef(*R[0], *R[1], R[2].value_or("")));
    std::sort(Tables.begin(), Tables.end(), [](const TTableRef& A, const TTableRef& B) {
      return std::tie(A.Display, A.Schema) < std::tie(B.Display, B.Schema);
    });
    return Tables;
  }

  std::optional<TTableRef> FindTable(std::string_view Table) override {
    // Asked again and again for one table while its statements are made.
    if (!CatalogueFresh())
      ForgetCatalogue();
    const auto Known = FFoundTables.find(Table);
    if (Known != FFoundTables.end())
      return Known->second;
    const std::vector<TNameReading> Readings = TableReadings(Table, SessionDialect());
    if (Readings.empty())
      return std::nullopt;
    const std::string Context = LookUpContext(Table);
    // The first reading spelled as the catalogue spells it, asked alone:
    // the server then opens that one table's definition rather than every
    // table's, which comparing in lower case makes it do.
    const std::string First = Readings.front().Schema.value_or(Settings().Database);
    std::optional<TTableRef> Found = ExactlyFound(
        Run(TableOfName("?", "?"), {First, Readings.front().Name}, Context), Readings.front());
    if (!Found)
      Found = LookUpLoosely(Readings, Context);
    if (Found)
      Remember(Table, *Found);
    return Found;
  }

  // The table, its columns and its indexes in one exchange: the statements
  // go to the server together (the session runs with multi-statements),
  // the names in them as hexadecimal literals of UTF-8 text, which every
  // sql_mode reads alike and which nothing in them can end. The session's
  // settings, when not known yet, come first in the same exchange. When the
  // first reading of the text names no table (exactly, or in another letter
  // case where the server compares names so), the other readings and other
  // letter cases are looked for as FindTable does, and the columns and
  // indexes of the table found follow in one exchange. Every
  // name in a literal is UTF-8: a reading that is not names no table
  // (TableReadings), and the names of a table found are the server's.
  std::optional<TTableDescription> DescribeTable(std::string_view Table) override {
    if (!CatalogueFresh())
      ForgetCatalogue();
    std::optional<TTableRef> Found;
    if (const auto Known = FFoundTables.find(Table); Known != FFoundTables.end()) {
      Found = Known->second;
    } else {
      // A text without quotes or backslashes reads alike in every mode:
      // read in the plain one, then checked against the session's.
      const bool AskSettings = !FSettings && Table.find_first_of("\"'\\") == std::string_view::npos;
      const std::vector<TNameReading> Readings =
          TableReadings(Table, AskSettings ? TDialect::MySQL : SessionDialect());
      if (Readings.empty())
        return std::nullopt;
      const TNameReading& Reading = Readings.front();
      // Unqualified: the session's database, as the server knows it when
      // the settings come in the same exchange.
      const std::string SchemaValue = Reading.Schema ? Literal(*Reading.Schema)
                                      : AskSettings  ? std::string("database()")
                                                     : Literal(Settings().Database);
      const std::string NameValue = Literal(Reading.Name);
      std::vector<std::string> Statements{TableOfName(SchemaValue, NameValue),
                                          ColumnsOfTable(SchemaValue, NameValue),
                                          IndexesOfTable(SchemaValue, NameValue)};
      if (AskSettings)
        Statements.insert(Statements.begin(), SettingsSelect);
      const std::size_t First = AskSettings ? 1 : 0;
      std::vector<TRows> Rows(3);
      std::vector<TColumnInfo> Columns;
      RunTogether(
          Statements,
          [&](std::size_t I) -> std::string {
            if (I < First)
              return SettingsContext;
            if (I == First)
              return LookUpContext(Table);
            // The exact name the table is then known by, as the table-by-
            // table calls would name it in their messages (the settings
            // have come by now).
            const std::string Exact = WriteTableName(
                *this, TableRef(Reading.Schema.value_or(Settings().Database), Reading.Name, ""),
                true, true);
            return I == First + 1 ? ColumnsContext(Exact) : IndexesContext(Exact);
          },
          [&](std::size_t I, MYSQL_RES* Res) {
            if (I < First)
              TakeSettings(Res);
            else if (I == First + 1)
              Columns = ColumnsOf(Res);
            else
              Rows[I - First] = Res ? TakeRows(Res) : TRows();
          });
      if (AskSettings && !SameReadings(Readings, TableReadings(Table, SessionDialect())))
        return DescribeTable(Table);
      Found = ExactlyFound(Rows[0], Reading);
      // Where the server compares table names in any case, the one table
      // it found for the first reading in another letter case is the one
      // the look-up in other letter cases would choose (it holds no other
      // so spelled), and its columns and indexes came with it.
      if (!Found && !Settings().ExactNames && Rows[0].Data.size() == 1) {
        const auto& R = Rows[0].Data.front();
        if (SameText(*R[0], Reading.Schema.value_or(Settings().Database)) &&
            SameText(*R[1], Reading.Name))
          Found = TableRef(*R[0], *R[1], R[2].value_or(""));
      }
      if (Found) {
        Remember(Table, *Found);
        return TTableDescription{*Found, std::move(Columns), IndexesOf(Rows[2], *Found)};
      }
      Found = LookUpLoosely(Readings, LookUpContext(Table));
      if (!Found)
        return std::nullopt;
      Remember(Table, *Found);
    }
    const std::string Exact = WriteTableName(*this, *Found, true, true);
    const std::string SchemaValue = Literal(Found->Schema), NameValue = Literal(Found->Name);
    KnowSettings();
    std::vector<TColumnInfo> Columns;
    TRows Indexes;
    RunTogether(
        {ColumnsOfTable(SchemaValue, NameValue), IndexesOfTable(SchemaValue, NameValue)},
        [&](std::size_t I) { return I == 0 ? ColumnsContext(Exact) : IndexesContext(Exact); },
        [&](std::size_t I, MYSQL_RES* Res) {
          if (I == 0)
            Columns = ColumnsOf(Res);
          else if (Res)
            Indexes = TakeRows(Res);
        });
    return TTableDescription{*Found, std::move(Columns), IndexesOf(Indexes, *Found)};
  }

  // The readings of a table text that can name a table: a name on these
  // servers is UTF-8 without characters past U+FFFF, and the server refuses
  // to compare other text with the catalogue's names rather than find
  // nothing (the session's database, which stands for a missing schema, is
  // one of the server's names). What is left goes into SQL as literals of
  // UTF-8 text.
  static std::vector<TNameReading> TableReadings(std::string_view Table, TDialect Dialect) {
    std::vector<TNameReading> Readings = NameReadings(Table, Dialect);
    std::erase_if(Readings, [](const TNameReading& R) {
      return (R.Schema && !CanName(*R.Schema)) || !CanName(R.Name);
    });
    return Readings;
  }
  static bool SameReadings(const std::vector<TNameReading>& A, const std::vector<TNameReading>& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](const TNameReading& X, const TNameReading& Y) {
                        return X.Schema == Y.Schema && X.Name == Y.Name && X.Exact == Y.Exact;
                      });
  }
  static bool CanName(std::string_view Text) {
    std::uint32_t Code = 0;
    for (std::size_t I = 0; I < Text.size();) {
      if (static_cast<unsigned char>(Text[I]) < 0x80) {
        ++I;
        continue;
      }
      const int Length = StrUtils::DecodeUtf8(Text, I, Code);
      if (Length == 0 || Code > 0xFFFF)
        return false;
      I += static_cast<std::size_t>(Length);
    }
    return true;
  }

  // The other readings of a table text, and every reading in another letter
  // case, in one query; the first reading that names a table wins, an exact
  // spelling before one in another letter case.
  std::optional<TTableRef> LookUpLoosely(const std::vector<TNameReading>& Readings,
                                         const std::string& Context) {
    std::string SQL = "select TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE from information_schema.TABLES "
                      "where ";
    TValues Params;
    for (std::size_t I = 0; I < Readings.size(); ++I) {
      SQL += I ? " or " : "";
      SQL += "(lower(TABLE_SCHEMA) = lower(?) and lower(TABLE_NAME) = lower(?))";
      Params.emplace_back(Readings[I].Schema.value_or(Settings().Database));
      Params.emplace_back(Readings[I].Name);
    }
    TRows Rows = Run(SQL, Params, Context);
    for (const TNameReading& Reading : Readings) {
      const std::string Schema = Reading.Schema.value_or(Settings().Database);
      const std::vector<std::optional<std::string>>* Loose = nullptr;
      int LooseCount = 0;
      for (const auto& R : Rows.Data) {
        if (*R[0] == Schema && *R[1] == Reading.Name)
          return TableRef(*R[0], *R[1], R[2].value_or(""));
        if (SameText(*R[0], Schema) && SameText(*R[1], Reading.Name)) {
          Loose = &R;
          ++LooseCount;
        }
      }
      // Another letter case: where the server compares names without case,
      // or where only one table is spelled so.
      if (Loose && (!Settings().ExactNames || LooseCount == 1))
        return TableRef(*(*Loose)[0], *(*Loose)[1], (*Loose)[2].value_or(""));
    }
    return std::nullopt;
  }

  bool NeedsQuotes(std::string_view Name) override {
    if (Name.empty())
      return true;
    bool AllDigits = true;
    for (const char Ch : Name) {
      const auto C = static_cast<unsigned char>(Ch);
      const bool Digit = C >= '0' && C <= '9';
      AllDigits = AllDigits && Digit;
      if (!(Digit || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == '$' ||
            C >= 0x80))
        return true;
    }
    const auto First = static_cast<unsigned char>(Name.front());
    if (AllDigits || (First >= '0' && First <= '9') || First == '$')
      return true;
    // Asked for every name of every statement: no allocation. No reserved
    // word is longer than 32 letters.
    char Lower[32];
    if (Name.size() > sizeof Lower)
      return false;
    for (std::size_t I = 0; I < Name.size(); ++I)
      Lower[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Name[I])));
    return IsReservedWord(std::string_view(Lower, Name.size()));
  }

  char IdentifierQuote() const override { return Settings().AnsiQuotes ? '"' : '`'; }
  TDialect SessionDialect() const override {
    const TSettings& S = Settings();
    if (S.NoBackslashEscapes)
      return S.AnsiQuotes ? TDialect::MySQLAnsiQuotesNoBackslashEscapes
                          : TDialect::MySQLNoBackslashEscapes;
    return S.AnsiQuotes ? TDialect::MySQLAnsiQuotes : TDialect::MySQL;
  }
  bool ExactTableNames() const override { return Settings().ExactNames; }
  bool SupportsReturning() override { return false; }
  bool Alive() override { return !FLost && FWaits.Open(); }

  std::vector<std::string> CheckStatements(const std::vector<std::string>& SQL,
                                           const std::vector<int>& ParamCounts) override {
    // The server checks tables, columns and privileges when it prepares.
    // A statement whose placeholders any reading finds in the same places
    // is prepared by name, many to a round trip, its placeholders counted
    // here; any other alone, for the server to count them.
    std::vector<std::string> Result(SQL.size());
    std::vector<std::size_t> Batched;
    const auto Miscounted = [&](std::size_t I, unsigned long Count) {
      if (I < ParamCounts.size() && Count != static_cast<unsigned long>(ParamCounts[I]))
        Result[I] = "the statement takes " + std::to_string(Count) + " parameters, not " +
                    std::to_string(ParamCounts[I]);
    };
    for (std::size_t I = 0; I < SQL.size(); ++I) {
      if (const std::optional<unsigned long> Count = PlainPlaceholders(SQL[I])) {
        Miscounted(I, *Count);
        if (Result[I].empty())
          Batched.push_back(I);
        continue;
      }
      TStmt S;
      try {
        Prepare(S, SQL[I], "Checking " + SQLExcerpt(SQL[I]));
        Miscounted(I, Api().mysql_stmt_param_count(S.Stmt));
      } catch (const EDriverError& E) {
        if (!Alive())
          throw;
        Result[I] = E.ServerMessage();
      }
    }
    PrepareByName(SQL, Batched, Result);
    return Result;
  }

  std::vector<TFirstRow> FirstRows(const std::vector<std::string>& Queries) override {
    std::vector<TFirstRow> Result(Queries.size());
    RunBatches(
        Queries.size(), 1, "Reading a first row of each table",
        [&](std::size_t I, std::string& Batch) { Batch += Queries[I]; }, "",
        [&](std::size_t I, MYSQL_RES* Res) {
          if (!Res)
            return;
          const TRows Rows = TakeRows(Res);
          TFirstRow& Row = Result[I];
          for (const TColumnInfo& C : Rows.Columns)
            Row.Columns.push_back(C.Name);
          Row.Found = !Rows.Data.empty();
          for (std::size_t C = 0; Row.Found && C < Rows.Columns.size(); ++C)
            Row.Values.push_back(ValueOf(Rows, 0, C));
        },
        [&](std::size_t I, const std::string& Message) { Result[I].Error = Message; });
    return Result;
  }

  std::vector<std::string> DeletableRowConditions(const std::vector<TTableRef>& Tables,
                                                  std::string_view Alias) override {
    TRows Rows = Run("select REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, TABLE_SCHEMA, "
                     "TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_COLUMN_NAME from "
                     "information_schema.KEY_COLUMN_USAGE where REFERENCED_TABLE_NAME is not null "
                     "order by REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, TABLE_SCHEMA, "
                     "TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
                     {}, "Reading the foreign keys");
    // Referenced table -> referring key -> its column pairs.
    std::map<std::pair<std::string, std::string>,
             std::map<std::tuple<std::string, std::string, std::string>,
                      std::vector<std::pair<std::string, std::string>>>>
        Keys;
    for (const auto& R : Rows.Data)
      Keys[{*R[0], *R[1]}][{*R[2], *R[3], *R[4]}].emplace_back(*R[5], *R[6]);
    std::vector<std::string> Result;
    for (const TTableRef& T : Tables) {
      std::string Condition;
      if (const auto It = Keys.find({T.Schema, T.Name}); It != Keys.end())
        for (const auto& [Key, Columns] : It->second) {
          std::string Where;
          for (const auto& [Col, Ref] : Columns)
            Where += (Where.empty() ? "" : " and ") + std::string("ov_ref.") +
                     QuoteIdentifier(Col) + " = " + std::string(Alias) + "." + QuoteIdentifier(Ref);
          Condition += (Condition.empty() ? "" : " and ") +
                       std::string("not exists (select 1 from ") +
                       QuoteIdentifier(std::get<0>(Key)) + "." + QuoteIdentifier(std::get<1>(Key)) +
                       " ov_ref where " + Where + ")";
        }
      Result.push_back(std::move(Condition));
    }
    return Result;
  }

  TTableColumns GetAllFieldNames() override {
    TTableColumns Map;
    std::unordered_set<std::string> Keyed;
    std::vector<TColumnInfo>* Current = nullptr;
    std::string Schema, Name;
    bool Gaps = false;
    // Unsorted: sorting rows with long text makes the server write them to
    // disk first. Each column goes to its place.
    EachRow(std::string(ColumnsSelect) + " where " + ListedSchemas("TABLE_SCHEMA", false),
            "Reading the columns of all tables", [&](const TRowView& R) {
              if (!Current || *R[0] != Schema || *R[1] != Name) {
                Schema = *R[0];
                Name = *R[1];
                Current = &Map[Display(Schema, Name)];
              }
              if (!R[7].value_or("").empty())
                Keyed.insert(Schema + '\0' + Name);
              const auto Position =
                  static_cast<std::size_t>(std::max(Number(R[8].value_or("")), 1));
              if (Position != Current->size() + 1)
                Gaps = true;
              if (Current->size() < Position)
                Current->resize(Position);
              (*Current)[Position - 1] = CatalogColumn(R);
            });
    if (Gaps)
      for (auto& [Table, Columns] : Map)
        Columns.erase(std::remove_if(Columns.begin(), Columns.end(),
                                     [](const TColumnInfo& C) { return C.Name.empty(); }),
                      Columns.end());
    FKeyedTables = std::move(Keyed);
    FCatalogueAt = std::chrono::steady_clock::now();
    return Map;
  }

  TTableIndexes GetAllIndexInfo() override {
    TRows Rows =
        Run(std::string(IndexesSelect) + " where " + ListedSchemas("s.TABLE_SCHEMA", false), {},
            "Reading the indexes of all tables");
    TTableIndexes Map;
    CollectIndexes(Rows, Map);
    return Map;
  }

  std::string ServerVersion() override { return Api().mysql_get_server_info(FConn); }

private:
  struct TRoutine {
    std::string first, second; // schema and name
    bool third = true;         // a function
  };

  // Schema, name, column, declared type, nullable, extra (auto_increment,
  // VIRTUAL GENERATED, STORED GENERATED), default, key mark (PRI, UNI, MUL:
  // the column leads or is part of an index), position. The declared type
  // holds what DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION and
  // NUMERIC_SCALE would add, and fewer columns are quicker to fill.
  static constexpr const char* ColumnsSelect =
      "select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, EXTRA, "
      "COLUMN_DEFAULT, COLUMN_KEY, ORDINAL_POSITION from information_schema.COLUMNS";

  // Index columns with whether every column of the index is NOT NULL: a
  // unique index over a nullable column lets several rows hold null there,
  // so it identifies no row and counts as a plain index.
  static constexpr const char* IndexesSelect =
      "select s.TABLE_SCHEMA, s.TABLE_NAME, s.INDEX_NAME, s.COLUMN_NAME, s.NON_UNIQUE, "
      "s.SEQ_IN_INDEX, s.NULLABLE from information_schema.STATISTICS s";

  // One table's row of information_schema.TABLES, its columns in table
  // order and its index columns, the schema and name given as SQL values:
  // placeholders, or literals.
  static std::string TableOfName(std::string_view Schema, std::string_view Name) {
    return "select TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE from information_schema.TABLES where "
           "TABLE_SCHEMA = " +
           std::string(Schema) + " and TABLE_NAME = " + std::string(Name);
  }
  static std::string ColumnsOfTable(std::string_view Schema, std::string_view Name) {
    return std::string(ColumnsSelect) + " where TABLE_SCHEMA = " + std::string(Schema) +
           " and TABLE_NAME = " + std::string(Name) + " order by ORDINAL_POSITION";
  }
  static std::string IndexesOfTable(std::string_view Schema, std::string_view Name) {
    return std::string(IndexesSelect) + " where s.TABLE_SCHEMA = " + std::string(Schema) +
           " and s.TABLE_NAME = " + std::string(Name);
  }
  static std::string LookUpContext(std::string_view Table) {
    return "Looking up the table \"" + std::string(Table) + "\"";
  }
  static std::string ColumnsContext(std::string_view Table) {
    return "Reading the columns of the table \"" + std::string(Table) + "\"";
  }
  static std::string IndexesContext(std::string_view Table) {
    return "Reading the indexes of the table \"" + std::string(Table) + "\"";
  }

  // Text as a hexadecimal literal of UTF-8 text (_utf8mb4 x'...'): no
  // sql_mode reads it otherwise, and no byte of it can end it.
  static void AppendLiteral(std::string& SQL, std::string_view Text) {
    constexpr char Hex[] = "0123456789abcdef";
    SQL += "_utf8mb4 x'";
    for (const char C : Text) {
      SQL += Hex[static_cast<unsigned char>(C) >> 4];
      SQL += Hex[static_cast<unsigned char>(C) & 15];
    }
    SQL += '\'';
  }
  static std::string Literal(std::string_view Text) {
    std::string SQL;
    AppendLiteral(SQL, Text);
    return SQL;
  }

  // The table a row of TableOfName gives, when it spells Reading's schema
  // and name exactly.
  std::optional<TTableRef> ExactlyFound(const TRows& Rows, const TNameReading& Reading) const {
    const std::string& Schema = Reading.Schema ? *Reading.Schema : Settings().Database;
    for (const auto& R : Rows.Data)
      if (*R[0] == Schema && *R[1] == Reading.Name)
        return TableRef(*R[0], *R[1], R[2].value_or(""));
    return std::nullopt;
  }

  // A table found for a text, known by that text until the catalogue is
  // forgotten (a table not found is asked about again: it may be made
  // meanwhile).
  void Remember(std::string_view Table, const TTableRef& Found) {
    if (FFoundTables.empty())
      FCatalogueAt = std::chrono::steady_clock::now();
    FFoundTables.emplace(std::string(Table), Found);
    // Its columns and indexes are then asked for by its schema and name
    // written in quotes, which can name no other table: known as well.
    FFoundTables.emplace(WriteTableName(*this, Found, true, true), Found);
  }

  // Rows of ColumnsOfTable as the client library holds them (freed here),
  // each read once.
  static std::vector<TColumnInfo> ColumnsOf(MYSQL_RES* Res) {
    std::vector<TColumnInfo> Columns;
    if (!Res)
      return Columns;
    const ScopeGuard::TFinally Free([Res] { Api().mysql_free_result(Res); });
    Columns.reserve(static_cast<std::size_t>(Api().mysql_num_rows(Res)));
    while (MYSQL_ROW R = Api().mysql_fetch_row(Res))
      Columns.push_back(CatalogColumn(TRowView{R, Api().mysql_fetch_lengths(Res)}));
    return Columns;
  }
  // Rows of ColumnsOfTable.
  static std::vector<TColumnInfo> ColumnsOf(const TRows& Rows) {
    std::vector<TColumnInfo> Columns;
    Columns.reserve(Rows.Data.size());
    for (const auto& R : Rows.Data)
      Columns.push_back(CatalogColumn(TStoredRowView{R}));
    return Columns;
  }
  // Rows of IndexesOfTable, for the table Found.
  std::vector<TIndexColumn> IndexesOf(const TRows& Rows, const TTableRef& Found) const {
    TTableIndexes Map;
    CollectIndexes(Rows, Map);
    const auto It = Map.find(Found.Display);
    return It == Map.end() ? std::vector<TIndexColumn>() : std::move(It->second);
  }

  // The databases whose objects the lists hold: the session's database, or
  // (none chosen) every database but the server's own, which system tables
  // add.
  std::string ListedSchemas(const std::string& Column, bool SystemTables) const {
    if (!Settings().Database.empty())
      return Column + " = database()";
    if (SystemTables)
      return "true";
    return Column + " not in (" + SystemSchemas + ")";
  }

  std::string Display(const std::string& Schema, const std::string& Name) const {
    return Schema == Settings().Database ? Name : Schema + "." + Name;
  }

  TTableRef TableRef(const std::string& Schema, const std::string& Name,
                     const std::string& Type) const {
    TTableRef T;
    T.Schema = Schema;
    T.Name = Name;
    T.Display = Display(Schema, Name);
    T.Kind = Type == "VIEW" || Type == "SYSTEM VIEW" ? TTableKind::View : TTableKind::Table;
    T.SearchOrder = Schema == Settings().Database ? 0 : -1;
    return T;
  }

  // A row of ColumnsSelect.
  template <typename TRow> static TColumnInfo CatalogColumn(const TRow& R) {
    TColumnInfo C;
    C.Name = R[2].value_or("");
    C.TypeName = R[3].value_or("");
    const TDeclaredType Declared = ReadDeclaredType(C.TypeName);
    C.DataType = LowerCaseType(Declared.Name, C.TypeName);
    if (C.DataType == TDataType::String)
      C.Size = Declared.Name == "enum" || Declared.Name == "set" ? Declared.Width : Declared.First;
    if (C.DataType == TDataType::Numeric) {
      C.Precision = Declared.First;
      C.Scale = Declared.Second;
    }
    C.Nullable = R[4].value_or("YES") == "YES";
    const std::string_view Extra = R[5].value_or("");
    C.Generated = HasNoCase(Extra, "generated");
    C.AutoIncrement = HasNoCase(Extra, "auto_increment");
    // MariaDB writes an implicit default of null as the text NULL.
    C.HasDefault = C.AutoIncrement || C.Generated || (R[6] && *R[6] != "NULL");
    return C;
  }

  void CollectIndexes(const TRows& Rows, TTableIndexes& Map) const {
    // Rows come table by table, each index's columns together.
    std::map<std::pair<std::string, std::string>, bool> NullableIndex;
    for (const auto& R : Rows.Data)
      if (R[6].value_or("") == "YES")
        NullableIndex[{Display(*R[0], *R[1]), *R[2]}] = true;
    for (const auto& R : Rows.Data) {
      TIndexColumn I;
      const std::string Table = Display(*R[0], *R[1]);
      I.IndexName = *R[2];
      I.ColumnName = R[3].value_or("");
      const bool Unique = R[4].value_or("1") == "0";
      if (I.IndexName == "PRIMARY")
        I.IndexType = itPrimary | itUnique;
      else if (Unique && !NullableIndex.count({Table, I.IndexName}) && !I.ColumnName.empty())
        I.IndexType = itUnique;
      else
        I.IndexType = itNonUnique;
      std::from_chars(R[5]->data(), R[5]->data() + R[5]->size(), I.Position);
      Map[Table].push_back(std::move(I));
    }
    // The primary key first, each index in column order, the others in the
    // order the server keeps them. An index with an expression part (a
    // functional key part has no column name) serves as no key at all.
    for (auto& [Table, Columns] : Map) {
      DowngradeExpressionIndexes(Columns);
      std::stable_sort(Columns.begin(), Columns.end(),
                       [](const TIndexColumn& A, const TIndexColumn& B) {
                         return (A.IndexType & itPrimary) > (B.IndexType & itPrimary);
                       });
    }
  }

  std::optional<TRoutine> FindRoutine(std::string_view Proc) {
    std::vector<TNameReading> Readings = NameReadings(Proc, SessionDialect());
    std::string SQL = "select ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_TYPE from "
                      "information_schema.ROUTINES where ";
    TValues Params;
    for (std::size_t I = 0; I < Readings.size(); ++I) {
      SQL += I ? " or " : "";
      SQL += "(ROUTINE_SCHEMA = ? and ROUTINE_NAME = ?)";
      Params.emplace_back(Readings[I].Schema.value_or(Settings().Database));
      Params.emplace_back(Readings[I].Name);
    }
    TRows Rows = Run(SQL, Params, "Looking up the procedure \"" + std::string(Proc) + "\"");
    for (const TNameReading& Reading : Readings)
      for (const auto& R : Rows.Data)
        if (SameText(*R[0], Reading.Schema.value_or(Settings().Database)) &&
            SameText(*R[1], Reading.Name))
          return TRoutine{*R[0], *R[1], R[2].value_or("") == "FUNCTION"};
    return std::nullopt;
  }

  static bool Like(std::string_view Text, std::string_view Pattern) {
    // '%' any run, '_' one byte, '\' escapes; letters in any case.
    if (Pattern.empty())
      return Text.empty();
    if (Pattern[0] == '%') {
      for (std::size_t I = 0; I <= Text.size(); ++I)
        if (Like(Text.substr(I), Pattern.substr(1)))
          return true;
      return false;
    }
    std::size_t Step = 1;
    char P = Pattern[0];
    if (P == '\\' && Pattern.size() > 1) {
      P = Pattern[1];
      Step = 2;
    } else if (P == '_') {
      return !Text.empty() && Like(Text.substr(1), Pattern.substr(1));
    }
    return !Text.empty() && SameText(Text.substr(0, 1), std::string_view(&P, 1)) &&
           Like(Text.substr(1), Pattern.substr(Step));
  }

  std::vector<std::string> Strings(const std::string& SQL, const TValues& Params,
                                   const std::string& Context) {
    std::vector<std::string> Result;
    for (auto& R : Run(SQL, Params, Context).Data)
      Result.push_back(R[0].value_or(""));
    return Result;
  }

  [[noreturn]] void Raise(const std::string& Context) {
    const unsigned Code = Api().mysql_errno(FConn);
    FLost = FLost || Code == ServerGone || Code == ServerLost;
    Fail(FConn, Context + " on the MySQL server " + FWhere);
  }

  void Prepare(TStmt& S, std::string_view SQL, const std::string& Context) {
    KnowSettings();
    S.Stmt = Api().mysql_stmt_init(FConn);
    if (!S.Stmt)
      Raise(Context);
    if (FWaits.StmtPrepare(S.Stmt, SQL, Context) != 0)
      RaiseStmt(S.Stmt, Context);
  }

  // Runs statements sent together, many to a round trip: Text(I) writes
  // item I of Count, Per statements, and Answer(I, Res) takes the result of
  // its last (null for none). The server stops a batch at a statement it
  // refuses, whose message goes to Refused(I, Message) for its item, and
  // the next batch starts after that item. What the batch texts end with
  // (End) is run in each.
  template <typename TText, typename TAnswer, typename TRefused>
  void RunBatches(std::size_t Count, std::size_t Per, const std::string& What, TText&& Text,
                  std::string_view End, TAnswer&& Answer, TRefused&& Refused) {
    constexpr std::size_t BatchBytes = 1 << 20; // far below any max_allowed_packet
    std::size_t From = 0;
    while (From < Count) {
      std::string Batch;
      std::size_t To = From;
      for (; To < Count && (To == From || Batch.size() < BatchBytes); ++To) {
        // A line break first: a statement may end in a comment.
        Batch += To == From ? "" : "\n;\n";
        Text(To, Batch);
      }
      Batch += End;
      const std::string Context = What + " (" + std::to_string(To - From) + " statements)";
      std::size_t Ran = 0;
      KnowSettings();
      bool Stopped = FWaits.RealQuery(Batch, Context) != 0;
      while (!Stopped) {
        MYSQL_RES* Res = FWaits.StoreResult(Context);
        if (!Res && Api().mysql_field_count(FConn) != 0)
          Raise(Context);
        if (From + Ran / Per < To && Ran % Per == Per - 1)
          Answer(From + Ran / Per, Res);
        else if (Res)
          Api().mysql_free_result(Res);
        ++Ran;
        const int Next = FWaits.NextResult(Context);
        if (Next < 0)
          break;
        Stopped = Next > 0;
      }
      if (!Stopped || From + Ran / Per >= To) {
        From = To;
        continue;
      }
      try {
        Raise(Context);
      } catch (const EDriverError& E) {
        if (!Alive())
          throw;
        Refused(From + Ran / Per,
                E.ServerMessage().empty() ? std::string(E.what()) : E.ServerMessage());
      }
      From += Ran / Per + 1;
    }
  }

  // Prepares the statements Which of SQL as SQL's PREPARE does, in batches
  // (each statement's text a hexadecimal literal, which no session mode
  // reads otherwise); a refusal's message goes into Result.
  void PrepareByName(const std::vector<std::string>& SQL, const std::vector<std::size_t>& Which,
                     std::vector<std::string>& Result) {
    bool AnyRefused = false;
    // Two statements for each: the text into a variable, then PREPARE.
    RunBatches(
        Which.size(), 2, "Checking statements",
        [&](std::size_t I, std::string& Batch) {
          Batch += "set @ov_check = ";
          AppendLiteral(Batch, SQL[Which[I]]);
          Batch += ";\nprepare ov_check from @ov_check";
        },
        "\n;\ndeallocate prepare ov_check; set @ov_check = null", [](std::size_t, MYSQL_RES*) {},
        [&](std::size_t I, const std::string& Message) {
          Result[Which[I]] = Message;
          AnyRefused = true;
        });
    // A batch cut short left the variable set.
    if (AnyRefused)
      RunText("set @ov_check = null", "Checking statements");
  }

  // Statements sent together in one exchange: Take(I, Res) takes the
  // result of the I-th (null for none; Take frees it) before the next is
  // read. A statement the server refuses fails with its own context
  // (ContextOf(I), asked once the results before it are taken), and those
  // after it are not run. The settings must be known, or asked for first
  // in the batch (the rows of a result are read by them).
  template <typename TContextOf, typename TTake>
  void RunTogether(const std::vector<std::string>& Statements, TContextOf&& ContextOf,
                   TTake&& Take) {
    std::string Batch;
    for (const std::string& SQL : Statements)
      Batch += (Batch.empty() ? "" : ";\n") + SQL;
    std::string Context = ContextOf(0);
    if (FWaits.RealQuery(Batch, Context) != 0)
      Raise(Context);
    std::size_t Count = 0;
    for (;;) {
      MYSQL_RES* Res = FWaits.StoreResult(Context);
      if (!Res && Api().mysql_field_count(FConn) != 0)
        Raise(Context);
      if (Count < Statements.size())
        Take(Count, Res);
      else if (Res)
        Api().mysql_free_result(Res);
      ++Count;
      if (!Api().mysql_more_results(FConn))
        break;
      Context = ContextOf(std::min(Count, Statements.size() - 1));
      const int Next = FWaits.NextResult(Context);
      if (Next < 0)
        break;
      if (Next > 0)
        Raise(Context);
    }
    if (Count != Statements.size())
      throw EDriverError(Context, std::to_string(Statements.size()) + " statements gave " +
                                      std::to_string(Count) + " results");
  }

  [[noreturn]] void RaiseStmt(MYSQL_STMT* Stmt, const std::string& Context) {
    const unsigned Code = Api().mysql_stmt_errno(Stmt);
    FLost = FLost || Code == ServerGone || Code == ServerLost;
    FailStmt(Stmt, Context + " on the MySQL server " + FWhere);
  }

  // Runs one statement and reads its rows whole: as text without
  // parameters, through a prepared statement with them.
  TRows Run(std::string_view SQL, const TValues& Params, const std::string& Context) {
    if (Params.empty())
      return RunText(SQL, Context);
    return RunPrepared(SQL, Params, Context);
  }

  // Sends a statement without parameters and takes its result; null for a
  // statement without one.
  MYSQL_RES* QueryText(std::string_view SQL, const std::string& Context) {
    KnowSettings();
    if (FWaits.RealQuery(SQL, Context) != 0)
      Raise(Context);
    MYSQL_RES* Res = FWaits.StoreResult(Context);
    if (!Res && Api().mysql_field_count(FConn) != 0)
      Raise(Context);
    return Res;
  }

  // The rows of a query without parameters, each handed to Row as the
  // client library holds it: the catalogue reads of every table, which
  // would otherwise copy every cell once more.
  template <typename TRowAction>
  void EachRow(std::string_view SQL, const std::string& Context, TRowAction&& Row) {
    MYSQL_RES* Res = QueryText(SQL, Context);
    if (!Res)
      return;
    const ScopeGuard::TFinally Free([Res] { Api().mysql_free_result(Res); });
    while (MYSQL_ROW R = Api().mysql_fetch_row(Res))
      Row(TRowView{R, Api().mysql_fetch_lengths(Res)});
  }

  // Reads off what a text statement still has to give after its first
  // result (a CALL ends with its status): the session takes no other
  // statement before.
  void DrainResults(const std::string& Context) {
    while (Api().mysql_more_results(FConn)) {
      const int Next = FWaits.NextResult(Context);
      if (Next > 0)
        Raise(Context);
      if (Next < 0)
        break;
      if (MYSQL_RES* Res = FWaits.StoreResult(Context))
        Api().mysql_free_result(Res);
      else if (Api().mysql_field_count(FConn) != 0)
        Raise(Context);
    }
  }

  TRows RunText(std::string_view SQL, const std::string& Context) {
    MYSQL_RES* Res = QueryText(SQL, Context);
    TRows Rows;
    if (Res)
      Rows = TakeRows(Res);
    else
      Rows.Affected = static_cast<std::int64_t>(Api().mysql_affected_rows(FConn));
    DrainResults(Context);
    return Rows;
  }

  // A text result's columns and rows, the result freed.
  TRows TakeRows(MYSQL_RES* Res) const {
    const ScopeGuard::TFinally Free([Res] { Api().mysql_free_result(Res); });
    TRows Rows;
    const unsigned Count = Api().mysql_num_fields(Res);
    const MYSQL_FIELD* Fields = Api().mysql_fetch_fields(Res);
    Describe(Rows, Fields, Count);
    while (MYSQL_ROW Row = Api().mysql_fetch_row(Res)) {
      const unsigned long* Lengths = Api().mysql_fetch_lengths(Res);
      auto& Out = Rows.Data.emplace_back(Count);
      for (unsigned I = 0; I < Count; ++I)
        if (Row[I])
          Out[I].emplace(Row[I], Lengths[I]);
    }
    return Rows;
  }

  void Describe(TRows& Rows, const MYSQL_FIELD* Fields, unsigned Count) const {
    for (unsigned I = 0; I < Count; ++I) {
      Rows.Columns.push_back(ColumnOf(Fields[I], Settings().Database));
      Rows.Types.push_back(Fields[I].type);
      Rows.Binary.push_back(Fields[I].charsetnr == BinaryCharset);
    }
  }

  TRows RunPrepared(std::string_view SQL, const TValues& Params, const std::string& Context) {
    TRows Rows;
    TStmt S;
    Prepare(S, SQL, Context);
    if (Api().mysql_stmt_param_count(S.Stmt) != Params.size())
      throw EDriverError(Context, "the statement takes " +
                                      std::to_string(Api().mysql_stmt_param_count(S.Stmt)) +
                                      " parameters, " + std::to_string(Params.size()) + " given");
    TParamBinds Binds(Params);
    if (Api().mysql_stmt_bind_param(S.Stmt, Binds.Binds.data()) ||
        FWaits.StmtExecute(S.Stmt, Context))
      RaiseStmt(S.Stmt, Context);
    // A CALL gives each result set of the procedure, then (when it has
    // output parameters) one row of their values, then its status. The row
    // of output values answers when there is one, else the first result.
    bool Answered = false;
    for (;;) {
      if (MYSQL_RES* Meta = Api().mysql_stmt_result_metadata(S.Stmt)) {
        const bool Outputs = (FConn->server_status & SERVER_PS_OUT_PARAMS) != 0;
        TRows Set = ReadResultSet(S, Meta, Context);
        if (!Answered || Outputs)
          Rows = std::move(Set);
        Answered = true;
      } else if (!Answered) {
        Rows.Affected = static_cast<std::int64_t>(Api().mysql_stmt_affected_rows(S.Stmt));
      }
      const int Next = FWaits.StmtNextResult(S.Stmt, Context);
      if (Next > 0)
        RaiseStmt(S.Stmt, Context);
      if (Next < 0)
        break;
    }
    return Rows;
  }

  // The current result set of an executed statement, whose description
  // Meta gives (and is freed here).
  TRows ReadResultSet(TStmt& S, MYSQL_RES* Meta, const std::string& Context) {
    TRows Rows;
    const unsigned Count = Api().mysql_num_fields(Meta);
    Describe(Rows, Api().mysql_fetch_fields(Meta), Count);
    Api().mysql_free_result(Meta);
    if (FWaits.StmtStoreResult(S.Stmt, Context))
      RaiseStmt(S.Stmt, Context);
    // Every column fetched as text into a buffer that grows to the longest
    // value met.
    std::vector<MYSQL_BIND> Out(Count);
    std::vector<std::string> Buffers(Count, std::string(64, '\0'));
    std::vector<unsigned long> Lengths(Count);
    std::vector<my_bool> Nulls(Count), Errors(Count);
    for (unsigned I = 0; I < Count; ++I) {
      std::memset(&Out[I], 0, sizeof Out[I]);
      Out[I].buffer_type = Rows.Binary[I] ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
      Out[I].buffer = Buffers[I].data();
      Out[I].buffer_length = static_cast<unsigned long>(Buffers[I].size());
      Out[I].length = &Lengths[I];
      Out[I].is_null = &Nulls[I];
      Out[I].error = &Errors[I];
    }
    if (Count && Api().mysql_stmt_bind_result(S.Stmt, Out.data()))
      RaiseStmt(S.Stmt, Context);
    for (;;) {
      const int Status = Api().mysql_stmt_fetch(S.Stmt);
      if (Status == MYSQL_NO_DATA)
        break;
      if (Status == 1)
        RaiseStmt(S.Stmt, Context);
      auto& Row = Rows.Data.emplace_back(Count);
      for (unsigned I = 0; I < Count; ++I) {
        if (Nulls[I])
          continue;
        if (Lengths[I] > Buffers[I].size()) {
          // Cut short: fetch the whole value into a buffer of its size.
          std::string Whole(Lengths[I], '\0');
          MYSQL_BIND B = Out[I];
          B.buffer = Whole.data();
          B.buffer_length = Lengths[I];
          if (Api().mysql_stmt_fetch_column(S.Stmt, &B, I, 0))
            RaiseStmt(S.Stmt, Context);
          Row[I] = std::move(Whole);
        } else {
          Row[I].emplace(Buffers[I].data(), Lengths[I]);
        }
      }
    }
    Api().mysql_stmt_free_result(S.Stmt);
    return Rows;
  }

  MYSQL* FConn;
  std::string FWhere;

  // What the session compares and quotes by: its database, whether table
  // names compare exactly (lower_case_table_names = 0), and the sql_mode
  // flags that change how SQL is read.
  struct TSettings {
    std::string Database;
    bool ExactNames = true;
    bool AnsiQuotes = false;
    bool NoBackslashEscapes = false;
  };
  static constexpr const char* SettingsSelect =
      "select database(), @@lower_case_table_names, @@sql_mode";
  static constexpr const char* SettingsContext = "Reading the session's settings";
  // Asked when first needed (describing a table asks in the same exchange
  // as the table), and again after a statement that may have changed them.
  std::optional<TSettings> FSettings;

  const TSettings& Settings() const {
    // Reading them fills in what the session already is: no change a
    // caller of a const member could see but this answer.
    if (!FSettings)
      const_cast<TMySQLConnection*>(this)->ReadSessionSettings();
    return *FSettings;
  }
  // Before any statement is sent whose results are read by them: a
  // question asked while another's results are pending would be refused.
  void KnowSettings() {
    if (!FSettings)
      ReadSessionSettings();
  }
  void ReadSessionSettings() {
    const std::string Context = SettingsContext;
    if (FWaits.RealQuery(SettingsSelect, Context) != 0)
      Raise(Context);
    MYSQL_RES* Res = FWaits.StoreResult(Context);
    if (!Res && Api().mysql_field_count(FConn) != 0)
      Raise(Context);
    TakeSettings(Res);
    DrainResults(Context);
  }
  // The settings from the result of SettingsSelect (freed here), read
  // without the session's settings.
  void TakeSettings(MYSQL_RES* Res) {
    TSettings S;
    if (Res) {
      const ScopeGuard::TFinally Free([Res] { Api().mysql_free_result(Res); });
      if (const MYSQL_ROW Row = Api().mysql_fetch_row(Res)) {
        const TRowView R{Row, Api().mysql_fetch_lengths(Res)};
        S.Database = R[0].value_or("");
        S.ExactNames = R[1].value_or("0") == "0";
        const std::string Mode = "," + std::string(R[2].value_or("")) + ",";
        S.AnsiQuotes = Mode.find(",ANSI_QUOTES,") != std::string::npos;
        S.NoBackslashEscapes = Mode.find(",NO_BACKSLASH_ESCAPES,") != std::string::npos;
      }
    }
    FSettings = std::move(S);
  }

  // Forgets the settings once a statement that mentions sql_mode or starts
  // with USE has run, even if it failed part way (a script may have
  // changed the mode before its failing statement): they are asked again
  // when next needed.
  class TSettingsWatch {
  public:
    TSettingsWatch(TMySQLConnection& Owner, std::string_view SQL)
        : FOwner(Owner), FAsk(MayChangeSettings(SQL)) {}
    ~TSettingsWatch() {
      if (FAsk)
        FOwner.FSettings.reset();
    }
    TSettingsWatch(const TSettingsWatch&) = delete;
    TSettingsWatch& operator=(const TSettingsWatch&) = delete;

  private:
    static bool MayChangeSettings(std::string_view SQL) {
      const std::string Lower = LowerCase(SQL);
      if (Lower.find("sql_mode") != std::string::npos)
        return true;
      const std::size_t First = Lower.find_first_not_of(" \t\r\n");
      return First != std::string::npos && Lower.compare(First, 4, "use ") == 0;
    }
    TMySQLConnection& FOwner;
    bool FAsk;
  };
  bool FLost = false;
  // What this connection remembers of the catalogue for a few seconds, as
  // long as it runs no statement that could change it. Tables
  // ("database\0name") with a key mark on a column, from the last read of
  // all columns, for the GetTables that follows it.
  std::unordered_set<std::string> FKeyedTables;
  // What FindTable found for each text asked, under the same terms.
  std::map<std::string, TTableRef, std::less<>> FFoundTables;
  std::chrono::steady_clock::time_point FCatalogueAt;

  bool CatalogueFresh() const {
    return std::chrono::steady_clock::now() - FCatalogueAt < std::chrono::seconds(5);
  }
  void ForgetCatalogue() {
    FKeyedTables.clear();
    FFoundTables.clear();
  }
  TServerWaits FWaits;
};

class TMySQLDriver final : public TDriver {
public:
  std::string_view ServerTypeName() const override { return "MySQL"; }
  TDialect Dialect() const override { return TDialect::MySQL; }
  bool SupportsObjectOwners() const override { return true; }
  bool SupportsStoredProcs() const override { return true; }
  std::string PlaceholderFor(int) const override { return "?"; }

  TConnectParams ParseURI(std::string_view URI) const override {
    ParseTarget(URI); // checked now, so that a bad URI is refused before connecting
    TConnectParams Params;
    Params.RemoteDatabase = std::string(URI);
    return Params;
  }

  std::unique_ptr<TConnection> Connect(const TConnectParams& Params) override {
    TTarget T = ParseTarget(Params.RemoteDatabase);
    if (!Params.UserName.empty())
      T.User = Params.UserName;
    if (!Params.Password.empty())
      T.Password = Params.Password;
    // The server timeout unless given.
    unsigned Timeout = static_cast<unsigned>(ServerTimeout());
    std::string InitCommand;
    for (const auto& [Name, Value] : Params.Extra) {
      const std::string Key = LowerCase(Name);
      if (Key == "port")
        T.Port = ParsePort(Value, Params.RemoteDatabase);
      else if (Key == "socket")
        T.Socket = Value;
      else if (Key == "connect_timeout")
        Timeout = static_cast<unsigned>(std::max(1, std::atoi(Value.c_str())));
      else if (Key == "init_command")
        InitCommand = Value;
      else if (Key == "database")
        T.Database = Value;
      else
        throw EDriverError("Cannot connect to the MySQL server",
                           "unknown parameter \"" + Name +
                               "\" (known: port, socket, database, connect_timeout, init_command)");
    }
    std::string Where = T.Socket.empty() ? (T.Host.empty() ? "localhost" : T.Host) : T.Socket;
    if (T.Port)
      Where += ":" + std::to_string(T.Port);
    Where = "\"" + Where + "/" + T.Database + "\"";
    const std::string Context = "Cannot connect to the MySQL server " + Where;
    MYSQL* Conn = Api().mysql_init(nullptr);
    if (!Conn)
      throw EDriverError(Context, "out of memory");
    PrepareForWaits(Conn, Timeout);
    // Text crosses this interface as UTF-8, whatever the server stores.
    Api().mysql_options(Conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!InitCommand.empty())
      Api().mysql_options(Conn, MYSQL_INIT_COMMAND, InitCommand.c_str());
    const std::string Host = T.Host.empty() && !T.Socket.empty() ? "localhost" : T.Host;
    const TServerAddress Address{Host, T.Socket, T.User, T.Password, T.Port};
    MYSQL* Connected = nullptr;
    try {
      Connected =
          TServerWaits::Connect(Conn, Address, T.Database.empty() ? nullptr : T.Database.c_str(),
                                CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS, Timeout, Context);
    } catch (...) {
      Api().mysql_close(Conn);
      throw;
    }
    if (!Connected) {
      EDriverError E(Context, Api().mysql_error(Conn), Api().mysql_sqlstate(Conn),
                     static_cast<int>(Api().mysql_errno(Conn)));
      Api().mysql_close(Conn);
      throw E;
    }
    try {
      return std::make_unique<TMySQLConnection>(*this, Conn, Where, Address);
    } catch (...) {
      // The connection object was never made, so its destructor did not
      // close the handle.
      Api().mysql_close(Conn);
      throw;
    }
  }
};

} // namespace

TDriver& MySQLDriver() {
  static TMySQLDriver Driver;
  return Driver;
}

} // namespace OVDriver::OVMySQL
