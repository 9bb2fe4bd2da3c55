/*
 * A base window that shows an archive in a grid and writes it to a spreadsheet. The constructor
 * builds the grid columns from ExportSpec and leaves a fixed set of empty rows. FormShow opens the
 * archive as ExportRecords and gives the grid a row reader that fetches each row's cells on
 * demand, with the row number put in front. Export hands writeRows to archive::exportRows. While
 * the grid still mirrors the archive, the records stream from the archive, and only the rows the
 * grid has set come from the grid. Otherwise every grid row is written from its cells. The row
 * reader keeps a raw pointer into records_, so the reader is cleared before records_ is replaced
 * and when the window is destroyed.
 */
#include "kit/exportwindow.h"

#include "kit/bridge.h"
#include "kit/dialogs/guida.h"
#include "platform/ui/openurl.h"
#include "platform/core/services.h"
#include "platform/ui/art.h"
#include "platform/ui/input.h"

#include <QPainter>

#include <limits>

namespace orv::kit {
using namespace orv::platform;
using namespace orv::platform::ui;
} // namespace orv::kit

namespace orv::kit {

using namespace orv::platform::ui;

namespace {

// The green used by the caption band, the arrow and the spreadsheet icon.
const QColor kGreen(0x1E, 0x7B, 0x45);

Artwork spreadsheetIcon()
{
    return [](QPainter& p, const QRectF& r) {
        // The icon is a square as wide as the shorter side of the rectangle, centred, with 2 px of
        // margin on each side.
        const double s = std::min(r.width(), r.height());
        const QRectF box(r.center().x() - s / 2 + 2, r.center().y() - s / 2 + 2, s - 4, s - 4);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawRoundedRect(box, 5, 5);
        p.setPen(QPen(Qt::white, 1.5));
        // Three white rules sit at one, two and three quarters of the square's height, each inset
        // 4 px from both sides.
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(box.left() + 4, box.top() + box.height() * i / 4),
                       QPointF(box.right() - 4, box.top() + box.height() * i / 4));
        }
        QFont f(u"DejaVu Sans"_qs);
        f.setBold(true);
        // The letter's height is 42% of the side: a side of 50 gives 21 px.
        f.setPixelSize(int(s * 0.42));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, u"X"_qs);
    };
}

const Layout& windowLayout()
{
    // The lambda builds the layout once, on the first call; every window after that shares it.
    static const Layout l = [] {
        const QString in = u"panContainer"_qs;
        return Layout{
            panel(in, 0, 0, 837, 533).centred().fill(Qt::white).stroke(QColor(0xB8, 0xC2, 0xCE)).radius(6),
            rect(u"bkgLogo"_qs, 8, 8, 821, 66, QColor(0xEE, 0xF3, 0xEE)).radius(4).in(in),
            picture(u"imgLogo"_qs, 13, 13, 505, 55,
                    art::captionBand(u"ESPORTAZIONE IN EXCEL"_qs, kGreen, QColor(0x4C, 0xAF, 0x50))).in(in),
            picture(u"icoHand"_qs, 528, 32, 31, 25, art::icon(art::Icon::ArrowNext, kGreen)).in(in),
            command(u"cmdEsporta"_qs, 566, 15, 49, 50, spreadsheetIcon()).in(in),
            command(u"cmdGuida"_qs, 670, 13, 50, 55, art::icon(art::Icon::Help)).in(in),
            command(u"cmdEsci"_qs, 766, 15, 40, 50, art::icon(art::Icon::Exit, QColor(0xC6, 0x28, 0x28))).in(in),
            grid(u"grdRecords"_qs, 8, 80, 821, 409).in(in),
            rect(u"bkgInfo"_qs, 8, 493, 821, 32, QColor(0x6A, 0x5A, 0xCD)).radius(4).in(in),
            label(u"panInfo"_qs, 14, 499, 805, 20, u"Esportazione archivio in Microsoft Excel."_qs)
                .font({u"Tahoma"_qs, 12, false, false, false, Qt::white}).in(in),
        };
    }();
    return l;
}

} // namespace

