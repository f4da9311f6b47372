#include "orvane60/drivers/OVDriver.hpp"

#include "orvane60/OVSqlParse.hpp"
#include "orvane60/drivers/mysql/OVMySQLDriver.hpp"
#include "orvane60/drivers/postgres/OVPgDriver.hpp"
#include "orvane60/drivers/sqlite/OVSQLiteDriver.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace OVDriver {

namespace {

std::string ErrorText(const std::string& Context, const std::string& Message,
                      const std::string& SQLState) {
  std::string Text = Context;
  if (!Message.empty()) {
    Text += Text.empty() ? "" : ": ";
    Text += Message;
  }
  if (!SQLState.empty())
    Text += " (SQL state " + SQLState + ")";
  return Text;
}

std::string_view Trimmed(std::string_view Text) {
  const auto IsBlank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  while (!Text.empty() && IsBlank(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

// At most Limit bytes of Text, never cutting a UTF-8 sequence in two.
std::string Shortened(std::string_view Text, std::size_t Limit) {
  if (Text.size() <= Limit)
    return std::string(Text);
  while (Limit > 0 && (static_cast<unsigned char>(Text[Limit]) & 0xC0) == 0x80)
    --Limit;
  return std::string(Text.substr(0, Limit)) + "...";
}

std::string Quoted(std::string_view Text) {
  return "'" + Shortened(Text, 40) + "'";
}

} // namespace

EDriverError::EDriverError(std::string Context, std::string ServerMessage, std::string SQLState,
                           int ErrorCode)
    : std::runtime_error(ErrorText(MaskPasswords(Context), MaskPasswords(ServerMessage), SQLState)),
      FContext(MaskPasswords(Context)), FServerMessage(MaskPasswords(ServerMessage)),
      FSQLState(std::move(SQLState)), FErrorCode(ErrorCode) {}

TValue TValue::Blob(std::string Bytes) {
  TValue Result;
  Result.FData = TBlobData{std::move(Bytes)};
  return Result;
}

TValueKind TValue::Kind() const noexcept {
  return static_cast<TValueKind>(FData.index());
}

std::string TValue::AsString() const {
  switch (Kind()) {
  case TValueKind::Null:
    return {};
  case TValueKind::Integer:
    return std::to_string(std::get<std::int64_t>(FData));
  case TValueKind::Float: {
    char Buffer[32];
    const auto Result =
        std::to_chars(std::begin(Buffer), std::end(Buffer), std::get<double>(FData));
    return std::string(Buffer, Result.ptr);
  }
  case TValueKind::Text:
    return std::get<std::string>(FData);
  case TValueKind::Blob:
    return std::get<TBlobData>(FData).Bytes;
  }
  return {};
}

std::int64_t TValue::AsInteger() const {
  switch (Kind()) {
  case TValueKind::Null:
    throw EValueError("Cannot read a null value as an integer");
  case TValueKind::Integer:
    return std::get<std::int64_t>(FData);
  case TValueKind::Float: {
    const double D = std::get<double>(FData);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (std::trunc(D) != D || D < -9223372036854775808.0 || D >= 9223372036854775808.0)
      throw EValueError("Cannot read " + AsString() +
                        " as an integer: not a whole number in range");
    return static_cast<std::int64_t>(D);
  }
  case TValueKind::Text: {
    const std::string_view Text = Trimmed(std::get<std::string>(FData));
    std::int64_t Result = 0;
    const char* End = Text.data() + Text.size();
    const auto Parsed = std::from_chars(Text.data(), End, Result);
    if (Text.empty() || Parsed.ec != std::errc() || Parsed.ptr != End)
      throw EValueError("Cannot read the text " + Quoted(std::get<std::string>(FData)) +
                        " as an integer");
    return Result;
  }
  case TValueKind::Blob:
    throw EValueError("Cannot read a blob as an integer");
  }
  return 0;
}

double TValue::AsFloat() const {
  switch (Kind()) {
  case TValueKind::Null:
    throw EValueError("Cannot read a null value as a number");
  case TValueKind::Integer:
    return static_cast<double>(std::get<std::int64_t>(FData));
  case TValueKind::Float:
    return std::get<double>(FData);
  case TValueKind::Text: {
    const std::string_view Text = Trimmed(std::get<std::string>(FData));
    double Result = 0;
    const char* End = Text.data() + Text.size();
    const auto Parsed = std::from_chars(Text.data(), End, Result);
    if (Text.empty() || Parsed.ec != std::errc() || Parsed.ptr != End)
      throw EValueError("Cannot read the text " + Quoted(std::get<std::string>(FData)) +
                        " as a number");
    return Result;
  }
  case TValueKind::Blob:
    throw EValueError("Cannot read a blob as a number");
  }
  return 0;
}

bool TValue::AsBoolean() const {
  switch (Kind()) {
  case TValueKind::Integer:
    return std::get<std::int64_t>(FData) != 0;
  case TValueKind::Float:
    return std::get<double>(FData) != 0;
  case TValueKind::Text: {
    const std::string_view Text = Trimmed(std::get<std::string>(FData));
    for (const char* Word : {"1", "t", "true", "y", "yes"})
      if (SameText(Text, Word))
        return true;
    for (const char* Word : {"0", "f", "false", "n", "no"})
      if (SameText(Text, Word))
        return false;
    throw EValueError("Cannot read the text " + Quoted(std::get<std::string>(FData)) +
                      " as a Boolean");
  }
  case TValueKind::Null:
    throw EValueError("Cannot read a null value as a Boolean");
  case TValueKind::Blob:
    throw EValueError("Cannot read a blob as a Boolean");
  }
  return false;
}

const std::string& TValue::AsBlob() const {
  if (Kind() == TValueKind::Blob)
    return std::get<TBlobData>(FData).Bytes;
  if (Kind() == TValueKind::Text)
    return std::get<std::string>(FData);
  throw EValueError(IsNull() ? "Cannot read a null value as a blob"
                             : "Cannot read the number " + AsString() + " as a blob");
}

std::string_view DataTypeName(TDataType DataType) {
  switch (DataType) {
  case TDataType::Unknown:
    return "Unknown";
  case TDataType::Boolean:
    return "Boolean";
  case TDataType::SmallInt:
    return "SmallInt";
  case TDataType::Integer:
    return "Integer";
  case TDataType::LargeInt:
    return "LargeInt";
  case TDataType::Float:
    return "Float";
  case TDataType::Numeric:
    return "Numeric";
  case TDataType::String:
    return "String";
  case TDataType::Memo:
    return "Memo";
  case TDataType::Blob:
    return "Blob";
  case TDataType::Date:
    return "Date";
  case TDataType::Time:
    return "Time";
  case TDataType::DateTime:
    return "DateTime";
  }
  return "Unknown";
}

int TResultSet::FindColumn(std::string_view Name) const {
  for (int I = 0; I < ColumnCount(); ++I)
    if (SameText(ColumnName(I), Name))
      return I;
  return -1;
}

std::vector<TConnection::TFirstRow>
TConnection::FirstRows(const std::vector<std::string>& Queries) {
  std::vector<TFirstRow> Result(Queries.size());
  for (std::size_t I = 0; I < Queries.size(); ++I) {
    TFirstRow& Row = Result[I];
    try {
      auto Rows = Query(Queries[I]);
      for (int C = 0; C < Rows->ColumnCount(); ++C)
        Row.Columns.push_back(Rows->ColumnName(C));
      Row.Found = Rows->Next();
      for (int C = 0; Row.Found && C < Rows->ColumnCount(); ++C)
        Row.Values.push_back(Rows->Value(C));
    } catch (const EDriverError& E) {
      Row.Error = E.ServerMessage().empty() ? E.what() : E.ServerMessage();
    }
  }
  return Result;
}

std::string TConnection::PlaceholderFor(int Index) const {
  return FDriver.PlaceholderFor(Index);
}

namespace {

std::string Enquote(std::string_view Name, char Quote) {
  std::string Result(1, Quote);
  for (const char C : Name) {
    if (C == Quote)
      Result += Quote;
    Result += C;
  }
  Result += Quote;
  return Result;
}

} // namespace

std::string TDriver::QuoteIdentifier(std::string_view Name) const {
  return Enquote(Name, IdentifierQuoteChar());
}

std::string_view TConnection::NullSafeEquals() const {
  return FDriver.Rules().NullSafeEquals;
}

OVSqlParse::TSqlDialect TConnection::SessionDialect() const {
  return FDriver.Dialect();
}

char TConnection::IdentifierQuote() const {
  return FDriver.IdentifierQuoteChar();
}

std::string TConnection::QuoteIdentifier(std::string_view Name) const {
  return Enquote(Name, IdentifierQuote());
}

bool TConnection::ExactTableNames() const {
  return FDriver.Rules().ExactNames;
}

std::optional<TTableDescription> TConnection::DescribeTable(std::string_view Table) {
  std::optional<TTableRef> Found = FindTable(Table);
  if (!Found)
    return std::nullopt;
  // Asked by its schema and name in quotes, nothing can read it as another.
  const std::string Exact = WriteTableName(*this, *Found, true, true);
  return TTableDescription{std::move(*Found), GetFieldNames(Exact), GetIndexInfo(Exact)};
}

const std::vector<TDriver*>& Drivers() {
  static const std::vector<TDriver*> List{&OVSQLite::SQLiteDriver(), &OVPg::PostgresDriver(),
                                          &OVMySQL::MySQLDriver()};
  return List;
}

TDriver* FindDriver(std::string_view ServerTypeName) {
  for (TDriver* Driver : Drivers())
    if (SameText(Driver->ServerTypeName(), ServerTypeName))
      return Driver;
  return nullptr;
}

TConnectionURI ParseConnectionURI(std::string_view URI) {
  const auto Colon = URI.find(':');
  const std::string Scheme = LowerCase(URI.substr(0, Colon == std::string_view::npos ? 0 : Colon));
  TDriver* Driver = nullptr;
  if (Scheme == "sqlite")
    Driver = &OVSQLite::SQLiteDriver();
  else if (Scheme == "postgresql" || Scheme == "postgres")
    Driver = &OVPg::PostgresDriver();
  else if (Scheme == "mysql" || Scheme == "mariadb")
    Driver = &OVMySQL::MySQLDriver();
  if (!Driver)
    throw EDriverError("Cannot read the connection URI " + Quoted(MaskPasswords(URI)),
                       "it must start with \"sqlite:\", \"postgresql://\", \"postgres://\", "
                       "\"mysql://\" or \"mariadb://\"");
  return {Driver, Driver->ParseURI(URI)};
}

bool SameText(std::string_view A, std::string_view B) noexcept {
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z')
      X = static_cast<char>(X - 'A' + 'a');
    if (Y >= 'A' && Y <= 'Z')
      Y = static_cast<char>(Y - 'A' + 'a');
    if (X != Y)
      return false;
  }
  return true;
}

std::string LowerCase(std::string_view Text) {
  std::string Result(Text);
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z')
      C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

std::string_view TableKindName(TTableKind Kind) {
  switch (Kind) {
  case TTableKind::Table:
    return "table";
  case TTableKind::View:
    return "view";
  case TTableKind::MaterializedView:
    return "materialized view";
  case TTableKind::ForeignTable:
    return "foreign table";
  case TTableKind::Virtual:
    return "virtual table";
  }
  return "table";
}

void DowngradeExpressionIndexes(std::vector<TIndexColumn>& Columns) {
  for (const TIndexColumn& C : Columns) {
    if (!C.ColumnName.empty())
      continue;
    for (TIndexColumn& Other : Columns)
      if (Other.IndexName == C.IndexName)
        Other.IndexType = itNonUnique;
  }
}

std::vector<TNameReading> NameReadings(std::string_view Text, TDialect Dialect) {
  std::vector<TNameReading> Result;
  std::vector<std::string> Parts = OVSqlParse::SplitName(Text, Dialect);
  // A catalogue part of a three-part name is the database itself, where the
  // dialect has such names.
  if (Parts.size() == 3 && OVSqlParse::DialectRules(Dialect).CatalogSchemaTable)
    Parts.erase(Parts.begin());
  if (Parts.size() == 1)
    Result.push_back({std::nullopt, std::move(Parts[0]), true});
  else if (Parts.size() == 2)
    Result.push_back({std::move(Parts[0]), std::move(Parts[1]), true});
  Result.push_back({std::nullopt, std::string(Text), false});
  for (auto Dot = Text.find('.'); Dot != std::string_view::npos; Dot = Text.find('.', Dot + 1))
    if (Dot > 0 && Dot + 1 < Text.size())
      Result.push_back(
          {std::string(Text.substr(0, Dot)), std::string(Text.substr(Dot + 1)), false});
  return Result;
}

std::string WriteName(TConnection& Connection, std::string_view Name, bool Quote) {
  if (Quote || Connection.NeedsQuotes(Name))
    return Connection.QuoteIdentifier(Name);
  return std::string(Name);
}

std::string WriteTableName(TConnection& Connection, const TTableRef& Table, bool Quote,
                           bool Qualified) {
  std::string Result = WriteName(Connection, Table.Name, Quote);
  if (Qualified || Table.Display != Table.Name)
    Result = WriteName(Connection, Table.Schema, Quote) + "." + Result;
  return Result;
}

namespace {
std::atomic<int> FServerTimeout{30};
}

void SetServerTimeout(int Seconds) {
  FServerTimeout.store(std::max(0, Seconds));
}

int ServerTimeout() noexcept {
  return FServerTimeout.load();
}

namespace {

bool IsBlank(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v';
}

bool IsKeyChar(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' ||
         C == '%';
}

int HexValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

// A keyword as the client library reads it: %-escapes decoded, any case.
bool IsPasswordKey(std::string_view Key) {
  std::string Plain;
  for (std::size_t I = 0; I < Key.size(); ++I) {
    if (Key[I] == '%' && I + 2 < Key.size() && HexValue(Key[I + 1]) >= 0 &&
        HexValue(Key[I + 2]) >= 0) {
      Plain += static_cast<char>(HexValue(Key[I + 1]) * 16 + HexValue(Key[I + 2]));
      I += 2;
    } else {
      Plain += Key[I];
    }
  }
  const std::string Lower = LowerCase(Plain);
  return Lower == "password" || Lower == "sslpassword";
}

} // namespace

std::string MaskPasswords(std::string_view Text, TPasswordMask How) {
  const bool Hide = How == TPasswordMask::Hide;
  const std::size_t N = Text.size();
  std::string Out;
  Out.reserve(N);
  std::size_t I = 0;
  while (I < N) {
    // scheme://user:PASSWORD@host, whatever the scheme. The user part ends
    // at the last '@' before the query (a password may hold '@' and '/'
    // unescaped); the password starts at the first ':' before the first '@'.
    if (Text.compare(I, 3, "://") == 0 && I > 0 && IsKeyChar(Text[I - 1])) {
      Out += "://";
      I += 3;
      std::size_t End = I;
      while (End < N && !IsBlank(Text[End]))
        ++End;
      const std::string_view Token = Text.substr(I, End - I);
      const std::string_view Authority = Token.substr(0, Token.find_first_of("?#"));
      const std::size_t FirstAt = Authority.find('@');
      const std::size_t Colon = Authority.substr(0, FirstAt).find(':');
      if (FirstAt != std::string_view::npos && Colon != std::string_view::npos) {
        const std::size_t LastAt = Authority.rfind('@');
        Out.append(Token.substr(0, Colon));
        if (Hide)
          Out += ":***";
        I += LastAt;
      }
      continue;
    }
    // password=VALUE in a keyword string or a URI's query.
    const bool Starts = I == 0 || IsBlank(Text[I - 1]) ||
                        std::string_view("?&\"'(,;").find(Text[I - 1]) != std::string_view::npos;
    if (Starts && IsKeyChar(Text[I])) {
      std::size_t KeyEnd = I;
      while (KeyEnd < N && IsKeyChar(Text[KeyEnd]))
        ++KeyEnd;
      std::size_t Equals = KeyEnd;
      while (Equals < N && IsBlank(Text[Equals]))
        ++Equals;
      if (Equals < N && Text[Equals] == '=' && IsPasswordKey(Text.substr(I, KeyEnd - I))) {
        std::size_t Value = Equals + 1;
        while (Value < N && IsBlank(Text[Value]))
          ++Value;
        std::size_t ValueEnd = Value;
        if (Value < N && Text[Value] == '\'') {
          // Quoted, with backslash escapes.
          for (ValueEnd = Value + 1; ValueEnd < N && Text[ValueEnd] != '\''; ++ValueEnd)
            if (Text[ValueEnd] == '\\')
              ++ValueEnd;
          ValueEnd = std::min(ValueEnd + 1, N);
        } else {
          while (ValueEnd < N && !IsBlank(Text[ValueEnd]) && Text[ValueEnd] != '&')
            ++ValueEnd;
          // The quote that closes a quoted message, and what follows it
          // (never letters or digits, which would be the password's).
          std::size_t Tail = ValueEnd;
          while (Tail > Value + 1 &&
                 std::string_view("\"':,;.)]}").find(Text[Tail - 1]) != std::string_view::npos)
            --Tail;
          if (Text.substr(Tail, ValueEnd - Tail).find_first_of("\"'") != std::string_view::npos)
            ValueEnd = Tail;
        }
        if (Hide) {
          Out.append(Text.substr(I, Value - I));
          Out += "***";
          I = ValueEnd;
        } else {
          // Gone whole, with one separator.
          I = ValueEnd;
          if (I < N && Text[I] == '&')
            ++I;
          else if (!Out.empty() && Out.back() == '&')
            Out.pop_back();
          else if (I >= N && !Out.empty() && Out.back() == '?')
            Out.pop_back();
          while (I < N && IsBlank(Text[I]) && (Out.empty() || IsBlank(Out.back())))
            ++I;
          if (I >= N)
            while (!Out.empty() && IsBlank(Out.back()))
              Out.pop_back();
        }
        continue;
      }
      Out.append(Text.substr(I, KeyEnd - I));
      I = KeyEnd;
      continue;
    }
    Out += Text[I++];
  }
  return Out;
}

std::string SQLExcerpt(std::string_view SQL) {
  std::string Flat;
  bool Blank = false;
  for (const char C : Trimmed(SQL)) {
    const bool IsBlank = C == ' ' || C == '\t' || C == '\r' || C == '\n';
    if (IsBlank && Blank)
      continue;
    Flat += IsBlank ? ' ' : C;
    Blank = IsBlank;
  }
  return "\"" + Shortened(Flat, 60) + "\"";
}

} // namespace OVDriver
