/*
 * Writes one fuzz input under a given name into a new temporary folder, and can point the
 * application's data folder and its user, role and view stores at that folder so that readers take
 * the input from there.
 */
#include "fuzz/FuzzInputFile.h"

#include "app/CAppContext.h"
#include "app/StoreDamageReport.h"

#include <QFile>

// m_path can be built from m_dir here because m_dir is declared first and so is constructed first.
FuzzInputFile::FuzzInputFile(const QString &name, const uint8_t *data, size_t size)
    : m_path(m_dir.path() + QLatin1Char('/') + name)
{
    // Damage notes of earlier inputs would pile up over millions of runs.
    StoreDamageReport::Clear();
    QFile file(m_path);
    // A folder that could not be made, a failed open or a short write leaves m_written false, and
    // Feed then skips the reader.
    m_written = m_dir.isValid() && file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

void FuzzInputFile::UseAsDataFolder() const
{
    CAppContext *context = CAppContext::GetInstance();
    context->m_strDataDir = m_dir.path();
    context->m_strUserInfoPath = m_dir.filePath(QStringLiteral("userinfo.xml"));
    context->m_strRoleInfoPath = m_dir.filePath(QStringLiteral("roleinfo.xml"));
    context->m_strViewInfoPath = m_dir.filePath(QStringLiteral("viewinfo.xml"));
}
