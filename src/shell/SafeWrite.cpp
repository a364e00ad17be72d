/*
 * Guards the window's write and flash commands with checks and reads made just before them. A
 * write first passes SendableAsShown, then ReadBeforeWrite reads the pages to be written through
 * the session's backup path, which leaves the pages unchanged, and with backUp also saves that
 * read as a backup; WriteConfirmed then compares the pages against that read. A flash is preceded
 * by KeepSettingsBeforeFlash, a backup of every page. m_busy stays set through these reads and any
 * question that follows, and the window's commands stay locked until ReadBeforeWrite's guard
 * unlocks them.
 */
#include "shell/SafeWrite.h"

#include "operations/Backups.h"
#include "operations/SettingsFiles.h"
#include "pages/framework/fIn.h"
#include "shell/Compare.h"
#include "shell/PanelSession.h"
#include "shell/SettingsFile.h"

#include <QDateTime>
#include <QMessageBox>
#include <QScopeGuard>

#include <algorithm>

const QString TSafeWrite::kBackupNotSaved =
    QStringLiteral("Не удалось сохранить резервную копию настроек панели: ");

TSafeWrite::TSafeWrite(TPanelSession& session, const std::array<TPageForm*, kPageCount>& pages,
                       QString appDir, TLinks links)
    : m_session(session), m_pages(pages), m_appDir(std::move(appDir)), m_links(std::move(links)) {}

QList<TPageForm*> TSafeWrite::AllPages() const {
    return QList<TPageForm*>(m_pages.begin(), m_pages.end());
}

QList<TPageForm*> TSafeWrite::PanelPages(const QList<TPageForm*>& pages) const {
    QList<TPageForm*> panelPages;
    for (TPageForm* page : pages) {
        // The page's index in m_pages selects its row of kPageTable, which relies on m_pages being
        // in tree order; a page not in m_pages is dropped and the others keep their order.
        const auto at = std::find(m_pages.begin(), m_pages.end(), page);
        if (at != m_pages.end() && kPageTable[size_t(at - m_pages.begin())].inWriteAll)
            panelPages.append(page);
    }
    return panelPages;
}

QList<QPair<TPageForm*, QString>> TSafeWrite::Titled(const QList<TPageForm*>& pages) const {
    QList<QPair<TPageForm*, QString>> titled;
    for (TPageForm* page : pages) {
        // Unlike PanelPages, there is no check that the page was found, so every page passed in
        // must be one of m_pages.
        const auto at = std::find(m_pages.begin(), m_pages.end(), page);
        titled.append({page, QString::fromUtf8(kPageTable[size_t(at - m_pages.begin())].treeText)});
    }
    return titled;
}

bool TSafeWrite::SendableAsShown(const QList<TPageForm*>& pages, const QString& command) {
    const QStringList unsendable = UnsendableFields(Titled(pages));
    if (unsendable.isEmpty())
        return true;
    const QString refusal =
        QStringLiteral("Запись не выполнена: эти значения нельзя записать в панель так, "
                       "как они показаны. Исправьте или введите их заново и запишите снова.");
    m_links.log(refusal);
    for (const QString& field : unsendable)
        m_links.log(QStringLiteral("  ") + field);
    // Only the first 12 fields go into the box: with 15, the box lists 12 and says 3 more, while
    // the log always gets all 15.
    constexpr qsizetype kListed = 12;
    QString list = unsendable.mid(0, kListed).join(u'\n');
    if (unsendable.size() > kListed)
        list += QStringLiteral("\n… и ещё %1 (в отладочных сообщениях)").arg(unsendable.size() - kListed);
    QMessageBox::warning(m_links.parent, command, refusal + QStringLiteral("\n\n") + list);
    return false;
}

bool TSafeWrite::WriteConfirmed(const QList<TPageForm*>& pages, const std::optional<TPanelSettings>& panel) {
    // With the comparison off, the write goes ahead without asking, and likewise when the panel's
    // settings are unknown.
    if (!CompareEnabled())
        return true;
    if (!panel) {
        m_links.log(QStringLiteral("Настройки в панели не известны: запись без сравнения."));
        return true;
    }
    return ConfirmWrite(m_links.parent, Titled(pages), *panel, m_links.log);
}

