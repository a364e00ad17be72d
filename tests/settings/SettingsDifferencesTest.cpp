/*
 * Checks how a write's changes are listed for the installer. SectionDifferences compares the page
 * image the panel reported with the image now on the page and returns TDifference rows.
 * UnwrittenCodes lists the codes that a write leaves out. The local Rows helper flattens the
 * results to text so that a whole expected list can be compared at once.
 */
#include "settings/SettingsDifferences.h"
#include "settings/AccessCodes.h"
#include "settings/FieldTable.h"
#include "settings/PanelSettings.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {

// Joins page, field, panel value and new value with '|' into one string per difference. Other
// TDifference members, such as leftOut, do not appear in the row.
QStringList Rows(const QList<TDifference>& differences) {
    QStringList rows;
    for (const TDifference& d : differences)
        rows << QStringList{d.page, d.field, d.panelValue, d.newValue}.join(u'|');
    return rows;
}

} // namespace

// What a write changes, as the installer reads it: the clock, readings and derived texts that no
// write sends are left out, a radio group is one row, a list shows its item, a field the panel did
// not give is unknown.
TEST(SettingsDifferences, OnlyWhatTheWriteSendsAsItsFieldsShowIt) {
    // Each case gives a section, the panel's image, the current image and the expected rows in
    // order. An empty panel image makes the old value read as unknown. A key with no known field,
    // like noSuchKey, gives no row even when its value changes.
    const struct {
        const char* section;
        TPageImage panel;
        TPageImage now;
        QStringList rows;
    } cases[] = {
        {"formCommon",
         {{"etTime", "12:30:05 01/05/24"}, {"etO", "0050"}, {"cbSyr", "0"}},
         {{"etTime", "12:31:00 01/05/24"}, {"etO", "0123"}, {"cbSyr", "1"}},
         {"P|Объект: Номер объекта|0050|0123",
          "P|Сирена: Включение сирены при нажатии кнопки \"Экстренная помощь\"|нет|да"}},
        {"formCommon",
         {{"rbAlarmBtnOff", "0"}, {"rbAlarmBtnOn4", "0"}, {"rbAlarmBtnOn", "1"}},
         {{"rbAlarmBtnOff", "1"}, {"rbAlarmBtnOn4", "0"}, {"rbAlarmBtnOn", "0"}},
         {"P|Режимы работы тревожных кнопок|Мгновенно срабатывают|Выключены"}},
        {"formCommon",
         {},
         {{"rbAlarmBtnOff", "0"}, {"rbAlarmBtnOn4", "1"}, {"rbAlarmBtnOn", "0"}},
         {"P|Режимы работы тревожных кнопок|неизвестно|Непрерывно держать 4 секунды"}},
        {"formATests", {{"ComboBox1", "0"}}, {{"ComboBox1", "2"}}, {"P|Автотесты|Нет|Два"}},
        {"formShleif",
         {{"etState1", "Нормальное"}, {"etType1", "мгновенный"}, {"meIN1", "000"}},
         {{"etState1", "Нарушенное"}, {"etType1", "входной"}, {"meIN1", "010"}},
         {"P|№ шлейфа 1, задержка на выход (сек.)|000|010"}},
        {"formCommon", {{"etO", "0050"}, {"noSuchKey", "1"}}, {{"etO", "0050"}, {"noSuchKey", "2"}}, {}},
    };
    for (const auto& c : cases) {
        // Several cases share the section name formCommon, so the trace narrows a failure only to
        // its section.
        SCOPED_TRACE(c.section);
        // The page name passed is P, and it leads each expected row.
        EXPECT_EQ(Rows(SectionDifferences(QLatin1String(c.section), "P", c.panel, c.now)), c.rows);
    }
}

TEST(SettingsDifferences, ACodeWithoutAPartitionIsAFieldLeftOut) {
    TPanelSettings sent;
    // Code 0 gets no partition field, while code 1 has partition 0 set, so only code 0 should come
    // back as unwritten.
    sent.Set(kKeysSection, CodeField(0), "1234", TOrigin::Typed);
    sent.Set(kKeysSection, CodeField(1), "5678", TOrigin::Typed);
    sent.Set(kKeysSection, PartitionField(1, 0), "1", TOrigin::Typed);
    const QList<TDifference> unwritten = UnwrittenCodes(sent, "Коды");
    ASSERT_EQ(unwritten.size(), 1);
    // The field names the code by its value and a one-based row: index 0 shows as row 1.
    EXPECT_EQ(unwritten[0].field, "Код 1234 (строка 1)");
    EXPECT_TRUE(unwritten[0].leftOut);
}
