/*
 * Builds the pages and ties them to the protocol object and the worker connection, and keeps what
 * the panel itself reported in this connection. CreatePages has to run before RegisterRoutines,
 * which gives each page its captions, builds the view that names read and write labels from those
 * pages, and registers each page's routines with the device by tree position. The window's reads
 * and writes run on m_settings, which TakeValues fills from the pages, while backup reads run on
 * m_backupSettings so the pages keep what they show. m_panelValues is filled by the drain
 * context's panelValue hook and by backup reads, and is cleared whenever a worker starts.
 */
#include "shell/PanelSession.h"

#include "history/HistoryStore.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "pages/framework/PageEvents.h"
#include "pages/framework/fIn.h"
#include "protocol/DevOrvel.h"
#include "shell/SettingsFile.h"
#include "transfer/Transfer.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/ServeEvents.h"
#include "ui_queue/Synchronize.h"
#include "widgets/Keyboard.h"
#include <QLineEdit>

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>

namespace {

// The captions of the pages' labels, buttons and boxes, by control, for the status bar to name a
// field the panel does not answer.
QHash<const QWidget*, QString> FieldCaptions(const QWidget* page) {
    // Each caption is cleaned the same way: every '&' is removed, the text is trimmed and trailing
    // colons are chopped, so "&Port:" becomes "Port"; a caption that ends up empty is not stored.
    QHash<const QWidget*, QString> captions;
    const auto add = [&captions](const QWidget* control, QString text) {
        text = text.remove(u'&').trimmed();
        while (text.endsWith(u':'))
            text.chop(1);
        if (!text.isEmpty())
            captions.insert(control, text);
    };
    for (const QLabel* label : page->findChildren<QLabel*>())
        add(label, label->text());
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
        add(button, button->text());
    for (const QGroupBox* box : page->findChildren<QGroupBox*>())
        add(box, box->title());
    return captions;
}

} // namespace

TPanelSession::TPanelSession(const TTimings& timings) : m_connection(timings) {}

TPanelSession::~TPanelSession() {
    // Stopping the worker here, in the body, ends it before m_view and the settings are destroyed;
    // the routines registered with the device point at them, and m_connection itself is destroyed
    // last.
    m_connection.StopWorker();
}

void TPanelSession::CreatePages(QWidget* parent, const TPageActions& actions, const TMsgFile& catalogue,
                                const QString& appDir) {
    // Pages are created in kCreationOrder but stored at their tree position, so m_pages is in tree
    // order whatever the creation order is.
    for (TPageId id : kCreationOrder) {
        const TPageRow& row = RowOf(id);
        TPageForm* page = CreatePage(id, parent);
        page->setObjectName(QLatin1String(row.section));
        page->SetActions(actions);
        m_pages[size_t(TreePosition(id))] = page;
        EnterRadioGroupsAtSelection(page);
        ScrollLongDropDowns(page);
    }
    TPageLinks links;
    // The lookup compares page names case-insensitively over all pages and gives nullptr for an
    // unknown name; it captures this, so it is valid only while the session lives.
    links.page = [this](QStringView name) -> TPageForm* {
        for (TPageForm* page : m_pages) {
            if (page->PageName().compare(name, Qt::CaseInsensitive) == 0)
                return page;
        }
        return nullptr;
    };
    links.catalogue = &catalogue;
    links.appDir = appDir;
    m_appDir = appDir;
    // Linking waits until every page exists, so any page can find any other through links.page.
    for (TPageForm* page : m_pages)
        page->LinkPages(links);
}

// The pages as the view of their settings' reads and writes.
class TPanelSession::TPagesView : public TSettingsView {
  public:
    explicit TPagesView(TPanelSession& session) : m_session(session) {
        // Named on the main thread: the worker touches no widget.
        for (TPageId id : kCreationOrder) {
            const TPageForm& page = *session.Page(id);
            m_readNames.insert(int(id), PageNames(page, page.ReadLabels()));
            m_writeNames.insert(int(id), PageNames(page, page.WriteLabels()));
        }
    }
    std::unique_ptr<TTransferEvents> Events(TPageId id, bool read) override {
        const auto& names = read ? m_readNames : m_writeNames;
        // constFind is dereferenced without a check, so id must be one of the ids named in the
        // constructor's loop over kCreationOrder.
        return m_session.Page(id)->TransferView(m_session.Queue(), *names.constFind(int(id)), read);
    }
    void ReadEnded(TPageId id, bool reached) override {
        m_session.Page(id)->ReadEnded(m_session.Device(), reached);
    }
    void ReadSkipped(TPageId id) override {
        // The temporary's construction is the whole effect: it handles the page's read fields for
        // a read that was skipped.
        TUnreadFields all(m_session.Queue(), *m_session.Page(id), m_readNames.constFind(int(id))->readFields);
    }

