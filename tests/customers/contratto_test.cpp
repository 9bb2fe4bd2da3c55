// The contract window through its real controls: keys and clicks as a user gives them.
#include "contract_fixture.h"

#include "kit/dialogs/allegacartella.h"
#include "shell/avvio.h"
#include "kit/dialogs/checkers.h"
#include "kit/dialogs/guida.h"
#include "kit/dialogs/numerazione.h"
#include "kit/provinces.h"
#include "customers/trovaclienti.h"
#include "platform/core/inifile.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

using namespace orv::customers;
using namespace orv::kit;
using namespace orv::platform::ui;
using namespace orv::shell;

using namespace orv::platform::ui;
using orv::test::card;
using orv::test::contract;
using orv::test::ContractWindowTest;
using orv::test::MessageCall;

namespace {

// Shown after a Save that adds a new contract at the end of the archive; tests compare the whole
// message text, so any wording change breaks them.
const QString kContractAppended = u"La scheda corrente è stata inserita in archivio."_qs;
// Shown after a Save that rewrites a contract already in the archive in place.
const QString kContractSaved = u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs;
// Shown when a navigation command finds no contracts in the archive.
const QString kContractEmpty = u"L'archivio non contiene nessuna scheda."_qs;
// The text every archive failure in these tests shows, whether it appears as a warning or as an
// error.
const QString kContractAccess = u"Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere "
                        u"i privilegi di scrittura nella cartella di installazione del programma."_qs;
// The settings section that holds the maintainer's data; show and close both read and write it.
const QString kSection = u"Ditta Manutentrice"_qs;

// The 42 value controls in the order of the Enter chain, with their maximum lengths.
const struct {
    // Object name of the control, for findControl; its "txt" prefix is swapped for "eff" to get
    // the name of its highlight.
    const char* name;
    // The length the control allows; Save and import cut longer values to it, as the telephone and
    // payment checks below show.
    int maxLength;
} kChain[] = {
    {"txtDitta", 50},         {"txtPartitaIva", 11},    {"txtCodFisc", 16},      {"txtSede", 50},
    {"txtProvRes", 2},        {"txtCapRes", 5},         {"txtVia", 120},         {"txtTelUff", 30},
    {"txtTelCel", 30},        {"txtFax", 30},           {"txtNumContratto", 30}, {"txtData", 10},
    {"txtLuogo", 50},         {"txtCliente", 50},       {"txtComuneCli", 50},    {"txtProvCli", 2},
    {"txtCapCli", 5},         {"txtPartitaIvaCli", 11}, {"txtCodFiscCli", 16},   {"txtViaCli", 120},
    {"txtTelCli", 30},        {"txtQualitaCli", 30},    {"txtTipoImpianto", 50}, {"txtMarca", 50},
    {"txtMatricola", 50},     {"txtAlimentazione", 50}, {"txtAnnoCostruz", 30},  {"txtCaratteristiche", 250},
    {"txtUbicazione", 120},   {"txtDurata", 30},        {"txtTotale", 15},       {"txtPeriodicita", 30},
    {"txtImpCanone", 15},     {"txtPagamento", 50},     {"txtOpInc01", 120},     {"txtOpInc02", 120},
    {"txtOpInc03", 120},      {"txtOpInc04", 120},      {"txtOpEsc01", 120},     {"txtOpEsc02", 120},
    {"txtOpEsc03", 120},      {"txtOpEsc04", 120},
};

// A stored contract whose maintainer fields, single excluded operation and one attachment differ
// from a new card's, so loading it and then leaving it shows which values a command replaces.
const TContratto kOld = contract({{&TContratto::NumContratto, "7"},
                                  {&TContratto::Data, "01/02/2020"},
                                  {&TContratto::Luogo, "Cuneo"},
                                  {&TContratto::Ditta, "Vecchia Ditta"},
                                  {&TContratto::PartitaIva, "11111111111"},
                                  {&TContratto::Sede, "Cuneo"},
                                  {&TContratto::ProvRes, "CN"},
                                  {&TContratto::TelCel, "333 1"},
                                  {&TContratto::Cliente, "Rossi Mario"},
                                  {&TContratto::Marca, "Caldex"},
                                  {&TContratto::Totale, "240,00"},
                                  {&TContratto::OpEsc04, "Notturni"},
                                  {&TContratto::File01, "firmato.pdf"},
                                  {&TContratto::Desc01, "Firmato"}});
// The two small contracts differ only in number, date and client, so the navigation test can tell
// the loaded record by its client field.
const TContratto kContractBianchi = contract({{&TContratto::NumContratto, "8"}, {&TContratto::Data, "02/02/2021"},
                                      {&TContratto::Ditta, "Ditta"}, {&TContratto::Cliente, "Bianchi Anna"}});
const TContratto kContractVerdi = contract({{&TContratto::NumContratto, "9"}, {&TContratto::Data, "03/03/2022"},
                                    {&TContratto::Ditta, "Ditta"}, {&TContratto::Cliente, "Verdi Luca"}});

// The window fixture plus the settings access and field filling that several tests share.
class ContractTest : public ContractWindowTest {
protected:
    // Builds a new IniFile on the program folder's settings file at each call, so a read after a
    // write goes to that file.
    orv::platform::IniFile settings() const { return orv::platform::IniFile(orv::platform::programFile(u"Orvanta.ini"_qs)); }
    // Shows the window again, as the main menu does.
    void reopen()
    {
        // Hiding first lets the show that follows run the window's show-time loading again, as the
        // main menu's reopening does.
        window().hide();
        showAndActivate(window());
    }
    // A contract that passes the Save checks.
    void fillRequired()
    {
        // The three fields the Save checks ask for first; a fresh window already has the date
        // those checks need after them.
        typeInto(window().txtDitta, u"Termoservice"_qs);
        typeInto(window().txtCliente, u"Rossi"_qs);
        typeInto(window().txtNumContratto, u"1"_qs);
    }
};

// Checks the window's static layout: caption, maximised state, every field of the Enter chain and
// the command bar.
TEST_F(ContractTest, WindowLayoutAsDesigned)
{
    TfrmContratto& w = window();
    EXPECT_EQ(w.caption(), u" Orvanta 4.0 - Gestione contratti di manutenzione programmata"_qs);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    for (const auto& c : kChain) {
        // ASSERT stops the test at a missing name, because the next lines dereference the control.
        Control* control = w.findControl(QString::fromLatin1(c.name));
        ASSERT_TRUE(control) << c.name;
        EXPECT_TRUE(control->highlight()) << c.name;
        // For example, txtDitta must have a highlight named effDitta.
        EXPECT_EQ(control->highlight()->name(), u"eff"_qs + QString::fromLatin1(c.name).mid(3));
        // Every chain control is either an Edit or a ComboEdit; the reference cast in the other
        // branch throws for anything else.
        if (auto* e = dynamic_cast<Edit*>(control)) {
            EXPECT_EQ(e->maxLength(), c.maxLength) << c.name;
            EXPECT_EQ(e->lineEdit()->font().family(), u"Verdana"_qs);
            EXPECT_TRUE(e->lineEdit()->font().bold());
        } else {
            EXPECT_EQ(dynamic_cast<ComboEdit&>(*control).maxLength(), c.maxLength) << c.name;
        }
    }
    EXPECT_EQ(w.txtNumContratto.lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(w.txtTotale.lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(w.txtImpCanone.lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The two province lists are checked two ways: the first against the shared list of province
    // codes, the second by its 112 entries and by the last one at index 111.
    EXPECT_EQ(w.txtProvRes.items(), orv::kit::provinceCodes());
    EXPECT_EQ(w.txtProvCli.items().size(), 112);
    EXPECT_EQ(w.txtProvCli.items().value(111), u"VV"_qs);
    EXPECT_EQ(w.txtQualitaCli.items(),
              QStringList({u"Proprietario"_qs, u"Utente non proprietario"_qs, u"Legale rappresentante"_qs}));
    EXPECT_EQ(w.txtPeriodicita.items(), QStringList({u"Mensile"_qs, u"Bimestrale"_qs, u"Trimestrale"_qs,
                                                     u"Semestrale"_qs, u"Annuale"_qs, u"Biennale"_qs}));
    EXPECT_EQ(w.control<Label>(u"lblCliente"_qs).text(), u"Cognome e nome o ragione sociale Utente:"_qs);
    EXPECT_EQ(w.control<Label>(u"lblOpEsc"_qs).text(), u"OPERAZIONI ESCLUSE DALLA QUOTA DI CONTRATTO:"_qs);
    EXPECT_EQ(w.control<Label>(u"lblNumEsc04"_qs).text(), u"4."_qs);
    EXPECT_EQ(w.panInfo.text(), u"Pronto per stampare una nuova tessera..."_qs);
    EXPECT_EQ(w.lblInizio.text(), u"1"_qs);
    // These labels hold the three attachment names and descriptions and the start number; they
    // carry data but are never visible.
    for (Label* hidden : {&w.lblFile01, &w.lblFile02, &w.lblFile03, &w.lblDesc01, &w.lblDesc02, &w.lblDesc03, &w.lblInizio})
        EXPECT_FALSE(hidden->visible()) << hidden->name().toStdString();
    // These images take no focus, so clicking one leaves the caret in the field the user was
    // typing in.
    for (Image* cmd : {&w.cmdNuovo, &w.cmdStampa, &w.cmdPrimo, &w.cmdEsci, &w.cmdLogo, &w.btnData, &w.btnCodFiscCli})
        EXPECT_EQ(cmd->widget()->focusPolicy(), Qt::NoFocus) << cmd->name().toStdString();
    // The command bar, left to right.
    QStringList bar;
    // Each control's left edge must lie right of the previous one, which fixes their order from
    // left to right; the position label sits between Back and Forward.
    for (const char* name : {"cmdNuovo", "cmdDuplica", "cmdSalva", "cmdTrova", "cmdImporta", "cmdAnteprima",
                             "cmdStampa", "cmdPDF", "cmdAllega", "cmdPrimo", "cmdIndietro", "lblPosizione",
                             "cmdAvanti", "cmdUltimo", "cmdNumerazione", "cmdEsporta", "cmdGuida", "cmdEsci"}) {
        Control* c = w.findControl(QString::fromLatin1(name));
        if (!bar.isEmpty()) { EXPECT_GT(c->left(), w.findControl(bar.last())->left()) << name; }
        bar << QString::fromLatin1(name);
    }
    EXPECT_GT(w.cmdStampa.width(), w.cmdSalva.width());
}

// Showing the window discards the contract on screen and opens a new card filled with the
// maintainer held in the settings.
TEST_F(ContractTest, ShowingOpensANewContractWithTheMaintainerOfTheSettings)
{
    const std::pair<const char*, const char*> keys[] = {
        {"Denominazione", "Termoservice S.n.c."}, {"Partita Iva", "01234567890"}, {"Codice Fiscale", "RSSMRA80A01L219X"},
        {"Sede Legale", "Torino"},               {"Provincia", "TO"},            {"CAP", "10100"},
        {"Indirizzo", "Corso Francia 10"},       {"Telefono Ufficio", "011 1"},  {"Telefono Cellulare", "333 2"},
        {"Fax", "011 3"},                        {"Luogo Stipula", "Torino"},
    };
    // Fills every maintainer key of the section, so that each field on screen can be traced to one
    // key.
    for (const auto& [key, value] : keys) settings().writeString(kSection, QString::fromLatin1(key), QString::fromUtf8(value));
    // A start number of 50 is written, yet the number field below stays empty when the window is
    // shown.
    settings().writeString(u"Numerazione Contratti"_qs, u"Inizio"_qs, u"50"_qs);
    // Loading kOld first puts a different maintainer and client on screen, so the reopening must
    // replace them.
    writeContracts({kOld});
    click(window().cmdPrimo);
    reopen();

    TfrmContratto& w = window();
    const std::pair<Control*, const char*> shown[] = {
        {&w.txtDitta, "Termoservice S.n.c."}, {&w.txtPartitaIva, "01234567890"}, {&w.txtCodFisc, "RSSMRA80A01L219X"},
        {&w.txtSede, "Torino"},               {&w.txtProvRes, "TO"},            {&w.txtCapRes, "10100"},
        {&w.txtVia, "Corso Francia 10"},      {&w.txtTelUff, "011 1"},          {&w.txtTelCel, "333 2"},
        {&w.txtFax, "011 3"},                 {&w.txtLuogo, "Torino"},          {&w.txtNumContratto, ""},
        {&w.txtData, "15/03/2026"},           {&w.txtCliente, ""},              {&w.txtMarca, ""},
        {&w.txtTotale, "0,00"},               {&w.txtImpCanone, "0,00"},        {&w.txtOpEsc04, ""},
        {&w.lblFile01, ""},                   {&w.lblDesc01, ""},               {&w.lblPosizione, ""},
    };
    for (const auto& [control, value] : shown)
        EXPECT_EQ(orv::kit::controlText(*control), QString::fromUtf8(value)) << control->name().toStdString();
    // Neither showing nor loading may open a message box.
    EXPECT_TRUE(messages.calls.empty());

    // With no settings file at all the maintainer is empty.
    QFile::remove(orv::platform::programFile(u"Orvanta.ini"_qs));
    // With the settings file removed, reading gives empty values rather than the maintainer still
    // on screen.
    reopen();
    EXPECT_EQ(w.txtDitta.text(), QString());
    EXPECT_EQ(w.txtLuogo.text(), QString());
}

// Closing writes the maintainer on screen into the settings and saves nothing to the archive; the
// next opening shows that maintainer again.
TEST_F(ContractTest, ClosingKeepsTheMaintainerOnScreenForTheNextOpening)
{
    writeContracts({kOld});
    click(window().cmdPrimo);
    // The blanks around this value test that closing trims it: the settings hold "011 9".
    typeInto(window().txtFax, u"  011 9  "_qs);
    // An unsaved client value that closing must neither store nor bring back.
    typeInto(window().txtCliente, u"non salvato"_qs);
    click(window().cmdEsci);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(frmAvvio->isVisible());
    EXPECT_TRUE(messages.calls.empty());
    const orv::platform::IniFile ini = settings();
    // Each read gives "?" as its default, so an empty result proves the key was written with an
    // empty value, as with the address kOld lacks.
    EXPECT_EQ(ini.readString(kSection, u"Denominazione"_qs, u"?"_qs), u"Vecchia Ditta"_qs);
    EXPECT_EQ(ini.readString(kSection, u"Partita Iva"_qs, u"?"_qs), u"11111111111"_qs);
    EXPECT_EQ(ini.readString(kSection, u"Provincia"_qs, u"?"_qs), u"CN"_qs);
    EXPECT_EQ(ini.readString(kSection, u"Fax"_qs, u"?"_qs), u"011 9"_qs);
    EXPECT_EQ(ini.readString(kSection, u"Indirizzo"_qs, u"?"_qs), QString());
    EXPECT_EQ(ini.readString(kSection, u"Luogo Stipula"_qs, u"?"_qs), u"Cuneo"_qs);
    // The archive still holds exactly the bytes of kOld.
    EXPECT_EQ(contractBytes(), kOld.encode()); // nothing saved to the archive

    frmAvvio->hide();
    // Hiding the start window and showing this one again is the menu's path back into the
    // contracts.
    showAndActivate(window());
    EXPECT_EQ(window().txtDitta.text(), u"Vecchia Ditta"_qs);
    EXPECT_EQ(window().txtTelCel.text(), u"333 1"_qs);
    // The client comes back empty: only the maintainer survives the close.
    EXPECT_EQ(window().txtCliente.text(), QString());
    window().close(); // the frame's close does the same
    EXPECT_TRUE(frmAvvio->isVisible());
}

// A folder created with the settings file's name makes the maintainer write fail when the window
// closes.
TEST_F(ContractTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowClosesAllTheSame)
{
    ASSERT_TRUE(QDir(programFolder()).mkdir(u"Orvanta.ini"_qs));
    typeInto(window().txtDitta, u"Termoservice"_qs);
    click(window().cmdEsci);
    // Exactly one error appears; the window still hides and the start window still shows.
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    // A folder at the name is no matter of privileges: the message names the file and why.
    EXPECT_EQ(messages.last().text, u"Attenzione: non è stato possibile salvare i dati della Ditta manutentrice nel file "
                                    u"delle impostazioni \"Orvanta.ini\".\r\n\r\nImpossibile scrivere il file \""_qs
                                        + programFolder() + u"Orvanta.ini\": con quel nome c'è una cartella."_qs);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(frmAvvio->isVisible());
}

// New gives the next number, the start number plus the count of stored contracts, and keeps the
// maintainer on screen.
TEST_F(ContractTest, NewNumbersFromTheStartNumberAndKeepsTheMaintainerOnScreen)
{
    writeContracts({kOld, kContractBianchi, kContractVerdi});
    click(window().cmdPrimo);
    // Focus starts in a maintainer field to show that New moves it to the client field wherever it
    // was.
    window().txtLuogo.setFocus();
    click(window().cmdNuovo);
    TfrmContratto& w = window();
    // No start number is set, so the start is 1: 1 + 3 stored contracts = 4.
    EXPECT_EQ(w.txtNumContratto.text(), u"4"_qs);
    // The maintainer comes from the contract being left, kOld's, not from the settings.
    EXPECT_EQ(w.txtDitta.text(), u"Vecchia Ditta"_qs); // the maintainer of the contract shown, not of the settings
    EXPECT_EQ(w.txtProvRes.text(), u"CN"_qs);
    EXPECT_EQ(w.txtLuogo.text(), u"Cuneo"_qs);
    EXPECT_EQ(w.txtCliente.text(), QString());
    EXPECT_EQ(w.txtOpEsc04.text(), QString());
    // A new card shows its amounts as "0,00" and its date as the date the tests expect for today.
    EXPECT_EQ(w.txtTotale.text(), u"0,00"_qs);
    EXPECT_EQ(w.txtData.text(), u"15/03/2026"_qs);
    EXPECT_EQ(w.lblFile01.text(), QString());
    EXPECT_EQ(w.lblPosizione.text(), QString());
    EXPECT_TRUE(focusIs(w.txtCliente));
    EXPECT_TRUE(messages.calls.empty());

    // The start number is read afresh at every New.
    settings().writeString(u"Numerazione Contratti"_qs, u"Inizio"_qs, u"100"_qs);
    click(w.cmdNuovo);
    // 100 + 3 stored contracts = 103, and lblInizio shows the start number it used.
    EXPECT_EQ(w.txtNumContratto.text(), u"103"_qs);
    EXPECT_EQ(w.lblInizio.text(), u"100"_qs);

    // A start number that is not a whole number: the card is blank, the number as it was.
    typeInto(w.txtCliente, u"Neri"_qs);
    // A decimal start number makes New report the archive access message as an error, yet the card
    // is still blanked while the number keeps its old 103.
    settings().writeString(u"Numerazione Contratti"_qs, u"Inizio"_qs, u"12,6"_qs);
    click(w.cmdNuovo);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    EXPECT_EQ(messages.last().text, kContractAccess);
    EXPECT_EQ(w.txtCliente.text(), QString());
    EXPECT_EQ(w.txtNumContratto.text(), u"103"_qs);
    messages.clear();

    // An archive that cannot be opened: nothing on screen changes.
    settings().writeString(u"Numerazione Contratti"_qs, u"Inizio"_qs, QString());
    typeInto(w.txtCliente, u"Neri"_qs);
    // A folder put at the archive's name makes opening it fail.
    QFile::remove(orv::platform::programFile(TContratto::kFileName));
    ASSERT_TRUE(QDir(programFolder()).mkdir(TContratto::kFileName));
    click(w.cmdNuovo);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    // The client typed before the failure is still there, and lblInizio shows 1 with the start
    // number emptied.
    EXPECT_EQ(w.txtCliente.text(), u"Neri"_qs);
    EXPECT_EQ(w.lblInizio.text(), u"1"_qs);
}

// Save runs its checks in a fixed order, showing one warning at a time; after that the first Save
// appends and a Save of a loaded contract rewrites only its record.
TEST_F(ContractTest, SaveChecksInTurnThenAppendsAndOverwrites)
{
    TfrmContratto& w = window();
    const struct {
        // The control filled before this round's Save, so each round gets past the check of the
        // round before.
        Control* fill; // filled before the next Save
        const char* value;
        const char* warning;
        // The control that must hold the focus after the warning.
        Control* focus;
    } checks[] = {
        {nullptr, "", "Attenzione: per salvare la scheda è necessario indicare la denominazione della Ditta manutentrice.",
         &w.txtDitta},
        {&w.txtDitta, "  Termoservice ",
         "Attenzione: per salvare la scheda è necessario indicare il nome o la ragione sociale dell'Utente.", &w.txtCliente},
        {&w.txtCliente, "Rossi Mario",
         "Attenzione: per salvare la scheda è necessario indicare il numero progressivo del contratto.", &w.txtNumContratto},
        {&w.txtNumContratto, "1", "Attenzione: per salvare la scheda è necessario indicare la data di stipula del contratto.",
         &w.txtData},
        {&w.txtData, "31/02/2026",
         "Attenzione: la data indicata non esiste.\n\r\n\rPer poter salvare la scheda è necessario indicare una data "
         "valida nel formato gg/mm/anno.",
         &w.txtData},
    };
    // Clearing the date that a fresh window fills in makes the date check reachable.
    w.txtData.setText(QString());
    for (const auto& c : checks) {
        if (c.fill) typeInto(*c.fill, QString::fromUtf8(c.value));
        // Focus is moved away before each Save so that the focus check shows the warning moved it.
        w.txtPagamento.setFocus();
        click(w.cmdSalva);
        ASSERT_EQ(messages.calls.size(), 1u) << c.warning;
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_EQ(messages.last().text, QString::fromUtf8(c.warning));
        // Each warning offers OK and Cancel.
        EXPECT_EQ(messages.last().buttons, unsigned(mbOk | mbCancel));
        EXPECT_TRUE(focusIs(*c.focus)) << c.warning;
        // No failed check may create the archive file.
        EXPECT_FALSE(QFile::exists(orv::platform::programFile(TContratto::kFileName)));
        messages.clear();
    }

    // A valid date; an amount typed but never left is stored as leaving it would have
    // written it; a value longer than its field (as the customer finder may bring) keeps
    // its first characters.
    click(w.btnData);
    // The amount is typed with its text selected and the focus never leaves, so only Save can
    // normalise "12,5" into the stored "12,50".
    w.txtTotale.setFocus();
    w.txtTotale.selectAll();
    keys(w, u"12,5"_qs);
    // Sixty characters into a field limited to 50: the stored value keeps the first 50.
    w.txtPagamento.setText(QString(60, u'x'));
    click(w.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kContractAppended});
    EXPECT_EQ(w.lblPosizione.text(), u"1"_qs);
    QByteArray bytes = contractBytes();
    // Each contract takes 3996 bytes in the archive, so record n starts at (n-1)*3996.
    ASSERT_EQ(bytes.size(), 3996);
    TContratto stored = TContratto::decode(bytes);
    // The blanks typed around the maintainer's name are gone from the stored record.
    EXPECT_EQ(stored.Ditta, u"Termoservice"_qs);
    EXPECT_EQ(stored.Data, u"15/03/2026"_qs);
    EXPECT_EQ(stored.Totale, u"12,50"_qs);
    EXPECT_EQ(stored.ImpCanone, u"0,00"_qs);
    EXPECT_EQ(stored.Pagamento, QString(50, u'x'));
    // At offset 93 the maintainer's name is stored as a length byte, 0x0C = 12, followed by its 12
    // characters.
    EXPECT_EQ(bytes.mid(93, 13), QByteArray("\x0CTermoservice"));

    // A second contract goes behind it; changing the first rewrites only its bytes.
    click(w.cmdNuovo);
    typeInto(w.txtCliente, u"Bianchi"_qs);
    click(w.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kContractAppended});
    EXPECT_EQ(w.lblPosizione.text(), u"2"_qs);
    const QByteArray second = contractBytes().mid(3996);
    EXPECT_EQ(TContratto::decode(second).NumContratto, u"2"_qs);
    // Going back to the first record and changing one field turns the next Save into an overwrite.
    click(w.cmdPrimo);
    typeInto(w.txtOpInc01, u"Pulizia"_qs);
    click(w.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kContractSaved});
    EXPECT_EQ(w.lblPosizione.text(), u"1"_qs);
    bytes = contractBytes();
    ASSERT_EQ(bytes.size(), 2 * 3996);
    EXPECT_EQ(TContratto::decode(bytes.left(3996)).OpInc01, u"Pulizia"_qs);
    // The second record's bytes are unchanged by the rewrite of the first.
    EXPECT_EQ(bytes.mid(3996), second);
}

// Duplicate turns a stored contract into a new one with the same data: it blanks the number and
// position, sets today's date and keeps the client and the attachments.
TEST_F(ContractTest, DuplicateRenewsAStoredContractKeepingItsAttachments)
{
    TfrmContratto& w = window();
    // On a card that is not stored, Duplicate only warns.
    click(w.cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, u"Attenzione: questa funzione serve a duplicare un contratto che è già stato salvato "
                                    u"in archivio.\n\r\n\rVisualizzare il contratto da duplicare e fare clic sul "
                                    u"pulsante Duplica."_qs);
    messages.clear();

    writeContracts({kContractBianchi, kOld});
    // The last record is kOld at position 2, so the renewed copy must land at position 3.
    click(w.cmdUltimo);
    w.txtPagamento.setFocus();
    click(w.cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Information);
    EXPECT_EQ(messages.last().text, u"E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\rAl "
                                    u"termine premere Salva per inserire in archivio il nuovo contratto."_qs);
    messages.clear();
    EXPECT_EQ(w.lblPosizione.text(), QString());
    EXPECT_EQ(w.txtNumContratto.text(), QString());
    EXPECT_EQ(w.txtData.text(), u"15/03/2026"_qs);
    EXPECT_EQ(w.txtCliente.text(), u"Rossi Mario"_qs);
    EXPECT_EQ(w.lblFile01.text(), u"firmato.pdf"_qs);
    // After Duplicate the focus is in the client field, wherever it was before.
    EXPECT_TRUE(focusIs(w.txtCliente));

    // The blanked number fails the third Save check, so a duplicate cannot be stored without a
    // number.
    click(w.cmdSalva); // the number must be typed again
    EXPECT_EQ(messages.last().text,
              u"Attenzione: per salvare la scheda è necessario indicare il numero progressivo del contratto."_qs);
    messages.clear();
    typeInto(w.txtNumContratto, u"10"_qs);
    click(w.cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kContractAppended});
    EXPECT_EQ(w.lblPosizione.text(), u"3"_qs);
    TContratto renewed = kOld;
    renewed.NumContratto = u"10"_qs;
    renewed.Data = u"15/03/2026"_qs;
    // The stored copy equals kOld in every value but the number and the date.
    EXPECT_EQ(TContratto::decode(contractBytes().mid(2 * 3996)).values(), renewed.values());
    // The original at position 2 is untouched.
    EXPECT_EQ(contractBytes().mid(3996, 3996), kOld.encode());
}

