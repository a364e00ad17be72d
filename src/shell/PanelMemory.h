#pragma once

#include "shell/Compare.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class TPageForm;
class TPanelSettings;

// What the tool knows the connected panel holds, for the comparison before a write: per page, the
// page's image as last read from or written to the panel in this connection, else the page's part
// of the panel's newest backup. It also knows whether this connection has saved a backup.
class TPanelMemory {
  public:
    // Where backups are kept, and where a settings file holds the panel's object number.
    TPanelMemory(QString backupFolder, QString objectSection, QString objectKey);

    // A new connection: nothing is known of this panel yet.
    void Forget();
    // The pages hold what the panel holds (just read or written), but for the fields the panel gave
    // otherwise in panelValues (something typed meanwhile).
    void Remember(const QList<TPageForm*>& pages, const TPanelSettings& panelValues);
    std::optional<TPageImage> Known(const TPageForm& page) const;
    // The object number the panel gave in this connection; none before its page was read.
    std::optional<QString> ObjectNumber() const;

    bool BackedUp() const { return m_backedUp; }
    void SetBackedUp() { m_backedUp = true; }

  private:
    QString m_backupFolder;
    QString m_objectSection;
    QString m_objectKey;
    QHash<QString, TPageImage> m_images; // by page name, lower case
    bool m_backedUp = false;
};
