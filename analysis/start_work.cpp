// The analysis run: connects, reads the data dictionary, finds the kind of one document of each
// header table in the journal and fills the two check lists.
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/analysis_sql.h"
#include "connection/connection.h"
#include "dictionary/system_tables.h"
#include "platform/app_dir.h"
#include "report/prs.h"
#include "report/report.h"
#include "session/session.h"
#include "util/servise.h"

namespace {

constexpr int kYieldsPerDictionaryTable = 101;
constexpr int kYieldsAfterFirstPass = 10000;
constexpr int kYieldsPerDocumentTable = 1001;
constexpr size_t kIdLength = 9;
constexpr size_t kNameWidth = 8;
constexpr size_t kSystemNameWidth = 10;

// Characters, not bytes: values come back from the connection in UTF-8.
size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Spaces on the right up to the width; a longer text stays as it is. A driver may report an
// unknown width as a negative number, which pads nothing.
std::string PadRight(std::string text, int64_t width) {
    const auto n = static_cast<int64_t>(CharCount(text));
    if (n < width) text.append(static_cast<size_t>(width - n), ' ');
    return text;
}

bool IsHeaderTable(const DDTable& t) {
    return t.Name.rfind("DH", 0) == 0;
}

void Write(const std::string& text) {
    WriteReport(text, true, false);
}

void Yield(Controls& ui, int times) {
    for (int k = 0; k < times; ++k) ui.DoEvents();
}

// Runs the query; the value of the column in the first row, padded to the column's declared
// width, or empty when there is no row.
std::string FirstRowValue(Recordset& rs, Connection& conn, const std::string& sql, int16_t column) {
    rs.Source = sql;
    rs.ActiveConnection = &conn;
    rs.Open();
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

}  // namespace

void Session::StartWork() {
    // A run started from a yield of another would pull the connection from under it.
    if (RunActive()) return;

    Controls& ui = ui_;
    Conn = std::make_unique<Connection>();
    Recordset rs;
    ActiveRun active(*this);

    try {
        Settings.CurrentSection = "Параметры";
        Dsn = TrimSpaces(Settings.Value("DSN"));
        if (Dsn.empty()) ShowAlert(-1, "В файле параметров не задано имя DSN ODBS");
        CutoffDate = TrimSpaces(Settings.Value("Дата"));

        Write("");
        Write("Параметры зачистки: DSN: " + Dsn + ", Дата (YYYY-MM-DD): " + CutoffDate);
        ui.SetDateX(CutoffDate);
        Write("");

        ConnectString = "DSN=" + Dsn;
        Conn->SetMode(3);
        Conn->Open(ConnectString, "", "");

        for (const auto& [name, value] : Conn->Properties()) {
            if (name != "Current Catalog") continue;
            CatalogPath = value;
            if (CatalogPath.empty() || CatalogPath.back() != PathSeparator())
                CatalogPath += PathSeparator();
            Parse_1Cv7DD(CatalogPath + "1Cv7.DD");
            ui.SetCaption("Каталог базы - " + CatalogPath);
            break;
        }

        ui.ListClear(CheckList::Documents);
        ui.ListClear(CheckList::SystemTables);
        ui.JournalClear();

        // First pass: the kind of one document of each header table.
        const size_t n = Tables.size();
        int32_t headerTables = 0;
        ProgressRemove(0);
        ProgressCreate(static_cast<int32_t>(n) + 1, ui.PicProgress(0));
        for (size_t i = 0; i < n; ++i) {
            ProgressStep("Обработка структуры 1Cv7.DD: ", 0, false);
            Yield(ui, kYieldsPerDictionaryTable);
            DDTable& table = Tables.at(i);
            if (!IsHeaderTable(table)) continue;
            ++headerTables;

            const std::string id = FirstRowValue(rs, *Conn, SampleDocumentSql(table.Name), 0);
            if (CharCount(id) != kIdLength) continue;

            rs.Source = JournalRowSql(id);
            rs.ActiveConnection = Conn.get();
            rs.Open();
            if (!rs.EOF_()) {
                table.DocKind = PadRight(rs.FieldValue(2), rs.DefinedSize(2));
                table.Aux = 0;
            }
            rs.Close();
        }
        ProgressAdvance("Готово", 0, false, false);
        Yield(ui, kYieldsAfterFirstPass);
        ProgressRemove(0);
        ProgressCreate(headerTables + 1, ui.PicProgress(0));

        // Second pass: the document list, in the form the check box asks for at each table.
        Write("Загрузка документов");
        int32_t added = 0;
        for (size_t j = 0; j < Tables.size(); ++j) {
            const DDTable& table = Tables[j];
            if (!IsHeaderTable(table)) continue;
            ProgressStep("Загрузка документов: ", 0, false);
            Yield(ui, kYieldsPerDocumentTable);
            const std::string name = PadRight(table.Name, kNameWidth);
            if (ui.ShowAllDocTicked()) {
                ui.ListAddItem(CheckList::Documents,
                               name + "\t" + table.DocKind + "\t" + table.Title);
            } else {
                if (table.DocKind.empty()) continue;
                ui.ListAddItem(CheckList::Documents,
                               name + "\t" + table.DocKind + "\t" +
                                   ConvertBase(TrimSpaces(table.DocKind), 36, 10) + "\t" +
                                   table.Title);
            }
            Write(ui.ListText(CheckList::Documents, ui.ListCount(CheckList::Documents) - 1));
            ++added;
        }
        if (added > 0)
            Write("Загружено документов: " + std::to_string(added));
        else
            Write("Нет документов ");
        Write("");
        ProgressAdvance("Готово", 0, false, false);
        ProgressRemove(0);

        Write("");
        Write("Добавим системные таблицы");
        for (const SystemTable& t : kSystemTables) {
            const std::string line =
                PadRight(std::string(t.name), kSystemNameWidth) + "\tdbf\t" + std::string(t.title);
            ui.ListAddItem(CheckList::SystemTables, line);
            Write(line);
        }

        if (Working == 0) {
            Write("");
            AbortText = "Прервано пользователем";
            WriteReport(AbortText, false, false);
            Write("");
        }
        Write("");
    } catch (const std::exception& e) {
        // One error box, and the same text in the report through ShowAlert.
        ProgressRemove(0);
        try {
            ShowAlert(-1, e.what());
        } catch (const std::exception&) {
            // The box was shown; only the report line could not be written.
        }
    }
}
