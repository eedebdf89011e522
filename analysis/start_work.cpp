#include "analysis/start_work.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/analysis_result.h"
#include "analysis/analysis_sql.h"
#include "analysis/failure_text.h"
#include "analysis/header_kind.h"
#include "analysis/run_settings.h"
#include "connection/connection.h"
#include "dictionary/dd_file.h"
#include "dictionary/parse_1cv7dd.h"
#include "dictionary/system_tables.h"
#include "platform/app_dir.h"
#include "platform/textfile.h"
#include "report/prs.h"
#include "report/report.h"
#include "session/session.h"
#include "util/servise.h"

namespace {

constexpr int kYieldsPerDictionaryTable = 101;
constexpr int kYieldsAfterFirstPass = 10000;
constexpr int kYieldsPerDocumentTable = 1001;
constexpr size_t kIdLength = 9;
constexpr int16_t kKindColumn = 2;  // of the journal's row

void Yield(Controls& ui, int times) {
    ui.DoEventsTimes(times);
}

// Runs the query; the value of the column in the first row, padded to the column's declared
// width, or empty when there is no row.
std::string FirstRowValue(Recordset& rs, Connection& conn, const std::string& sql, int16_t column) {
    rs.Source = sql;
    rs.ActiveConnection = &conn;
    rs.Open(static_cast<int16_t>(column + 1));
    std::string value;
    if (!rs.EOF_()) value = PadRight(rs.FieldValue(column), rs.DefinedSize(column));
    rs.Close();
    return value;
}

// Working and AnalysisActive go back to 0 however the run ends, or the window cannot close.
class ActiveRun {
  public:
    explicit ActiveRun(Session& s) : s_(s) {
        s_.AnalysisActive = true;
        s_.Working = 1;
    }
    ~ActiveRun() {
        s_.Working = 0;
        s_.AnalysisActive = false;
    }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

  private:
    Session& s_;
};

// The run's steps, in order; the first failure ends the run with one error box.
class AnalysisRun {
  public:
    explicit AnalysisRun(Session& s) : s_(s), ui_(s.ui()), bars_(s.progress()) {}

    // What the run found, as far as it got: a failure leaves what was read before it.
    AnalysisResult Run() {
        s_.Conn = std::make_unique<Connection>();
        ActiveRun active(s_);
        try {
            ReadSettings();
            Connect();
            ReadDictionary();
            ui_.ListClear(CheckList::Documents);
            ui_.ListClear(CheckList::SystemTables);
            ui_.JournalClear();
            FindKinds();
            if (!Stopped()) ListDocuments();
            if (!Stopped()) ListSystemTables();
            Finish();
        } catch (const std::exception& e) {
            // One error box, and the same text in the report through ShowAlert.
            bars_.ProgressRemove(0);
            try {
                s_.ShowAlert(-1, e.what());
            } catch (const std::exception&) {
                // The box was shown; only the report line could not be written.
            }
        }
        return std::move(result_);
    }

  private:
    void ReadSettings() {
        const RunSettings settings = ReadRunSettings(s_.Settings);
        result_.dsn = settings.dsn;
        result_.date = settings.date;
        if (result_.dsn.empty())
            s_.ShowAlert(-1, "В файле параметров не задано имя источника данных ODBC (DSN)");

        Write("");
        Write("Параметры зачистки: DSN: " + result_.dsn + ", Дата (YYYY-MM-DD): " + result_.date);
        ui_.SetDateX(result_.date);
        ui_.SetDataSource(result_.dsn);
        Write("");
    }

    void Connect() {
        result_.connectString = "DSN=" + result_.dsn;
        s_.Conn->SetMode(3);
        try {
            s_.Conn->Open(result_.connectString, "", "");
        } catch (const DbError& e) {
            throw std::runtime_error(ConnectFailureText(result_.dsn, s_.SettingsFile, e));
        }
    }

    // The dictionary in the base's folder, which the connection names as its current catalog.
    // Without one that names a document table no document can be found, and the cleaning then
    // refuses: the user is told at the end of the run, over the lists.
    void ReadDictionary() {
        result_.tables.assign(1, DDTable{});  // nothing left of an earlier base
        dictionaryFault_ = "Драйвер не назвал каталог базы: словарь " +
                           std::string(kDictionaryName) + " не прочитан";
        for (const auto& [name, value] : s_.Conn->Properties()) {
            if (name != "Current Catalog") continue;
            std::string& catalog = result_.catalogPath;
            catalog = value;
            if (catalog.empty() || catalog.back() != PathSeparator()) catalog += PathSeparator();
            const std::string file = DictionaryPath(catalog);
            result_.tables = Parse_1Cv7DD(file);
            ui_.SetCaption("Каталог базы - " + catalog);
            if (!FileExists(file))
                dictionaryFault_ = "Нет словаря базы " + file;
            else if (!NamesDocumentTables(result_.tables))
                dictionaryFault_ = "В словаре базы " + file +
                                   " нет таблиц документов: файл пуст, обрезан или это не словарь";
            else
                dictionaryFault_.clear();
            break;
        }
    }

