/*
 * Runs the read or write steps registered for each page, either for the one page on show or as a
 * walk over many pages, and reports progress and outcome to the window. Pages are registered in
 * page-tree order, and that position is what CurrentPage, RoutinesOf and the walk's page mask
 * refer to. RunSteps executes steps, and for a read it puts back the fields of steps that never
 * ran. RunPage wraps it with control locking outside bulk mode. Walk sets BulkMode for the whole
 * walk so that per-page wrapping and outside-bulk-only steps are skipped, and chooses its messages
 * by comparing failure counters taken before and after.
 */
#include "protocol/DevOrvel.h"

#include "ui_queue/OutArray.h"

#include <algorithm>

namespace {

// A separator line of 81 '=' characters, written to the hidden log at the start of a walk and at
// the end of a completed one.
const QString kEquals81 = QString(81, QLatin1Char('='));

} // namespace

// The index a page gets here is its position everywhere else, so pages must be registered in
// page-tree order.
void TDevOrvel::RegisterPage(TPageRoutines routines) {
    m_pages.push_back(std::move(routines));
}

void TDevOrvel::SetBackupPages(std::vector<TPageRoutines> pages) {
    m_backupPages = std::move(pages);
}

// Any position outside the registered pages yields null, including the -1 that LivePage returns;
// RunSteps takes null as nothing to run and reports success.
const TPageRoutines* TDevOrvel::RoutinesOf(int position) const {
    return position >= 0 && size_t(position) < m_pages.size() ? &m_pages[size_t(position)] : nullptr;
}

// The first registered page with a live readings callback wins; -1 when no page has one.
int TDevOrvel::LivePage() const {
    for (size_t position = 0; position < m_pages.size(); ++position) {
        if (m_pages[position].liveReadings)
            return int(position);
    }
    return -1;
}

// Posts with a first flag of false, whereas Log, LogShortfall, Refuse and ReportResult all pass
// true.
void TDevOrvel::LogHidden(const QString& text) {
    m_queue.PostLog(text, false, true);
}

// Applies the same bulk-mode skip as RunSteps, so only steps that were due to run get their fields
// restored.
void TDevOrvel::PutBackSteps(const std::vector<TPageStep>& steps, size_t from) {
    const bool bulk = BulkMode.load();
    for (size_t n = from; n < steps.size(); ++n) {
        if (steps[n].outsideBulkOnly && bulk)
            continue;
        if (steps[n].putBack)
            steps[n].putBack();
    }
}

// Returns true only when the loop reached the end and no abort or stop is pending afterwards, so a
// stop raised during the last step still makes the run incomplete.
bool TDevOrvel::RunSteps(bool write, const TPageRoutines* routines) {
    if (!routines)
        return true;
    const std::vector<TPageStep>& steps = write ? routines->write : routines->read;
    const bool bulk = BulkMode.load();
    size_t next = 0;
    for (; next < steps.size(); ++next) {
        const TPageStep& step = steps[next];
        if (step.outsideBulkOnly && bulk)
            continue;
        // Checked before each step, so a stop lands between steps; the step at next has not run
        // and is put back below.
        if (Aborted.load() || StopRequested())
            break;
        try {
            if (step.run)
                step.run();
        } catch (const std::exception& e) {
            Log(QStringLiteral(" # !!! ") + QString::fromLocal8Bit(e.what()));
            // The throwing step counts as run and is not put back. Example: four read steps with
            // step 1 throwing gives next 2, so steps 2 and 3 are put back and the result is false.
            ++next;
            break;
        }
    }
    // A read that stopped leaves nothing cleared that it did not fill.
    if (!write)
        PutBackSteps(steps, next);
    return next >= steps.size() && !Aborted.load() && !StopRequested();
}

// Outside bulk mode a single page locks the controls and records LastRunSound itself; inside a
// walk, Walk does both once for the whole walk.
bool TDevOrvel::RunPage(bool write, const TPageRoutines* routines) {
    const bool bulk = BulkMode.load();
    if (!bulk)
        DisableControls();
    const TFailureCounts before = FailureCounts();
    const bool complete = RunSteps(write, routines);
    if (!bulk) {
        // A run is sound only if it completed and no counter moved; for example, a complete run
        // that raised the labelled count from 2 to 3 is not sound.
        LastRunSound.store(complete && FailureCounts() == before);
        EnableControls();
    }
    return complete;
}

