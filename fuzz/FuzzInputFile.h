#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// One fuzz input written as a named file in a data folder of its own, so the readers take it
// through the same file path as in the program; the folder and any copy kept aside go with it.
class FuzzInputFile
{
public:
    FuzzInputFile(const QString &name, const uint8_t *data, size_t size);

    // The body of a target: writes the input and hands it to read(input) once it is written.
    template <typename Read>
    static int Feed(const QString &name, const uint8_t *data, size_t size, Read read)
    {
        const FuzzInputFile input(name, data, size);
        if (input.IsWritten())
            read(input);
        return 0;
    }

    bool IsWritten() const { return m_written; }
    QString Folder() const { return m_dir.path(); }
    QString Path() const { return m_path; }
    QByteArray PathUtf8() const { return m_path.toUtf8(); }
    // Points the settings' data folder and its stores ("userinfo.xml", "roleinfo.xml",
    // "viewinfo.xml", "Config.ini") at this input's folder.
    void UseAsDataFolder() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_written = false;
};