  private:
    TPanelSession& m_session;
    // Built before the worker starts and never changed after.
    QHash<int, TPageNames> m_readNames;
    QHash<int, TPageNames> m_writeNames;
};

void TPanelSession::RegisterRoutines(const TMsgFile& catalogue) {
    // Captions have to be set before TPagesView is built, because the view names the read and
    // write labels from them.
    TDevOrvel& device = Device();
    // Before the view names the labels with their captions.
    for (TPageForm* page : m_pages)
        page->SetCaptions(FieldCaptions(page));
    // The settings' reads and writes run on values the pages hand over; the pages show the panel's.
    m_view = std::make_unique<TPagesView>(*this);
    std::vector<TPageRoutines> shared =
        SettingsRoutines(device, m_settings, &catalogue, HistoryStorePath(m_appDir), m_view.get());
    for (int position = 0; position < kPageCount; ++position) {
        // shared holds one set of routines per tree position, the same indexing as m_pages; each
        // page adds its own part before the set is moved into the device.
        TPageRoutines routines = std::move(shared[size_t(position)]);
        m_pages[size_t(position)]->RegisterRoutines(device, routines);
        device.RegisterPage(std::move(routines));
    }
    // The lambda keeps references to device, which lives in m_connection, and to catalogue, which
    // outlives the session.
    device.RegisterOperation(OpWriteTexts, [&device, &catalogue] { WriteSystemTexts(device, catalogue); });
    // An empty catalogue is kept as null, so backup routines and ReadPagesForBackup get no
    // catalogue; the window's routines above still get the empty one.
    m_catalogue = catalogue.count() == 0 ? nullptr : &catalogue;
    device.SetBackupPages(
        SettingsRoutines(device, m_backupSettings, m_catalogue, HistoryStorePath(m_appDir)));
}

void TPanelSession::AddPageTargets(TSettingsTargets& targets) const {
    for (TPageForm* page : m_pages)
        targets.saved.push_back(page);
    for (TPageId id : kLoadOrder)
        targets.loadOrder.push_back(Page(id));
}

QString TPanelSession::PanelObjectNumber() const {
    // The common page is found by its id; if it is not a TformCommon the number is empty, and a
    // value that was typed or loaded rather than given by the panel also yields empty.
    const auto* common = qobject_cast<const TformCommon*>(Page(TPageId::Common));
    if (!common)
        return {};
    const auto given = m_panelValues.Field(common->PageName(), common->etO->objectName());
    return given && given->origin == TOrigin::Panel ? given->value : QString();
}

void TPanelSession::StartWorker(const QString& port, TModemLinks links) {
    m_panelValues.Clear(); // a new connection may be to another panel
    m_connection.StartWorker(port, std::move(links));
}

void TPanelSession::HandOver(std::uint8_t code) {
    // The device's ReadsBegun counter is recorded only for read operations, so
    // EndWorkerKeepingPages can tell whether this read ever started.
    if (code == OpReadPage || code == OpReadAll)
        m_readsBegunAtHandOver = Device().ReadsBegun.load();
    m_connection.HandOver(code);
}

void TPanelSession::EndWorkerKeepingPages(bool dropBoxes) {
    const std::uint8_t leftover = m_connection.StopWorker();
    // What the worker posted last (the put-back of a stopped read among it) reaches the pages before
    // anything below, and before the pages are saved at exit.
    m_connection.Queue().DrainQueue(dropBoxes);
    // A read another request replaced before the worker took it (a reboot clicked at once) never ran.
    const bool replaced = m_readsBegunAtHandOver && Device().ReadsBegun.load() == *m_readsBegunAtHandOver;
    // Cleared so a later stop without a new read hand-over does not compare against an old count.
    m_readsBegunAtHandOver.reset();
    if (leftover == OpReadPage || leftover == OpReadAll || replaced) {
        // The pages were cleared for a read that never ran.
        for (TPageForm* page : m_pages)
            page->PutBackReadFields();
    }
}

