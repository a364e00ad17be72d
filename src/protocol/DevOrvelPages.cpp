#include "protocol/DevOrvel.h"

#include "ui_queue/OutArray.h"

namespace {

const QString kEquals81 = QString(81, QLatin1Char('='));

} // namespace

void TDevOrvel::RegisterPage(TPageRoutines routines) {
    m_pages.push_back(std::move(routines));
}

const TPageRoutines* TDevOrvel::RoutinesOf(QWidget* page) const {
    for (const TPageRoutines& routines : m_pages) {
        if (routines.page == page)
            return &routines;
    }
    return nullptr;
}

const TPageRoutines* TDevOrvel::LivePage() const {
    for (const TPageRoutines& routines : m_pages) {
        if (routines.liveReadings)
            return &routines;
    }
    return nullptr;
}

void TDevOrvel::LogHidden(const QString& text) {
    m_queue.PostLog(text, false, true);
}

void TDevOrvel::PutBackSteps(const std::vector<TPageStep>& steps, size_t from) {
    const bool bulk = BulkMode.load();
    for (size_t n = from; n < steps.size(); ++n) {
        if (steps[n].outsideBulkOnly && bulk)
            continue;
        if (steps[n].putBack)
            steps[n].putBack();
    }
}

void TDevOrvel::RunSteps(bool write, const TPageRoutines* routines) {
    if (!routines)
        return;
    const std::vector<TPageStep>& steps = write ? routines->write : routines->read;
    const bool bulk = BulkMode.load();
    size_t next = 0;
    for (; next < steps.size(); ++next) {
        const TPageStep& step = steps[next];
        if (step.outsideBulkOnly && bulk)
            continue;
        if (Aborted.load() || StopRequested())
            break;
        try {
            if (step.run)
                step.run();
        } catch (const std::exception& e) {
            Log(QStringLiteral(" # !!! ") + QString::fromLocal8Bit(e.what()));
            ++next;
            break;
        }
    }
    // A read that stopped leaves nothing cleared that it did not fill.
    if (!write)
        PutBackSteps(steps, next);
}

void TDevOrvel::RunPage(bool write, QWidget* page) {
    const bool bulk = BulkMode.load();
    if (!bulk)
        DisableControls();
    const TFailureCounts before = FailureCounts();
    RunSteps(write, RoutinesOf(page));
    if (!bulk) {
        LastRunSound.store(!Aborted.load() && !StopRequested() && FailureCounts() == before);
        EnableControls();
    }
}

TDevOrvel::TFailureCounts TDevOrvel::FailureCounts() const {
    return {m_failedLabelled, m_failedUnlabelled, m_failedRoutines.load()};
}

void TDevOrvel::TakeCancel() {
    // A cancel given after the window handed the operation over still counts; a stale abort of an
    // earlier exchange does not.
    Aborted.store(CancelRequested.load());
}

void TDevOrvel::ReadPage() {
    TakeCancel();
    RunPage(false, CurrentPage.load());
}

void TDevOrvel::WritePage() {
    TakeCancel();
    RunPage(true, CurrentPage.load());
}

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

void TDevOrvel::Walk(bool write, bool quiet) {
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
    size_t position = 0;
    for (; position < m_pages.size(); ++position) {
        const TPageRoutines& routines = m_pages[position];
        if (!(write ? routines.inWriteAll : routines.inReadAll))
            continue;
        // Checked before the page is shown too: a cancel between two pages stops the walk there.
        if (StopRequested() || Aborted.load()) {
            complete = false;
            break;
        }
        CurrentPage.store(routines.page);
        m_queue.PostShow(routines.page);
        m_queue.PostSelectNode(m_links.pageTree, int(position));
        // The page itself, not CurrentPage: the window may still be applying an earlier page's show
        // record, which sets CurrentPage back to that page.
        RunPage(write, routines.page);
        if (StopRequested() || Aborted.load()) {
            complete = false;
            ++position;
            break;
        }
    }
    if (!complete && !write) {
        // Pages the walk never reached were cleared for it all the same.
        for (; position < m_pages.size(); ++position) {
            if (m_pages[position].inReadAll)
                PutBackSteps(m_pages[position].read, 0);
        }
    }
    if (complete && !m_pages.empty()) {
        CurrentPage.store(m_pages.front().page);
        m_queue.PostShow(m_pages.front().page);
        m_queue.PostSelectNode(m_links.pageTree, 0);
        LogHidden(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"));
        LogHidden(kEquals81);
        // A walk in which the panel left fields unconfirmed or a page undecoded does not end with
        // the success message.
        if (!quiet)
            m_queue.PostMessageBox(WalkFailureText(write, m_failedLabelled - labelledBefore,
                                                   m_failedUnlabelled - unlabelledBefore,
                                                   m_failedRoutines.load() - failuresBefore));
    }
    LastRunSound.store(complete && FailureCounts() == before);
    EnableControls();
    BulkMode.store(false);
}

void TDevOrvel::ReadAll() {
    Walk(false);
}

void TDevOrvel::ReadAllForBackup() {
    Walk(false, true);
}

void TDevOrvel::WriteAll() {
    Walk(true);
}
