#pragma once

#include "pages/framework/fIn.h"

#include <QLineEdit>

// An empty page until its fields are built: its row in the page table already puts it in the tree,
// the settings-file orders and the walk of read-all and write-all, where it sends nothing yet.
class TformATests : public TPageForm {
    Q_OBJECT
  public:
    explicit TformATests(QWidget* parent = nullptr) : TPageForm(QStringLiteral("formATests"), parent) {}

    void PrepareForRead() override {
        ApplyClearRule(*this);
        RestoreDelayDefault();
    }

    // Before a read the mains event delay shows its factory default again.
    void RestoreDelayDefault() {
        if (auto* delay = Field<QLineEdit>(u"ewi"))
            delay->setText(delay->toolTip());
    }
};