// Two snapshots compared with == reveal any new failure of any kind since the first was taken.
TDevOrvel::TFailureCounts TDevOrvel::FailureCounts() const {
    return {m_failedLabelled, m_failedUnlabelled, m_failedRoutines.load()};
}

// The order of the checks sets the priority: a lost link first, then the finish signal, then a
// user cancel, and otherwise a panel error.
QString TDevOrvel::StopReason() const {
    if (StopRequested())
        return QStringLiteral("связь с панелью прервана");
    if (StopBeforeNextPage.load())
        return QStringLiteral("остановлено по сигналу завершения");
    if (CancelRequested.load())
        return QStringLiteral("остановлено пользователем");
    return QStringLiteral("панель ответила ошибкой или не ответила, подробности в отладочных сообщениях");
}

void TDevOrvel::RunShownPage(bool write) {
    const int page = CurrentPage.load();
    const TPageRoutines* routines = RoutinesOf(page);
    const QString what = QStringLiteral("%1 страницы «%2»")
                             .arg(write ? QStringLiteral("Запись") : QStringLiteral("Чтение"),
                                  routines ? routines->title : QString());
    ReportStatus(what + QStringLiteral("…"));
    const TFailureCounts before = FailureCounts();
    // There are three outcomes: stopped, with the reason; completed but with new failures; or
    // clean. The verb endings follow the grammatical gender of the Russian nouns for writing and
    // reading.
    if (!RunPage(write, routines))
        ReportResult(what + (write ? QStringLiteral(" прервана: ") : QStringLiteral(" прервано: ")) +
                     StopReason() + QLatin1Char('.'));
    else if (!(FailureCounts() == before))
        ReportResult(what + (write ? QStringLiteral(" завершена") : QStringLiteral(" завершено")) +
                     QStringLiteral(" с ошибками: панель не подтвердила часть полей, "
                                    "подробности в отладочных сообщениях."));
    else
        ReportResult(what + (write ? QStringLiteral(" завершена.") : QStringLiteral(" завершено.")));
}

// Must run before any step, because RunSteps and Walk stop as soon as Aborted is set.
void TDevOrvel::TakeCancel() {
    // A cancel given after the window handed the operation over still counts; a stale abort of an
    // earlier exchange does not.
    Aborted.store(CancelRequested.load());
}

void TDevOrvel::ReadPage() {
    // Only this and ReadAll count as a begun read; the backup read does not.
    ReadsBegun.fetch_add(1);
    TakeCancel();
    RunShownPage(false);
}

void TDevOrvel::WritePage() {
    TakeCancel();
    RunShownPage(true);
}

// Each positive delta adds one clause, and the clauses are joined with "; ". Example: labelled 1
// with the others at 0 gives the with-errors prefix followed by the single red-labels clause.
// Undecoded is the routine-failure delta, and it is worded differently for a write.
QString TDevOrvel::WalkFailureText(bool write, int labelled, int unlabelled, int undecoded) {
    QStringList what;
    if (labelled > 0)
        what << QStringLiteral("панель не подтвердила часть полей, их подписи выделены красным");
    if (unlabelled > 0)
        what << QStringLiteral("панель не ответила на часть запросов без подписи на странице");
    if (undecoded > 0)
        what << (write ? QStringLiteral("часть страниц записана не полностью")
                       : QStringLiteral("часть ответов панели не удалось расшифровать"));
    if (what.isEmpty())
        return write ? QStringLiteral("Запись всех параметров завершена!")
                     : QStringLiteral("Чтение всех параметров завершено!");
    return (write ? QStringLiteral("Запись всех параметров завершена с ошибками: ")
                  : QStringLiteral("Чтение всех параметров завершено с ошибками: ")) +
           what.join(QStringLiteral("; ")) + QStringLiteral(". Подробности в отладочных сообщениях.");
}

