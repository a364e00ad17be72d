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

void TDevOrvel::RunPage(bool write, QWidget* page) {
    Aborted.store(false);
    const bool bulk = BulkMode.load();
    if (!bulk)
        DisableControls();
    try {
        if (const TPageRoutines* routines = RoutinesOf(page)) {
            for (const TPageStep& step : write ? routines->write : routines->read) {
                if (Aborted.load() || StopRequested())
                    break;
                if (step.outsideBulkOnly && bulk)
                    continue;
                if (step.run)
                    step.run();
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral(" # !!! ") + QString::fromLocal8Bit(e.what()));
    }
    if (!bulk)
        EnableControls();
}

void TDevOrvel::ReadPage() {
    RunPage(false, CurrentPage.load());
}

void TDevOrvel::WritePage() {
    RunPage(true, CurrentPage.load());
}

void TDevOrvel::Walk(bool write, bool quiet) {
    BulkMode.store(true);
    DisableControls();
    Aborted.store(false);
    LogHidden(QString());
    LogHidden(kEquals81);
    LogHidden(write ? QStringLiteral("Пишем всё") : QStringLiteral("Читаем всё"));
    const int failedBefore = m_failedExchanges;
    bool complete = true;
    for (int position = 0; position < int(m_pages.size()); ++position) {
        const TPageRoutines& routines = m_pages[size_t(position)];
        if (!(write ? routines.inWriteAll : routines.inReadAll))
            continue;
        CurrentPage.store(routines.page);
        m_queue.PostShow(routines.page);
        m_queue.PostSelectNode(m_links.pageTree, position);
        // The page itself, not CurrentPage: the window may still be applying an earlier page's show
        // record, which sets CurrentPage back to that page.
        RunPage(write, routines.page);
        if (StopRequested() || Aborted.load()) {
            complete = false;
            break;
        }
    }
    if (complete && !m_pages.empty()) {
        CurrentPage.store(m_pages.front().page);
        m_queue.PostShow(m_pages.front().page);
        m_queue.PostSelectNode(m_links.pageTree, 0);
        LogHidden(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"));
        LogHidden(kEquals81);
        // A walk in which the panel left fields unconfirmed does not end with the success message.
        if (!quiet && m_failedExchanges == failedBefore)
            m_queue.PostMessageBox(write ? QStringLiteral("Запись всех параметров завершена!")
                                         : QStringLiteral("Чтение всех параметров завершено!"));
        else if (!quiet)
            m_queue.PostMessageBox(
                (write ? QStringLiteral("Запись всех параметров завершена с ошибками")
                       : QStringLiteral("Чтение всех параметров завершено с ошибками")) +
                QStringLiteral(": панель не подтвердила часть полей, их подписи выделены красным."));
    }
    if (!write)
        LastReadSound.store(complete && m_failedExchanges == failedBefore);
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
