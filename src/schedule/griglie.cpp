/*
 * Shows the schedule entries picked by date in grid windows that can also export them: the
 * imminent ones, those of the calendar's day and those of its month. Each time an EntryGridWindow
 * is shown, it reads the archive given by archivePath and keeps the entries that selection()
 * accepts. It sorts those rows by the key column and then appends the entries of laterArchivePath,
 * which are not sorted together with them. The three window classes supply only those paths and
 * the selection; the day and month windows take their date from the schedule window's calendar.
 */
#include "schedule/griglie.h"

#include "archive/lists.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "platform/ui/art.h"
#include "schedule/expscadenzario.h"
#include "schedule/scadenza.h"
#include "schedule/scadenzario.h"

#include <QFile>

#include <algorithm>
#include <numeric>

namespace orv::schedule {
using namespace orv::platform;
} // namespace orv::schedule

namespace orv::schedule {

using namespace orv::platform::ui;

TfrmExpImminenti* frmExpImminenti = nullptr;
TfrmExpGiornaliere* frmExpGiornaliere = nullptr;
TfrmExpMensili* frmExpMensili = nullptr;

} // namespace orv::schedule

namespace orv::schedule {

// Sorts all rows of the grid by the text of one column with compareTextAZ, and every column moves
// with its row. Rows with equal keys keep their order because the sort is stable. Example: keys b,
// a, b give the row order 1, 0, 2.
void OrdinaGriglia(StringGrid& grid, int keyColumn)
{
    const int rows = grid.rowCount();
    std::vector<int> order(size_t(rows), 0);
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) keys.push_back(grid.cell(keyColumn, r));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareTextAZ(keys[size_t(a)], keys[size_t(b)]) < 0; });
    // Each column is copied out before it is written back, since writing in place would overwrite
    // cells that later rows still need to read.
    for (int c = 0; c < grid.columnCount(); ++c) {
        std::vector<QString> cells;
        cells.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) cells.push_back(grid.cell(c, r));
        for (int r = 0; r < rows; ++r) grid.setCell(c, r, cells[size_t(order[size_t(r)])]);
    }
}

namespace {

// Takes the shared columns and adds a final Codice univoco column. The article code column is
// renamed colCodArt first so that the new column can use the name colCodice.
orv::kit::ExportSpec gridSpec(const EntryGrid& g)
{
    orv::kit::ExportSpec s;
    s.recordSize = TScadenza::kSize;
    s.columns = entryGridColumns(g.paymentColumn);
    s.columns[6].name = u"colCodArt"_qs;
    s.columns.append({u"colCodice"_qs, u"Codice univoco"_qs, 150, false});
    s.sheet = g.sheet;
    s.helpTitle = u"Visualizzazione scadenze e appuntamenti."_qs;
    s.helpText = {
        u"Per visualizzare l'elenco delle scadenze imminenti è sufficiente fare clic sul pulsante OK nell'ambiente "
        u"Scadenze e appuntamenti. Tale pulsante diventa attivo solo se sono presenti scadenze imminenti in "
        u"archivio."_qs,
        u"Si osservi che la lista delle scadenze imminenti tiene conto del numero di giorni di preavviso indicato "
        u"dall'utente per ciascuna scadenza. Questo significa che tale lista potrebbe visualizzare anche scadenze "
        u"non proprio prossime se l'utente ha deciso di essere avvisato con notevole anticipo."_qs,
        u"In calce al calendario sono presenti due pulsanti che consentono di richiamare le scadenze relative al "
        u"giorno o al mese selezionato."_qs,
        u"Le scadenze in elenco sono ordinate in base alla data e all'ora e la loro disposizione cronologica "
        u"avviene indipendentemente dall'ordine con cui l'utente le ha archiviate."_qs,
        u"E' possibile esportare la lista delle scadenze in un foglio di Microsoft Excel. A tal fine, basta fare "
        u"clic sulla relativa icona e salvare il file che viene generato in tempo reale."_qs,
    };
    return s;
}

} // namespace

EntryGridWindow::EntryGridWindow(QWidget* owner, const EntryGrid& grid)
    : ExportWindow(owner, grid.name, grid.caption, gridSpec(grid))
{
    // The grid shows deadlines before it exports anything: its banner names what it lists.
    imgLogo.setArtwork(platform::ui::art::heading(grid.caption.trimmed().toUpper(), QString(), platform::ui::art::Icon::Schedule));
    // The rows are read on every show, so the calendar's current date and the archive's current
    // contents are used each time.
    onShow = [this] { FormShow(); };
}

namespace {

// Appends the listed entries of an archive as grid rows, numbered on from the rows there;
// `read` tells whether the archive held entries. False when the reading failed.
bool readRows(const QString& path, const std::function<bool(const TScadenza&)>& select, QList<QStringList>& rows,
              bool& read)
{
    return archive::runArchiveCommandSilently(path, TScadenza::kSize, [&](ArchiveFile& file) {
        // An archive with no records returns here without setting read, so the caller keeps its
        // designed empty grid.
        if (file.count() == 0) return;
        read = true;
        archive::ResultList none;
        archive::fillList(
            file, none,
            [&](const QByteArray& r) {
                const TScadenza s = TScadenza::decode(r);
                // Each row is its number, one past the rows already in the list, followed by the
                // twenty cells of gridCells.
                if (select(s)) rows.append(QStringList{QString::number(rows.size() + 1)} + gridCells(s));
                return false;
            },
            {});
    });
}

} // namespace

