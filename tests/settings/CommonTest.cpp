/*
 * Checks that a panel time "h:m:s d/m/y" is shown as "dd/mm/yy hh:mm:ss", with each part
 * zero-padded to two digits and blanks and trailing text ignored.
 */
#include "settings/Common.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(FormatPanelDateTime, EveryPartGetsTwoDigits) {
    struct Case {
        const char* panel;
        const char* shown;
    };
    for (const Case& c :
         {Case{"9:5:3 1/2/11", "01/02/11 09:05:03"}, Case{"23:59:7 31/12/9", "31/12/09 23:59:07"},
          Case{"12:34:56 10/11/26 extra", "10/11/26 12:34:56"},
          Case{" 1 : 2 :3  4/ 5 / 6", "04/05/06 01:02:03"}}) {
        EXPECT_EQ(FormatPanelDateTime(c.panel), c.shown) << c.panel;
    }
}
