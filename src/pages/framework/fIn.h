#pragma once

#include "protocol/PageRoutines.h"
#include "settings/FieldTable.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDevOrvel;
class TIniFile;
class TMaskEdit;
class TMsgFile;
class TOutArray;
struct TPageNames;
class TPanelSettings;
class TTransferEvents;

// Where a page builder puts a new control: a parent widget, a layout (the control becomes a child of
// the layout's widget), or a cell of a grid layout. A layout must already belong to a widget.
class TPlace {
  public:
    TPlace(QWidget* parent) : m_parent(parent) {}
    TPlace(QLayout* layout);
    TPlace(QGridLayout* grid, int row, int column, int rowSpan = 1, int columnSpan = 1);

    QWidget* Parent() const { return m_parent; }
    void Put(QWidget* control) const;

  private:
    QWidget* m_parent = nullptr;
    QLayout* m_layout = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_row = 0;
    int m_column = 0;
    int m_rowSpan = 1;
    int m_columnSpan = 1;
};

// What a page may ask of the main window; the window hands every page these after creating it.
struct TPageActions {
    std::function<void(std::uint8_t code)> requestOperation; // nothing happens without a worker
    std::function<void()> rebootAndReconnect;
    // Hands the worker an operation after which it stops, and connects anew once it has ended.
    std::function<void(std::uint8_t code)> requestAndReconnect;
    // How a command of the page that runs on the main thread ended: status bar and log.
    std::function<void(const QString& text)> reportResult;
};

// A control's factory default as given where the page made it: "true"/"false" for a check box or
// a radio button, an item's index for a drop-down, the text for an edit. What the page's defaults,
// its rules and a file without the key take.
QString FactoryDefault(const QWidget* control);
// Keeps the factory default and shows it in words in the control's tooltip ("По умолчанию: …").
void SetFactoryDefault(QWidget* control, const QString& factory);

class TPageForm;

// What a page may reach once every page exists: the other pages by name (their settings-file
// section; nullptr for none) and the event message catalogue, loaded before any page was made.
struct TPageLinks {
    std::function<TPageForm*(QStringView name)> page;
    const TMsgFile* catalogue = nullptr;
    QString appDir; // the program's folder (current.ini), with a trailing separator
};

// Base of every settings page. A page's fields are its controls: each has objectName = its control
// name and toolTip = its Hint (the factory default). The page keeps the controls it owns in creation
// order; every page rule walks that list. The page's name (its settings-file section) is its
// objectName, and the property "settingsPage" tells the update queue that this widget is a page.
//
// The window treats every page alike through the virtual hooks below; a page that needs more than
// the framework's rule overrides its hook, so the window never asks which page it holds.
//
// Rules run on program changes the way the panel's values do, so pages connect their own rules to:
// edit boxes and masked edits - textChanged; check boxes - toggled; radio buttons - clicked (a
// program selection clicks the button); combo boxes - activated (a program selection runs no rule).
class TPageForm : public QWidget {
    Q_OBJECT
  public:
    explicit TPageForm(const QString& name, QWidget* parent = nullptr);

    QString PageName() const { return objectName(); }

