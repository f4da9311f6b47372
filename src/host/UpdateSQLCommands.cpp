#include "host/UpdateSQLCommands.hpp"

#include "host/CommandSupport.hpp"
#include "host/TerminalSession.hpp"
#include "host/UpdateSQLTool.hpp"
#include "orvane60/OVEngine.hpp"
#include "orvane60/OVSqlParse.hpp"
#include "orvane60/drivers/OVDriver.hpp"
#include "rtl/ScopeGuard.hpp"
#include "rtl/StrUtils.hpp"
#include "rtl/SysUtils.hpp"
#include "vcl/ScriptedUI.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace HostCommands {

using nlohmann::ordered_json;
using SysUtils::Format;
using UpdateSQLTool::StatementNames;
using UpdateSQLTool::TResult;

namespace {

struct TUpdateSQLOptions {
  std::string Connect;
  std::string SQL;
  std::string Table;
  std::string Keys;         // "primary" (also when empty) or field names separated by commas
  std::string UpdateFields; // field names separated by commas; empty: all
  bool Quote = false;
  bool Returning = false;
  bool Verify = false;
  bool AllTables = false;
  std::string OutDir; // --all-tables: one file per table there
};

struct TFieldInfoOptions {
  std::string ServerType;
  std::string Connect;
  std::string SQL;
};

// EditUpdateSQL of the loaded package, from its services table.
UpdateSQLTool::TEditUpdateSQL PackageEditUpdateSQL(THost& Host) {
  const auto Entry = Host.Services().EditUpdateSQL;
  if (!Entry)
    throw SysUtils::Exception(Format("The package %s has no UpdateSQL editor (EditUpdateSQL)",
                                     Host.Package().FileName()));
  return Entry;
}

std::vector<std::string> SplitList(const std::string& Text, const char* Option) {
  std::vector<std::string> Names;
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Text.find(',', Start);
    const std::string Name =
        SysUtils::Trim(Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start));
    if (Name.empty())
      throw SysUtils::Exception(Format(
          "%s \"%s\" holds an empty field name: give names separated by commas", Option, Text));
    Names.push_back(Name);
    if (Comma == std::string::npos)
      return Names;
    Start = Comma + 1;
  }
}

ordered_json ResultJson(const TResult& R) {
  ordered_json J{{"table", R.Table}, {"keyFields", R.KeyFields}, {"updateFields", R.UpdateFields}};
  for (size_t I = 0; I < 4; ++I)
    J[StatementNames[I]] = R.Statements[I];
  return J;
}

// The four statements, each under a comment line naming it.
std::string ResultText(const TResult& R) {
  size_t Size = 0;
  for (const std::string& Statement : R.Statements)
    Size += Statement.size() + 16;
  std::string Text;
  Text.reserve(Size);
  for (size_t I = 0; I < 4; ++I) {
    Text += I ? "\n-- " : "-- ";
    Text += StatementNames[I];
    Text += '\n';
    Text += R.Statements[I];
    Text += '\n';
  }
  return Text;
}