    // First pass: which header tables hold documents. The kind comes from the table's name, not
    // from a document's journal row: after an interrupted purge the first live header's row may
    // be flagged deleted, and the kind would drop off the list for every rerun.
    void FindKinds() {
        const size_t n = result_.tables.size();
        headerTables_ = 0;
        bars_.ProgressRemove(0);
        bars_.ProgressCreate(static_cast<int32_t>(n) + 1, ui_.PicProgress(0));
        for (size_t i = 0; i < n; ++i) {
            bars_.ProgressStep("Обработка структуры 1Cv7.DD: ", 0, false);
            Yield(ui_, kYieldsPerDictionaryTable);
            if (Stopped()) return bars_.ProgressRemove(0);
            DDTable& table = result_.tables.at(i);
            if (!IsHeaderTable(table)) continue;
            ++headerTables_;
            table.HeaderKind = HeaderTableKind(table.Name, JournalKindWidth());

            const std::string id = FirstRowValue(rs_, *s_.Conn, SampleDocumentSql(table.Name), 0);
            if (CharCount(id) != kIdLength) continue;
            table.DocKind = table.HeaderKind;
            table.Aux = 0;
        }
        bars_.ProgressAdvance("Готово", 0, false, false);
        Yield(ui_, kYieldsAfterFirstPass);
        bars_.ProgressRemove(0);
        bars_.ProgressCreate(headerTables_ + 1, ui_.PicProgress(0));
    }

    // The declared width of the journal's kind column, read once: the kinds are padded to it as
    // the journal stores them.
    size_t JournalKindWidth() {
        if (kindWidth_) return *kindWidth_;
        rs_.Source = JournalKindWidthSql();
        rs_.ActiveConnection = s_.Conn.get();
        rs_.Open(kKindColumn + 1);
        kindWidth_ = static_cast<size_t>(std::max<int64_t>(0, rs_.DefinedSize(kKindColumn)));
        rs_.Close();
        return *kindWidth_;
    }

    // Second pass: the document list, in the form the check box asks for at each table.
    // The list's report lines are written together at its end (or at a stop).
    void ListDocuments() {
        ReportBatch batch(s_.report());
        Write("Загрузка документов");
        int32_t added = 0;
        for (size_t j = 0; j < result_.tables.size(); ++j) {
            const DDTable& table = result_.tables[j];
            if (!IsHeaderTable(table)) continue;
            bars_.ProgressStep("Загрузка документов: ", 0, false);
            Yield(ui_, kYieldsPerDocumentTable);
            if (Stopped()) return bars_.ProgressRemove(0);
            ListedDocument listed{table.Name, table.DocKind, std::nullopt, table.Title};
            if (!ui_.ShowAllDocTicked()) {
                if (table.DocKind.empty()) continue;
                listed.number = ConvertBase(TrimSpaces(table.DocKind), 36, 10);
            }
            const std::string line = DocumentLine(listed);
            result_.documents.push_back(std::move(listed));
            ui_.ListAddItem(CheckList::Documents, line);
            Write(line);
            ++added;
        }
        if (added > 0)
            Write("Загружено документов: " + std::to_string(added));
        else
            Write("Нет документов ");
        Write("");
        batch.End();
        bars_.ProgressAdvance("Готово", 0, false, false);
        bars_.ProgressRemove(0);
    }

    void ListSystemTables() {
        ReportBatch batch(s_.report());
        Write("");
        Write("Добавим системные таблицы");
        for (const SystemTable& t : kSystemTables) {
            ListedSystemTable listed{std::string(t.name), std::string(t.title)};
            const std::string line = SystemTableLine(listed);
            result_.systemTables.push_back(std::move(listed));
            ui_.ListAddItem(CheckList::SystemTables, line);
            Write(line);
        }
        batch.End();
    }

    // Esc ends the run at the next table; the lists keep what was read.
    bool Stopped() const { return s_.Working == 0; }

    void Finish() {
        if (Stopped()) {
            // A purge on half the kinds would delete the journal rows of the kinds not yet read
            // and leave their documents: the cleaning refuses until an analysis is complete.
            result_.tables.assign(1, DDTable{});
            ui_.SetStatusText("  " + std::string(kStoppedText));
        }
        if (!dictionaryFault_.empty())
            s_.ShowAlert(-1, dictionaryFault_ +
                                 ". Документы не найти, чистка не будет выполнена. " +
                                 DictionaryNextStep(result_.dsn, result_.catalogPath));
        if (s_.Working == 0) {
            Write("");
            result_.abortText = "Прервано пользователем";
            s_.report().WriteReport(result_.abortText, false, false);
            Write("");
        }
        Write("");
    }

    void Write(const std::string& text) { s_.report().WriteReport(text, true, false); }

    Session& s_;
    Controls& ui_;
    ProgressRegistry& bars_;
    Recordset rs_;
    AnalysisResult result_;
    int32_t headerTables_ = 0;
    std::optional<size_t> kindWidth_;
    std::string dictionaryFault_;  // why the dictionary cannot guide a purge
};

}  // namespace

AnalysisResult StartWork(Session& s) {
    // A run started from a yield of another would pull the connection from under it.
    if (s.RunActive()) {
        AnalysisResult refused;
        refused.refusedNested = true;
        return refused;
    }
    return AnalysisRun(s).Run();
}
