#pragma once
// INI files for scripts: TIniFile reads and writes the file key by key; TMemIniFile keeps
// the file's content in memory and never writes it back by itself.
//
// A script's run of writes to one object (WriteString, WriteInteger and the like, one
// after the other) reaches the file as one replacement, as the system's INI functions
// gather writes before they reach the disk: the writes go in before the script does
// anything else with an INI file or frees the object, and a failure is told there.
#include "platform/core/inifile.h"
#include "script/bridges/classlib.h"

#include <QTemporaryFile>
#include <memory>

namespace orv::script::bridges {

class CustomIniFile : public platform::rtti::Object {
    ORV_RTTI_CLASS(CustomIniFile)
public:
    // What was gathered and never handed on goes in now; a failure here has nobody left
    // to be told.
    ~CustomIniFile() override;
    virtual void Open(const QString& fileName);
    // Gathers a write of the run; the writes gathered by another object go in first.
    void Gather(const QString& section, const QString& key, const QString& value);
    // Hands the writes gathered, by whichever object, to the file. Throws IniFileError when
    // the file cannot be written; then none of them is.
    static void WriteGathered();
    const QString& FileName() const { return m_fileName; }
    // The file the operations act on.
    platform::IniFile& ini();
    // The whole text, and its replacement.
    virtual QStringList Lines();
    virtual void SetLines(const QStringList& lines);

protected:
    // Forgets what this object gathered.
    void DropGathered();

    QString m_fileName;
    std::unique_ptr<platform::IniFile> m_ini;
    QList<platform::IniValue> m_gathered;
};

class MemIniFile : public CustomIniFile {
    ORV_RTTI_CLASS(MemIniFile)
public:
    // The content lives in a private copy, so that it is read and changed by the same
    // rules as every settings file while the named file stays as it was.
    void Open(const QString& fileName) override;
    // The copy goes with the object, and what was gathered for it too.
    ~MemIniFile() override;

private:
    std::unique_ptr<QTemporaryFile> m_copy;
};

class IniFileObject : public CustomIniFile {
    ORV_RTTI_CLASS(IniFileObject)
};

} // namespace orv::script::bridges
