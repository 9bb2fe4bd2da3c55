/*
 * List windows that show archive records as one line each in a list box. ListWindow holds the
 * shared commands: find in the list, print it, and double-click to load a record and close.
 * FinderWindow takes search criteria in fields, searches the archive, then swaps its criteria
 * panel for the results panel. StatusListWindow fills its list at every show through its Fill
 * callback. ListBoxLines gathers lines with their record numbers and hands them to the box in one
 * batch. The layout builders place everything in white panels below a heading picture; panAvvio
 * and panContainer share the same rectangle, and the latter stays hidden until a search has ended.
 */
#include "kit/listwindow.h"

#include "kit/reports.h"
#include "archive/command.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "platform/ui/input.h"
#include "platform/ui/services.h"

#include <algorithm>
#include <QListView>

namespace orv::kit {
using namespace orv::archive;
using namespace orv::platform;
} // namespace orv::kit

namespace orv::kit {

using namespace orv::platform::ui;

// ---------------------------------------------------------------- lines

void ListBoxLines::clear()
{
    // Both the lines not yet handed over and the box's lines are cleared.
    pending_.clear();
    box_.clear();
}

// Each line keeps its record number beside it; nothing reaches the box until flush.
void ListBoxLines::add(const QString& line, qint64 record) { pending_.append(line, record); }

void ListBoxLines::flush()
{
    // With nothing pending, the box is not touched, and neither are its line sizes.
    if (pending_.isEmpty()) return;
    QListView* w = box_.listWidget();
    const bool updates = w->updatesEnabled();
    // Painting is held off while the batch goes in, then put back to whatever it was before.
    w->setUpdatesEnabled(false);
    box_.addLines(std::move(pending_));
    // pending_ is reset after the move so that later add calls start from a valid, empty store.
    pending_ = PackedLines();
    // Every line is one line of the same font, 1600 wide: the list need not measure each.
    box_.setLineSize(QSize());
    box_.setLineSize(QSize(kItemWidth, w->sizeHintForRow(0)));
    w->setUpdatesEnabled(updates);
}

archive::ResultLine lineAt(const ListBox& box, int index)
{
    // An index outside the box, such as -1 for no selection, gives an empty ResultLine.
    if (index < 0 || index >= box.count()) return {};
    return {box.item(index), box.tag(index)};
}

std::optional<qsizetype> findInList(const ListBox& box, const QString& typed, QString& ultimaRicerca)
{
    // The search starts from the box's current index. ultimaRicerca is passed on by reference, so
    // the caller's last search is updated.
    return TrovaInLista(box.count(), box.itemIndex(), typed, ultimaRicerca,
                        [&box](const QString& t, qsizetype from) { return qsizetype(box.find(t, int(from))); });
}

// ---------------------------------------------------------------- results panel

ListWindow::ListWindow(QWidget* owner, const FormSpec& spec, const Layout& layout, ListSpec list)
    : Form(owner, spec, layout), list_(std::move(list))
{
    // Every line has the same height, so the view can size all rows from one.
    lstRecords.withWidget([](QWidget* w) {
        auto* l = static_cast<QListView*>(w);
        l->setUniformItemSizes(true);
        // Long lines scroll sideways.
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    });
    // Enter in the find field goes on to the Trova button.
    chainEnter({&txtTrova, &btnTrova}, false);
    btnTrova.onClick = [this] { btnTrovaClick(); };
    btnStampa.onClick = [this] { btnStampaClick(); };
    btnChiudi.onClick = [this] { btnChiudiClick(); };
    lstRecords.onDblClick = [this] { lstRecordsDblClick(); };
}

void ListWindow::FormCreate() { applyProgramFormats(); }

QString ListWindow::archivePath() const
{
    return list_.archivePath ? list_.archivePath() : programFile(list_.archiveFile);
}

void ListWindow::btnTrovaClick()
{
    try {
        const auto found = findInList(lstRecords, txtTrova.text(), UltimaRicerca);
        // When nothing is found, the box keeps its selection and the message is shown.
        if (!found) {
            showMessage(archive::kEmptyListMessage);
            return;
        }
        lstRecords.setItemIndex(int(*found));
    } catch (const std::exception&) {
        // Find-in-list drops its failures.
    }
}

void ListWindow::btnStampaClick() { printList(this, list_.printTitle, lstRecords.itemsText()); }

void ListWindow::lstRecordsDblClick()
{
    // Whatever happens, the window closes; a failure says nothing.
    const int selected = lstRecords.itemIndex();
    if (selected >= 0) {
        const archive::ResultLine chosen = lineAt(lstRecords, selected);
        std::optional<archive::FoundRecord> found;
        // The record is looked up by its line inside a silent archive command; if the command
        // fails, found stays empty and nothing loads.
        archive::runArchiveCommandSilently(archivePath(), list_.recordSize, [&](ArchiveFile& file) {
            found = CercaPerRiga(file, list_.line, chosen);
        });
        if (found) {
            try {
                // An exception from load is swallowed, so the close below still happens.
                load(*found);
            } catch (const std::exception&) {
            }
        }
    }
    close();
}

void ListWindow::btnChiudiClick() { close(); }

// ---------------------------------------------------------------- finder

FinderWindow::FinderWindow(QWidget* owner, const FormSpec& spec, const Layout& layout, ListSpec list,
                           const archive::RecordLayout& record, QList<FinderCriterion> criteria)
    : ListWindow(owner, spec, layout, std::move(list)), record_(record), criteriaSpec_(std::move(criteria))
{
    // criteria_ follows the order of criteriaSpec_, so the same index names the edit and its field
    // in btnCercaClick.
    for (const FinderCriterion& c : criteriaSpec_) criteria_.append(&control<Edit>(c.control));
    // Enter moves each criterion to the next one and the last back to the first; a single
    // criterion chains to itself. With no criteria the loop does not run, so the modulo never
    // divides by zero.
    for (qsizetype i = 0; i < criteria_.size(); ++i)
        chainEnter({criteria_[i], criteria_[(i + 1) % criteria_.size()]}, false);
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
    // The mouse-down shows the wait label before the click starts the search.
    btnCerca.onMouseDown = [this](MouseButton, ShiftState, double, double) { btnCercaMouseDown(); };
    btnCerca.onClick = [this] { btnCercaClick(); };
    btnAnnulla.onClick = [this] { btnAnnullaClick(); };
    lblTrovate.setText(countText(0));
}

QString FinderWindow::countText(qsizetype lines) const
{
    // A window with its own count wording uses it; the others use the archive's default wording.
    return listSpec().countText ? listSpec().countText(lines) : archive::countText(lines);
}

// The tag is trimmed, so blanks around the caller's text do not matter.
QString FinderWindow::callerTag() const { return trimmed(lblMemory.text()); }

void FinderWindow::FormShow()
{
    UltimaRicerca.clear();
    lstRecords.setItemIndex(0);
    txtTrova.setText(QString());
    // The first criterion takes the focus, ready for typing.
    if (!criteria_.isEmpty()) criteria_.front()->setFocus();
}

void FinderWindow::FormClose(CloseAction&)
{
    // Emptying the list on close means a window shown again does not bring back the earlier
    // results.
    lstRecords.clear();
    lblAttendere.hide();
}

void FinderWindow::btnCercaMouseDown()
{
    lblAttendere.show();
    // The label is painted at once, because the search that follows blocks the event loop.
    lblAttendere.widget()->repaint(); // the search that follows holds the event loop
}

void FinderWindow::btnCercaClick()
{
    QStringList typed;
    QList<int> fields;
    // typed and fields run in parallel by index, one entry per criterion.
    for (qsizetype i = 0; i < criteria_.size(); ++i) {
        typed.append(criteria_[i]->text());
        fields.append(criteriaSpec_[i].field);
    }
    // lblConta keeps the number of criteria in use, as archive::criteriaInUse counts them.
    lblConta.setText(QString::number(archive::criteriaInUse(typed)));

    std::optional<QString> failure;
    {
        ListBoxLines lines(lstRecords);
        // A stored-line function, when the spec gives one, is preferred to the plain line
        // function. A failure comes back as message text rather than as an exception.
        failure = archive::runArchiveCommandTold(archivePath(), listSpec().recordSize, [&](ArchiveFile& file) {
            if (listSpec().storedLine)
                archive::search(file, record_, typed, fields, lines, listSpec().storedLine);
            else
                archive::search(file, record_, typed, fields, lines, listSpec().line);
        });
    } // the lines read so far reach the box, also after a failure
    // After a failure the criteria panel stays in place and the count keeps its earlier text.
    if (failure) {
        showMessage(*failure);
        return;
    }
    // The count is taken from the box after the batch has reached it.
    lblTrovate.setText(countText(lstRecords.count()));
    // The results panel takes the place of the criteria panel in the same rectangle.
    panContainer.show();
    panAvvio.hide();
    txtTrova.setText(QString());
    txtTrova.setFocus();
}

void FinderWindow::btnAnnullaClick() { close(); }

// ---------------------------------------------------------------- status list

StatusListWindow::StatusListWindow(QWidget* owner, const FormSpec& spec, const Layout& layout, ListSpec list,
                                   Fill fill)
    : ListWindow(owner, spec, layout, std::move(list)), fill_(std::move(fill))
{
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
}

void StatusListWindow::FormShow()
{
    UltimaRicerca.clear();
    lstRecords.setItemIndex(0);
    txtTrova.setText(QString());
    {
        // Each show refills the list through fill_. A failing archive command says nothing and
        // leaves only the lines read before the failure.
        ListBoxLines lines(lstRecords);
        archive::runArchiveCommandSilently(archivePath(), listSpec().recordSize,
                                           [&](ArchiveFile& file) { fill_(file, lines); });
    }
    txtTrova.setFocus();
}

void StatusListWindow::FormClose(CloseAction&) { lstRecords.clear(); }

// ---------------------------------------------------------------- layouts

namespace {

const QColor kDarkCyan(0x00, 0x8B, 0x8B);
const QColor kCrimson(0xDC, 0x14, 0x3C);
const QColor kDarkBlue(0x1F, 0x3F, 0x6E);
const FontSpec kText{u"Verdana"_qs, 12, false, false, false, kDarkBlue};
const FontSpec kCount{u"Verdana"_qs, 13, true, false, false, kDarkCyan};
const FontSpec kField{u"Verdana"_qs, 12, true, false, false, QColor()};
const FontSpec kCaption{u"Verdana"_qs, 11, true, false, false, kDarkBlue};

// The panel stands 10 from each side of the window, and its contents 10 in from the panel: kPanelW
// is kListWidth - 20 and kInnerW is kListWidth - 40.
constexpr int kPanelX = 10, kPanelY = 94, kPanelW = kListWidth - 2 * kPanelX, kInnerW = kPanelW - 20;

// The results panel inside `panel`; the count text only in finders.
void addResults(Layout& l, bool countText, bool sorted)
{
    const QString in = u"panContainer"_qs;
    // The list is 290 tall, and it sorts when the look asks for it.
    Item box = list(u"lstRecords"_qs, 10, 10, kInnerW, 290).in(in);
    box.isSorted = sorted;
    l.push_back(box);
    // The rows below begin 6 under the list, which ends at 300.
    int y = 306;
    if (countText) {
        l.push_back(label(u"lblTrovate"_qs, 10, y, kInnerW, 24, u"Il presente riepilogo contiene 0 schede."_qs)
                        .in(in).font(kCount));
        // The count line pushes the rows below down by 28.
        y += 28;
    }
    l.push_back(label(u"lblRigo01"_qs, 10, y, kInnerW, 20,
                      u"Immettere una o più parole consecutive presenti nella scheda in elenco da cercare e "
                      u"premere il pulsante Trova."_qs).in(in).font(kText).wrap());
    l.push_back(label(u"lblRigo02"_qs, 10, y + 20, kInnerW, 20,
                      u"Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, fare di "
                      u"nuovo clic su Trova."_qs).in(in).font(kText).wrap());
    l.push_back(label(u"lblRigo03"_qs, 10, y + 40, kInnerW, 20,
                      u"Per richiamare i dati di una scheda, selezionarla con un doppio clic."_qs)
                    .in(in).font({u"Verdana"_qs, 12, true, false, false, kCrimson}));
    // The three help lines take 60, and 12 more leave a gap before the find row.
    y += 72;
    // No caption stands beside the find field: the button beside it names what it is for.
    l.push_back(edit(u"txtTrova"_qs, 10, y + 3, 360).in(in).font(kField).highlighted().captionedBy(u"btnTrova"_qs));
    l.push_back(button(u"btnTrova"_qs, 384, y, 120, 30, u"Trova"_qs).in(in));
    // Chiudi before Stampa, the print command last on the right.
    const int commandW = (10 + kInnerW - 514 - 10) / 2;
    l.push_back(button(u"btnChiudi"_qs, 514, y, commandW, 30, u"Chiudi"_qs).in(in));
    l.push_back(button(u"btnStampa"_qs, 10 + kInnerW - commandW, y, commandW, 30, u"Stampa"_qs).in(in));
}

Item headingPicture(const ListLook& look)
{
    // The heading spans the full width at 84 high, leaving 10 above the panels, which start at 94.
    return picture(u"imgLogo"_qs, 0, 0, kListWidth, 84, art::heading(look.heading, look.subheading, look.icon));
}

Item whitePanel(const QString& name, int h)
{
    return panel(name, kPanelX, kPanelY, kPanelW, h).fill(Qt::white).stroke(QColor(0xC0, 0xC8, 0xD0)).radius(6);
}

} // namespace

Layout finderLayout(const ListLook& look, const QList<FinderCriterion>& criteria, const QList<CriterionPlace>& places)
{
    // The panel runs down to 10 above the bottom of the window.
    const int panelH = kFinderHeight - kPanelY - 10;
    Layout l{headingPicture(look), whitePanel(u"panAvvio"_qs, panelH)};
    const QString in = u"panAvvio"_qs;
    const bool placed = !places.isEmpty();
    // When places are given, there must be exactly one for each criterion, matched by index.
    Q_ASSERT(!placed || places.size() == criteria.size());
    // Placed criteria: two columns of 320 with rows across both, 664; a row more than the
    // two-column halves, so the rows lie closer.
    constexpr int kColumnW = 320, kFullW = 664, kLeftX = 20, kRightX = kLeftX + kFullW - kColumnW;
    // Unplaced criteria fill the left column first. With 5 criteria, halves is 3: three go on the
    // left and two on the right, over 3 rows.
    const qsizetype halves = (criteria.size() + 1) / 2;
    int rows = placed ? 0 : int(halves);
    // Placed criteria need as many rows as the highest row used plus one.
    for (const CriterionPlace& p : places) rows = std::max(rows, p.row + 1);
    const int pitch = placed ? 48 : 54;
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        // Unplaced, criterion 3 with halves 3 goes to row 3 % 3 = 0 of the right column, at x 410,
        // y 16.
        int x = i < halves ? 20 : 410, y = 16 + int(i % halves) * pitch, w = 370;
        if (placed) {
            const CriterionPlace& p = places[i];
            x = p.column == CriterionPlace::Right ? kRightX : kLeftX;
            y = 16 + p.row * pitch;
            w = p.column == CriterionPlace::Full ? kFullW : kColumnW;
        }
        const FinderCriterion& c = criteria[i];
        // The caption label's name swaps the control's first three letters for "lbl": "txtCliente"
        // gives "lblCliente".
        l.push_back(label(u"lbl"_qs + c.control.mid(3), x, y, w, 18, c.caption).in(in).font(kCaption));
        l.push_back(edit(c.control, x, y + 20, w).in(in).font(kField).highlighted()
                        .captionedBy(u"lbl"_qs + c.control.mid(3)));
    }
    // The instructions begin 8 below the last row of criteria.
    int y = 16 + rows * pitch + 8;
    l.push_back(label(u"lblRigo04"_qs, 20, y, kInnerW - 20, 36,
                      u"Immettere nei campi prescelti una o più parole consecutive presenti nelle schede da "
                      u"trovare e premere il pulsante Cerca."_qs).in(in).font(kText).wrap());
    l.push_back(label(u"lblRigo05"_qs, 20, y + 38, kInnerW - 20, 20, u"Lasciare in bianco tutti gli altri campi."_qs)
                    .in(in).font(kText));
    l.push_back(label(u"lblRigo06"_qs, 20, y + 58, kInnerW - 20, 20,
                      u"Per ogni ricerca è possibile utilizzare uno o più campi contemporaneamente."_qs)
                    .in(in).font(kText));
    // The three instruction lines take 78 (38 + 20 + 20), and the buttons start 14 below them.
    y += 92;
    l.push_back(button(u"btnCerca"_qs, 20, y, 150, 34, u"Cerca"_qs).in(in));
    l.push_back(button(u"btnAnnulla"_qs, 180, y, 150, 34, u"Chiudi"_qs).in(in));
    // Below the commands, or beside them where the rows leave no room below.
    if (!placed || y + 34 + 8 + 24 <= panelH)
        l.push_back(label(u"lblAttendere"_qs, 20, panelH - 40, kInnerW - 20, 24,
                          u"Ricerca schede in corso. Attendere..."_qs).in(in).font(kCount).hidden());
    else
        l.push_back(label(u"lblAttendere"_qs, 350, y + 5, kInnerW - 350, 24, u"Ricerca schede in corso. Attendere..."_qs)
                        .in(in).font(kCount).hidden());
    // These hidden labels hold the count of criteria in use and the caller's tag.
    l.push_back(label(u"lblConta"_qs, 0, 0, 10, 10, u"0"_qs).in(in).hidden());
    l.push_back(label(u"lblMemory"_qs, 0, 0, 10, 10, u"lblMemory"_qs).in(in).hidden());
    // The results panel covers the criteria panel's rectangle and stays hidden until a search
    // succeeds.
    l.push_back(whitePanel(u"panContainer"_qs, panelH).hidden());
    // The results items are added last, inside panContainer, with the count line that finders
    // show.
    addResults(l, true, look.sorted);
    return l;
}

FormSpec listFormSpec(const QString& name, const QString& caption, int height)
{
    return {name, caption, kListWidth, height, Border::Single, Placement::ScreenCenter, QColor(0xE8, 0xEE, 0xF4), QColor()};
}

Layout statusListLayout(const ListLook& look)
{
    // Status lists have no criteria panel: the results panel is visible from the start and has no
    // count line.
    Layout l{headingPicture(look), whitePanel(u"panContainer"_qs, kStatusListHeight - kPanelY - 10)};
    addResults(l, false, look.sorted);
    return l;
}

} // namespace orv::kit
