#include "widgets/FieldAccess.h"

#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

// A program's selection takes whatever disables the button, runs its click rule once, and leaves
// the button as enabled as it was: a page disabled while the panel's values arrive (a flash's backup
// read) must neither keep its old choice nor come back with a dead button.
TEST(FieldAccess, ARadioIsSelectedAsAProgramChangeWhateverDisablesIt) {
    struct Case {
        const char* what;
        bool parentEnabled;
        bool buttonEnabled;
    };
    for (const Case& c : {Case{"enabled", true, true}, Case{"disabled itself", true, false},
                          Case{"under a disabled parent", false, true},
                          Case{"disabled under a disabled parent", false, false}}) {
        QWidget parent;
        auto* first = new QRadioButton(&parent);
        auto* second = new QRadioButton(&parent);
        first->setChecked(true);
        second->setEnabled(c.buttonEnabled);
        parent.setEnabled(c.parentEnabled);
        int clicks = 0;
        QObject::connect(second, &QRadioButton::clicked, [&] { ++clicks; });

        SetRadioSelected(second, true);
        EXPECT_TRUE(second->isChecked()) << c.what;
        EXPECT_FALSE(first->isChecked()) << c.what;
        EXPECT_EQ(clicks, 1) << c.what;

        parent.setEnabled(true);
        EXPECT_EQ(second->isEnabled(), c.buttonEnabled) << c.what;
    }
}
