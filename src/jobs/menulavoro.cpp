/*
 * Year menu for job sheets, with two year fields that each have an "Apri" button. Pressing a
 * button validates the year into a file path and hands it on. The archive button writes the path
 * and year into frmLavoro; the summary button calls frmMenuRiepCosti->openYear. Either way the
 * menu records its choice in the hidden lblMemory label and closes. FormClose then shows the
 * window that tag names, and because FormShow resets the tag to "avvio", a plain close goes back
 * to the start window.
 */
#include "jobs/menulavoro.h"

#include "kit/windowtable.h"
#include "kit/dialogs/guida.h"
#include "jobs/lavoro.h"
#include "jobs/menuriepcosti.h"
#include "jobs/scheda.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "platform/ui/art.h"
#include "platform/ui/input.h"

namespace orv::jobs {

using namespace orv::platform::ui;
using orv::platform::trimmed;

// Null until something assigns the window; FormClose shows nothing when it is null.
TfrmMenuLavoro* frmMenuLavoro = nullptr;

namespace {

const QColor kTitle(0x1F, 0x3F, 0x6E);
const FontSpec kYearFont{u"Verdana"_qs, 14, true, false, false, QColor()};
const FontSpec kText{u"Verdana"_qs, 12, false, false, false, kTitle};

// One of the two year groups: its caption, the year field and its "Apri" button. Both years
// show the same caption: the group's says which a field is.
void addYearGroup(Layout& l, const QString& groupName, int y, const QString& caption, const QString& field,
                  const QString& buttonName)
{
    l.push_back(group(groupName, 360, y, 420, 120, caption).font({u"Verdana"_qs, 12, true, false, false, kTitle})
                    .in(u"panContainer"_qs));
    l.push_back(label(u"tit"_qs + field.mid(3), 24, 52, 60, 20, u"Anno:"_qs).font(kText).in(groupName));
    l.push_back(edit(field, 90, 48, 100, 28).maxLen(4).centre().font(kYearFont).highlighted()
                    .captionedBy(u"tit"_qs + field.mid(3), caption.trimmed().chopped(1)).in(groupName));
    l.push_back(button(buttonName, 220, 47, 150, 30, u"Apri"_qs).in(groupName));
}

const Layout& windowLayout()
{
    // Built once on first call and shared by every instance.
    static const Layout l = [] {
        const QString in = u"panContainer"_qs;
        Layout l{panel(in, 0, 0, 800, 520).centred().fill(Qt::white).stroke(QColor(0xB8, 0xC2, 0xCE)).radius(6)};
        l.push_back(picture(u"imgTitolo"_qs, 0, 0, 800, 84,
                            art::heading(u"Emissione Schede di Lavoro"_qs,
                                         u"Interventi tecnici sugli impianti e riepiloghi"_qs, art::Icon::JobSheet))
                        .in(in));
        l.push_back(label(u"lblInfo"_qs, 24, 100, 752, 40,
                          u"In questo ambiente è possibile emettere Schede di Lavoro per registrare gli interventi "
                          u"tecnici eseguiti sugli impianti e visualizzare i riepiloghi."_qs)
                        .font(kText).wrap().in(in));
        l.push_back(picture(u"imgImpianto"_qs, 24, 160, 300, 290,
                            art::tile(art::Icon::JobSheet, QColor(0x45, 0x5A, 0x64))).in(in));
        addYearGroup(l, u"grpArchivio"_qs, 160, u"Archivio Schede di Lavoro:"_qs, u"txtAnnoLavoro"_qs,
                     u"btnApriLavoro"_qs);
        addYearGroup(l, u"grpRiepilogo"_qs, 300, u"Riepilogo Schede di Lavoro emesse:"_qs, u"txtAnnoRiepLavoro"_qs,
                     u"btnApriRiepLavoro"_qs);
        l.push_back(command(u"imgGuida"_qs, 640, 456, 50, 50, art::icon(art::Icon::Help)).in(in));
        l.push_back(command(u"imgEsci"_qs, 716, 456, 50, 50, art::icon(art::Icon::Exit, QColor(0xC6, 0x28, 0x28))).in(in));
        // Default tag: with no choice made, closing returns to the start window.
        l.push_back(label(u"lblMemory"_qs, 0, 0, 10, 10, u"avvio"_qs).hidden().in(in));
        return l;
    }();
    return l;
}

// The year as a file path, or the warning with the focus back on its field.
std::optional<QString> acceptedYear(Edit& field)
{
    // The text is checked as typed: four characters, and four digits to become a path.
    std::optional<QString> path = orv::jobs::yearFile(field.text());
    if (!path) {
        warningBox(orv::jobs::kYearWarning);
        field.setFocus();
    }
    return path;
}

} // namespace

TfrmMenuLavoro::TfrmMenuLavoro(QWidget* owner)
    : Form(owner,
           {u"frmMenuLavoro"_qs, u" Orvanta 4.0 - Emissione Schede di Lavoro"_qs, 1016, 713, Border::Sizeable,
            Placement::Maximized, QColor(0x9F, 0xB1, 0xC8), Qt::white},
           windowLayout())
{
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
    // Both year fields accept only the keys acceptOnly allows, with no extra characters.
    for (Edit* year : {&txtAnnoLavoro, &txtAnnoRiepLavoro}) {
        year->onKeyDown = [](Word& key, QChar& keyChar, ShiftState) { acceptOnly(key, keyChar); };
        year->setNumberInput({});
    }
    chainEnter({&txtAnnoLavoro, &btnApriLavoro}, false);
    chainEnter({&txtAnnoRiepLavoro, &btnApriRiepLavoro}, false);
    btnApriLavoro.onClick = [this] { btnApriLavoroClick(); };
    btnApriRiepLavoro.onClick = [this] { btnApriRiepLavoroClick(); };
    imgEsci.onClick = [this] { imgEsciClick(); };
    imgGuida.onClick = [this] { imgGuidaClick(); };
    created();
}

void TfrmMenuLavoro::FormCreate()
{
    orv::platform::applyProgramFormats();
    // Repeats the four-character limit the layout already sets.
    txtAnnoLavoro.setMaxLength(4);
    txtAnnoRiepLavoro.setMaxLength(4);
}

void TfrmMenuLavoro::FormShow()
{
    // Pads to four digits, so a year of 987 shows as "0987" and 2024 is unchanged.
    const QString year = QString::number(orv::platform::currentYear()).rightJustified(4, u'0');
    txtAnnoLavoro.setText(year);
    txtAnnoRiepLavoro.setText(year);
    // Resets the tag on each showing, so a choice from an earlier visit cannot steer this close.
    lblMemory.setText(u"avvio"_qs);
    txtAnnoLavoro.setFocus();
}

void TfrmMenuLavoro::FormClose(CloseAction&)
{
    const QString tag = trimmed(lblMemory.text());
    // Any other tag, or a null window, leaves next null and nothing is shown.
    Form* next = tag == u"lavoro"       ? static_cast<Form*>(frmLavoro)
                 : tag == u"rieplavoro" ? static_cast<Form*>(frmMenuRiepCosti)
                 : tag == u"avvio"      ? orv::kit::startWindow(u"frmAvvio"_qs)
                                        : nullptr;
    if (next) next->show();
}

void TfrmMenuLavoro::btnApriLavoroClick()
{
    const std::optional<QString> path = acceptedYear(txtAnnoLavoro);
    if (!path) return;
    const QString year = trimmed(txtAnnoLavoro.text());
    // When frmLavoro is null, no path is stored, but the tag is still set and the menu closes.
    if (frmLavoro) {
        frmLavoro->lblFile.setText(*path);
        frmLavoro->setCaption(u" Orvanta 4.0 - Archivio Schede di Lavoro anno "_qs + year);
    }
    // The tag must be set before close(), since FormClose reads it.
    lblMemory.setText(u"lavoro"_qs);
    close();
}

void TfrmMenuLavoro::btnApriRiepLavoroClick()
{
    const std::optional<QString> path = acceptedYear(txtAnnoRiepLavoro);
    if (!path) return;
    const QString year = trimmed(txtAnnoRiepLavoro.text());
    // The summary window gets both the bare year and the path.
    if (frmMenuRiepCosti) frmMenuRiepCosti->openYear(year, *path);
    lblMemory.setText(u"rieplavoro"_qs);
    close();
}

void TfrmMenuLavoro::imgEsciClick() { close(); }

// Uses the same title and paragraphs as the job-sheet editor's help button.
void TfrmMenuLavoro::imgGuidaClick()
{
    orv::kit::showHelp(this, orv::jobs::kHelpTitle, orv::kit::helpText(orv::jobs::helpParagraphs()));
}

} // namespace orv::jobs