// A file name for a table: letters, digits, '_', '-' and '.' kept, anything
// else (a blank, a slash, a quote) as '_', never hidden; names that come out
// alike are told apart by a number. A long name is cut and ends in a hash of
// the whole name, so that it fits a file system's limit, and the same table
// gets the same file name on every run.
std::string TableFileName(const std::string& Table, std::set<std::string>& Taken) {
  constexpr size_t MaxBase = 180;
  std::string Base;
  for (const unsigned char C : Table)
    Base += std::isalnum(C) || C == '_' || C == '-' || C == '.' ? static_cast<char>(C) : '_';
  if (Base.empty() || Base[0] == '.')
    Base = "_" + Base;
  if (Base.size() > MaxBase) {
    uint32_t Hash = 2166136261u; // FNV-1a
    for (const unsigned char C : Table)
      Hash = (Hash ^ C) * 16777619u;
    Base = Base.substr(0, MaxBase) + fmt::format("~{:08x}", Hash);
  }
  std::string Name = Base + ".sql";
  for (int N = 2; !Taken.insert(SysUtils::LowerCase(Name)).second; ++N)
    Name = Base + "~" + std::to_string(N) + ".sql";
  return Name;
}

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void EditUpdateSQL(THost& Host, const std::string& FileName, const std::string& Component,
                   const std::string& UIScript, std::ostream& Out) {
  const auto Edit = PackageEditUpdateSQL(Host);
  const auto Doc = DesignDocument::TDesignDocument::Open(FileName, true);
  const std::string Opened = Doc->Text();
  Classes::TComponent* C = Doc->Root()->FindComponent(Component);
  if (!C)
    throw SysUtils::Exception(
        Format("%s has no component named %s", FileName, StrUtils::Excerpt(Component)));
  auto* Update = dynamic_cast<OVEngine::TOVUpdateSQL*>(C);
  if (!Update)
    throw SysUtils::Exception(Format("%s is a %s, not an update object (TOVUpdateSQL)",
                                     StrUtils::Excerpt(Component), C->ClassName()));
  const auto UI = MakeUI(UIScript, Host.Options().Json);
  auto* Scripted = dynamic_cast<ScriptedUI::TScriptedUI*>(UI.get());
  bool Confirmed = false;
  {
    UIService::TUIServiceScope Using(UI.get());
    Confirmed = Edit(Update);
    if (Scripted)
      Scripted->CheckFinished();
  }
  if (Confirmed) {
    Doc->Save();
    RecordChange(*Doc, "Edit " + Component, Opened);
  }
  if (Host.Options().Json) {
    ordered_json J{{"file", FileName},
                   {"component", Component},
                   {"confirmed", Confirmed},
                   {"saved", Confirmed}};
    ordered_json Statements = ordered_json::object();
    for (int I = 0; I < 4; ++I)
      Statements[StatementNames[static_cast<size_t>(I)]] = Update->GetSQLIndex(I)->ToVector();
    J["statements"] = Statements;
    if (Scripted)
      J["ui"] = Scripted->Log();
    PrintJson(Out, J);
    return;
  }
  if (Confirmed)
    Out << fmt::format("{}: the four statements were written; saved {}\n", Component, FileName);
  else
    Out << fmt::format("{}: cancelled; {} was not written\n", Component, FileName);
}

std::string VerifyText(const OVEngine::TOVVerifyResult& V) {
  if (!V.Error.empty())
    return "failed: " + V.Error;
  return V.Note.empty() ? "ok" : "ok (" + V.Note + ")";
}

ordered_json VerifyJson(const OVEngine::TOVVerifyResult& V) {
  ordered_json J{{"ok", V.Error.empty()}};
  if (!V.Error.empty())
    J["error"] = V.Error;
  if (!V.Note.empty())
    J["note"] = V.Note;
  return J;
}

// Fails the command when a table's statements did not pass, after its
// output: the one line names how many and which.
void ThrowIfFailed(const std::vector<std::string>& Failed, size_t Checked) {
  if (Failed.empty())
    return;
  std::string Names;
  for (size_t I = 0; I < Failed.size() && I < 5; ++I)
    Names += (I ? ", " : "") + Failed[I];
  if (Failed.size() > 5)
    Names += ", ...";
  throw SysUtils::Exception(Format("The statements of %d of %d tables do not run: %s",
                                   static_cast<int>(Failed.size()), static_cast<int>(Checked),
                                   Names));
}

// The progress line on a terminal's stderr, rewritten in place.
UpdateSQLTool::TWorkbench::TProgress ProgressLine(const char* What) {
  if (!StderrIsTerminal())
    return {};
  return [What](int Index, int Count, const std::string& Table) {
    std::cerr << fmt::format("\rupdatesql: {}{}/{} {}\033[K", What, Index, Count, Table)
              << std::flush;
  };
}

void ClearProgress() {
  if (StderrIsTerminal())
    std::cerr << "\r\033[K" << std::flush;
}

// The answer of --all-tables, written table by table: as text (each table's
// statements under "-- table NAME", or with a file, the line naming it) or as
// one JSON document {"tables": [...], "skipped": [...]} whose tables are
// written as they come; the skipped ones are told on stderr at once and
// listed at the end.
class TBatchOutput {
public:
  TBatchOutput(std::ostream& Out, bool Json) : FOut(Out), FJson(Json) {}

