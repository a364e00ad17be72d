#pragma once

#include "pages/framework/fIn.h"
#include "transfer/Transfer.h"
#include "ui_queue/OutElement.h"

#include <QHash>
#include <QStringList>

class TOutArray;
class TPanelSettings;

// What a page's view of a transfer needs of its controls, named on the main thread: the worker that
// runs the transfer touches no widget.
struct TPageNames {
    struct TField {
        TViewTarget target;
        bool button = false; // a check box or radio button: shown as "true" / "false"
        QStringList group;   // a radio button's group (the buttons beside it, itself too), by key
    };
    QHash<QString, TField> fields;      // the page's fields by key in lower case
    QHash<QString, TViewTarget> labels; // the status label of a field, by its key
    QHash<QString, QString> captions;   // that label's caption, by the field's key
    QStringList readFields;             // the fields the page's own read fills, in put-back order
};

// The names of page's fields, read fields and the given status labels (main thread).
TPageNames PageNames(const TPageForm& page, const QHash<QString, QWidget*>& labels);

// The fields a read routine is to fill; whichever it has not filled when it ends, early, by an
// error or not, gets its value from before the read back through the queue.
class TUnreadFields {
  public:
    TUnreadFields(TOutArray& queue, const TPageForm& page, QStringList fields);
    ~TUnreadFields();
    TUnreadFields(const TUnreadFields&) = delete;
    TUnreadFields& operator=(const TUnreadFields&) = delete;
    void Read(const QString& field) {
        m_unread.removeIf([&](const QString& key) { return key.compare(field, Qt::CaseInsensitive) == 0; });
    }

  private:
    TOutArray& m_queue;
    const TPageForm& m_page; // for the values from before the read, taken on the main thread
    QStringList m_unread;
};

// A page's view of its transfer's events: values go to the page's fields, states to their labels,
// through the update queue. Made on the worker for one read or write.
class TPageEvents : public TTransferEvents {
  public:
    // names: the page's fields and the status labels of this transfer. read: a read, whose fields
    // not answered get their values from before it back.
    TPageEvents(TOutArray& queue, const TPageForm& page, const TPageNames& names, bool read)
        : m_queue(queue), m_names(names), m_unread(queue, page, read ? names.readFields : QStringList()) {}

    void Took(const QString& field, const QString& value) override;
    void Shown(const QString& field, const QString& value) override;
    void Marked(const QStringList& fields, TFieldState state) override;
    std::optional<QString> LabelCaption(const QString& field) const override;

  private:
    TOutArray& m_queue;
    const TPageNames& m_names;
    TUnreadFields m_unread;
};
