#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The one QApplication of a target, on the offscreen platform; pages and masked edits need it.
void EnsureApplication();

// A promise of the code under test that an input broke: prints what and aborts, so libFuzzer keeps
// the input as a finding.
[[noreturn]] void Broken(const char* promise, const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            Broken(#condition, (detail));                                                                    \
    } while (0)

// Text as it comes off the line: the panel's bytes are cp1251.
QString LineText(const std::uint8_t* data, std::size_t size);

// The text without the blanks and tabs at its ends, which a settings file does not keep.
QString WithoutEdgeBlanks(const QString& text);

// Quotes a text for a finding's message, control characters escaped.
QString Shown(const QString& text);
