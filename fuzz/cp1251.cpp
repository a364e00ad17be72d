// cp1251, the panel's and the files' encoding: bytes to text and back, text to bytes and back.
#include "FuzzSupport.h"

#include "text/Cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Bytes from the panel or a file: one character each, and back to the same bytes.
    const QString text = FromCp1251(bytes);
    FUZZ_CHECK(text.size() == bytes.size(), Shown(text));
    FUZZ_CHECK(ToCp1251(text) == bytes, QString::fromLatin1(bytes.toHex()));
    // Text typed or pasted, as UTF-16: one byte per unit, whatever cp1251 cannot hold replaced.
    QString typed(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < typed.size(); ++i)
        typed[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    const QByteArray encoded = ToCp1251(typed);
    FUZZ_CHECK(encoded.size() == typed.size(), QString::fromLatin1(encoded.toHex()));
    // What it could hold reads back as typed.
    const QString back = FromCp1251(encoded);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (encoded[i] != '?')
            FUZZ_CHECK(back[i] == typed[i], Shown(typed));
    }
    return 0;
}
