// The cleaning run: one DELETE per table, in an order that keeps the journal until last, since
// the document and movement statements find old documents by joining with it. No failure stops
// the run: a step that fails is skipped and its description shown in the statement's status line.
// The journal alone waits for them: it is withheld when one of them failed, or the documents it
// left would never be found again.
#include "cleaning/dbf_clear.h"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cleaning/backup_step.h"
#include "cleaning/cutoff_date.h"
#include "cleaning/elapsed.h"
#include "cleaning/preview.h"
#include "cleaning/statements.h"
#include "cleaning/status_line.h"
#include "connection/connection.h"
#include "platform/clock.h"
#include "report/prs.h"
#include "session/session.h"
#include "settings/keys.h"
#include "util/servise.h"

namespace {

using cleaning::Phase;
using cleaning::RunResult;
using cleaning::StatementKind;
using cleaning::StatementResult;
using cleaning::Verb;

const std::string kTab = "\t";

class ActiveFlag {
  public:
    explicit ActiveFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~ActiveFlag() { flag_ = before_; }
    ActiveFlag(const ActiveFlag&) = delete;
    ActiveFlag& operator=(const ActiveFlag&) = delete;

  private:
    bool& flag_;
    bool before_;
};

class CleaningRun {
  public:
    explicit CleaningRun(Session& s) : s_(s), ui_(s.ui()), preview_(s.DryRun) {
        result_.preview = preview_;
    }

    RunResult Run() {
        RunSteps();
        return std::move(result_);
    }

  private:
    void RunSteps() {
        Start();
        if (!DateUsable()) {
            result_.refusal = "Неверная дата в настройках: " + s_.CutoffDate;
            Status(result_.refusal, "!!! ");
            Completion();
            return;
        }
        if (!Backup()) return;
        if (Stop(Phase::Documents) || !Documents()) return;
        if (Stop(Phase::DocumentsDone)) return;
        DocumentsDone();
        if (Stop(Phase::KeptKinds)) return;
        KeptKinds();
        // A backup has read the check box already and covers the registers only if it was ticked.
        bool registers = registers_.value_or(false);
        if (!registers_) Step([&] { registers = ui_.ClearRegistryTicked(); });
        registers_ = registers;
        if (Stop(Phase::Registers)) return;
        if (registers && !Registers()) return;
        if (Stop(Phase::Journal) || !Journal()) return;
        if (Stop(Phase::SystemTables) || !SystemTables()) return;
        Completion();
    }

    // Runs one step; a failure becomes the current error and the run goes on.
    template <class F>
    void Step(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            error_ = e.what();
        } catch (...) {
            error_ = "Неизвестная ошибка";
        }
    }

    void Progress(const std::string& caption, bool complete = false) {
        Step([&] { ProgressAdvance(caption, 0, complete, false); });
        if (!complete) Step([&] { ui_.DoEvents(); });
    }

    void Status(const std::string& message, const std::string& mark) {
        Step([&] { s_.ShowStatus(message, mark); });
    }

    // The status line of the statement just sent; the mark only when it deleted nothing.
    void StatementStatus(const std::string& table, const std::string& mark) {
        Status(cleaning::StatusLine(table, s_.RecordsAffected, error_),
               s_.RecordsAffected > 0 ? "" : mark);
    }

    using Builder = std::function<std::string(Verb)>;

    // Builds and sends one statement and records it: the DELETE, or in a preview its count. A
    // statement that cannot be built (a table name unfit for SQL) is not sent; a failed one
    // counts 0 records, never the previous one's.
    void Send(Phase phase, StatementKind kind, const std::string& table, const Builder& build) {
        if (!backedUp_.empty() && !backedUp_.count(UpperAscii(table))) {
            // Ticks changed during the copy: what the backup does not hold is not purged.
            Withhold(phase, kind, table,
                     "таблицы нет в резервной копии: отметки изменились во "
                     "время копирования",
                     build);
            return;
        }
        error_.clear();
        s_.RecordsAffected = 0;
        StatementResult entry;
        entry.phase = phase;
        entry.kind = kind;
        entry.table = table;
        try {
            entry.sql = build(preview_ ? Verb::Count : Verb::Delete);
            s_.Sql = entry.sql;
            if (!s_.Conn) throw DbError(kObjectClosedText);
            entry.sent = true;
            if (preview_)
                s_.RecordsAffected = cleaning::CountRows(*s_.Conn, s_.Sql);
            else
                s_.Conn->Execute(s_.Sql, s_.RecordsAffected);
        } catch (const DbError& e) {
            error_ = e.what();
            entry.sqlState = e.SqlState();
        } catch (const std::exception& e) {
            error_ = e.what();
        } catch (...) {
            error_ = "Неизвестная ошибка";
        }
        if (!error_.empty()) s_.RecordsAffected = 0;
        entry.rows = s_.RecordsAffected;
        entry.error = error_;
        Step([&] { result_.statements.push_back(std::move(entry)); });
    }

