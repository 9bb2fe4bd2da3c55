#pragma once
// The export window of every archive: the archive in a grid, and on request the grid
// written as the spreadsheet file of the program folder, then offered for opening.
// A window class derives from ExportWindow and gives its archive, grid columns, cells,
// sheet and help wording through ExportSpec. The grid reads the archive through a model,
// only the rows in sight, and the file is written from the archive in one pass: neither
// holds the archive in memory, however large.
#include "archive/spreadsheet.h"
#include "platform/ui/form.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orv::kit {

struct GridColumn {
    QString name; // `col` name, e.g. "colCliente"
    QString heading;
    int width = 64;
    bool readOnly = true;
};

struct ExportSpec {
    QString archiveFile;
    qint64 recordSize = 0;
    // The full path of the archive at the moment of use (per-year archives); when set it
    // is used in place of archiveFile.
    std::function<QString()> archivePath = {};
    // Column 0 is the row number "N."; the others are exported.
    QList<GridColumn> columns;
    // The cells of one record for columns 1 onwards: a function of the record, or, when
    // `layout` is given, the record's fields joined as `recordCells` says, read straight
    // from the stored bytes (an export of a large archive writes at the speed of its disk).
    std::function<QStringList(const QByteArray&)> cells = {};
    const archive::RecordLayout* layout = nullptr;
    std::vector<archive::RecordCell> recordCells = {};
    archive::ExportSheet sheet;
    // The help window's title, and what the first sentence of its text says is exported
    // ("i dati anagrafici di tutti i Clienti e dei loro impianti").
    QString helpTitle;
    QString helpWhat;
    // A window with a help text of its own gives its paragraphs here; helpWhat is unused.
    QStringList helpText = {};
};

class ExportWindow : public platform::ui::Form {
public:
    ORV_CONTROL(Panel, panContainer);
    ORV_CONTROL(Image, imgLogo);
    ORV_CONTROL(Image, icoHand);
    ORV_CONTROL(Image, cmdEsporta);
    ORV_CONTROL(Image, cmdGuida);
    ORV_CONTROL(Image, cmdEsci);
    ORV_CONTROL(StringGrid, grdRecords);
    ORV_CONTROL(Label, panInfo);

    ~ExportWindow() override;

    void FormShow();
    void cmdEsportaClick();
    void cmdGuidaClick();
    void cmdEsciClick();

    // A grid row as the file takes it: columns 1 onwards.
    QStringList rowCells(int row) const;
    // The three paragraphs of the help text.
    QStringList helpParagraphs() const;

protected:
    ExportWindow(QWidget* owner, const QString& name, const QString& caption, ExportSpec spec);

private:
    // Writes the grid's rows: read from the archive as they go, but for the rows whose
    // cells were typed over, which are written as the grid shows them.
    void writeRows(archive::SpreadsheetWriter& out) const;

    ExportSpec spec_;
    // The archive the grid shows, read on demand; none before the window is shown and in
    // the windows that fill their grid themselves.
    std::unique_ptr<archive::ExportRecords> records_;
};

} // namespace orv::kit
