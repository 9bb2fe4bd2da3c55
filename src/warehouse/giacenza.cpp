/*
 * Shows a dialog that updates an article's stock: the current stock, a quantity to add, and the
 * total they make. Each quantity edit takes only accepted keys. On exit its text becomes a whole
 * number, and Enter moves focus to the next step. Calcola totale lets calcolaTotale rewrite all
 * three texts. Applica e chiudi recomputes the total and copies it into frmMagazzino's
 * txtGiacenza, and only Salva there stores it.
 */
#include "warehouse/giacenza.h"

#include "kit/dialogs/pictures.h"
#include "archive/helpers.h"
#include "platform/core/text.h"
#include "platform/ui/art.h"
#include "platform/ui/input.h"
#include "warehouse/articolo.h"
#include "warehouse/magazzino.h"

namespace orv::warehouse {
using namespace orv::archive;
} // namespace orv::warehouse

namespace orv::warehouse {

using namespace orv::platform::ui;

TfrmGiacenza* frmGiacenza = nullptr;

namespace {

const FontSpec kCaption{u"Verdana"_qs, 12, true, false, false, QColor(0x00, 0x00, 0x8B)};
const FontSpec kNumber{u"Verdana"_qs, 13, true, false, false, QColor()};

const Layout& windowLayout()
{
    // The layout is built once and shared by every dialog.
    static const Layout l = {
        picture(u"imgLogo"_qs, 0, 0, 420, 120,
                orv::kit::instructions(u"Aggiornamento giacenza"_qs,
                                       u"Indicare la quantità, premere Calcola totale e poi Applica e chiudi. La "
                                       u"giacenza viene salvata in archivio premendo il pulsante Salva."_qs)),
        picture(u"imgMerce"_qs, 24, 150, 80, 80, art::tile(art::Icon::Warehouse, QColor(0xEF, 0x6C, 0x00))),
        label(u"lblGiacenza"_qs, 124, 134, 170, 20, u"Giacenza attuale:"_qs).font(kCaption),
        edit(u"txtGiacenza"_qs, 296, 130, 100, 28).align(Align::Right).font(kNumber).highlighted()
            .captionedBy(u"lblGiacenza"_qs),
        label(u"lblAggiunta"_qs, 124, 174, 170, 20, orv::warehouse::kAdd).font(kCaption),
        edit(u"txtAggiunta"_qs, 296, 170, 100, 28).align(Align::Right).font(kNumber).highlighted()
            .captionedBy(u"lblAggiunta"_qs),
        button(u"btnTotale"_qs, 124, 210, 160, 30, u"Calcola totale"_qs),
        edit(u"txtTotale"_qs, 296, 211, 100, 28).align(Align::Right).font(kNumber).readOnly(),
        button(u"btnChiudi"_qs, 40, 262, 160, 36, u"Annulla"_qs),
        button(u"btnAggiorna"_qs, 220, 262, 160, 36, u"Applica e chiudi"_qs),
    };
    return l;
}

// What leaving either edit makes of its text.
QString wholeNumber(const QString& text) { return NormalizzaImporto(text, orv::archive::AmountKind::Whole, 0); }

} // namespace

TfrmGiacenza::TfrmGiacenza(QWidget* owner)
    : Form(owner,
           {.name = u"frmGiacenza"_qs, .caption = u" Aggiornamento giacenza"_qs, .clientWidth = 420,
            .clientHeight = 316, .placement = Placement::OwnerCenter, .background = Qt::white, .gradientTo = QColor()},
           windowLayout())
{
    // All three fields start at "0", so a total computed on untouched fields works on numbers.
    for (Edit* e : {&txtGiacenza, &txtAggiunta, &txtTotale}) e->setText(u"0"_qs);
    txtGiacenza.onKeyDown = [this](Word& k, QChar& c, ShiftState s) { txtGiacenzaKeyDown(k, c, s); };
    txtAggiunta.onKeyDown = [this](Word& k, QChar& c, ShiftState s) { txtAggiuntaKeyDown(k, c, s); };
    txtGiacenza.onExit = [this] { txtGiacenzaExit(); };
    // A quantity pasted there is a number taken whole: a decimal one rounded as leaving
    // the field rounds it, and no more than the sixteen digits typing allows.
    for (Edit* e : {&txtGiacenza, &txtAggiunta}) e->setNumberInput({false, &wholeNumber, 16});
    txtAggiunta.onExit = [this] { txtAggiuntaExit(); };
    btnTotale.onClick = [this] { btnTotaleClick(); };
    btnAggiorna.onClick = [this] { btnAggiornaClick(); };
    btnChiudi.onClick = [this] { btnChiudiClick(); };
    created();
}

void TfrmGiacenza::stockKey(Edit& edit, Control& next, Word& key, QChar& keyChar)
{
    // Enter never reaches the edit. It only moves focus: from the stock to the addition, and from
    // the addition to Calcola totale.
    if (key == vk::Return) {
        next.setFocus();
        return;
    }
    if (isEditingKey(key)) return;
    acceptOnly(key, keyChar);
    // A key pressed while the edit already holds 16 or more characters, and is not blank, empties
    // the edit. This caps typed quantities at 16 characters.
    if (!orv::platform::trimmed(edit.text()).isEmpty() && edit.text().size() > 15) edit.setText(QString());
}

void TfrmGiacenza::txtGiacenzaKeyDown(Word& key, QChar& keyChar, ShiftState)
{
    stockKey(txtGiacenza, txtAggiunta, key, keyChar);
}

void TfrmGiacenza::txtAggiuntaKeyDown(Word& key, QChar& keyChar, ShiftState)
{
    stockKey(txtAggiunta, btnTotale, key, keyChar);
}

void TfrmGiacenza::txtGiacenzaExit()
{
    txtGiacenza.setText(wholeNumber(txtGiacenza.text()));
}

void TfrmGiacenza::txtAggiuntaExit()
{
    txtAggiunta.setText(wholeNumber(txtAggiunta.text()));
}

void TfrmGiacenza::btnTotaleClick()
{
    QString stock = txtGiacenza.text(), quantity = txtAggiunta.text(), total = txtTotale.text();
    // calcolaTotale gets the addition caption and may rewrite any of the three texts. All three
    // are copied back, so a normalised stock or quantity shows as well as the total.
    orv::warehouse::calcolaTotale(lblAggiunta.text(), stock, quantity, total);
    txtGiacenza.setText(stock);
    txtAggiunta.setText(quantity);
    txtTotale.setText(total);
}

void TfrmGiacenza::btnAggiornaClick()
{
    // The total is recomputed first, so a quantity changed after the last Calcola totale is still
    // counted.
    btnTotaleClick();
    // With no frmMagazzino, the total goes nowhere, but the dialog still closes.
    if (frmMagazzino) frmMagazzino->txtGiacenza.setText(orv::platform::trimmed(txtTotale.text()));
    close();
}

// Closes without touching frmMagazzino.
void TfrmGiacenza::btnChiudiClick() { close(); }

} // namespace orv::warehouse
