/*
 * Shows the stored articles, optionally narrowed to the type typed in frmMenuRiepilogo, with their
 * total value and a line count, and lets the user search and print the list. The constructor
 * builds the window from windowLayout() and binds the handlers. FormShow does the work on each
 * showing: it resets the search state, fills lstRecords from the article archive through
 * fillInventory, then sets the type title, the rounded total and the count. btnTrovaClick keeps
 * UltimaRicerca between clicks. btnStampaClick prints the list lines followed by printLines().
 */
#include "warehouse/riepilogo.h"

#include "archive/lists.h"
#include "kit/listwindow.h"
#include "kit/reports.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "platform/ui/art.h"
#include "platform/ui/services.h"
#include "warehouse/articolo.h"
#include "warehouse/menuriepilogo.h"

#include <QListView>

namespace orv::warehouse {
using namespace orv::archive;
} // namespace orv::warehouse

namespace orv::warehouse {

using namespace orv::platform::ui;
using orv::platform::trimmed;

TfrmRiepilogo* frmRiepilogo = nullptr;

namespace {

const QColor kDarkBlue(0x1F, 0x3F, 0x6E);
const QColor kTeal(0x00, 0x83, 0x8F);
const FontSpec kText{u"Verdana"_qs, 12, false, false, false, kDarkBlue};
const FontSpec kBold{u"Verdana"_qs, 13, true, false, false, kDarkBlue};

const QString kAllArticles = u"Tutti gli articoli in magazzino."_qs;

// Used with 0 for the empty window and with the list's count after loading; countLine(12) gives
// the sentence with "12".
QString countLine(int lines) { return u"Il presente inventario contiene %1 articoli."_qs.arg(lines); }

const Layout& windowLayout()
{
    // Built once on the first call and shared by every window made afterwards; each control is
    // placed in the panel named by `in`.
    static const Layout l = [] {
        const QString in = u"panContainer"_qs;
        return Layout{
            panel(in, 0, 0, 995, 692).centred().fill(Qt::white).stroke(QColor(0xB8, 0xC2, 0xCE)).radius(6),
            picture(u"imgLogo"_qs, 0, 0, 995, 80,
                    art::heading(u"Inventario merce"_qs, u"Articoli in magazzino con il loro valore"_qs,
                                 art::Icon::Inventory, kTeal, QColor(0x4D, 0xB6, 0xAC))).in(in),
            command(u"imgGuida"_qs, 925, 12, 52, 56, art::icon(art::Icon::Help, Qt::white)).in(in),
            label(u"lblTipologia"_qs, 16, 92, 220, 20, u"Tipologia selezionata:"_qs).font(kBold).in(in),
            label(u"titTipologia"_qs, 236, 92, 743, 20, QString())
                .font({u"Verdana"_qs, 13, true, false, false, QColor(0xC6, 0x28, 0x28)}).in(in),
            list(u"lstRecords"_qs, 16, 120, 963, 400).sorted().in(in),
            label(u"lblRigo01"_qs, 16, 528, 963, 18,
                  u"Immettere una o più parole consecutive presenti nella scheda in elenco da cercare e premere il "
                  u"pulsante Trova."_qs).font(kText).in(in),
            label(u"lblRigo02"_qs, 16, 546, 963, 18,
                  u"Per spostarsi sulla voce successiva contenente la stessa chiave di ricerca, fare di nuovo clic su "
                  u"Trova."_qs).font(kText).in(in),
            label(u"infValore"_qs, 620, 576, 150, 24, u"Valore totale:"_qs).font(kBold).in(in),
            label(u"lblTotale"_qs, 770, 576, 209, 24, u"0,00"_qs).align(Align::Right)
                .font({u"Verdana"_qs, 14, true, false, false, QColor(0xC6, 0x28, 0x28)}).in(in),
            edit(u"txtTrova"_qs, 16, 612, 400, 28).font({u"Verdana"_qs, 12, true, false, false, QColor()})
                .highlighted().captionedBy(u"btnTrova"_qs).in(in),
            button(u"btnTrova"_qs, 424, 611, 120, 30, u"Trova"_qs).in(in),
            button(u"btnStampa"_qs, 620, 611, 180, 30, u"Stampa inventario"_qs).in(in),
            button(u"btnEsci"_qs, 810, 611, 169, 30, u"Esci"_qs).in(in),
            rect(u"bkgInfo"_qs, 16, 650, 963, 32, QColor(0x6A, 0x5A, 0xCD)).radius(4).in(in),
            label(u"panInfo"_qs, 26, 656, 943, 20, countLine(0))
                .font({u"Tahoma"_qs, 12, false, false, false, Qt::white}).in(in),
        };
    }();
    return l;
}

} // namespace

TfrmRiepilogo::TfrmRiepilogo(QWidget* owner)
    : Form(owner,
           {u"frmRiepilogo"_qs, u" Orvanta 4.0 - Inventario Merce"_qs, 1016, 713, Border::Sizeable,
            Placement::Maximized, QColor(0x9F, 0xB1, 0xC8), Qt::white},
           windowLayout())
{
    // The cast relies on lstRecords being backed by a QListView; uniform item sizes spare the view
    // from measuring each row of a long inventory.
    lstRecords.withWidget([](QWidget* w) {
        auto* l = static_cast<QListView*>(w);
        l->setUniformItemSizes(true);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    });
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
    btnTrova.onClick = [this] { btnTrovaClick(); };
    btnStampa.onClick = [this] { btnStampaClick(); };
    imgGuida.onClick = [this] { imgGuidaClick(); };
    btnEsci.onClick = [this] { btnEsciClick(); };
    created();
}

void TfrmRiepilogo::FormCreate() { orv::platform::applyProgramFormats(); }

void TfrmRiepilogo::FormShow()
{
    // Forgetting the last search makes the first Trova after a new showing start from the top of
    // the freshly loaded list.
    UltimaRicerca.clear();
    lstRecords.setItemIndex(0);
    txtTrova.setText(QString());
    lblTotale.setText(u"0,00"_qs);

    // Without the menu window the filter is empty, which selects every article and the
    // kAllArticles title.
    const QString filter = frmMenuRiepilogo ? frmMenuRiepilogo->txtTipologia.text() : QString();
    double total = 0;
    bool ok = false;
    {
        orv::kit::ListBoxLines lines(lstRecords);
        ok = orv::archive::runArchiveCommandSilently(
            orv::platform::programFile(TArticolo::kFileName), TArticolo::kSize, [&](orv::platform::ArchiveFile& file) {
                // `total` keeps the last sum reported; only on success does it reach
                // inventoryTotal below, which replaces the plain figure set here.
                orv::warehouse::fillInventory(file, filter, lines, [&](double sum) {
                    total = sum;
                    lblTotale.setText(orv::platform::floatToStr(sum));
                });
            });
    } // the lines read so far reach the list, also after a failure
    if (!ok) return; // the partial list shows the sum reached, without the closing rounding
    // A filter of only spaces trims to empty and counts as no filter.
    titTipologia.setText(trimmed(filter).isEmpty() ? kAllArticles : trimmed(filter));
    lblTotale.setText(orv::warehouse::inventoryTotal(total));
    // Counted after the block above has closed, so the lines read are already in the list.
    panInfo.setText(countLine(lstRecords.count()));
    txtTrova.setFocus();
}

void TfrmRiepilogo::FormClose(CloseAction&)
{
    // Emptying the list on close means the next FormShow starts from an empty list and refills it.
    lstRecords.clear();
    if (frmMenuRiepilogo) frmMenuRiepilogo->lblAttendere.hide();
}

void TfrmRiepilogo::btnTrovaClick()
{
    try {
        // UltimaRicerca carries where the last match was, so a second click with the same words
        // moves to the next matching line; an empty result leaves the selection where it was and
        // only shows the message.
        const auto found = orv::kit::findInList(lstRecords, txtTrova.text(), UltimaRicerca);
        if (!found) {
            informationBox(orv::archive::kEmptyListMessage);
            return;
        }
        lstRecords.setItemIndex(int(*found));
    } catch (const std::exception&) {
        // Find-in-list drops its failures.
    }
}

QStringList TfrmRiepilogo::printLines() const
{
    // Footer of the printout: a rule of 26 dashes, then the total as shown, trimmed; a label "
    // 10,00" gives "VALORE TOTALE: 10,00".
    return {QString(26, u'-'), u"VALORE TOTALE: "_qs + trimmed(lblTotale.text())};
}

void TfrmRiepilogo::btnStampaClick()
{
    // The body is the list's lines in their shown order with the two footer lines appended after
    // them.
    orv::kit::printList(this, u"Inventario merce - Tipologia: "_qs + trimmed(titTipologia.text()),
                          lstRecords.itemsText() + printLines());
}

void TfrmRiepilogo::imgGuidaClick() { orv::warehouse::showInventoryHelp(this); }
void TfrmRiepilogo::btnEsciClick() { close(); }

} // namespace orv::warehouse