  // File: the table's file with --out ("" when it gets none), else null.
  void Add(const TResult& R, const OVEngine::TOVVerifyResult* V, const std::string* File) {
    if (!R.Skipped.empty()) {
      std::cerr << fmt::format("updatesql: skipped {}: {}\n", R.Table, R.Skipped);
      if (FJson)
        FSkipped.push_back({{"table", R.Table}, {"reason", R.Skipped}});
      ++FSkippedCount;
      return;
    }
    if (FJson) {
      ordered_json J = ResultJson(R);
      if (V)
        J["verify"] = VerifyJson(*V);
      if (File && !File->empty())
        J["file"] = *File;
      // The document is the one PrintJson writes, its tables two levels in.
      FOut << (FTables == 0 ? "{\n  \"tables\": [\n    " : ",\n    ") << Indented(J, 4);
    } else if (File) {
      if (!File->empty())
        FOut << fmt::format("{} -> {}{}\n", R.Table, *File,
                            V ? " (verify: " + VerifyText(*V) + ")" : "");
      else
        FOut << fmt::format("{}: no file (verify: {})\n", R.Table, VerifyText(*V));
    } else {
      FOut << (FTables == 0 ? "-- table " : "\n-- table ") << R.Table << '\n' << ResultText(R);
      if (V)
        FOut << "-- verify: " << VerifyText(*V) << '\n';
    }
    ++FTables;
  }

  // Database: the database for the message when it had no table at all.
  void Finish(const OVEngine::TOVDatabase& Database) {
    if (FTables == 0 && FSkippedCount == 0)
      std::cerr << fmt::format(
          "updatesql: the {} database {} has no tables, or none this user may read: nothing "
          "was generated\n",
          OVEngine::GetServerTypeName(Database.GetServerType()),
          OVDriver::MaskPasswords(Database.GetRemoteDatabase()));
    if (!FJson)
      return;
    FOut << (FTables == 0 ? "{\n  \"tables\": [],\n  \"skipped\": " : "\n  ],\n  \"skipped\": ")
         << Indented(FSkipped, 2) << "\n}\n";
  }

  size_t SkippedCount() const { return FSkippedCount; }

private:
  // J as PrintJson writes it, each line after the first Depth blanks in.
  static std::string Indented(const ordered_json& J, size_t Depth) {
    const std::string Text = J.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    std::string Result;
    Result.reserve(Text.size() + Text.size() / 8);
    for (const char C : Text) {
      Result += C;
      if (C == '\n')
        Result.append(Depth, ' ');
    }
    return Result;
  }

  std::ostream& FOut;
  bool FJson;
  size_t FTables = 0, FSkippedCount = 0;
  ordered_json FSkipped = ordered_json::array();
};

