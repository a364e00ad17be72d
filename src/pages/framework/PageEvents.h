#pragma once

#include "pages/framework/fIn.h"
#include "transfer/Transfer.h"

#include <QHash>

class TOutArray;
class TPanelSettings;

// A page's view of its transfer's events: values go to the page's fields, states to their labels,
// through the update queue. Made on the worker for one read or write.
class TPageEvents : public TTransferEvents {
  public:
    // labels: the status label of each field that has one. readFields: the fields a read cleared,
    // given their values from before the read back unless the panel answers them.
    TPageEvents(TOutArray& queue, const TPageForm& page, QHash<QString, QWidget*> labels,
                QList<QWidget*> readFields = {})
        : m_queue(queue), m_page(page), m_labels(std::move(labels)),
          m_unread(queue, page, std::move(readFields)) {}

    void Took(const QString& field, const QString& value) override;
    void Shown(const QString& field, const QString& value) override;
    void Marked(const QStringList& fields, TFieldState state) override;
    std::optional<QString> LabelCaption(const QString& field) const override;

  private:
    TOutArray& m_queue;
    const TPageForm& m_page;
    const QHash<QString, QWidget*> m_labels;
    TUnreadFields m_unread;
};