TSafeWrite::TBaseline TSafeWrite::ReadBeforeWrite(const QList<TPageForm*>& pages, bool backUp) {
    // Until the answer too: the window is not closed under the question.
    m_busy = true;
    // The guard clears m_busy and unlocks the commands on every return, including after the
    // question has been answered.
    const auto kept = qScopeGuard([this] {
        m_busy = false;
        m_links.lockCommands(false);
    });
    m_links.lockCommands(true);
    TBaseline baseline;
    QString problem;
    if (backUp) {
        // ReadAndSaveBackup fills baseline.panel even when only the save fails, so the comparison
        // can still use that read.
        problem = ReadAndSaveBackup(QStringLiteral("перед записью"), pages, &baseline.panel);
    } else {
        m_links.log(QStringLiteral("Чтение из панели того, что запишет страница, для сравнения"));
        baseline.panel = m_session.ReadPagesForBackup(ShownValues(), pages);
        if (!baseline.panel)
            problem = QStringLiteral("Не удалось прочитать из панели то, что запишет страница.");
    }
    if (problem.isEmpty()) {
        baseline.go = true;
        return baseline;
    }
    m_links.log(problem);
    // Once the link is lost, go stays false and nothing is asked.
    if (!m_session.WorkerTakesRequests())
        return baseline;
    const QString question = backUp
                                 ? QStringLiteral("\nЗаписать настройки в панель без резервной копии?")
                                 : QStringLiteral("\nЗаписать страницу без сравнения с настройками панели?");
    baseline.go = QMessageBox::question(m_links.parent,
                                        backUp ? QStringLiteral("Запись всех настроек")
                                               : QStringLiteral("Запись страницы"),
                                        problem + question, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) == QMessageBox::Yes;
    return baseline;
}

bool TSafeWrite::KeepSettingsBeforeFlash(QWidget* parent) {
    // Until the answer too: the window is not closed under the question.
    m_busy = true;
    // This guard leaves the commands alone: ReadAndSaveBackup locks them again after the read, so
    // they are still locked when this returns.
    const auto kept = qScopeGuard([this] { m_busy = false; });
    const QString problem = ReadAndSaveBackup(QStringLiteral("перед перепрошивкой"), AllPages());
    if (problem.isEmpty())
        return true;
    m_links.log(problem);
    if (!m_session.WorkerTakesRequests())
        return false;
    return QMessageBox::question(parent, QStringLiteral("Обновление версии прошивки"),
                                 problem +
                                     QStringLiteral("\nПерепрошить панель без резервной копии настроек?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

TPanelSettings TSafeWrite::ShownValues() const {
    // A read on values of its own starts from what the pages hold (their view settings and the
    // fields the panel does not fill): what the installer has on the pages stays as it is.
    TPanelSettings shown;
    for (TPageForm* page : m_pages)
        page->StoreValues(shown);
    return shown;
}

QString TSafeWrite::ReadAndSaveBackup(const QString& purpose, const QList<TPageForm*>& pages,
                                      std::optional<TPanelSettings>* values) {
    m_links.log(QStringLiteral("Чтение всех настроек панели для резервной копии ") + purpose);
    const std::optional<TPanelSettings> read = m_session.ReadPagesForBackup(ShownValues(), pages);
    m_links.lockCommands(true); // the read unlocked them as it ended
    // values is set before the result is checked, so a failed read hands the caller an empty
    // optional.
    if (values)
        *values = read;
    if (!read)
        return QStringLiteral("Не удалось прочитать все настройки панели для резервной копии.");
    if (const QString error = SaveBackup(&*read); !error.isEmpty())
        return kBackupNotSaved + error;
    return {};
}

QString TSafeWrite::SaveBackup(const TPanelSettings* read) {
    const QString folder = BackupFolder(m_appDir);
    // With a read, the backup is built from it and the connection settings; without one, a
    // settings file is written through SaveSettingsFile with the panel's values, given the object
    // number and the current time.
    const TBackup backup =
        read ? SaveReadBackup(folder, ConnectSettingsOf(m_links.settingsTargets()), *read)
             : SaveSettingsBackup(folder, m_session.PanelObjectNumber(), QDateTime::currentDateTime(),
                                  [this](const QString& path) {
                                      return SaveSettingsFile(path, m_links.settingsTargets(),
                                                              &m_session.PanelValues());
                                  });
    if (!backup.error.isEmpty())
        return backup.error;
    // The status bar says it too: the walk of the read left its last page there.
    m_links.report(BackupSavedText(backup));
    return {};
}