void UpdateSQL(THost& Host, const TUpdateSQLOptions& Options, std::ostream& Out) {
  if (Options.Connect.empty())
    throw SysUtils::Exception("updatesql needs the database: --connect URI");
  if (Options.AllTables &&
      (!Options.SQL.empty() || !Options.Table.empty() || !Options.UpdateFields.empty() ||
       (!Options.Keys.empty() && !SysUtils::SameText(Options.Keys, "primary"))))
    throw SysUtils::Exception("--all-tables takes the keys from \"Select Primary Keys\" for "
                              "every table: it goes without --sql, --table, --keys and "
                              "--update-fields");
  if (!Options.OutDir.empty() && !Options.AllTables)
    throw SysUtils::Exception("--out DIR writes one file per table of --all-tables");
  const bool Json = Host.Options().Json;
  UpdateSQLTool::TWorkbench Bench(Options.Connect, PackageEditUpdateSQL(Host));

  if (!Options.AllTables) {
    UpdateSQLTool::TRequest Request;
    Request.SQL = Options.SQL;
    Request.Table = Options.Table;
    if (!Options.Keys.empty() && !SysUtils::SameText(Options.Keys, "primary"))
      Request.KeyFields = SplitList(Options.Keys, "--keys");
    if (!Options.UpdateFields.empty())
      Request.UpdateFields = SplitList(Options.UpdateFields, "--update-fields");
    Request.Quote = Options.Quote;
    Request.Returning = Options.Returning;
    // A table the catalogue does not show: the dialog's own message would
    // name neither the database nor why. The catalogue read for this check
    // is the one the dialog then reads, where the hold keeps it.
    OVEngine::TOVDatabase& Db = *Bench.Database();
    const TResult R = [&] {
      Db.BeginCatalogHold();
      const ScopeGuard::TFinally Release([&Db] { Db.EndCatalogHold(); });
      if (Request.SQL.empty() && !SysUtils::Trim(Request.Table).empty() &&
          !Db.HeldTableInfo(Request.Table))
        throw SysUtils::Exception(Format(
            "Unable to determine field names for %s: the %s database %s has no such table, or "
            "none this user may read",
            Request.Table, OVEngine::GetServerTypeName(Db.GetServerType()),
            OVDriver::MaskPasswords(Db.GetRemoteDatabase())));
      return Bench.Generate(Request);
    }();
    std::optional<OVEngine::TOVVerifyResult> Verified;
    if (Options.Verify)
      Verified = Bench.Verify({R}).front();
    if (Json) {
      ordered_json J = ResultJson(R);
      if (Verified)
        J["verify"] = VerifyJson(*Verified);
      PrintJson(Out, J);
    } else {
      Out << ResultText(R);
      if (Verified)
        Out << "\n-- verify: " << VerifyText(*Verified) << '\n';
    }
    if (Verified && !Verified->Error.empty())
      ThrowIfFailed({R.Table}, 1);
    return;
  }

  UpdateSQLTool::TRequest AllOptions;
  AllOptions.Quote = Options.Quote;
  AllOptions.Returning = Options.Returning;
  if (Options.OutDir.empty() && !Options.Verify) {
    // Nothing to check or write to files: each table is printed as soon as
    // it is made, and nothing is kept. Into a file or a pipe the text goes
    // in large writes rather than one a page.
    if (&Out == &std::cout && ::isatty(STDOUT_FILENO) != 1) {
      static char Buffer[1 << 16];
      std::fflush(stdout);
      std::setvbuf(stdout, Buffer, _IOFBF, sizeof Buffer);
    }
    TBatchOutput Printer(Out, Json);
    Bench.GenerateEach(
        AllOptions, [&](TResult&& R) { Printer.Add(R, nullptr, nullptr); }, ProgressLine(""));
    ClearProgress();
    Printer.Finish(*Bench.Database());
    return;
  }
  const auto Results = Bench.GenerateAll(AllOptions, ProgressLine(""));
  ClearProgress();
  std::vector<OVEngine::TOVVerifyResult> Verified;
  if (Options.Verify) {
    Verified = Bench.Verify(Results, ProgressLine("verifying "));
    ClearProgress();
  }

  // Every statement is made (and verified) before anything is written, so
  // that a failure half-way leaves no files behind; a table whose statements
  // do not run gets no file. With --out the answer is printed once the
  // files are there.
  std::ostringstream Held;
  TBatchOutput Printer(Options.OutDir.empty() ? Out : Held, Json);
  std::set<std::string> Taken;
  std::vector<std::pair<std::string, std::string>> Files;
  std::vector<std::string> Failed;
  size_t Checked = 0;
  for (size_t I = 0; I < Results.size(); ++I) {
    const TResult& R = Results[I];
    const OVEngine::TOVVerifyResult* V = Verified.empty() ? nullptr : &Verified[I];
    if (R.Skipped.empty() && V) {
      ++Checked;
      if (!V->Error.empty())
        Failed.push_back(R.Table);
    }
    std::string Path;
    if (R.Skipped.empty() && !Options.OutDir.empty() && (!V || V->Error.empty())) {
      Path = (std::filesystem::path(Options.OutDir) /
              TableFileName(R.Ref.Display.empty() ? R.Table : R.Ref.Display, Taken))
                 .string();
      Files.emplace_back(Path, ResultText(R));
    }
    Printer.Add(R, V, Options.OutDir.empty() ? nullptr : &Path);
  }
  if (!Options.OutDir.empty()) {
    std::error_code Error;
    const bool Made = std::filesystem::create_directories(Options.OutDir, Error);
    if (Error)
      throw SysUtils::EInOutError(
          Format("Cannot make the folder \"%s\": %s", Options.OutDir, Error.message()));
    // All or nothing, with one flush to disk for the lot; a folder made for
    // a batch that failed goes again.
    try {
      SysUtils::SaveFilesAtomically(Files);
    } catch (...) {
      if (Made)
        std::filesystem::remove(Options.OutDir, Error);
      throw;
    }
  }
  Printer.Finish(*Bench.Database());
  if (!Options.OutDir.empty()) {
    Out << Held.str();
    if (!Json)
      Out << fmt::format("{} tables written to {}, {} skipped{}\n", Files.size(), Options.OutDir,
                         Printer.SkippedCount(),
                         Failed.empty() ? "" : fmt::format(", {} failed", Failed.size()));
  }
  ThrowIfFailed(Failed, Checked);
}

