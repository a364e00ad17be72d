#include "settings/FieldTable.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

// Each field is named as the installer reads it beside the field on its page.
TEST(FieldTable, FieldsAreNamedAsThePageShowsThem) {
    const struct {
        const char* section;
        const char* key;
        const char* caption;
    } cases[] = {
        {"formCommon", "etO", "Объект: Номер объекта"},                               // label before it
        {"formCommon", "rbAlarmBtnOff", "Режимы работы тревожных кнопок: Выключены"}, // label after it
        {"formCommon", "cbSyr", "Сирена: Включение сирены при нажатии кнопки \"Экстренная помощь\""},
        {"formATests", "cbM2", "Автотесты: 2, минут"}, // a table row with units
        {"formATests", "caa", "Дополнительный автотест: Период автотеста, часов"},
        {"formLAN", "meRIP", "Параметры сервера: IP адрес"}, // the same label in two boxes
        {"formLAN", "meMIP", "Параметры панели: IP адрес"},
        {"formLAN", "cbWEB", "Поддерживаемые сервисы: WEB сервер"},      // its own text
        {"formShleif", "cbRazdNum3", "№ шлейфа 3, Номер раздела"},       // row and column headers
        {"formShleif", "meIN2", "№ шлейфа 2, задержка на выход (сек.)"}, // named by the page
        {"formRazd", "cbSiren2", "№ раздела 2, Сирена"},
        {"formRazd", "cbQuick14", "№ раздела 4, Быстрая постановка 1"}, // two header rows, hidden
        {"formRazd", "etSyr", "Общие настройки разделов: Длительность сирены (сек.)"},
        {"formACP", "etZAMn2", "Настройки шлейфов 3, 4: Оба разомкнуты / 1-й замкнут 2-й разомкнут, кОм"},
        {"formACP", "etNomZone13", "Шлейфы 5, 6: резистор R1"},
        {"formKeys", "cbRazd23", "Коды: 2, Номера разделов 3"},
        {"formKeys", "meMCode", "Коды: Код для программирования"},
    };
    for (const auto& c : cases) {
        const TFieldInfo* field = FindFieldInfo(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        ASSERT_NE(field, nullptr) << c.key;
        EXPECT_EQ(QString::fromUtf8(field->caption), QString::fromUtf8(c.caption)) << c.key;
    }
}

// Readings, the clock and texts derived from other fields are shown, never sent.
TEST(FieldTable, OnlyWhatAWriteSendsIsWritten) {
    const struct {
        const char* section;
        const char* key;
        bool written;
    } cases[] = {
        {"formCommon", "etTime", false},  {"formCommon", "etO", true},
        {"formRazd", "etState1", false},  {"formRazd", "cbFire1", true},
        {"formRazd", "Edit7", false},     {"formShleif", "etState2", false},
        {"formShleif", "etType2", false}, {"formShleif", "cbAdemco2", true},
        {"formACP", "etKZn1", true},      {"formACP", "etKOMtsn1", false},
        {"formKeys", "etCode1", true},    {"formKeys", "Edit21", false},
    };
    for (const auto& c : cases) {
        const TFieldInfo* field = FindFieldInfo(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        ASSERT_NE(field, nullptr) << c.key;
        EXPECT_EQ(field->written, c.written) << c.key;
    }
}
