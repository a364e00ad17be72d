#pragma once

#include "settings/PanelSettings.h"
#include "shell/PageTable.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;
class TPageForm;
class TPanelSession;
struct TSettingsTargets;

// What stands between the window's write commands and the panel: fields that cannot be sent as
// they show stop the write; the pages a write sends are read from the panel just before it (a
// write-all keeps that read as its backup) and the installer confirms the differences; a flash is
// preceded by a backup of every page. Works on the session and the pages; boxes open over parent.
class TSafeWrite {
  public:
    struct TLinks {
        QWidget* parent = nullptr;
        std::function<void(const QString&)> log;
        // How a command ended: status bar and log.
        std::function<void(const QString&)> report;
        // The window's commands locked or unlocked; unlocked after the link was lost, they are left
        // as a disconnected window has them.
        std::function<void(bool locked)> lockCommands;
        std::function<TSettingsTargets()> settingsTargets;
        // current.ini and the window's options allow the comparison.
        std::function<bool()> compareEnabled;
    };

    // What the panel holds on the pages a write sends, read just before it. go: the write is to
    // happen.
    struct TBaseline {
        bool go = false;
        std::optional<TPanelSettings> panel;
    };

    TSafeWrite(TPanelSession& session, const std::array<TPageForm*, kPageCount>& pages, QString appDir,
               TLinks links);

    // Whether every field of pages can be sent as shown; if not, nothing is written and the
    // installer is told which (command: the box's title).
    bool SendableAsShown(const QList<TPageForm*>& pages, const QString& command);
    // Reads pages on values of their own (the pages stay as they are): the comparison's baseline
    // and, with backUp, the write's backup. When the read or the backup fails, asks whether to write
    // all the same, with no as the answer offered.
    TBaseline ReadBeforeWrite(const QList<TPageForm*>& pages, bool backUp);
    // The differences the pages' write would make from panel, unless the comparison is off.
    // True: write.
    bool WriteConfirmed(const QList<TPageForm*>& pages, const std::optional<TPanelSettings>& panel);
    // Reads every page and keeps them among the backups; when that fails, asks (its box over
    // parent) whether to flash all the same. True: go on with the flash. The window's commands are
    // locked when it returns.
    bool KeepSettingsBeforeFlash(QWidget* parent);
    // A backup of what a read for it gave; without it, of the pages with the panel's values.
    // Returns the error, empty on success.
    QString SaveBackup(const TPanelSettings* read = nullptr);
    // Among pages, those with settings the panel holds (the write-all pages).
    QList<TPageForm*> PanelPages(const QList<TPageForm*>& pages) const;
    bool CompareEnabled() const { return m_links.compareEnabled(); }
    // Reading for a backup or waiting for the answer to a question about it: the window stays
    // open meanwhile.
    bool Busy() const { return m_busy; }

    static const QString kBackupNotSaved;

  private:
    // Reads pages quietly and saves them as a backup (purpose ends the log line); returns what went
    // wrong, empty on success, and gives values what the read gave. The window's commands are
    // locked when it returns.
    QString ReadAndSaveBackup(const QString& purpose, const QList<TPageForm*>& pages,
                              std::optional<TPanelSettings>* values = nullptr);
    // The pages' values a read on values of its own starts from.
    TPanelSettings ShownValues() const;
    // The pages with the titles the tree gives them.
    QList<QPair<TPageForm*, QString>> Titled(const QList<TPageForm*>& pages) const;
    QList<TPageForm*> AllPages() const;

    TPanelSession& m_session;
    const std::array<TPageForm*, kPageCount>& m_pages;
    QString m_appDir;
    TLinks m_links;
    bool m_busy = false;
};