// Every case of the navigation table: the starting contract, the command, where it lands.
TEST_F(ContractTest, NavigationInEachCase)
{
    // Where each case starts: a new card, the first record or the last.
    enum Start { NewCard, First, Last };
    const struct {
        int records;
        Start start;
        const char* command;
        // The position label's text after the command; empty means a new card.
        const char* position; // afterwards
        // Whether the empty-archive message must appear.
        bool emptyMessage;
    } cases[] = {
        {0, NewCard, "cmdPrimo", "", true},    {0, NewCard, "cmdUltimo", "", true},
        {0, NewCard, "cmdAvanti", "", true},   {0, NewCard, "cmdIndietro", "", true},
        {3, NewCard, "cmdPrimo", "1", false},  {3, NewCard, "cmdUltimo", "3", false},
        {3, NewCard, "cmdAvanti", "1", false}, {3, NewCard, "cmdIndietro", "1", false},
        {3, First, "cmdIndietro", "1", false}, {3, First, "cmdAvanti", "2", false},
        {3, Last, "cmdAvanti", "3", false},    {3, Last, "cmdIndietro", "2", false},
    };
    // The first c.records of these make up each case's archive, so position n holds
    // contracts[n-1].
    const TContratto contracts[] = {kOld, kContractBianchi, kContractVerdi};
    for (const auto& c : cases) {
        // Names the command, the start and the record count in every failure message of a case.
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.start) + " of " + std::to_string(c.records));
        // Removing the file before writing keeps records from earlier cases out of this case's
        // archive.
        QFile::remove(orv::platform::programFile(TContratto::kFileName));
        writeContracts(QList<TContratto>(contracts, contracts + c.records));
        // Every case starts from a new card, whatever the previous case left on screen.
        click(window().cmdNuovo);
        if (c.start == First) click(window().cmdPrimo);
        if (c.start == Last) click(window().cmdUltimo);
        // Drops the messages of the set-up clicks, so only the command under test is checked.
        messages.clear();
        click(*window().findControl(QString::fromLatin1(c.command)));
        EXPECT_EQ(window().lblPosizione.text(), QString::fromLatin1(c.position));
        if (c.emptyMessage) {
            EXPECT_EQ(takeTexts(), QStringList{kContractEmpty});
        } else {
            EXPECT_TRUE(messages.calls.empty());
        }
        const QString pos = window().lblPosizione.text();
        // Position p must show the client of contracts[p-1]; for example, position 2 shows
        // kContractBianchi's client.
        if (!pos.isEmpty()) { EXPECT_EQ(window().txtCliente.text(), contracts[pos.toInt() - 1].Cliente); }
    }
    // Loading replaces every value on screen, the hidden ones included.
    click(window().cmdPrimo);
    EXPECT_EQ(window().txtOpEsc04.text(), u"Notturni"_qs);
    EXPECT_EQ(window().lblDesc01.text(), u"Firmato"_qs);
    click(window().cmdAvanti);
    EXPECT_EQ(window().txtOpEsc04.text(), QString());
    EXPECT_EQ(window().lblDesc01.text(), QString());
    EXPECT_EQ(window().txtDitta.text(), u"Ditta"_qs);
}

