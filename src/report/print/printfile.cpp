/*
 * Writes a print file through its own device and checks afterwards whether the PDF came out whole.
 * create() makes a temporary folder and file, then opens the device over it. writeData keeps the
 * disk's first failure reason in m_failure. The wholeness check reads the file's tail and follows
 * its startxref offset. incompleteReason appends zeros so the disk can state why it refused.
 */
#include "report/print/printfile.h"

#include "platform/core/systemreason.h"
#include "report/base/errors.h"

namespace orv::report {

namespace {

bool wholePdf(QFile& File)
{
    const qint64 size = File.size();
    // Only the last 128 bytes are read, so "startxref", its offset and "%%EOF" must all lie within
    // them.
    constexpr qint64 tailSize = 128;
    if (!File.seek(std::max<qint64>(0, size - tailSize)))
        return false;
    const QByteArray tail = File.read(tailSize);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0 || !tail.trimmed().endsWith("%%EOF"))
        return false;
    bool number = false;
    // The 9 skips "startxref". A tail ending "startxref\n12345\n%%EOF" yields 12345.
    const qint64 xref = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&number);
    // The offset must fall inside the file and land on the word "xref".
    if (!number || xref <= 0 || xref >= size || !File.seek(xref))
        return false;
    return File.read(4) == "xref";
}

} // namespace

QString incompleteReason(const QString& FileName)
{
    QFile probe(FileName);
    if (!probe.open(QIODevice::Append | QIODevice::Unbuffered))
        return orv::platform::fileReason(probe);
    // 64 KiB of zeros. If the disk takes them all, it gives no reason, and only the generic
    // "incomplete" text is returned.
    const QByteArray block(64 * 1024, '\0');
    for (qint64 done = 0; done < block.size();) {
        const qint64 n = probe.write(block.constData() + done, block.size() - done);
        if (n <= 0)
            return orv::platform::fileReason(probe);
        done += n;
    }
    return QStringLiteral("il file \u00e8 rimasto incompleto");
}

QString printFileNotWritten(const QString& Printer, const QString& Reason)
{
    return QStringLiteral("Il documento non \u00e8 stato stampato: il file di stampa per \"%1\" non si pu\u00f2 scrivere "
                          "(%2).")
        .arg(Printer, Reason);
}

PrintFile::~PrintFile() { close(); }

bool PrintFile::create()
{
    if (!m_dir.isValid()) {
        m_failure = orv::platform::systemReasonOf(m_dir.errorString());
        return false;
    }
    m_file.setFileName(m_dir.filePath(QStringLiteral("documento.pdf")));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        m_failure = orv::platform::fileReason(m_file);
        return false;
    }
    // The device is opened only after m_file has opened, so every read and write goes to a file
    // that is already open.
    return open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// Both positions move together, or reads and writes would go to a different place from the one the
// device reports.
bool PrintFile::seek(qint64 Pos) { return QIODevice::seek(Pos) && m_file.seek(Pos); }

qint64 PrintFile::readData(char* Data, qint64 MaxSize) { return m_file.read(Data, MaxSize); }

qint64 PrintFile::writeData(const char* Data, qint64 Size)
{
    for (qint64 done = 0; done < Size;) {
        const qint64 n = m_file.write(Data + done, Size - done);
        if (n <= 0) {
            // The first reason is kept, so later retries do not overwrite it.
            if (m_failure.isEmpty())
                m_failure = orv::platform::fileReason(m_file);
            setErrorString(m_failure);
            return -1;
        }
        done += n;
    }
    return Size;
}

bool isPrintFileWhole(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) && wholePdf(file);
}

void checkPrintFileWhole(const QString& FileName, const QString& Printer)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(printFileNotWritten(Printer, orv::platform::fileReason(file)));
    if (!wholePdf(file)) {
        // The reading handle is closed before the probe opens the file again for appending.
        file.close();
        throw Error(printFileNotWritten(Printer, incompleteReason(FileName)));
    }
}

} // namespace orv::report