// BulkMode is set first so that every RunPage inside skips its own control handling and
// outside-bulk-only steps; it is cleared only after the controls are enabled again.
void TDevOrvel::Walk(bool write, bool quiet, const std::vector<TPageRoutines>& pages) {
    BulkMode.store(true);
    DisableControls();
    TakeCancel();
    LogHidden(QString());
    LogHidden(kEquals81);
    LogHidden(write ? QStringLiteral("Пишем всё") : QStringLiteral("Читаем всё"));
    const int labelledBefore = m_failedLabelled;
    const int unlabelledBefore = m_failedUnlabelled;
    const int failuresBefore = m_failedRoutines.load();
    const TFailureCounts before = FailureCounts();
    bool complete = true;
    // Pages walked on values of their own are no page on show.
    const bool shown = &pages == &m_pages;
    const std::uint32_t chosen = shown ? kEveryPage : BackupReadPages.load();
    // A read of some pages only (what a page write sends, read to compare) is no read of all.
    const QString what = write                  ? QStringLiteral("Запись всех параметров")
                         : chosen == kEveryPage ? QStringLiteral("Чтение всех параметров")
                                                : QStringLiteral("Чтение настроек панели");
    // A page is walked when it is flagged for this direction, sits below position 32, and has its
    // bit set in chosen. Example: chosen 0b101 walks positions 0 and 2 only. The position comes
    // from pointer arithmetic, so the argument must be an element of pages.
    const auto walked = [write, &pages, chosen](const TPageRoutines& routines) {
        const auto position = size_t(&routines - pages.data());
        return (write ? routines.inWriteAll : routines.inReadAll) && position < 32 &&
               (chosen >> position & 1u);
    };
    // Counted up front so that progress can read as "n of total".
    const int total = int(std::count_if(pages.begin(), pages.end(), walked));
    int number = 0;
    QString stoppedAt;
    size_t position = 0;
    for (; position < pages.size(); ++position) {
        const TPageRoutines& routines = pages[position];
        if (!walked(routines))
            continue;
        // Checked before the page is shown too: a cancel between two pages stops the walk there.
        if (StopRequested() || Aborted.load() || StopBeforeNextPage.load()) {
            complete = false;
            stoppedAt = QStringLiteral("перед страницей «%1» (%2 из %3)")
                            .arg(routines.title)
                            .arg(number + 1)
                            .arg(total);
            break;
        }
        // number counts pages started, so a stop before a page reports number + 1 and a stop on a
        // page reports number.
        ++number;
        ReportStatus(QStringLiteral("%1: страница %2 из %3, «%4»")
                         .arg(what)
                         .arg(number)
                         .arg(total)
                         .arg(routines.title));
        if (shown) {
            CurrentPage.store(int(position));
            if (m_links.pageReached)
                m_links.pageReached(int(position));
        }
        // The page itself, not CurrentPage: the window may still be applying an earlier page's show
        // record, which sets CurrentPage back to that page.
        RunPage(write, &routines);
        if (StopRequested() || Aborted.load()) {
            complete = false;
            stoppedAt =
                QStringLiteral("на странице «%1» (%2 из %3)").arg(routines.title).arg(number).arg(total);
            // Moved past the interrupted page because RunSteps has already put back its unrun
            // reads.
            ++position;
            break;
        }
    }
    if (!complete)
        ReportResult(QStringLiteral("%1 %2 %3: %4.")
                         .arg(what, write ? QStringLiteral("прервана") : QStringLiteral("прервано"),
                              stoppedAt, StopReason()));
    if (!complete && !write) {
        // Pages the walk never reached were cleared for it all the same.
        for (; position < pages.size(); ++position) {
            if (walked(pages[position]))
                PutBackSteps(pages[position].read, 0);
        }
    }
    // An empty page list logs no end lines and reports no result; the sound flags are still set
    // below.
    if (complete && !pages.empty()) {
        if (shown) {
            CurrentPage.store(0);
            if (m_links.pageReached)
                m_links.pageReached(0);
        }
        LogHidden(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"));
        LogHidden(kEquals81);
        // A walk in which the panel left fields unconfirmed or a page undecoded does not end with
        // the success message.
        const QString result =
            WalkFailureText(write, m_failedLabelled - labelledBefore, m_failedUnlabelled - unlabelledBefore,
                            m_failedRoutines.load() - failuresBefore);
        // A quiet walk, such as the backup read, still writes its hidden end lines but shows no
        // result or message box.
        if (!quiet) {
            ReportResult(result);
            m_queue.PostMessageBox(result);
        }
    }
    const bool sound = complete && FailureCounts() == before;
    (write ? LastWriteSound : LastReadSound).store(sound);
    LastRunSound.store(sound);
    EnableControls();
    BulkMode.store(false);
}

void TDevOrvel::ReadAll() {
    ReadsBegun.fetch_add(1);
    Walk(false, false, m_pages);
}

void TDevOrvel::ReadAllForBackup() {
    // With no backup list set, m_pages itself is passed, so the walk counts as shown: it moves
    // CurrentPage and walks every page flagged for reading, regardless of BackupReadPages.
    Walk(false, true, m_backupPages.empty() ? m_pages : m_backupPages);
}

void TDevOrvel::WriteAll() {
    Walk(true, false, m_pages);
}