// With a folder where the archive belongs, every archive command shows the access message, with
// the message kind each command uses.
TEST_F(ContractTest, ArchiveFailuresShowTheAccessMessageInTheKindOfEachCommand)
{
    ASSERT_TRUE(QDir(programFolder()).mkdir(TContratto::kFileName)); // a folder where the archive belongs
    TfrmContratto& w = window();
    fillRequired();
    const std::pair<Control*, MessageCall::Kind> commands[] = {
        {&w.cmdPrimo, MessageCall::Warning}, {&w.cmdIndietro, MessageCall::Error}, {&w.cmdAvanti, MessageCall::Error},
        {&w.cmdUltimo, MessageCall::Error},  {&w.cmdNuovo, MessageCall::Error},    {&w.cmdSalva, MessageCall::Warning},
    };
    for (const auto& [command, kind] : commands) {
        click(*command);
        ASSERT_EQ(messages.calls.size(), 1u) << command->name().toStdString();
        EXPECT_EQ(messages.last().kind, kind) << command->name().toStdString();
        EXPECT_EQ(messages.last().text, kContractAccess);
        messages.clear();
    }
    // The failed Save did not give the card a position, and the typed fields stay.
    EXPECT_EQ(w.lblPosizione.text(), QString()); // the failed Save left the contract new
    EXPECT_EQ(w.txtCliente.text(), u"Rossi"_qs);

    // A position is forced onto the card so that Duplicate gets past its check for a stored
    // contract and reaches the archive.
    w.lblPosizione.setText(u"1"_qs);
    click(w.cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    // The position is already cleared when the archive fails, while the number keeps its typed
    // value.
    EXPECT_EQ(w.lblPosizione.text(), QString()); // already cleared
    EXPECT_EQ(w.txtNumContratto.text(), u"1"_qs);
}

// Enter moves through the 42 fields in kChain order, showing each field's highlight, and from the
// last field goes back to the first.
TEST_F(ContractTest, EnterWalksTheChainAndComesBackToTheMaintainer)
{
    window().txtDitta.setFocus();
    for (const auto& c : kChain) {
        ASSERT_EQ(window().focusedControl()->name(), QString::fromLatin1(c.name));
        // The highlight of the field that holds the focus must be visible.
        EXPECT_TRUE(window().focusedControl()->highlight()->visible()) << c.name;
        key(window(), Qt::Key_Return);
    }
    EXPECT_TRUE(focusIs(window().txtDitta));
    // The last field's highlight hides again once the focus leaves it.
    EXPECT_FALSE(window().findControl(u"effOpEsc04"_qs)->visible());
    // No Enter in the chain may open a dialog.
    EXPECT_TRUE(modal.shown.isEmpty());
}

// Amount fields take only digits and a comma, and on leaving they turn their text into a number
// written with a comma.
TEST_F(ContractTest, AmountFieldsTakeDigitsAndACommaAndAreNormalisedOnLeaving)
{
    TfrmContratto& w = window();
    // Pairs of what is typed and what remains after leaving. Two decimals are the minimum and four
    // the maximum: "3,14159" rounds to "3,1416", "12,345" keeps three, "0,00001" becomes "0,00". A
    // dot or a minus sign is dropped as it is typed, so "12.5" is left as 125, shown as "125,00".
    const std::pair<const char*, const char*> amounts[] = {
        {"7", "7,00"},           {"10,5", "10,50"},    {"10,", "10,00"}, {",5", "0,50"}, {"3,14159", "3,1416"},
        {"12,345", "12,345"},    {"0,00001", "0,00"}, {",", "0,00"},    {"", "0,00"},   {"12.5", "125,00"},
        {"-4a", "4,00"},
    };
    for (Edit* amount : {&w.txtTotale, &w.txtImpCanone}) {
        for (const auto& [typed, left] : amounts) {
            // Clearing first means each typed value starts from an empty field.
            amount->setText(QString());
            typeInto(*amount, QString::fromUtf8(typed));
            // Moving the focus to another field is what triggers the normalising.
            w.txtPagamento.setFocus();
            EXPECT_EQ(amount->text(), QString::fromUtf8(left)) << amount->name().toStdString() << " " << typed;
        }
        typeInto(*amount, QString());
        amount->setText(u"1,5"_qs);
        // setText leaves the caret at the start and End is swallowed, so the typed "2" goes before
        // "1,5", giving "21,5".
        press(*amount, Qt::Key_End); // swallowed: the caret stays at the start, where the text set left it
        keys(w, u"2"_qs);
        EXPECT_EQ(amount->text(), u"21,5"_qs);
        // Tab is swallowed as well, so the focus stays in the amount.
        press(*amount, Qt::Key_Tab); // swallowed too: only Enter moves on
        EXPECT_TRUE(focusIs(*amount));
    }
    typeInto(w.txtTotale, QString());
    // From an empty amount, Enter still moves on to the next field of kChain.
    key(w, Qt::Key_Return);
    EXPECT_TRUE(focusIs(w.txtPeriodicita));
    typeInto(w.txtImpCanone, QString());
    key(w, Qt::Key_Return);
    EXPECT_TRUE(focusIs(w.txtPagamento));

    // A loaded amount that is not a number turns into "0,00" when it is left.
    writeContracts({contract({{&TContratto::Totale, "circa 100"}})});
    click(w.cmdPrimo);
    EXPECT_EQ(w.txtTotale.text(), u"circa 100"_qs);
    w.txtTotale.setFocus();
    w.txtDurata.setFocus();
    EXPECT_EQ(w.txtTotale.text(), u"0,00"_qs);
}

// A paste loses the blanks and line breaks around it before the province's two
// characters take it.
TEST_F(ContractTest, AProvincePastedWithBlanksAroundItKeepsBothLetters)
{
    TfrmContratto& w = window();
    for (ComboEdit* province : {&w.txtProvRes, &w.txtProvCli}) {
        for (const char* pasted : {" rm", "\r\nmi", "to \r\n", "\t\tcn\t"}) {
            province->setText(QString());
            province->setFocus();
            pasteByMenu(*province, QString::fromLatin1(pasted));
            EXPECT_EQ(province->text(), QString::fromLatin1(pasted).trimmed().toUpper()) << pasted;
        }
    }
}

// VAT fields drop every typed character but digits; code and province fields upper-case each
// character as it comes; other fields keep what is typed.
TEST_F(ContractTest, CodeFieldsAreUpperCasedAsTypedAndVatNumbersTakeDigitsOnly)
{
    TfrmContratto& w = window();
    for (Edit* vat : {&w.txtPartitaIva, &w.txtPartitaIvaCli}) {
        // "01a2 3,4." keeps only its digits, "01234".
        typeInto(*vat, u"01a2 3,4."_qs);
        EXPECT_EQ(vat->text(), u"01234"_qs) << vat->name().toStdString();
        // Left puts the caret before the 4, so Backspace removes the 3, leaving "0124".
        press(*vat, Qt::Key_Left);
        press(*vat, Qt::Key_Backspace);
        EXPECT_EQ(vat->text(), u"0124"_qs);
    }
    // The trailing blank is dropped and the letters come out upper-case, as "RSSMRA80".
    typeInto(w.txtCodFisc, u"rssmra80 "_qs);
    EXPECT_EQ(w.txtCodFisc.text(), u"RSSMRA80"_qs);
    typeInto(w.txtCodFiscCli, u"bncmra"_qs);
    EXPECT_EQ(w.txtCodFiscCli.text(), u"BNCMRA"_qs);
    typeInto(w.txtProvRes, u"rm"_qs);
    EXPECT_EQ(w.txtProvRes.text(), u"RM"_qs);
    typeInto(w.txtProvCli, u"to"_qs);
    EXPECT_EQ(w.txtProvCli.text(), u"TO"_qs);
    // Postal codes, telephones and names keep what is typed.
    typeInto(w.txtCapRes, u"ab 1"_qs);
    EXPECT_EQ(w.txtCapRes.text(), u"ab 1"_qs);
    typeInto(w.txtCapCli, u"x-9"_qs);
    EXPECT_EQ(w.txtCapCli.text(), u"x-9"_qs);
    typeInto(w.txtTelCli, u"+39 011/1"_qs);
    EXPECT_EQ(w.txtTelCli.text(), u"+39 011/1"_qs);
    typeInto(w.txtSede, u"torino"_qs);
    EXPECT_EQ(w.txtSede.text(), u"torino"_qs);

    // The combo edits drop their list selection as they take the focus; their text stays,
    // a text outside the list included.
    for (ComboEdit* combo : {&w.txtProvRes, &w.txtProvCli, &w.txtQualitaCli, &w.txtPeriodicita}) {
        w.txtDitta.setFocus();
        combo->setItemIndex(1);
        combo->setText(u"altro"_qs);
        combo->setFocus();
        EXPECT_EQ(combo->itemIndex(), -1) << combo->name().toStdString();
        EXPECT_EQ(combo->text(), u"altro"_qs);
    }
}

// Hovering a command shows its hint on the info panel; hovering a field leaves the hint, and
// hovering a background shape or the bare window clears it.
TEST_F(ContractTest, HintLine)
{
    TfrmContratto& w = window();
    const std::pair<Control*, const char*> hints[] = {
        {&w.cmdNuovo, "Predispone la schermata per l'emissione di un nuovo contratto."},
        {&w.cmdDuplica, "Prepara la schermata per la registrazione di un nuovo contratto duplicando i dati correnti."},
        {&w.cmdSalva, "Salva o aggiorna il contratto corrente."},
        {&w.cmdTrova, "Trova un contratto in archivio."},
        {&w.cmdImporta, "Importa i dati del Cliente e dell'impianto dall'archivio anagrafico."},
        {&w.cmdAnteprima, "Visualizza l'anteprima di stampa del contratto corrente."},
        {&w.cmdStampa, "Stampa il contratto corrente."},
        {&w.cmdPDF, "Visualizza le clausole da stampare a tergo del contratto."},
        {&w.cmdAllega, "Allega file al contratto corrente."},
        {&w.cmdPrimo, "Visualizza il primo contratto in archivio."},
        {&w.cmdIndietro, "Visualizza il contratto precedente in archivio."},
        {&w.cmdAvanti, "Visualizza il contratto successivo in archivio."},
        {&w.cmdUltimo, "Visualizza l'ultimo contratto in archivio."},
        {&w.cmdNumerazione, "Imposta il numero iniziale per la numerazione dei contratti."},
        {&w.cmdEsporta, "Esporta le schede in archivio in un file di Microsoft Excel."},
        {&w.cmdGuida, "Visualizza la pagina della guida in linea sensibile al contesto."},
        {&w.cmdEsci, "Esci dalla schermata di lavoro corrente."},
        {&w.cmdLogo, "Carica il logo della Ditta manutentrice."},
        {&w.btnPartitaIva, "Controlla il numero di partita IVA."},
        {&w.btnPartitaIvaCli, "Controlla il numero di partita IVA."},
        {&w.btnCodFisc, "Controlla il codice fiscale."},
        {&w.btnCodFiscCli, "Controlla il codice fiscale."},
        {&w.btnData, "Inserisci la data corrente."},
    };
    const char* const backgrounds[] = {"shpContainer", "shpSezione01", "shpSezione02", "shpSezione03", "shpStampa",
                                       "shpNuovo",     "shpAllega",    "shpRecord",    "shpNumerazione", "shpEsci"};
    // Cycles the ten backgrounds over the 23 commands, i % 10, so each background clears the panel
    // at least twice.
    int i = 0;
    for (const auto& [c, text] : hints) {
        hover(*c);
        EXPECT_EQ(w.panInfo.text(), QString::fromUtf8(text));
        // Hovering a field must not clear the hint or replace it.
        hover(w.txtCliente); // fields leave it as it is
        EXPECT_EQ(w.panInfo.text(), QString::fromUtf8(text));
        const char* background = backgrounds[i++ % std::size(backgrounds)];
        hover(*w.findControl(QString::fromLatin1(background)));
        EXPECT_EQ(w.panInfo.text(), QString()) << background;
    }
    hover(w.cmdSalva);
    // A point near the window's corner lies on the bare form, which clears the panel as the
    // background shapes do.
    hover(w, QPoint(2, 2));
    EXPECT_EQ(w.panInfo.text(), QString());
}

// Help opens its modal window with the title and a text of eight paragraphs separated by blank
// lines.
TEST_F(ContractTest, HelpWindowWithItsTitleAndEightParagraphs)
{
    QString title, text;
    // The script runs while the modal window is up and copies its title and text for the checks
    // below.
    modal.scripts[u"frmGuida"_qs] = [&](Form& f) {
        title = static_cast<TfrmGuida&>(f).lblTitolo.text();
        text = static_cast<TfrmGuida&>(f).txtGuida.text();
    };
    click(window().cmdGuida);
    EXPECT_EQ(modal.shown, QStringList{u"frmGuida"_qs});
    EXPECT_EQ(title, u"Gestione contratti di manutenzione programmata."_qs);
    // Paragraphs are separated by two CRLF pairs.
    const QStringList paragraphs = text.split(u"\r\n\r\n"_qs);
    ASSERT_EQ(paragraphs.size(), 8);
    const char* const openings[] = {
        "L'ambiente per la gestione dei contratti di manutenzione programmata mette a disposizione un modello di contratto",
        "I dati personalizzabili del contratto di manutenzione occupano una sola pagina di un foglio in formato A4.",
        "I dati e il logo della Ditta manutentrice vanno inseriti una sola volta",
        "La numerazione consecutiva dei contratti di manutenzione è gestita direttamente dal software.",
        "Per inserire un contratto in archivio",
        "Il pulsante Duplica risulta utile quando bisogna rinnovare un contratto relativo ad un Cliente.",
        "Per trovare le schede dei contratti in archivio",
        "Ciascun contratto di manutenzione può essere stampato direttamente su carta o visualizzato in anteprima.",
    };
    for (int i = 0; i < 8; ++i) { EXPECT_TRUE(paragraphs[i].startsWith(QString::fromUtf8(openings[i]))) << i; }
    EXPECT_TRUE(paragraphs[3].contains(
        u"l'applicazione attribuisce al contratto il numero successivo al totale dei contratti già archiviati"_qs));
    EXPECT_TRUE(paragraphs[6].contains(u"fino a tre file di qualsiasi genere"_qs));
}

// Each check button opens a checker filled with its field's text; in these cases an eleven-digit
// value in a code field opens the VAT checker instead.
TEST_F(ContractTest, CheckersOpenWithTheFieldsValue)
{
    TfrmContratto& w = window();
    QMap<QString, QString> seen;
    for (const char* name : {"frmCodFisc", "frmPartitaIva"}) {
        // Records the text each checker shows, keyed by the checker's object name.
        modal.scripts[QString::fromLatin1(name)] = [&seen](Form& f) {
            seen[f.objectName()] = static_cast<orv::kit::CheckerForm&>(f).entry().text();
        };
    }
    const struct {
        Control* button;
        Edit* field;
        const char* typed;
        const char* window;
        const char* value;
    } cases[] = {
        {&w.btnCodFisc, &w.txtCodFisc, "", "frmCodFisc", ""},
        {&w.btnCodFisc, &w.txtCodFisc, "rssmra80a01l219x", "frmCodFisc", "RSSMRA80A01L219X"},
        {&w.btnCodFisc, &w.txtCodFisc, "01234567890", "frmPartitaIva", "01234567890"},
        {&w.btnCodFiscCli, &w.txtCodFiscCli, "bncmra61d43f205x", "frmCodFisc", "BNCMRA61D43F205X"},
        {&w.btnCodFiscCli, &w.txtCodFiscCli, "98765432109", "frmPartitaIva", "98765432109"},
        {&w.btnPartitaIva, &w.txtPartitaIva, "0123456789", "frmPartitaIva", "0123456789"},
        {&w.btnPartitaIvaCli, &w.txtPartitaIvaCli, "", "frmPartitaIva", ""},
    };
    for (const auto& c : cases) {
        c.field->setText(QString());
        // The field is cleared before typing, so the upper-casing of typed letters decides the
        // value the checker gets.
        typeInto(*c.field, QString::fromUtf8(c.typed));
        // Clearing both records means each click is judged alone.
        modal.shown.clear();
        seen.clear();
        click(*c.button);
        EXPECT_EQ(modal.shown, QStringList{QString::fromLatin1(c.window)}) << c.typed;
        EXPECT_EQ(seen.value(QString::fromLatin1(c.window)), QString::fromUtf8(c.value)) << c.typed;
    }
}

// The attach window shows the current contract's attachments; what it applies changes the screen
// at once but reaches the archive only with Save.
TEST_F(ContractTest, AttachmentsGoThroughTheAttachWindowAndReachTheArchiveWithSave)
{
    writeContracts({kOld});
    click(window().cmdPrimo);
    QStringList shownValues;
    // The script reads what the window shows, replaces the first description and applies.
    modal.scripts[u"frmAllegaCartella"_qs] = [&](Form& f) {
        auto& a = static_cast<TfrmAllegaCartella&>(f);
        shownValues = {a.lblMemory.text(), a.rows[0].txtFile.text(), a.rows[0].txtDesc.text(), a.rows[1].txtFile.text()};
        a.rows[0].txtDesc.setFocus();
        a.rows[0].txtDesc.selectAll();
        keys(a, u"Contratto firmato"_qs);
        click(a.btnApplica);
    };
    click(window().cmdAllega);
    // Row two is empty because kOld has only one attachment.
    EXPECT_EQ(shownValues, QStringList({u"contratti"_qs, u"firmato.pdf"_qs, u"Firmato"_qs, QString()}));
    EXPECT_EQ(window().lblDesc01.text(), u"Contratto firmato"_qs);
    // Before Save the stored record still holds the old description.
    EXPECT_EQ(TContratto::decode(contractBytes()).Desc01, u"Firmato"_qs); // not before Save
    click(window().cmdSalva);
    EXPECT_EQ(TContratto::decode(contractBytes()).Desc01, u"Contratto firmato"_qs);
}

// The start number chosen in the numbering window is used by the next New.
TEST_F(ContractTest, StartNumberWindowAppliesAtTheNextNew)
{
    modal.scripts[u"frmNumerazione"_qs] = [](Form& f) {
        auto& n = static_cast<TfrmNumerazione&>(f);
        EXPECT_EQ(n.caption(), u" Impostazione inizio numerazione contratti"_qs);
        EXPECT_EQ(n.lblMemory.text(), u"contratti"_qs);
        n.txtInizio.selectAll();
        // The whole old value is selected first, so typing replaces it with 500.
        keys(n, u"500"_qs);
        click(n.btnApplica);
    };
    click(window().cmdNumerazione);
    EXPECT_EQ(modal.shown, QStringList{u"frmNumerazione"_qs});
    click(window().cmdNuovo);
    // With no contracts stored, New gives 500 + 0 = 500.
    EXPECT_EQ(window().txtNumContratto.text(), u"500"_qs);
}

TEST_F(ContractTest, LogoClausesDateAndThePrintSeam)
{
    TfrmContratto& w = window();
    click(w.cmdLogo);
    EXPECT_EQ(modal.shown, QStringList{u"frmLogo"_qs});

    // The clause sheet is opened through the shell with its path in double quotes.
    click(w.cmdPDF); // no file test: the shell reports a missing sheet
    EXPECT_EQ(shell.opened, QStringList{u'"' + orv::platform::programFile(u"Clausole.pdf"_qs) + u'"'});

    w.txtData.setText(u"01/01/2000"_qs);
    // Today's date replaces whatever the field held.
    click(w.btnData);
    EXPECT_EQ(w.txtData.text(), u"15/03/2026"_qs);

    // Print and preview open the document windows over the contract on screen, saved or
    // not; without document printing they do nothing.
    click(w.cmdStampa);
    click(w.cmdAnteprima);
    QList<std::pair<QWidget*, orv::customers::ContractDocument>> opened;
    QString shownClient;
    // The opener stores each request and reads the client on screen at the time of the call.
    orv::customers::setContractDocumentOpener([&](QWidget* owner, orv::customers::ContractDocument d) {
        opened.append({owner, d});
        shownClient = frmContratto->txtCliente.text();
    });
    typeInto(w.txtCliente, u"Mai salvato"_qs);
    click(w.cmdStampa);
    click(w.cmdAnteprima);
    // Setting an empty opener back keeps it from reaching later tests.
    orv::customers::setContractDocumentOpener({});
    ASSERT_EQ(opened.size(), 2);
    // Print comes first, with this window as owner.
    EXPECT_EQ(opened[0], std::make_pair(static_cast<QWidget*>(&w), orv::customers::ContractDocument::Print));
    EXPECT_EQ(opened[1].second, orv::customers::ContractDocument::Preview);
    // The opener sees the unsaved client on screen, not a stored record.
    EXPECT_EQ(shownClient, u"Mai salvato"_qs);
    EXPECT_TRUE(messages.calls.empty());
}

// Import copies the client, the address and the installation of the customer picked in the finder
// onto the contract, and leaves the contract's own values alone.
TEST_F(ContractTest, ImportTakesTheUserAndTheInstallationFromTheCustomerArchive)
{
    writeArchive({card({{&TCliente::Cliente, "Rossi Mario"},
                        {&TCliente::ComuneRes, "Torino"},
                        {&TCliente::ProvRes, "TO"},
                        {&TCliente::CapRes, "10123"},
                        {&TCliente::IndirizzoRes, "Via Po 12"},
                        {&TCliente::Recapito, "Cellulare 333 1234567 oppure ufficio 011 765"},
                        {&TCliente::Estremi, "Bonifico"},
                        {&TCliente::PartitaIva, "01234567890"},
                        {&TCliente::CodFisc, "RSSMRA80A01L219X"},
                        {&TCliente::TipoImpianto, "Caldaia"},
                        {&TCliente::Marca, "Caldex"},
                        {&TCliente::Matricola, "M-1"},
                        {&TCliente::Note, "non va nel contratto"}})});
    writeContracts({kOld});
    click(window().cmdPrimo);
    // The finder searches and then double-clicks its first line, which picks the only card.
    modal.scripts[u"frmTrovaClienti"_qs] = [](Form& f) {
        auto& finder = static_cast<TfrmTrovaClienti&>(f);
        EXPECT_EQ(finder.lblMemory.text(), u"contratto"_qs);
        click(finder.btnCerca);
        orv::test::doubleClickLine(finder.lstRecords, 0);
    };
    click(window().cmdImporta);
    TfrmContratto& w = window();
    EXPECT_EQ(w.txtCliente.text(), u"Rossi Mario"_qs);
    EXPECT_EQ(w.txtComuneCli.text(), u"Torino"_qs);
    EXPECT_EQ(w.txtProvCli.text(), u"TO"_qs);
    EXPECT_EQ(w.txtViaCli.text(), u"Via Po 12"_qs);
    EXPECT_EQ(w.txtPagamento.text(), u"Bonifico"_qs);
    EXPECT_EQ(w.txtMarca.text(), u"Caldex"_qs);
    // The contract's own values stay: number, maintainer, operations, position.
    EXPECT_EQ(w.txtNumContratto.text(), u"7"_qs);
    EXPECT_EQ(w.txtDitta.text(), u"Vecchia Ditta"_qs);
    EXPECT_EQ(w.txtOpEsc04.text(), u"Notturni"_qs);
    EXPECT_EQ(w.lblPosizione.text(), u"1"_qs);
    // A telephone longer than the contract's field is cut when the contract is saved.
    click(w.cmdSalva);
    // The imported telephone is stored cut to the field's 30 characters, ending at "u".
    EXPECT_EQ(TContratto::decode(contractBytes()).TelCli, u"Cellulare 333 1234567 oppure u"_qs);
}

} // namespace