void TPanelSession::SetApplyContext(QPlainTextEdit* memo, QWidget* dialogParent,
                                    std::function<void(const QString&)> messageBox,
                                    std::function<void(const QString&, const QString&)> refusal) {
    TApplyContext context;
    context.memo = memo;
    context.dialogParent = dialogParent;
    context.find = ViewFinder(dialogParent);
    // The walk starts at the slider itself and stops at the nearest page; a slider with no page
    // among its ancestors drops the record.
    context.sliderRule = [](QWidget* slider, int value, const QString& text) {
        for (QWidget* w = slider; w; w = w->parentWidget()) {
            if (auto* page = qobject_cast<TPageForm*>(w)) {
                page->ApplySliderRecord(slider, value, text);
                return;
            }
        }
    };
    context.panelValue = [this](QWidget* control) {
        // A page field's value as the panel gave it, before anything typed can change it.
        for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
            if (auto* page = qobject_cast<TPageForm*>(w)) {
                // Only a control that is the page's own field under that name is recorded; another
                // control with the same object name is ignored, as is a control with no stored
                // value.
                if (page->FindField(control->objectName()) != control)
                    return;
                if (const std::optional<QString> value = StoredValue(control))
                    m_panelValues.Set(page->PageName(), control->objectName(), *value, TOrigin::Panel);
                return;
            }
        }
    };
    context.messageBox = std::move(messageBox);
    context.refusal = std::move(refusal);
    m_connection.Queue().SetDrainTarget(WindowDrainTarget(std::move(context)));
}

std::optional<TPanelSettings> TPanelSession::ReadPagesForBackup(const TPanelSettings& shown,
                                                                const QList<TPageForm*>& pages) {
    // Bit i is set when m_pages[i] is among pages: the pages at tree positions 0 and 3 give 9.
    // This needs kPageCount to be at most 32 for the 32-bit mask.
    std::uint32_t chosen = 0;
    for (size_t position = 0; position < m_pages.size(); ++position) {
        if (pages.contains(m_pages[position]))
            chosen |= 1u << position;
    }
    Device().BackupReadPages.store(chosen);
    std::optional<TPanelSettings> values = ReadEveryPage(m_connection, m_backupSettings, shown, m_catalogue);
    // The mask goes back to every page once the read has ended, so later reads are not limited to
    // this selection.
    Device().BackupReadPages.store(TDevOrvel::kEveryPage);
    if (values) {
        // Only the panel-origin fields are merged; fields that came from shown keep their origin
        // and stay out of m_panelValues.
        for (const TPanelSettings::TField& field : values->Fields(TOrigin::Panel))
            m_panelValues.Set(field.section, field.key, field.value, TOrigin::Panel);
    }
    return values;
}

void TPanelSession::TakeValuesToWrite(const QList<TPageForm*>& pages) {
    TakeValues(pages, [](TPageForm& page) { return page.SentValues(); });
}

void TPanelSession::TakeValuesShown(const QList<TPageForm*>& pages) {
    TakeValues(pages, [](TPageForm& page) { return StoredValues(page); });
}

void TPanelSession::TakeValues(const QList<TPageForm*>& pages,
                               const std::function<TPanelSettings(TPageForm&)>& valuesOf) {
    // Starting from the current values keeps the fields of pages not listed; a later page
    // overwrites a section and key an earlier one set, with that field's origin.
    TPanelSettings values = m_settings.Values();
    for (TPageForm* page : pages) {
        const TPanelSettings taken = valuesOf(*page);
        for (const TPanelSettings::TField& field : taken.AllFields())
            values.Set(field.section, field.key, field.value, field.origin);
    }
    m_settings.SetValues(values);
}

void TPanelSession::PrepareReadAll() {
    for (TPageForm* page : m_pages) {
        // Values are remembered before the page is prepared for the read, so PutBackReadFields has
        // them to restore if the read never runs.
        page->RememberValuesBeforeRead();
        page->PrepareForReadAll();
    }
    TakeValuesShown(QList<TPageForm*>(m_pages.begin(), m_pages.end()));
}

void TPanelSession::PrepareWriteAll() {
    for (TPageForm* page : m_pages)
        page->PrepareForWriteAll();
}
