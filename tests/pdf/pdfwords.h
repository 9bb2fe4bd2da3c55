#pragma once
// The words of a PDF file as pdftotext reads them, page by page, each with its box: what
// a reader of the file gets, for tests that look for every word and where it stands.
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace orv::test {

struct PdfWord {
    QString text;
    QRectF box; // points, from the page's top left corner
};

inline std::vector<std::vector<PdfWord>> pdfWords(const QString& file)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    tool.waitForFinished(60000);
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<std::vector<PdfWord>> pages;
    const QStringList parts = html.split(QStringLiteral("</page>"));
    for (qsizetype p = 0; p + 1 < parts.size(); ++p) {
        std::vector<PdfWord> words;
        for (auto it = word.globalMatch(parts[p]); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            words.push_back({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                                   QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
        pages.push_back(words);
    }
    return pages;
}

} // namespace orv::test
