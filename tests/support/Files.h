#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// A whole file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Equal texts, or a failure naming the first line that differs (in the file's own bytes).
inline ::testing::AssertionResult SameLines(const QByteArray& got, const QByteArray& want) {
    if (got == want)
        return ::testing::AssertionSuccess();
    const QList<QByteArray> a = want.split('\n');
    const QList<QByteArray> b = got.split('\n');
    for (qsizetype i = 0;; ++i) {
        const QByteArray w = i < a.size() ? a[i] : "<end>";
        const QByteArray g = i < b.size() ? b[i] : "<end>";
        if (w != g)
            return ::testing::AssertionFailure() << "line " << i + 1 << ": want \"" << w.toStdString()
                                                 << "\", got \"" << g.toStdString() << "\"";
    }
}
