#pragma once
// The print file a document becomes on its way to a queue. A file that cannot be written
// whole (a full disk) is never sent: the user is told why, naming the printer.
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

namespace orv::report {

// "The document was not printed: the print file for Printer cannot be written (Reason)."
QString printFileNotWritten(const QString& Printer, const QString& Reason);

// A print file written through this device, in a temporary folder of its own. The disk's
// answer to every write is kept: a write the disk takes only in part is tried again for
// the rest, so that a full disk tells its reason rather than a short count.
class PrintFile final : public QIODevice {
public:
    PrintFile() = default;
    ~PrintFile() override;
    // Makes the file, open for writing and reading back; false, with failure() set, when
    // it cannot be made.
    bool create();
    // Why the file could not be made or written; empty while nothing failed.
    const QString& failure() const { return m_failure; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 Pos) override;

protected:
    qint64 readData(char* Data, qint64 MaxSize) override;
    qint64 writeData(const char* Data, qint64 Size) override;

private:
    QTemporaryDir m_dir;
    QFile m_file;
    QString m_failure;
};

// Raises Error (printFileNotWritten) unless the PDF file FileName is whole. Qt's printer
// engines do not tell a write that failed: a file cut short lacks its end, and one with a
// piece missing has its cross-reference table elsewhere than its end says.
void checkPrintFileWhole(const QString& FileName, const QString& Printer);
// Whether the PDF file FileName is whole, as checkPrintFileWhole() judges it.
bool isPrintFileWhole(const QString& FileName);
// Why the file FileName, which its writer left incomplete without saying why, could not
// be written: the disk's answer to a further write there now (a full disk), or else
// only that the file is incomplete. The file may grow by the probe.
QString incompleteReason(const QString& FileName);

} // namespace orv::report