ExportWindow::ExportWindow(QWidget* owner, const QString& name, const QString& caption, ExportSpec spec)
    : Form(owner, {name, caption, 862, 560, Border::Single, Placement::ScreenCenter, QColor(0xF0, 0xF0, 0xF0), QColor()}, windowLayout()), spec_(std::move(spec))
{
    std::vector<StringGrid::Column> cols;
    // A column's name is not passed to the grid; only its heading, width and read-only flag are.
    for (const GridColumn& c : spec_.columns) cols.push_back({c.heading, c.width, c.readOnly});
    grdRecords.setColumns(cols);
    grdRecords.setRowHeight(21);
    // These empty rows remain when the archive is empty or cannot be opened.
    grdRecords.setRowCount(archive::kEmptyGridRows);

    onShow = [this] { FormShow(); };
    cmdEsporta.onClick = [this] { cmdEsportaClick(); };
    cmdGuida.onClick = [this] { cmdGuidaClick(); };
    cmdEsci.onClick = [this] { cmdEsciClick(); };
    bindHints(panInfo, {
                           {&cmdEsporta, u"Esporta l'archivio in formato Microsoft Excel."_qs},
                           {&cmdGuida, u"Visualizza la pagina della guida sensibile al contesto."_qs},
                           {&cmdEsci, u"Esci da questo ambiente di lavoro."_qs},
                       });
    bindHintClear(panInfo, *this, {&panContainer, &grdRecords, findControl(u"bkgLogo"_qs), findControl(u"bkgInfo"_qs)});
}

// The grid reads through the records: it lets go of them before they go.
ExportWindow::~ExportWindow() { grdRecords.setRowReader({}); }

void ExportWindow::FormShow()
{
    // A per-year path is worked out again at every show, so a window shown twice can open
    // different archives.
    const QString path = spec_.archivePath ? spec_.archivePath() : programFile(spec_.archiveFile);
    // The old reader points into the records_ about to be replaced, so it is dropped before the
    // replacement.
    grdRecords.setRowReader({});
    records_ = std::make_unique<archive::ExportRecords>(
        path, spec_.recordSize, archive::RecordCells{spec_.layout, spec_.recordCells, spec_.cells});
    const qint64 count = records_->count();
    // An empty archive, or one that cannot be opened, leaves the designed empty rows; the
    // grid counts rows in int.
    if (count == 0 || count > std::numeric_limits<int>::max()) return;
    grdRecords.setRowCount(int(count));
    // The reader captures the raw pointer rather than the unique_ptr, so records_ must outlive it;
    // the destructor and FormShow make sure it does.
    grdRecords.setRowReader([records = records_.get()](int row) {
        QStringList cells = records->cells(row);
        // A record that cannot be read shows an empty row, without its number.
        if (!cells.isEmpty()) cells.prepend(QString::number(row + 1));
        return cells;
    });
}

QStringList ExportWindow::rowCells(int row) const
{
    QStringList cells;
    // Column 0, the row number, is left out.
    for (int c = 1; c < grdRecords.columnCount(); ++c) cells.append(grdRecords.cell(c, row));
    return cells;
}

// Streaming needs records_ to be there and the grid to still have exactly one row per record. Rows
// whose model reports rowSet give the grid's cells; the others give an empty list.
void ExportWindow::writeRows(archive::SpreadsheetWriter& out) const
{
    if (records_ && records_->count() > 0 && records_->count() == grdRecords.rowCount()) {
        const GridModel& model = grdRecords.model();
        records_->write(out, [&](qint64 row) { return model.rowSet(int(row)) ? rowCells(int(row)) : QStringList(); });
        return;
    }
    // This path serves windows that fill their grid themselves and windows whose archive showed no
    // rows; the designed empty rows are written too.
    for (int r = 0; r < grdRecords.rowCount(); ++r) out.row(rowCells(r));
}

void ExportWindow::cmdEsportaClick()
{
    // The opening callback receives the file path already quoted and passes it to TMisc::Open.
    archive::exportRows(
        spec_.sheet, [this](archive::SpreadsheetWriter& out) { writeRows(out); }, boxMessages(),
        [](const QString& quoted) { TMisc::Open(quoted); });
}

QStringList ExportWindow::helpParagraphs() const
{
    // A window that gives its own help text replaces all three standard paragraphs.
    if (!spec_.helpText.isEmpty()) return spec_.helpText;
    return {
        u"Il pulsante Esporta archivio consente di esportare "_qs + spec_.helpWhat
            + u" in un foglio di lavoro di Microsoft Excel. Tutte le schede dell'archivio vengono riportate in "
              u"un unico foglio di lavoro, che può essere aperto da qualsiasi programma in grado di leggere il "
              u"formato XLS, come Open Office, Libre Office o Microsoft Office."_qs,
        u"Dopo aver aperto la finestra contenente la griglia dei dati, bisogna fare clic sull'icona di Excel. Il "
        u"file viene creato immediatamente e, rispondendo affermativamente alla domanda che segue, viene aperto "
        u"con il programma associato."_qs,
        u"A questo punto è sufficiente salvare il file sul proprio disco fisso assegnandogli un nome qualsiasi."_qs,
    };
}

void ExportWindow::cmdGuidaClick() { kit::showHelp(this, spec_.helpTitle, kit::helpText(helpParagraphs())); }

void ExportWindow::cmdEsciClick() { close(); }

} // namespace orv::kit
