// The article editor's Save refuses a number its record field cannot hold whole: the
// price including VAT or the stock value it computes itself is named in a warning, with
// the focus on the price or the cost it comes from, and nothing reaches the archive until
// it fits.
#include "fixtures.h"
#include "window_fixture.h"

#include <QFile>

using namespace orv::platform::ui;
using namespace orv::warehouse;

using namespace orv::platform::ui;
using orv::test::MessageCall;
using orv::test::WarehouseWindowTest;

namespace {

QString tooLong(const QString& value, const QString& field)
{
    return u"Attenzione: il valore \"%1\" del campo \"%2\" è troppo lungo: l'archivio ne può contenere al massimo 15 "
           u"caratteri.\n\r\n\rLa scheda non è stata salvata. Correggere il valore e premere di nuovo Salva."_qs
        .arg(value, field);
}

QString tooLarge(const QString& value, const QString& field)
{
    return u"Attenzione: il valore \"%1\" del campo \"%2\" è troppo grande per essere archiviato.\n\r\n\rLa "
           u"scheda non è stata salvata. Correggere il valore e premere di nuovo Salva."_qs
        .arg(value, field);
}

class ArticleSaveRefusalTest : public WarehouseWindowTest {
protected:
    // The field emptied, then typed into.
    void retype(Edit& e, const QString& text)
    {
        e.setFocus();
        e.setText(QString());
        keys(editor(), text);
    }
    bool focusIs(const Control& c) const { return editor().focusedControl() == &c; }
};

TEST_F(ArticleSaveRefusalTest, AComputedPriceOrValueTooLongForItsFieldIsRefused)
{
    TfrmMagazzino& e = editor();
    click(e.cmdNuovo);
    retype(e.txtCodice, u"A-1"_qs);
    retype(e.txtPrezzo, u"999999999999,99"_qs); // fits; with VAT it does not
    retype(e.txtPercIva, u"22"_qs);
    click(e.cmdSalva);
    const QString withVat = e.txtPrezzo_con_Iva.text();
    EXPECT_GT(withVat.size(), 15);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(takeTexts(), QStringList{tooLong(withVat, u"Prezzo con IVA"_qs)});
    EXPECT_TRUE(focusIs(e.txtPrezzo)); // where the user typed it, not the field Save computes
    EXPECT_EQ(archiveBytes().size(), 0);
    EXPECT_EQ(e.lblPosizione.text(), QString());

    retype(e.txtPrezzo, u"10"_qs);
    retype(e.txtCosto, u"99999999999,99"_qs);
    retype(e.txtGiacenza, u"1000"_qs);
    click(e.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{tooLong(u"99999999999990,00"_qs, u"Valore (costo x giacenza)"_qs)});
    EXPECT_TRUE(focusIs(e.txtCosto));
    EXPECT_EQ(archiveBytes().size(), 0);

    retype(e.txtGiacenza, u"1"_qs);
    click(e.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{u"La scheda corrente è stata inserita in archivio."_qs});
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].Valore, u"99999999999,99"_qs);
    EXPECT_EQ(stored()[0].Prezzo_con_Iva, u"12,20"_qs);
}

// A product too large for fifteen digits is written with an exponent ("1E15"), which no
// field reads back as an amount: Save refuses it as too large, at the largest values the
// fields can hold and just past the form that can be stored, and writes nothing.
TEST_F(ArticleSaveRefusalTest, AComputedValueTooLargeToBeReadBackIsRefused)
{
    TfrmMagazzino& e = editor();
    const struct {
        const char* costo;
        const char* giacenza;
        const char* prezzo;
        const char* valore;  // what Save computes
        const char* refused; // the field Save names; nullptr: stored
        Control* focus;
    } cases[] = {
        {"2", "499999999999999", "0", "999999999999998,00", "Valore (costo x giacenza)", &e.txtCosto},     // too long
        {"2", "500000000000000", "0", "1E15,00", "Valore (costo x giacenza)", &e.txtCosto},                // too large
        {"999999999999999", "999999999999999", "0", nullptr, "Valore (costo x giacenza)", &e.txtCosto},    // the largest of both
        {"0", "999999999999999", "999999999999999", "0,00", "Prezzo con IVA", &e.txtPrezzo},
        {"999999999999,99", "1", "99999999999,99", "999999999999,99", nullptr, nullptr}, // the largest that fits
    };
    for (const auto& c : cases) {
        click(e.cmdNuovo);
        retype(e.txtCodice, u"A-1"_qs);
        retype(e.txtCosto, QString::fromLatin1(c.costo));
        retype(e.txtGiacenza, QString::fromLatin1(c.giacenza));
        retype(e.txtPrezzo, QString::fromLatin1(c.prezzo));
        retype(e.txtPercIva, u"22"_qs);
        const QByteArray before = archiveBytes();
        click(e.cmdSalva);
        if (c.valore) {
            EXPECT_EQ(e.txtValore.text(), QString::fromLatin1(c.valore)) << c.costo << " x " << c.giacenza;
        }
        if (!c.refused) {
            EXPECT_EQ(takeTexts(), QStringList{u"La scheda corrente è stata inserita in archivio."_qs});
            EXPECT_EQ(stored().last().Valore, QString::fromLatin1(c.valore));
            EXPECT_EQ(stored().last().Prezzo_con_Iva, u"121999999999,99"_qs);
            continue;
        }
        const QString field = QString::fromLatin1(c.refused);
        Edit& computed = field.startsWith(u"Valore") ? e.txtValore : e.txtPrezzo_con_Iva;
        const QString value = computed.text();
        const bool large = value.contains(u'E');
        EXPECT_EQ(takeTexts(), QStringList{large ? tooLarge(value, field) : tooLong(value, field)}) << value.toStdString();
        EXPECT_TRUE(focusIs(*c.focus)) << value.toStdString();
        EXPECT_EQ(archiveBytes(), before) << value.toStdString();
        EXPECT_EQ(e.lblPosizione.text(), QString());
    }
}

// A card stored before such values were refused holds "1E15,00" as its value. Save
// computes the value again from the cost and the stock, so once those are put right the
// card saves; the text it brought is no reason to refuse it.
TEST_F(ArticleSaveRefusalTest, AStoredValueNoFieldReadsIsComputedAgainBySave)
{
    writeArchive({orv::test::article({{&TArticolo::Codice, "A-1"}, {&TArticolo::Costo, "2,00"},
                                      {&TArticolo::Giacenza, "500000000000000"}, {&TArticolo::Valore, "1E15,00"},
                                      {&TArticolo::Prezzo, "3,00"}, {&TArticolo::PercIva, "22"}, {&TArticolo::Prezzo_con_Iva, "3,66"}})});
    TfrmMagazzino& e = editor();
    click(e.cmdPrimo);
    ASSERT_EQ(e.txtValore.text(), u"1E15,00"_qs);
    retype(e.txtGiacenza, u"5"_qs);
    click(e.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs});
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].Valore, u"10,00"_qs);
    EXPECT_EQ(stored()[0].Prezzo_con_Iva, u"3,66"_qs);
}

} // namespace
