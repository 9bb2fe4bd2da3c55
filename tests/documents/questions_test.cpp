// The questions before a Save of each numbered archive, through its window: a number another
// document holds (on a new card, or typed over a stored one's), seen as a number ("7" is
// "07", "2/2026" is "2"), and a stored document changed meanwhile by another workstation.
// Each names what it is about.
#include "numbering_fixture.h"

#include "documents/editor.h"
#include "quotes/preventivi.h"
#include "shell/avvio.h"
#include "warehouse/articolo.h"
#include "warehouse/importamagazzino.h"
#include "warehouse/magazzino.h"

#include <QFile>
#include <QListView>

using namespace orv::test;
using orv::platform::ui::Edit;
using orv::platform::ui::Form;
using orv::platform::ui::Label;

namespace {

const QString kSavedInfo = u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs;

// The two questions as each archive asks them, in the order of numberedArchives().
const struct {
    const char16_t* taken;   // a new card numbered "7" where record 3 holds "07"
    const char16_t* changed; // record 2 ("2", 11/01/2026) changed by another workstation
} kQuestions[] = {
    {u"Attenzione: in archivio esiste già il contratto n. 07 del 12/01/2026.\n\r\n\rSalvare comunque un secondo "
     u"contratto con il numero 7?",
     u"Attenzione: dopo che il contratto n. 2 del 11/01/2026 è stato caricato, un'altra postazione di lavoro lo ha "
     u"modificato in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione andranno perse. "
     u"Sovrascrivere il contratto in archivio con quello sullo schermo?"},
    {u"Attenzione: nell'archivio dell'anno 2026 esiste già la scheda di lavoro n. 07 del 12/01/2026.\n\r\n\rSalvare "
     u"comunque una seconda scheda di lavoro con il numero 7?",
     u"Attenzione: dopo che la scheda di lavoro n. 2 dell'anno 2026 è stata caricata, un'altra postazione di lavoro "
     u"l'ha modificata in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione andranno perse. "
     u"Sovrascrivere la scheda di lavoro in archivio con quella sullo schermo?"},
    {u"Attenzione: nell'archivio dell'anno 2026 esiste già il preventivo n. 07 del 12/01/2026.\n\r\n\rSalvare "
     u"comunque un secondo preventivo con il numero 7?",
     u"Attenzione: dopo che il preventivo n. 2 dell'anno 2026 è stato caricato, un'altra postazione di lavoro lo ha "
     u"modificato in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione andranno perse. "
     u"Sovrascrivere il preventivo in archivio con quello sullo schermo?"},
    {u"Attenzione: nell'archivio dell'anno 2026 esiste già il DDT n. 07 del 12/01/2026.\n\r\n\rSalvare comunque un "
     u"secondo DDT con il numero 7?",
     u"Attenzione: dopo che il DDT n. 2 dell'anno 2026 è stato caricato, un'altra postazione di lavoro lo ha "
     u"modificato in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione andranno perse. "
     u"Sovrascrivere il DDT in archivio con quello sullo schermo?"},
};

class NumberingQuestions : public NumberingWindowTest {};

} // namespace

