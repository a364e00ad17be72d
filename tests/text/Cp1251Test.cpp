#include "text/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, RoundTripsCyrillicAndAscii) {
    const QString text = QStringLiteral("Орвел 11: ВОССТ ёЁ +AD05=");
    const QByteArray bytes = ToCp1251(text);
    EXPECT_EQ(bytes.size(), text.size());                  // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xCE); // 'О' in cp1251
    EXPECT_EQ(FromCp1251(bytes), text);
}

TEST(Cp1251, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1251(QStringLiteral("a€b中c")), QByteArray("a\x88"
                                                             "b?c"));
}

// The one byte cp1251 leaves undefined reads as U+0098 and writes back as itself, as on Windows: a
// name or value holding it survives a load and a save.
TEST(Cp1251, UndefinedByteRoundTrips) {
    EXPECT_EQ(FromCp1251(QByteArray("x\x98y")), QStringView(u"x\u0098y").toString());
    EXPECT_EQ(ToCp1251(QStringView(u"x\u0098y").toString()), QByteArray("x\x98y"));
    QByteArray every(256, 0);
    for (int b = 0; b < 256; ++b)
        every[b] = char(b);
    EXPECT_EQ(ToCp1251(FromCp1251(every)), every);
}
