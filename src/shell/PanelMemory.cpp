/*
 * Remembers, per page, the field values last known for the panel, keyed by lower-cased page name,
 * and Forget empties this memory. Known answers a page's image from memory or else from the newest
 * backup of the same object, whose number ObjectNumber reads from the remembered image of the
 * configured section.
 */
#include "shell/PanelMemory.h"

#include "operations/Backups.h"
#include "pages/framework/fIn.h"
#include "settings/PanelSettings.h"
#include "text/IniFile.h"

TPanelMemory::TPanelMemory(QString backupFolder, QString objectSection, QString objectKey)
    : m_backupFolder(std::move(backupFolder)), m_objectSection(std::move(objectSection)),
      m_objectKey(std::move(objectKey)) {}

void TPanelMemory::Forget() {
    m_images.clear();
    m_backedUp = false;
}

void TPanelMemory::Remember(const QList<TPageForm*>& pages, const TPanelSettings& panelValues) {
    for (TPageForm* page : pages) {
        TPageImage image = PageImage(*page);
        for (auto& [key, value] : image) {
            // Only values whose origin is the panel replace the page image's own; fields the
            // settings lack keep the image's value.
            if (const auto given = panelValues.Field(page->PageName(), key);
                given && given->origin == TOrigin::Panel)
                value = given->value;
        }
        m_images.insert(page->PageName().toLower(), image);
    }
}

std::optional<QString> TPanelMemory::ObjectNumber() const {
    // Lower-cased to match the keys Remember stores.
    const auto image = m_images.constFind(m_objectSection.toLower());
    if (image == m_images.constEnd())
        return std::nullopt;
    for (const auto& [key, value] : *image) {
        if (key.compare(m_objectKey, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<TPageImage> TPanelMemory::Known(const TPageForm& page) const {
    if (const auto image = m_images.constFind(page.PageName().toLower()); image != m_images.constEnd())
        return *image;
    // Without the object number the newest backup could be another panel's.
    const std::optional<QString> object = ObjectNumber();
    if (!object)
        return std::nullopt;
    const QString path = LatestBackup(m_backupFolder, *object);
    if (path.isEmpty())
        return std::nullopt;
    TIniFile backup;
    // A backup that fails to open (Open returns non-empty text) or lacks the page's section yields
    // nothing.
    if (!backup.Open(path, TIniOpen::MustExist).isEmpty() || !backup.SectionExists(page.PageName()))
        return std::nullopt;
    return SectionImage(backup, page.PageName());
}
