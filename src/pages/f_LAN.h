#pragma once

#include "pages/framework/fIn.h"

// An empty page until its fields are built: its row in the page table already puts it in the tree,
// the settings-file orders and the walk of read-all and write-all, where it sends nothing yet.
class TformLAN : public TformIncl {
    Q_OBJECT
  public:
    explicit TformLAN(QWidget* parent = nullptr) : TformIncl(QStringLiteral("formLAN"), parent) {}

    // Read-only fields show their default texts while the panel's values are on their way.
    void ClearFields() override {
        ApplyClearRule(*this);
        ApplyHintDefaults(*this);
    }
    void RestoreDefaults() override { ApplyHintDefaults(*this); }
};