    // Asked before each phase and each statement: true when a batch run wants to stop here, with
    // the phase at hand and the ones after it recorded as not run.
    bool Stop(Phase at) {
        bool stop = false;
        Step([&] { stop = s_.StopRequested && s_.StopRequested(); });
        if (!stop) return false;
        result_.stopped = true;
        for (int p = static_cast<int>(at); p <= static_cast<int>(Phase::Completion); ++p) {
            const auto phase = static_cast<Phase>(p);
            if (phase == Phase::Registers) {
                bool ticked = registers_.value_or(false);
                if (!registers_) Step([&] { ticked = ui_.ClearRegistryTicked(); });
                if (!ticked) continue;
            }
            Step([&] { result_.skipped.push_back(phase); });
        }
        return true;
    }

    std::string Field(CheckList list, int i, int16_t n, bool keepSpaces) {
        return GetField(ui_.ListText(list, i), n, kTab, keepSpaces);
    }

    void Start() {
        Step([] { ProgressRemove(0); });
        Step([&] { ProgressCreate(100, ui_.PicProgress(0)); });
        Progress("Чистка документов ");
        Step([&] { s_.StartTime = static_cast<float>(CurrentClock().SecondsSinceMidnight()); });
        Step([&] { documentLines_ = ui_.ListCount(CheckList::Documents); });
        if (preview_) Status(cleaning::kPreviewHeading, "");
        Status("Чистим:   " + kTab + (preview_ ? "(будет удалено записей)" : "(удалено записей)"),
               "");
    }

    // The folder of backups asked for: the batch run's, else the window's settings key.
    std::string BackupRoot() {
        std::string root = s_.BackupRoot;
        if (root.empty()) {
            Step([&] {
                s_.Settings.CurrentSection = settings_keys::kParameters;
                root = TrimSpaces(s_.Settings.Value(settings_keys::kBackup));
            });
        }
        return root;
    }

    // Every table the run is about to send a statement to, read from the lists as the phases
    // below read them; the journal always (every joined statement reads it, and it is cleaned).
    std::vector<std::string> PlannedTables() {
        std::vector<std::string> tables;
        for (int i = 0; i < documentLines_; ++i) {
            Step([&] {
                if (Field(CheckList::Documents, i, 2, false).empty()) return;
                const std::string H = Field(CheckList::Documents, i, 1, false);
                if (!H.starts_with("DH") || ui_.ListSelected(CheckList::Documents, i)) return;
                tables.push_back(H);
                tables.push_back(cleaning::LinesTableOf(H));
            });
        }
        bool registers = false;
        Step([&] { registers = ui_.ClearRegistryTicked(); });
        registers_ = registers;
        if (registers)
            for (const DDTable& t : s_.Tables)
                if (t.Name.starts_with("RG") || t.Name.starts_with("RA")) tables.push_back(t.Name);
        tables.push_back(cleaning::kJournalTable);
        int n = 0;
        Step([&] { n = ui_.ListCount(CheckList::SystemTables); });
        for (int i = 0; i < n; ++i) {
            Step([&] {
                if (ui_.ListSelected(CheckList::SystemTables, i)) return;
                const std::string S = Field(CheckList::SystemTables, i, 1, false);
                if (cleaning::SystemTableStatement(S, s_.CutoffDate)) tables.push_back(S);
            });
        }
        return tables;
    }