void FieldInfo(THost& Host, const TFieldInfoOptions& Options, std::ostream& Out) {
  using namespace OVEngine;
  if (Options.ServerType.empty() && Options.Connect.empty())
    throw SysUtils::Exception("fieldinfo needs --server-type NAME or --connect URI");
  TOVServerType Type = DefServerType;
  if (!Options.Connect.empty())
    Type = StrToServerTypeDef(
        std::string(OVDriver::ParseConnectionURI(Options.Connect).Driver->ServerTypeName()),
        DefServerType);
  if (!Options.ServerType.empty()) {
    // An unknown name gives back whichever default it is offered.
    const TOVServerType Named = StrToServerTypeDef(Options.ServerType, TOVServerType::stSQLite);
    if (StrToServerTypeDef(Options.ServerType, TOVServerType::stPostgreSQL) != Named)
      throw SysUtils::Exception(Format("Unknown server type \"%s\": SQLite, PostgreSQL or MySQL",
                                       StrUtils::Excerpt(Options.ServerType)));
    if (!Options.Connect.empty() && Named != Type)
      throw SysUtils::Exception(
          Format("--server-type %s does not fit --connect, which names a %s database",
                 Options.ServerType, GetServerTypeName(Type)));
    Type = Named;
  }

  Classes::TDataModule Module(nullptr);
  auto* Db = new TOVDatabase(&Module);
  Db->SetDatabaseName("FieldInfo");
  Db->SetServerType(Type);
  Db->SetLoginPrompt(false);
  if (!Options.Connect.empty()) {
    // Connected, the catalog expands `*`.
    Db->SetRemoteDatabase(Options.Connect);
    Db->Open();
  }
  auto* Query = new TOVQuery(&Module);
  Query->SetDatabaseName("FieldInfo");
  Classes::TStringList Fields, Tables;
  Query->ParseFieldInfoFromSQL(Options.SQL, &Fields, &Tables, nullptr);
  // What the parser could not follow (it reported what it could), asked
  // with the same catalog, so that a `*` it expanded is no problem.
  const OVSqlParse::TSqlDialect Dialect = Db->Dialect();
  OVSqlParse::TColumnLookup Lookup;
  if (Db->GetConnected())
    Lookup = [Db, Dialect](
                 const OVSqlParse::TSelectTable& Table) -> std::optional<std::vector<std::string>> {
      std::vector<std::string> Columns;
      if (!OVSqlParse::SplitName(Table.Name, Dialect).empty())
        Columns = Db->FieldNames(Table.Name);
      if (Columns.empty())
        return std::nullopt;
      return Columns;
    };
  for (const std::string& P : OVSqlParse::ParseSelect(Options.SQL, Dialect, Lookup).Problems)
    std::cerr << "fieldinfo: " << P << '\n';
  if (Host.Options().Json) {
    PrintJson(Out, {{"fields", Fields.ToVector()}, {"tables", Tables.ToVector()}});
    return;
  }
  for (const std::string& F : Fields.ToVector())
    Out << F << '\n';
  Out << '\n';
  for (const std::string& T : Tables.ToVector())
    Out << T << '\n';
}

} // namespace

ordered_json DemoUpdateSQL(THost& Host, Classes::TComponent* Root, bool Json, std::ostream& Out) {
  static constexpr const char* Script = "form OVUpdateSQLEditForm\n"
                                        "click btGetTableFields\n"
                                        "click btSelectPrimKeys\n"
                                        "click btGenerateSQL\n"
                                        "page tsSQL\n"
                                        "click btOk\n";
  const auto Edit = PackageEditUpdateSQL(Host);
  ordered_json List = ordered_json::array();
  for (int I = 0; I < Root->ComponentCount(); ++I) {
    auto* Update = dynamic_cast<OVEngine::TOVUpdateSQL*>(Root->Components(I));
    if (!Update)
      continue;
    ScriptedUI::TScriptedUI UI(Script, "the demo's UpdateSQL script");
    bool Confirmed = false;
    {
      UIService::TUIServiceScope Using(&UI);
      Confirmed = Edit(Update);
      UI.CheckFinished();
    }
    ordered_json J{{"name", Update->GetName()},
                   {"dataSet", Update->GetDataSet() ? Update->GetDataSet()->GetName() : ""},
                   {"confirmed", Confirmed}};
    for (int S = 0; S < 4; ++S)
      J[StatementNames[static_cast<size_t>(S)]] = Update->GetSQLIndex(S)->ToVector();
    J["ui"] = UI.Log();
    if (!Json) {
      Out << fmt::format("\nUpdateSQL editor on {} ({}): Get Table Fields, Select Primary Keys, "
                         "Generate SQL, OK\n",
                         J["name"].get<std::string>(), J["dataSet"].get<std::string>());
      for (size_t S = 0; S < 4; ++S) {
        Out << fmt::format("{}-- {}\n", S ? "\n" : "", StatementNames[S]);
        for (std::string Line : J[StatementNames[S]].get<std::vector<std::string>>()) {
          // The refresh statement's first entry holds two lines.
          std::erase(Line, '\r');
          Out << Line << '\n';
        }
      }
    }
    List.push_back(std::move(J));
  }
  return List;
}

