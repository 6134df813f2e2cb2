#pragma once

// One disk the external record program writes to; this program only carries it over.
class CXmlBackupDisk
{
public:
    virtual ~CXmlBackupDisk() = default;

    int Diskid = 0;
};
