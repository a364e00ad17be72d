#pragma once

#include "pages/framework/fIn.h"

// An empty page until its fields are built: its row in the page table already puts it in the tree,
// the settings-file orders and the walk of read-all and write-all, where it sends nothing yet.
class TformACP : public TformIncl {
    Q_OBJECT
  public:
    explicit TformACP(QWidget* parent = nullptr) : TformIncl(QStringLiteral("formACP"), parent) {}

    // The live readings go to the page's sliders, which come with its fields.
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;
};