TEST_F(NumberingQuestions, EveryNumberedArchiveAsksBeforeASecondDocumentWithOneNumber)
{
    for (qsizetype k = 0; k < numberedArchives().size(); ++k) {
        const NumberedArchive& a = numberedArchives()[k];
        SCOPED_TRACE(a.name);
        writeFile(a.file, record(a, u"1"_qs, u"10/01/2026"_qs, u"Rossi"_qs) + record(a, u"2"_qs, u"11/01/2026"_qs, u"Verdi"_qs)
                              + record(a, u"07"_qs, u"12/01/2026"_qs, u"Bianchi"_qs));
        const QByteArray start = readFile(a.file);
        Form& editor = open(a);
        Edit& number = editor.control<Edit>(a.numberControl);
        Label& position = editor.control<Label>(u"lblPosizione"_qs);

        // A new card: the number New proposes typed over with one another document holds.
        click(editor.control<orv::platform::ui::Image>(u"cmdNuovo"_qs));
        EXPECT_EQ(number.text(), u"4"_qs);
        fillNewCard(editor, a, u"Neri"_qs);
        typeOver(editor, a.numberControl, u"7"_qs);
        messages.answers = {orv::platform::ui::mrNo};
        save(editor);
        const QString taken = QString::fromUtf16(kQuestions[k].taken);
        EXPECT_EQ(takeTexts(), QStringList{taken});
        EXPECT_EQ(readFile(a.file), start);
        EXPECT_EQ(position.text(), QString());
        EXPECT_EQ(number.text(), u"7"_qs);

        // A stored card renumbered to another's number: asked the same way; No writes
        // nothing and leaves the card, Yes overwrites it.
        load(editor, 1);
        ASSERT_EQ(position.text(), u"1"_qs);
        typeOver(editor, a.numberControl, u"2/2026"_qs);
        QString renumbered = taken;
        renumbered.replace(u"n. 07 del 12/01/2026"_qs, u"n. 2 del 11/01/2026"_qs)
            .replace(u"numero 7?"_qs, u"numero 2/2026?"_qs);
        messages.answers = {orv::platform::ui::mrNo};
        save(editor);
        EXPECT_EQ(takeTexts(), QStringList{renumbered});
        EXPECT_EQ(readFile(a.file), start);
        EXPECT_EQ(number.text(), u"2/2026"_qs);
        EXPECT_EQ(position.text(), u"1"_qs);
        save(editor); // answered Yes
        EXPECT_EQ(takeTexts(), QStringList({renumbered, kSavedInfo}));
        EXPECT_EQ(numberOf(a, stored(a)[0]), u"2/2026"_qs);
        EXPECT_EQ(stored(a).size(), 3);

        // Another workstation changes record 2 after it was loaded here.
        load(editor, 2);
        QByteArray bytes = readFile(a.file);
        bytes.replace(a.layout->size(), a.layout->size(), record(a, u"2"_qs, u"11/01/2026"_qs, u"Verdi e figli"_qs));
        writeFile(a.file, bytes);
        messages.answers = {orv::platform::ui::mrNo};
        save(editor);
        EXPECT_EQ(takeTexts(), QStringList{QString::fromUtf16(kQuestions[k].changed)});
        EXPECT_EQ(readFile(a.file), bytes);
        editor.close();
    }
}

// The warehouse editor shows an article while this workstation's own import, from a quote
// row, unloads it: Save asks before undoing the unload, naming the import and not another
// workstation.
TEST_F(NumberingQuestions, AnUnloadOfThisWorkstationsImportIsNamedAsSuch)
{
    using orv::warehouse::TArticolo;
    TArticolo ric;
    ric.Codice = u"RIC-002"_qs;
    ric.Descrizione = u"Ricambio"_qs;
    ric.Costo = u"2,50"_qs;
    ric.Giacenza = u"13"_qs;
    ric.Valore = u"32,50"_qs;
    ric.Prezzo = u"5,00"_qs;
    writeFile(TArticolo::kFileName, ric.encode());
    orv::shell::frmAvvio->show();
    click(orv::shell::frmAvvio->imgMagazzino);
    orv::warehouse::TfrmMagazzino& articles = *orv::warehouse::frmMagazzino;
    showAndActivate(articles);
    click(articles.cmdPrimo);
    ASSERT_EQ(articles.lblPosizione.text(), u"1"_qs);

    Form& quote = open(numberedArchives()[2]);
    click(quote.control<orv::platform::ui::Image>(u"cmdNuovo"_qs));
    modal.scripts[u"frmImportaMagazzino"_qs] = [](Form& f) {
        auto& import = static_cast<orv::warehouse::TfrmImportaMagazzino&>(f);
        click(import.btnCerca);
        auto* list = import.lstRecords.listWidget();
        list->doItemsLayout();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(20, list->visualItemRect(list->item(0)).center().y()));
        import.txtQuant.setText(u"3"_qs);
        click(import.btnAggiorna);
    };
    click(static_cast<orv::documents::DocumentEditor&>(quote).row(1).impMag);
    ASSERT_TRUE(modal.shown.contains(u"frmImportaMagazzino"_qs));
    EXPECT_EQ(static_cast<orv::documents::DocumentEditor&>(quote).row(1).txtCodice.text(), u"RIC-002"_qs);
    EXPECT_EQ(TArticolo::decode(readFile(TArticolo::kFileName)).Giacenza, u"10"_qs);

    showAndActivate(articles);
    typeOver(articles, u"txtNote"_qs, u"scaffale B"_qs);
    messages.answers = {orv::platform::ui::mrNo};
    click(articles.cmdSalva);
    EXPECT_EQ(takeTexts(),
              QStringList{u"Attenzione: dopo che la scheda corrente è stata caricata, un'altra finestra di questa "
                          u"postazione (importazione di un articolo con aggiornamento della giacenza) ha modificato la "
                          u"stessa scheda in archivio.\n\r\n\rSalvando ora, quella modifica andrà persa. Sovrascrivere "
                          u"la scheda in archivio con la scheda corrente?"_qs});
    EXPECT_EQ(TArticolo::decode(readFile(TArticolo::kFileName)).Giacenza, u"10"_qs);
}
