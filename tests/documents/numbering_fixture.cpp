/*
 * Supports the numbering tests with a table of the four numbered archives and helpers that build
 * and decode their records and drive the real windows. Each archive entry gives its file, its
 * record layout, the field and control holding the number, and any value Save requires besides
 * number, date and customer. SetUp creates the start windows and hides the main menu, so a test
 * reaches an editor only through open(), which shows the main menu again and clicks through to it.
 * load, typeOver, fillNewCard and save then act on the editor open returned, and takeTexts empties
 * the message recorder between checks.
 */
#include "numbering_fixture.h"

#include "customers/contratto.h"
#include "customers/contrattorecord.h"
#include "ddt/ddt.h"
#include "ddt/menuddt.h"
#include "ddt/recordddt.h"
#include "jobs/lavoro.h"
#include "jobs/menulavoro.h"
#include "jobs/scheda.h"
#include "quotes/menupreventivi.h"
#include "quotes/preventivi.h"
#include "quotes/preventivo.h"
#include "shell/avvio.h"
#include "shell/startup.h"

namespace orv::test {

using platform::ui::Edit;
using platform::ui::Form;
using platform::ui::Image;

const QList<NumberedArchive>& numberedArchives()
{
    // A function-local static, built on the first call and shared by every test. The year archives
    // name the 2026 files that open() reaches by typing 2026 into their year menus.
    static const QList<NumberedArchive> all = {
        {"contratti", customers::TContratto::kFileName, &customers::TContratto::layout(), u"NumContratto"_qs,
         u"txtNumContratto"_qs, {{u"Ditta"_qs, u"txtDitta"_qs, u"Termoservice"_qs}}},
        {"schede di lavoro", u"2026.lav"_qs, &jobs::TSchedaLavoro::layout(), u"NumScheda"_qs, u"txtNumScheda"_qs,
         {{u"Marca"_qs, u"txtMarca"_qs, u"Caldex"_qs}}},
        {"preventivi", u"2026.pre"_qs, &quotes::TPreventivo::layout(), u"NumFatt"_qs, u"txtNumFatt"_qs, {}},
        {"ddt", u"2026.ddt"_qs, &ddt::TDDT::layout(), u"NumFatt"_qs, u"txtNumFatt"_qs, {}},
    };
    return all;
}

void NumberingWindowTest::SetUp()
{
    GuiTest::SetUp();
    shell::createStartWindows();
    shell::frmAvvio->hide();
}

void NumberingWindowTest::TearDown()
{
    shell::destroyStartWindows();
    GuiTest::TearDown();
}

QByteArray NumberingWindowTest::record(const NumberedArchive& a, const QString& number, const QString& date,
                                       const QString& customer)
{
    QStringList values;
    // Every field starts empty so encode gets one value per layout field. The result is indexed
    // straight through indexOf, so the number, date, customer and required field names must all
    // exist in the layout.
    for (int i = 0; i < a.layout->fieldCount(); ++i) values.append(QString());
    values[a.layout->indexOf(a.numberField)] = number;
    values[a.layout->indexOf(u"Data"_qs)] = date;
    values[a.layout->indexOf(u"Cliente"_qs)] = customer;
    for (const NumberedArchive::Required& r : a.required) values[a.layout->indexOf(r.field)] = r.value;
    return a.layout->encode(values);
}

QList<QStringList> NumberingWindowTest::stored(const NumberedArchive& a) const
{
    const QByteArray bytes = readFile(a.file);
    QList<QStringList> all;
    const qint64 size = a.layout->size();
    // Only whole records are decoded, and a trailing piece shorter than one record is skipped.
    // With a record size of 100 and 250 bytes, records at 0 and 100 are read and the last 50 bytes
    // are ignored. Empty bytes give an empty list.
    for (qsizetype at = 0; at + size <= bytes.size(); at += size) all.append(a.layout->decode(bytes.mid(at, size)));
    return all;
}

QString NumberingWindowTest::numberOf(const NumberedArchive& a, const QStringList& values)
{
    return values[a.layout->indexOf(a.numberField)];
}

Form& NumberingWindowTest::open(const NumberedArchive& a)
{
    using shell::frmAvvio;
    frmAvvio->show();
    // Contracts have no year menu, so the main menu's image opens their editor directly. The
    // file-name comparison is what picks this branch.
    if (a.file == customers::TContratto::kFileName) {
        click(frmAvvio->imgContratti);
        showAndActivate(*customers::frmContratto);
        return *customers::frmContratto;
    }
    // Job sheets pass through their own year menu, set to 2026 so the editor opens the 2026.lav
    // file listed in the table.
    if (a.file.endsWith(u".lav")) {
        click(frmAvvio->imgSchedeLavoro);
        showAndActivate(*jobs::frmMenuLavoro);
        jobs::frmMenuLavoro->txtAnnoLavoro.setText(u"2026"_qs);
        click(jobs::frmMenuLavoro->btnApriLavoro);
        showAndActivate(*jobs::frmLavoro);
        return *jobs::frmLavoro;
    }
    // Quotes and delivery notes share a year-menu base with the same year field and open button,
    // so one path serves both. Any file that is neither the contract file nor .lav nor .pre takes
    // the delivery-note branch.
    const bool quote = a.file.endsWith(u".pre");
    click(quote ? frmAvvio->imgPreventivi : frmAvvio->imgDDT);
    documents::YearMenu& menu = quote ? static_cast<documents::YearMenu&>(*quotes::frmMenuPreventivi)
                                      : static_cast<documents::YearMenu&>(*ddt::frmMenuDDT);
    showAndActivate(menu);
    menu.txtAnnoPreventivi.setText(u"2026"_qs);
    click(menu.btnApriPreventivi);
    Form& editor = quote ? static_cast<Form&>(*quotes::frmPreventivi) : static_cast<Form&>(*ddt::frmDDT);
    showAndActivate(editor);
    return editor;
}

void NumberingWindowTest::load(Form& editor, int n)
{
    // Press First, then Next n-1 times, so n=3 means First and two Nexts. Any n below 2 stops on
    // the first record.
    click(editor.control<Image>(u"cmdPrimo"_qs));
    for (int i = 1; i < n; ++i) click(editor.control<Image>(u"cmdAvanti"_qs));
}

void NumberingWindowTest::typeOver(Form& editor, const QString& control, const QString& text)
{
    Edit& field = editor.control<Edit>(control);
    // The text is selected before typing so the keys replace the field's whole text instead of
    // being inserted into it.
    field.setFocus();
    field.selectAll();
    keys(editor, text);
}

void NumberingWindowTest::fillNewCard(Form& editor, const NumberedArchive& a, const QString& customer)
{
    typeOver(editor, u"txtCliente"_qs, customer);
    // Each required value is typed the same way as the customer, through its control, so Save sees
    // the values the user would have typed.
    for (const NumberedArchive::Required& r : a.required) typeOver(editor, r.control, r.value);
}

void NumberingWindowTest::save(Form& editor) { click(editor.control<Image>(u"cmdSalva"_qs)); }

QStringList NumberingWindowTest::takeTexts()
{
    // The texts are read before clearing, so the next check sees only the boxes shown after this
    // call.
    QStringList t = messages.texts();
    messages.clear();
    return t;
}

} // namespace orv::test
