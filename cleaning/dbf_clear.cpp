// The cleaning run: one DELETE per table, in an order that keeps the journal until last, since
// the document and movement statements find old documents by joining with it. No failure stops
// the run: a step that fails is skipped and its description shown in the statement's status line.
// Each statement leaves one record, and its status line (journal, report, the batch program's
// output) is drawn from that record alone, so that no failure goes unshown.
// The journal alone waits for them: it is withheld when one of them failed, or the documents it
// left would never be found again.
#include "cleaning/dbf_clear.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "cleaning/backup_step.h"
#include "cleaning/cutoff_date.h"
#include "cleaning/elapsed.h"
#include "cleaning/plan.h"
#include "cleaning/preview.h"
#include "cleaning/statements.h"
#include "cleaning/status_line.h"
#include "cleaning/unknown_kinds.h"
#include "cleaning/unlisted_registers.h"
#include "connection/connection.h"
#include "platform/clock.h"
#include "report/prs.h"
#include "report/report.h"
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
    CleaningRun(Session& s, const AnalysisResult& analysis, const Selection& kept,
                const cleaning::Options& options)
        : s_(s),
          ui_(s.ui()),
          analysis_(analysis),
          kept_(kept),
          options_(options),
          preview_(options.dryRun) {
        result_.preview = preview_;
    }

    RunResult Run() {
        RunSteps();
        return std::move(result_);
    }

  private:
    void RunSteps() {
        Start();
        if (!DateUsable()) return Refuse("Неверная дата в настройках: " + analysis_.date);
        if (DateInFuture())
            return Refuse("Дата чистки " + analysis_.date +
                          " позже сегодняшней: чистка не выполнена, база не изменена");
        // The journal would go and the documents it finds would stay, unreachable.
        if (!NamesDocumentTables(analysis_.tables))
            return Refuse(
                "Нет словаря базы с таблицами документов (анализ не выполнен, словарь 1Cv7.DD "
                "не найден или не прочитан): чистка не выполнена, база не изменена");
        if (!MakePlan()) return;
        RemoveLeftovers();
        if (!Backup()) return;
        if (Stop(Phase::Documents) || !Documents()) return;
        if (Stop(Phase::DocumentsDone)) return;
        DocumentsDone();
        if (Stop(Phase::KeptKinds)) return;
        if (Stop(Phase::Registers)) return;
        if (plan_.registers && !Registers()) return;
        if (Stop(Phase::Journal) || !Journal()) return;
        if (Stop(Phase::SystemTables) || !SystemTables()) return;
        Completion();
    }

    // The run sends nothing: one status line says why; no completion line, and the bar goes,
    // since nothing was done to be complete.
    void Refuse(const std::string& why) {
        result_.refusal = why;
        Status(cleaning::kNotDone + why, "!!! ");
        Step([&] { s_.progress().ProgressRemove(0); });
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
        Step([&] { s_.progress().ProgressAdvance(caption, 0, complete, false); });
        if (!complete) Step([&] { ui_.DoEvents(); });
    }

    void Status(const std::string& message, const std::string& mark) {
        Step([&] { s_.ShowStatus(message, mark); });
    }

    // Status lines with no work between them: the report's in one write.
    void Statuses(std::initializer_list<std::string> messages) {
        ReportBatch batch(s_.report());
        for (const std::string& message : messages) Status(message, "");
        Step([&] { batch.End(); });
    }

    // Records the statement and shows its status line, when it has one.
    void Record(StatementResult entry) {
        const std::optional<cleaning::Status> status = cleaning::StatusOf(entry);
        Step([&] { result_.statements.push_back(std::move(entry)); });
        if (status) Status(status->message, status->mark);
    }

    using Builder = std::function<std::string(Verb)>;

    // Builds and sends one statement and records it: the DELETE, or in a preview its count. A
    // statement that cannot be built (a table name unfit for SQL) is not sent; a failed one
    // counts 0 records, never the previous one's.
    void Send(Phase phase, StatementKind kind, const std::string& table, const Builder& build) {
        StatementResult entry;
        entry.phase = phase;
        entry.kind = kind;
        entry.table = table;
        int32_t rows = 0;
        try {
            entry.sql = build(preview_ ? Verb::Count : Verb::Delete);
            if (!s_.Conn) throw DbError(kObjectClosedText);
            entry.sent = true;
            if (preview_)
                rows = cleaning::CountRows(*s_.Conn, entry.sql);
            else
                s_.Conn->Execute(entry.sql, rows);
        } catch (const DbError& e) {
            entry.error = e.what();
            entry.sqlState = e.SqlState();
        } catch (const std::exception& e) {
            entry.error = e.what();
        } catch (...) {
            entry.error = "Неизвестная ошибка";
        }
        entry.rows = entry.error.empty() ? rows : 0;
        Record(std::move(entry));
    }

    // Asked before each phase and each statement: true when a batch run wants to stop here, with
    // the phase at hand and the ones after it recorded as not run.
    bool Stop(Phase at) {
        bool stop = false;
        Step([&] { stop = options_.stopRequested && options_.stopRequested(); });
        if (!stop) return false;
        result_.stopped = true;
        for (int p = static_cast<int>(at); p <= static_cast<int>(Phase::Completion); ++p) {
            const auto phase = static_cast<Phase>(p);
            if (phase == Phase::Registers && !plan_.registers) continue;
            Step([&] { result_.skipped.push_back(phase); });
        }
        return true;
    }

    void Start() {
        Step([&] { s_.progress().ProgressRemove(0); });
        Step([&] { s_.progress().ProgressCreate(100, ui_.PicProgress(0)); });
        Progress("Чистка документов ");
        Step([&] { startTime_ = static_cast<float>(s_.clock().SecondsSinceMidnight()); });
        if (preview_) Status(cleaning::kPreviewHeading, "");
        Status("Чистим:   " + kTab + (preview_ ? "(будет удалено записей)" : "(удалено записей)"),
               "");
    }

    // The folder of backups asked for: the batch run's, else the window's settings key.
    std::string BackupRoot() {
        std::string root = options_.backupRoot;
        if (root.empty()) {
            Step([&] {
                s_.Settings.CurrentSection = settings_keys::kParameters;
                root = TrimSpaces(s_.Settings.Value(settings_keys::kBackup));
            });
        }
        return root;
    }

    // The run's plan from the analysis and what the user kept; a run without one sends nothing.
    bool MakePlan() {
        std::string failure;
        try {
            plan_ = cleaning::MakePlan(analysis_, kept_, analysis_.date);
            return true;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "Неизвестная ошибка";
        }
        Refuse("Списки таблиц не прочитаны, база не изменена: " + failure);
        return false;
    }

    // A restore stopped midway left full-size copies beside the tables; nothing else removes them.
    void RemoveLeftovers() {
        if (preview_ || analysis_.catalogPath.empty()) return;
        std::vector<std::string> removed;
        try {
            removed = backup::RemoveLeftovers(analysis_.catalogPath);
        } catch (const std::exception&) {
            return;  // the purge itself does not depend on it
        }
        if (removed.empty()) return;
        std::string names;
        for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + name;
        Status("Удалены копии, оставшиеся от прерванного восстановления: " + names, "");
    }

    // Before the first DELETE, when one is asked for. A backup that fails sends no statement.
    bool Backup() {
        if (preview_) return true;  // a preview writes nothing to the base
        const std::string root = BackupRoot();
        if (root.empty()) return true;
        const std::vector<std::string> tables = plan_.Tables();
        std::string folder, failure;
        try {
            folder =
                cleaning::MakeRunBackup(ui_, s_.progress(), analysis_.catalogPath, tables, root);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The run's own bar again, after the copy's.
        Step([&] { s_.progress().ProgressRemove(0); });
        Step([&] { s_.progress().ProgressCreate(100, ui_.PicProgress(0)); });
        Progress("Чистка документов ");
        if (!failure.empty()) {
            Refuse("Резервная копия не сделана, база не изменена: " + failure);
            return false;
        }
        result_.backupFolder = folder;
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
        return !open || cleaning::IsCalendarDate(analysis_.date);
    }

    // Checked, as the date itself, only when statements would be sent.
    bool DateInFuture() {
        bool open = false;
        Step([&] { open = s_.Conn && s_.Conn->IsOpen(); });
        error_.clear();
        return open && cleaning::IsLaterThanToday(analysis_.date);
    }

    bool Documents() {
        const std::string& D = plan_.date;
        for (const cleaning::DocumentTables& doc : plan_.documents) {
            const std::string& H = doc.header;
            const std::string& T = doc.lines;
            if (Stop(Phase::Documents)) return false;
            Progress("Чистка шапки документа: " + H);
            Send(Phase::Documents, StatementKind::Header, H,
                 [&](Verb v) { return cleaning::HeaderStatement(H, D, v); });

            if (Stop(Phase::Documents)) return false;
            Progress("Чистка строк документа: " + T);
            Send(Phase::Documents, StatementKind::Lines, T,
                 [&](Verb v) { return cleaning::LinesStatement(T, D, v); });
        }
        return true;
    }

    void DocumentsDone() {
        Progress("Чистим системные таблицы");
        Statuses({"Очищены таблицы документов", "", "Чистим системные таблицы", ""});
    }

    bool Registers() {
        const std::string& D = plan_.date;
        Status("", "");
        for (const std::string& G : plan_.totals) {
            if (Stop(Phase::Registers)) return false;
            Progress("Чистка регистра итогов " + G);
            Send(Phase::Registers, StatementKind::Totals, G,
                 [&](Verb v) { return cleaning::TotalsStatement(G, D, v); });
        }
        Statuses({"", "Очищены итоги регистров до " + D, ""});

        for (const std::string& A : plan_.movements) {
            if (Stop(Phase::Registers)) return false;
            Progress("Чистка регистра движений " + A);
            Send(Phase::Registers, StatementKind::Movements, A,
                 [&](Verb v) { return cleaning::MovementsStatement(A, plan_.kept, D, v); });
        }
        Statuses({"", "Очищены движения регистров", ""});
        Progress("Очищены регистры");
        return true;
    }

    bool Journal() {
        Progress("Чистка журнала ");
        std::string unfinished;
        for (const StatementResult& st : result_.statements)
            if (st.JoinsJournal() && st.Failed())
                unfinished += (unfinished.empty() ? "" : ", ") + st.table;
        std::string reason;
        if (!unfinished.empty())
            reason =
                "Журнал сохранён: не очищены таблицы документов или регистров (" + unfinished + ")";
        else
            reason = UnknownKindsInJournal();
        if (reason.empty() && plan_.registers) reason = UnlistedRegisterTables();
        const Builder build = [&](Verb v) {
            return cleaning::JournalStatement(plan_.kept, plan_.date, v);
        };
        if (reason.empty())
            Send(Phase::Journal, StatementKind::Journal, cleaning::kJournalTable, build);
        else
            Withhold(Phase::Journal, StatementKind::Journal, cleaning::kJournalTable, reason,
                     build);
        return true;
    }

    // Why the journal must stay though every statement before it succeeded: rows of kinds the
    // dictionary did not name. Empty when there are none.
    std::string UnknownKindsInJournal() {
        try {
            if (!s_.Conn) throw DbError(kObjectClosedText);
            const cleaning::UnknownKinds unknown =
                cleaning::FindUnknownKinds(*s_.Conn, plan_.kinds, plan_.date);
            if (unknown.rows == 0) return {};
            return "Журнал сохранён: в нем " + cleaning::Describe(unknown) + " до " + plan_.date +
                   ", которых нет в словаре базы";
        } catch (const std::exception& e) {
            return std::string("Журнал сохранён: виды его документов не проверены: ") + e.what();
        }
    }

    // Why the journal must stay after a register purge: register tables in the base's folder
    // that the dictionary does not name kept their old movements. Empty when there are none.
    std::string UnlistedRegisterTables() {
        constexpr size_t kShown = 5;
        // The analysis names the folder whenever it read a dictionary; without one the run
        // refused before any statement.
        if (analysis_.catalogPath.empty()) return {};
        try {
            const std::vector<std::string> unlisted =
                cleaning::UnlistedRegisters(analysis_.catalogPath, analysis_.tables);
            if (unlisted.empty()) return {};
            std::string names;
            for (size_t i = 0; i < unlisted.size() && i < kShown; ++i)
                names += (i == 0 ? "" : ", ") + unlisted[i];
            if (unlisted.size() > kShown) names += " и другие";
            return "Журнал сохранён: в папке базы есть таблицы регистров, которых нет в словаре "
                   "базы (" +
                   names + ")";
        } catch (const std::exception& e) {
            return std::string("Журнал сохранён: таблицы регистров в папке базы не проверены: ") +
                   e.what();
        }
    }

    // Records a statement that is not sent, with the reason as its failure.
    void Withhold(Phase phase, StatementKind kind, const std::string& table,
                  const std::string& reason, const Builder& build) {
        StatementResult entry;
        entry.phase = phase;
        entry.kind = kind;
        entry.table = table;
        Step([&] { entry.sql = build(preview_ ? Verb::Count : Verb::Delete); });
        entry.error = reason;
        Record(std::move(entry));
    }

    bool SystemTables() {
        Progress("Системные таблицы...");
        for (const std::string& S : plan_.systemTables) {
            if (Stop(Phase::SystemTables)) return false;
            Progress("Системные таблицы...");
            if (!cleaning::SystemTableStatement(S, plan_.date)) continue;
            Send(Phase::SystemTables, StatementKind::SystemTable, S,
                 [&](Verb v) { return *cleaning::SystemTableStatement(S, plan_.date, v); });
        }
        return true;
    }

    void Completion() {
        // A purge with failed statements is not finished: it says how many, and that a rerun
        // finishes it.
        const size_t failed = result_.Failures().size();
        const std::string done = failed > 0 ? cleaning::UnfinishedText(failed, preview_) + "."
                                 : preview_ ? cleaning::kPreviewDone
                                            : "Очистка закончена!";
        if (failed > 0)
            Step([&] { s_.progress().ProgressRemove(0); });
        else
            Progress(done, true);
        error_.clear();
        std::string line;
        Step([&] {
            const auto now = static_cast<float>(s_.clock().SecondsSinceMidnight());
            line = done + " Времени затрачено: " +
                   FormatDuration(cleaning::ElapsedSeconds(startTime_, now));
        });
        if (error_.empty()) Status(line, failed > 0 ? "!!! " : "");
    }

    Session& s_;
    Controls& ui_;
    const AnalysisResult& analysis_;
    const Selection& kept_;
    const cleaning::Options& options_;
    RunResult result_;
    std::string error_;    // the failure of the last step
    float startTime_ = 0;  // seconds since midnight at the start
    cleaning::Plan plan_;
    const bool preview_;  // counts instead of deleting
};

}  // namespace

cleaning::RunResult DbfClear(Session& s, const AnalysisResult& analysis, const Selection& kept,
                             const cleaning::Options& options) {
    // A run started from a yield of another would work on lists and a connection in change.
    if (s.RunActive()) {
        RunResult refused;
        refused.refusedNested = true;
        return refused;
    }
    ActiveFlag active(s.CleaningActive);
    return CleaningRun(s, analysis, kept, options).Run();
}
