#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Writes a whole file through a temporary file and a rename, so a failed or interrupted write
// leaves the old file as it was. Returns an error text naming the file and the reason, empty on
// success. ownerOnly: the file is readable and writable by its owner alone from its first byte.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

enum class TIniOpen {
    MissingIsEmpty, // a file that does not exist yet reads as empty (current.ini, windows.ini, save)
    MustExist,      // a file that does not exist is a reading error (load command)
    Replace,        // nothing is read: Save replaces the file whole (a command line's read of a panel)
};

// An INI file held in memory: read once when opened, written back in one piece by Save, readable by
// its owner alone (settings files hold the master key and the user codes). Names and
// values are cp1251 on disk; section and key names match without regard to letter case; sections
// and keys keep their order, new ones are appended in the order first written, and everything the
// program does not write survives.
class TIniFile {
  public:
    TIniFile();
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // Forgets the content and reads path; returns an error text naming the file and the reason,
    // empty on success. After a reading error the content is empty and Readable() is false.
    QString Open(const QString& path, TIniOpen mode = TIniOpen::MissingIsEmpty);
    const QString& FileName() const { return m_path; }
    // False after an Open that failed to read an existing file: saving it would lose its content.
    bool Readable() const { return m_readable; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that does not read as a decimal integer counts as absent.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any integer other than 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Line breaks in a value become blanks: a value is one line of the file.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" / "0"

    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QStringList Sections() const;                   // in file order
    QStringList Keys(const QString& section) const; // in file order

    // Writes the whole file through a temporary file and a rename, so a failed save leaves the old
    // file as it was. Returns an error text naming the file and the reason, empty on success.
    QString Save() const;

  private:
    struct TData;
    std::unique_ptr<TData> m_data;
    QString m_path;
    bool m_readable = true;
};