    // Before a read of this page alone: the clear rule.
    virtual void PrepareForRead();
    // Before a read-all, for every page: nothing unless the page says so.
    virtual void PrepareForReadAll() {}
    // Before a write of this page alone: the mark reset rule.
    virtual void PrepareForWrite();
    // Before a write-all, for every page: nothing unless the page says so.
    virtual void PrepareForWriteAll() {}
    // "Настройки по умолчанию": the item-index rule.
    virtual void RestoreDefaults();
    // The page's part of a settings file: its fields as the generic store rule stores them, and
    // what else the page keeps there (main thread). The settings codec writes them.
    virtual void StoreValues(TPanelSettings& values);
    // The values as a write of the page leaves them in the panel, for the comparison before it: the
    // stored values unless the write moves them (main thread).
    virtual TPanelSettings WrittenValues();
    // The values a write of the page sends, taken just before it is handed over (main thread): the
    // stored values unless the page sends some in another form. A field that cannot be sent as
    // shown may be set back to its last good value here.
    virtual TPanelSettings SentValues();
    // The status label of each field a write of the page marks while it runs, and a read.
    virtual QHash<QString, QWidget*> WriteLabels() const { return {}; }
    virtual QHash<QString, QWidget*> ReadLabels() const { return WriteLabels(); }
    virtual void LoadSettings(TIniFile& ini);
    // Pages that work with others find them here, once all exist and before any settings load.
    virtual void LinkPages(const TPageLinks& links);
    // Registers the page's panel routines with the protocol object (main thread, at start-up), beside
    // its settings' read and write, which the window runs for it.
    virtual void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines);
    // The page's view of one read or write of its settings (worker thread): values to its fields,
    // states to the labels named; a read gives the fields it does not fill their values from before
    // it back. names: the page's controls, named on the main thread.
    virtual std::unique_ptr<TTransferEvents> TransferView(TOutArray& queue, const TPageNames& names,
                                                          bool read);
    // A read of the page ended (worker thread); reached: it got through the whole page.
    virtual void ReadEnded(TDevOrvel& device, bool reached) {
        Q_UNUSED(device)
        Q_UNUSED(reached)
    }
    // A slider record of the update queue for one of the page's sliders (main thread).
    virtual void ApplySliderRecord(QWidget* slider, int value, const QString& text);
    // Controls of the page that an operation locks while it runs, besides the window's own.
    virtual QList<QWidget*> OperationLockedControls() const { return {}; }
    // A connection was made (true) or has ended (false).
    virtual void ConnectionChanged(bool connected);
    // The pages whose fields this page's own read and write transfer: itself unless it says more.
    virtual QList<TPageForm*> PagesTransferredAlone() { return {this}; }

    void SetActions(TPageActions actions) { m_actions = std::move(actions); }
    // The captions of the page's labels, buttons and group boxes, taken on the main thread before a
    // worker starts, so that the worker may name a label without touching it.
    void SetCaptions(QHash<const QWidget*, QString> captions) { m_captions = std::move(captions); }
    QString Caption(const QWidget* control) const { return m_captions.value(control); }

    // The values of the edit boxes, masked edits, check boxes, radio buttons and combo boxes as they
    // were before a read cleared them, as control record texts ("true"/"false" for a check box or
    // radio button, the item index for a combo box), so a field the panel does not answer for gets its value
    // back instead of losing it. The window remembers them for every page on the main thread just before it
    // prepares the pages and hands over the read; the worker's page routines read them while the
    // commands are locked.
    void RememberValuesBeforeRead();
    // The fields this page's own read routine fills, in the order a put-back applies them (a field
    // whose rule sets others comes before them). A read that stops, early or before it ran, gives
    // each of them that it did not fill its value from before the read back.
    virtual QList<QWidget*> ReadFields() const { return {}; }
    // Main thread, for a read that never ran: every read field back to its value from before it.
    void PutBackReadFields();
    // A field's value from before the read, by key in any letter case; none if it had none.
    std::optional<QString> ValueBeforeRead(const QString& field) const {
        const auto it = m_beforeRead.constFind(field.toLower());
        return it == m_beforeRead.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    // Registers a control the page owns: objectName := name, its factory default := hint (a field's
    // tooltip says it in words), appended to the list.
    template <class T> T* Own(T* control, const QString& name, const QString& hint = {}) {
        control->setObjectName(name);
        SetFactoryDefault(control, hint);
        m_controls.append(control);
        return control;
    }

    // Owned controls in creation order (controls deleted early are left out).
    QList<QWidget*> Controls() const;

    // Owned control by name, letter case ignored; nullptr when there is none.
    QWidget* FindField(QStringView name) const;
    template <class T> T* Field(QStringView name) const { return qobject_cast<T*>(FindField(name)); }

    // Builders: each creates a control in the given place and registers it.
    QLabel* AddLabel(const TPlace& place, const QString& name, const QString& caption,
                     const QString& hint = {});
    QLineEdit* AddEdit(const TPlace& place, const QString& name, const QString& hint, int maxLength = 0);
    TMaskEdit* AddMaskEdit(const TPlace& place, const QString& name, const QString& hint,
                           const QString& mask);
    QCheckBox* AddCheckBox(const TPlace& place, const QString& name, const QString& hint,
                           const QString& caption = {});
    QRadioButton* AddRadioButton(const TPlace& place, const QString& name, const QString& hint,
                                 const QString& caption = {});
    QComboBox* AddComboBox(const TPlace& place, const QString& name, const QString& hint,
                           const QStringList& items);
    QSpinBox* AddSpinEdit(const TPlace& place, const QString& name, const QString& hint, int minimum,
                          int maximum);
    QPushButton* AddButton(const TPlace& place, const QString& name, const QString& caption,
                           const QString& hint = {});
    QGroupBox* AddGroupBox(const TPlace& place, const QString& name, const QString& caption);

  protected:
    // Asks the window for an operation; nothing happens without a worker.
    void RequestOperation(std::uint8_t code) const;
    const TPageActions& Actions() const { return m_actions; }

  private:
    QWidget* ParentFor(const TPlace& place);
    // Registers a new control and puts it in its place.
    template <class T>
    T* Place(const TPlace& place, T* control, const QString& name, const QString& hint = {}) {
        Own(control, name, hint);
        place.Put(control);
        return control;
    }

    QList<QPointer<QWidget>> m_controls;
    TPageActions m_actions;
    QHash<QString, QString> m_beforeRead; // by key in lower case
    QHash<const QWidget*, QString> m_captions;
};

QWidget* FindField(const TPageForm& page, QStringView name);

// Base of the settings pages with the five operations in slot order; the default bodies are the
// clear rule, the mark reset rule, the generic load, the generic save and the item-text rule.
class TformIncl : public TPageForm {
    Q_OBJECT
  public:
    using TPageForm::TPageForm;

    virtual void ClearFields();
    virtual void ResetMarks();
    virtual void LoadFromIni(TIniFile& ini);
    virtual void SetDefaults();

    // The window's hooks mapped onto the five operations: a read clears with the framework's rule
    // and then the page's ClearFields; defaults are SetDefaults; the file goes through
    // LoadFromIni (a save is the generic StoreValues unless the page says more).
    void PrepareForRead() override;
    void PrepareForWrite() override;
    void RestoreDefaults() override;
    void LoadSettings(TIniFile& ini) override { LoadFromIni(ini); }
};

// Before a read: labels back to the normal colour, edit boxes emptied, check boxes cleared.
void ApplyClearRule(TPageForm& page);
// Before a write: labels back to the normal colour.
void ApplyMarkReset(TPageForm& page);
// Factory defaults for pages whose combo box Hints hold item texts (TformIncl::SetDefaults).
void ApplyItemTextDefaults(TPageForm& page);
// Factory defaults for pages whose combo box Hints hold item indexes.
void ApplyHintDefaults(TPageForm& page);

// A field's value as the generic store rule writes it; none for a control that is no field.
std::optional<QString> StoredValue(const QWidget* control);
// The generic store rule: section = page name, key = control name, value by control kind; the
// values count as typed.
void AddStoredValues(const TPageForm& page, TPanelSettings& values);
// The same as values of their own (main thread).
TPanelSettings StoredValues(const TPageForm& page);
// Applies the file to the page as program changes, with each kind's rule for an absent key.
void LoadControls(TPageForm& page, TIniFile& ini);
