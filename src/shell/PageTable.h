#pragma once

#include "settings/PageTable.h"

class QWidget;
class TPageForm;

// A new page of the kind the row names, as a child of parent.
TPageForm* CreatePage(TPageId id, QWidget* parent);