void AddUpdateSQLCommands(CLI::App& App, THost& Host) {
  struct TArgs {
    std::string File, Component, UIScript;
    TUpdateSQLOptions Update;
    TFieldInfoOptions Info;
  };
  const auto A = std::make_shared<TArgs>();
  if (Host.Builds("edit-updatesql")) {
    auto* EditCommand = App.add_subcommand(
        "edit-updatesql", "Open the UpdateSQL editor on an update object; on OK the file is saved");
    EditCommand->add_option("FILE", A->File, "The design file (.dfm)")->required();
    EditCommand->add_option("UPDATEOBJECT", A->Component, "The update object (a TOVUpdateSQL)")
        ->required();
    EditCommand->add_option("--ui-script", A->UIScript,
                            "Act on the dialog as this script says (default: at the terminal)");
    EditCommand->callback(
        [&Host, A] { EditUpdateSQL(Host, A->File, A->Component, A->UIScript, std::cout); });
  }

  if (Host.Builds("updatesql")) {
    TUpdateSQLOptions& U = A->Update;
    auto* UpdateCommand = App.add_subcommand(
        "updatesql", "Generate the refresh, modify, insert and delete statements of a table "
                     "through the UpdateSQL editor");
    UpdateCommand
        ->add_option("--connect", U.Connect,
                     "The database: sqlite:PATH, postgresql://user@host:port/db or "
                     "mysql://user:password@host:port/db (mariadb://; ?socket=/path)")
        ->required();
    UpdateCommand->add_option("--sql", U.SQL, "The query's SQL (default: select * from TABLE)");
    UpdateCommand->add_option("--table", U.Table,
                              "Typed into the table box (default: the first table of the SQL)");
    UpdateCommand->add_option("--keys", U.Keys,
                              "primary (Select Primary Keys, the default) or the key fields, A,B");
    UpdateCommand->add_option("--update-fields", U.UpdateFields,
                              "The refresh/update fields, A,B (default: all)");
    UpdateCommand->add_flag("--quote", U.Quote, "Check \"Quote Field Names\"");
    UpdateCommand->add_flag("--returning", U.Returning,
                            "Insert and modify return the values the server assigns");
    UpdateCommand->add_flag("--all-tables", U.AllTables, "Every table of the database");
    UpdateCommand->add_flag("--verify", U.Verify,
                            "Prepare the statements on the server and run them for one row of each "
                            "table in a transaction that is rolled back");
    UpdateCommand->add_option("--out", U.OutDir, "With --all-tables: one file per table in DIR");
    UpdateCommand->callback([&Host, A] { UpdateSQL(Host, A->Update, std::cout); });
  }

  if (Host.Builds("fieldinfo")) {
    TFieldInfoOptions& F = A->Info;
    auto* InfoCommand = App.add_subcommand(
        "fieldinfo", "The field info and table info the runtime parses from a SELECT statement");
    InfoCommand->add_option("--server-type", F.ServerType,
                            "SQLite, PostgreSQL or MySQL (no connection)");
    InfoCommand->add_option("--connect", F.Connect, "A database whose catalog expands *");
    InfoCommand->add_option("--sql", F.SQL, "The SELECT statement")->required();
    InfoCommand->callback([&Host, A] { FieldInfo(Host, A->Info, std::cout); });
  }
}

} // namespace HostCommands