void EntryGridWindow::FormShow()
{
    const auto select = selection();
    bool read = false; // the archive holds entries and its reading began
    QList<QStringList> rows;
    const bool ok = readRows(archivePath(), select, rows, read);
    // Entries of a later year's archive (the imminent ones of next year) follow the
    // whole year, in their own key order: the key holds no year.
    QList<QStringList> later;
    const QString laterPath = laterArchivePath();
    // The later archive is looked at only when the current one was read without failure and the
    // later file exists.
    if (ok && !laterPath.isEmpty() && QFile::exists(laterPath)) {
        bool laterRead = false;
        // Starting from a copy of the current rows makes the later rows number on after them; the
        // copied rows are dropped again once the reading succeeds. Example: with three current
        // rows, the later ones are numbered 4, 5 and on.
        later = rows;
        if (readRows(laterPath, select, later, laterRead)) {
            later.erase(later.begin(), later.begin() + rows.size());
            std::stable_sort(later.begin(), later.end(), [](const QStringList& a, const QStringList& b) {
                return compareTextAZ(a[kKeyColumn], b[kKeyColumn]) < 0;
            });
        } else {
            // A failed read of the later archive adds none of its rows, not even those read before
            // the failure.
            later.clear();
        }
        // Later rows alone are enough to fill the grid when the current archive holds no records.
        read = read || !later.isEmpty();
    }
    // An empty archive, or one that cannot be opened, leaves the designed empty rows.
    if (!read) return;
    // When the archive has entries but none is selected, this leaves the grid with no rows at all.
    grdRecords.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) grdRecords.setCell(c, r, rows[r][c]);
    }
    // Rows read before a failure stay as they came.
    if (ok) OrdinaGriglia(grdRecords, kKeyColumn);
    if (later.isEmpty()) return;
    // Later rows go after the sorted current ones and keep the key order they were given above.
    const int first = grdRecords.rowCount();
    grdRecords.setRowCount(first + int(later.size()));
    for (int r = 0; r < later.size(); ++r) {
        for (int c = 0; c < later[r].size(); ++c) grdRecords.setCell(c, first + r, later[r][c]);
    }
}

} // namespace orv::schedule

namespace orv::schedule {

namespace {

// The date chosen on the schedule window's calendar, as "dd/mm/yyyy".
QString chosenDate()
{
    return orv::platform::dateToStr(frmScadenzario ? frmScadenzario->calAppuntamenti.date() : orv::platform::today());
}

// Characters 6 to 9 of dd/mm/yyyy are the year, which names that year's archive file.
QString chosenYearFile() { return orv::schedule::yearFile(chosenDate().mid(6, 4)); }

} // namespace

TfrmExpImminenti::TfrmExpImminenti(QWidget* owner)
    : EntryGridWindow(owner, {u"frmExpImminenti"_qs, u" Scadenze imminenti"_qs, u"colPagamento"_qs,
                              orv::schedule::imminentSheet()})
{
    created();
}

QString TfrmExpImminenti::archivePath() const { return orv::schedule::currentYearFile(); }

QString TfrmExpImminenti::laterArchivePath() const { return orv::schedule::nextYearFile(); }

std::function<bool(const TScadenza&)> TfrmExpImminenti::selection() const
{
    // today is taken once, when selection() is called, so the whole scan uses the same day. An
    // entry whose date or notice cannot be read counts as not imminent.
    return [today = orv::platform::today()](const TScadenza& s) {
        bool ok = false;
        return orv::schedule::ScadenzaImminente(s, today, ok);
    };
}

TfrmExpGiornaliere::TfrmExpGiornaliere(QWidget* owner)
    : EntryGridWindow(owner, {u"frmExpGiornaliere"_qs, u" Scadenze del giorno"_qs, u"colOfficina"_qs,
                              orv::schedule::dailySheet()})
{
    onCreate = [this] { FormCreate(); };
    created();
}

void TfrmExpGiornaliere::FormCreate() { orv::platform::applyProgramFormats(); }

QString TfrmExpGiornaliere::archivePath() const { return chosenYearFile(); }

std::function<bool(const TScadenza&)> TfrmExpGiornaliere::selection() const
{
    // The date is captured as text and compared with each entry's stored date text.
    return [date = chosenDate()](const TScadenza& s) { return orv::schedule::dueOn(s, date); };
}

TfrmExpMensili::TfrmExpMensili(QWidget* owner)
    : EntryGridWindow(owner, {u"frmExpMensili"_qs, u" Scadenze del mese"_qs, u"colOfficina"_qs,
                              orv::schedule::monthlySheet()})
{
    onCreate = [this] { FormCreate(); };
    created();
}

void TfrmExpMensili::FormCreate() { orv::platform::applyProgramFormats(); }

QString TfrmExpMensili::archivePath() const { return chosenYearFile(); }

std::function<bool(const TScadenza&)> TfrmExpMensili::selection() const
{
    // Keeps the entries whose stored month name and year match those of the captured date.
    return [date = chosenDate()](const TScadenza& s) { return orv::schedule::dueInMonthOf(s, date); };
}

} // namespace orv::schedule