    // Before the first DELETE, when one is asked for. A backup that fails sends no statement.
    bool Backup() {
        if (preview_) return true;  // a preview writes nothing to the base
        const std::string root = BackupRoot();
        if (root.empty()) return true;
        const std::vector<std::string> tables = PlannedTables();
        std::string folder, failure;
        try {
            folder = cleaning::MakeRunBackup(ui_, s_.CatalogPath, tables, root);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The run's own bar again, after the copy's.
        Step([] { ProgressRemove(0); });
        Step([&] { ProgressCreate(100, ui_.PicProgress(0)); });
        Progress("Чистка документов ");
        if (!failure.empty()) {
            result_.refusal = "Резервная копия не сделана, база не изменена: " + failure;
            Status(result_.refusal, "!!! ");
            Completion();
            return false;
        }
        result_.backupFolder = folder;
        for (const std::string& t : tables) backedUp_.insert(UpperAscii(t));
        Status("Резервная копия: " + folder, "");
        return true;
    }

    // Without a connection nothing can reach the base and every statement fails with the
    // connection's own description, which is what tells the user that no analysis was run; the
    // date (then not yet read from the settings) is checked only when statements would be sent.
    bool DateUsable() {
        bool open = false;
        Step([&] { open = s_.Conn && s_.Conn->IsOpen(); });
        error_.clear();
        return !open || cleaning::IsCalendarDate(s_.CutoffDate);
    }

    bool Documents() {
        for (int i = 0; i < documentLines_; ++i) {
            error_.clear();
            std::string H;
            bool wanted = false;
            Step([&] {
                if (Field(CheckList::Documents, i, 2, false).empty()) return;
                H = Field(CheckList::Documents, i, 1, false);
                wanted = H.starts_with("DH") && !ui_.ListSelected(CheckList::Documents, i);
            });
            if (!wanted) continue;

            if (Stop(Phase::Documents)) return false;
            Progress("Чистка шапки документа: " + H);
            Send(Phase::Documents, StatementKind::Header, H,
                 [&](Verb v) { return cleaning::HeaderStatement(H, s_.CutoffDate, v); });
            StatementStatus(H, "!");

            const std::string T = cleaning::LinesTableOf(H);
            if (Stop(Phase::Documents)) return false;
            Progress("Чистка строк документа: " + T);
            Send(Phase::Documents, StatementKind::Lines, T,
                 [&](Verb v) { return cleaning::LinesStatement(T, s_.CutoffDate, v); });
            if (s_.RecordsAffected > 0) StatementStatus(T, "");
        }
        return true;
    }

    void DocumentsDone() {
        Progress("Чистим системные таблицы");
        Status("Очищены таблицы документов", "");
        Status("", "");
        Status("Чистим системные таблицы", "");
        Status("", "");
    }

    void KeptKinds() {
        int n = 0;
        Step([&] { n = ui_.ListCount(CheckList::Documents); });
        for (int i = 0; i < n; ++i) {
            Step([&] {
                const std::string name = Field(CheckList::Documents, i, 1, false);
                if (name.starts_with("DH") && ui_.ListSelected(CheckList::Documents, i))
                    kept_ += cleaning::KeptTerm(Field(CheckList::Documents, i, 2, true));
            });
        }
    }

    std::string TableName(size_t d) {
        std::string name;
        Step([&] { name = s_.Tables.at(d).Name; });
        return name;
    }

    bool Registers() {
        Status("", "");
        const size_t totals = s_.Tables.size();
        for (size_t d = 0; d < totals; ++d) {
            error_.clear();
            const std::string G = TableName(d);
            if (!G.starts_with("RG")) continue;
            if (Stop(Phase::Registers)) return false;
            Progress("Чистка регистра итогов " + G);
            Send(Phase::Registers, StatementKind::Totals, G,
                 [&](Verb v) { return cleaning::TotalsStatement(G, s_.CutoffDate, v); });
            if (s_.RecordsAffected > 0) StatementStatus(G, "");
        }
        Status("", "");
        Status("Очищены итоги регистров до " + s_.CutoffDate, "");
        Status("", "");

        const size_t movements = s_.Tables.size();
        for (size_t d = 0; d < movements; ++d) {
            error_.clear();
            const std::string A = TableName(d);
            if (!A.starts_with("RA")) continue;
            if (Stop(Phase::Registers)) return false;
            Progress("Чистка регистра движений " + A);
            Send(Phase::Registers, StatementKind::Movements, A,
                 [&](Verb v) { return cleaning::MovementsStatement(A, kept_, s_.CutoffDate, v); });
            StatementStatus(A, "!!! ");
        }
        Status("", "");
        Status("Очищены движения регистров", "");
        Status("", "");
        Progress("Очищены регистры");
        return true;
    }

    bool Journal() {
        Progress("Чистка журнала ");
        std::string unfinished;
        for (const StatementResult& st : result_.statements)
            if (st.JoinsJournal() && st.Failed())
                unfinished += (unfinished.empty() ? "" : ", ") + st.table;
        if (unfinished.empty()) {
            Send(Phase::Journal, StatementKind::Journal, cleaning::kJournalTable,
                 [&](Verb v) { return cleaning::JournalStatement(kept_, s_.CutoffDate, v); });
        } else {
            Withhold(
                Phase::Journal, StatementKind::Journal, cleaning::kJournalTable,
                "Журнал сохранён: не очищены таблицы документов или регистров (" + unfinished + ")",
                [&](Verb v) { return cleaning::JournalStatement(kept_, s_.CutoffDate, v); });
        }
        StatementStatus(cleaning::kJournalTable, "!!! ");
        return true;
    }

    // Records a statement that is not sent, with the reason as its failure.
    void Withhold(Phase phase, StatementKind kind, const std::string& table,
                  const std::string& reason, const Builder& build) {
        s_.RecordsAffected = 0;
        StatementResult entry;
        entry.phase = phase;
        entry.kind = kind;
        entry.table = table;
        Step([&] { entry.sql = build(preview_ ? Verb::Count : Verb::Delete); });
        entry.error = reason;
        error_ = reason;
        Step([&] { result_.statements.push_back(std::move(entry)); });
    }

    bool SystemTables() {
        Progress("Системные таблицы...");
        int n = 0;
        Step([&] { n = ui_.ListCount(CheckList::SystemTables); });
        for (int i = 0; i < n; ++i) {
            error_.clear();
            std::string S;
            bool wanted = false;
            Step([&] {
                if (ui_.ListSelected(CheckList::SystemTables, i)) return;
                S = Field(CheckList::SystemTables, i, 1, false);
                wanted = true;
            });
            if (!wanted) continue;
            if (Stop(Phase::SystemTables)) return false;
            Progress("Системные таблицы...");
            if (!cleaning::SystemTableStatement(S, s_.CutoffDate)) continue;
            Send(Phase::SystemTables, StatementKind::SystemTable, S,
                 [&](Verb v) { return *cleaning::SystemTableStatement(S, s_.CutoffDate, v); });
            StatementStatus(S, "!!! ");
        }
        return true;
    }

    void Completion() {
        const std::string done = preview_ ? cleaning::kPreviewDone : "Очистка закончена!";
        Progress(done, true);
        error_.clear();
        std::string line;
        Step([&] {
            const auto now = static_cast<float>(CurrentClock().SecondsSinceMidnight());
            line = done + " Времени затрачено: " +
                   FormatDuration(cleaning::ElapsedSeconds(s_.StartTime, now));
        });
        if (error_.empty()) Status(line, "");
    }

    Session& s_;
    Controls& ui_;
    RunResult result_;
    std::string error_;               // the run's current error
    std::string kept_;                // KeptClause
    int documentLines_ = 0;           // the document list's length when the run started
    std::optional<bool> registers_;   // the check box, once read
    const bool preview_;              // counts instead of deleting
    std::set<std::string> backedUp_;  // upper-case names of the tables in the run's backup
};

}  // namespace

cleaning::RunResult DbfClear(Session& s) {
    // A run started from a yield of another would work on lists and a connection in change.
    if (s.RunActive()) {
        RunResult refused;
        refused.refusedNested = true;
        return refused;
    }
    ActiveFlag active(s.CleaningActive);
    return CleaningRun(s).Run();
}
