/*
 * Runs the change-password window, which is reached from the login window and hands control back
 * to it when it closes. Three masked fields take the old password, the new one and its
 * confirmation, and OK is enabled only while all three hold non-blank text. On OK, the old
 * password is checked against the stored one, then the new and confirmation fields are compared,
 * then the new value is checked for length and character range, and only then is it written. Each
 * refusal clears just the fields that must be typed again and moves focus to the first of them.
 */
#include "shell/cambiapassword.h"

#include "shell/password.h"
#include "shell/passwordstore.h"
#include "platform/core/text.h"
#include "platform/ui/art.h"

#include <algorithm>

namespace orv::shell {

using namespace orv::platform::ui;

// Set and cleared by the start table in startup.cpp, which builds this window after the login
// window; until then it is null.
TfrmCambiaPassword* frmCambiaPassword = nullptr;

namespace {

// Caption style for the three field labels.
const FontSpec kCaption{QStringLiteral("Verdana"), 12, true, false, false, QColor(0x1F, 0x3F, 0x6E)};
const FontSpec kEntry{QStringLiteral("Verdana"), 14, true};

const Layout& windowLayout()
{
    // Built once, on the first call, and shared by every later construction of the form.
    static const Layout l = {
        picture("imgLogo", 0, 0, 411, 96, art::heading(QStringLiteral("Cambia password"), QStringLiteral("Orvanta 4.0"), art::Icon::Key)),
        label("lblPasswordOld", 44, 112, 323, 22, QStringLiteral("Vecchia password:")).font(kCaption),
        edit("txtPasswordOld", 44, 136, 323, 34).masked().highlighted().font(kEntry)
            .captionedBy(QStringLiteral("lblPasswordOld")),
        label("lblPasswordNew", 44, 184, 323, 22, QStringLiteral("Nuova password:")).font(kCaption),
        edit("txtPasswordNew", 44, 208, 323, 34).masked().highlighted().font(kEntry)
            .captionedBy(QStringLiteral("lblPasswordNew")),
        label("lblConferma", 44, 256, 323, 22, QStringLiteral("Conferma nuova password:")).font(kCaption),
        edit("txtConferma", 44, 280, 323, 34).masked().highlighted().font(kEntry)
            .captionedBy(QStringLiteral("lblConferma")),
        button("cmdOK", 44, 348, 155, 36, QStringLiteral("OK")).disabled(),
        button("cmdEsci", 212, 348, 155, 36, QStringLiteral("Chiudi")),
    };
    return l;
}

// True for empty text and also for text that trimmed() reduces to nothing, such as spaces only, so
// OK stays disabled for whitespace-only input.
bool blank(const Edit& e) { return orv::platform::trimmed(e.text()).isEmpty(); }

} // namespace

TfrmCambiaPassword::TfrmCambiaPassword(QWidget* owner)
    : Form(owner, {QStringLiteral("frmCambiaPassword"), QStringLiteral(" Cambia password"), 411, 418, Border::Single,
                   Placement::ScreenCenter, Qt::white},
           windowLayout())
{
    // The handlers are attached after Form has built the controls from windowLayout(), and
    // created() runs only once every hook is in place.
    onShow = [this] { FormShow(); };
    onClose = [this](CloseAction& a) { FormClose(a); };
    cmdOK.onClick = [this] { cmdOKClick(); };
    cmdEsci.onClick = [this] { cmdEsciClick(); };
    for (Edit* e : {&txtPasswordOld, &txtPasswordNew, &txtConferma}) {
        // All three fields share one handler, because that handler re-checks all three fields and
        // not only the old one.
        e->onChange = [this] { txtPasswordOldChange(); };
        // Key release re-checks the fields too, so the state of OK follows every keystroke as well
        // as every change notification.
        e->onKeyUp = [this](Word&, QChar&, ShiftState) { txtPasswordOldChange(); };
    }
    txtPasswordOld.onKeyDown = [this](Word& k, QChar& c, ShiftState s) { txtPasswordOldKeyDown(k, c, s); };
    txtPasswordNew.onKeyDown = [this](Word& k, QChar& c, ShiftState s) { txtPasswordNewKeyDown(k, c, s); };
    txtConferma.onKeyDown = [this](Word& k, QChar& c, ShiftState s) { txtConfermaKeyDown(k, c, s); };
    created();
}

// Each time the window is shown it starts empty, so nothing typed on an earlier visit is left
// behind.
void TfrmCambiaPassword::FormShow()
{
    txtPasswordOld.setText(QString());
    txtPasswordNew.setText(QString());
    txtConferma.setText(QString());
    txtPasswordOld.setFocus();
}

// Bound to onClose: whichever way this window closes, the login window comes back with an empty
// field that has focus. frmPassword must already exist, which the start table's order ensures.
void TfrmCambiaPassword::FormClose(CloseAction&)
{
    frmPassword->txtPassword.setText(QString());
    frmPassword->show();
    frmPassword->txtPassword.setFocus();
}

void TfrmCambiaPassword::txtPasswordOldChange()
{
    // Example: old "abc", new "x", confirmation "   " leaves OK disabled, because the confirmation
    // is blank after trimming.
    cmdOK.setEnabled(!blank(txtPasswordOld) && !blank(txtPasswordNew) && !blank(txtConferma));
}

void TfrmCambiaPassword::txtPasswordOldKeyDown(Word& key, QChar&, ShiftState) { if (key == vk::Return) txtPasswordNew.setFocus(); }
void TfrmCambiaPassword::txtPasswordNewKeyDown(Word& key, QChar&, ShiftState) { if (key == vk::Return) txtConferma.setFocus(); }
// Return in the last field does not submit. It moves focus back to the first field, so the three
// fields form a cycle.
void TfrmCambiaPassword::txtConfermaKeyDown(Word& key, QChar&, ShiftState) { if (key == vk::Return) txtPasswordOld.setFocus(); }

void TfrmCambiaPassword::cmdOKClick()
{
    // Shared by the read failure and the write failure below.
    const QString failure = QStringLiteral("Attenzione: si \u00e8 verificato un errore durante la procedura di modifica della password. "
                                           "Si consiglia di reinstallare il software.");
    QString stored;
    try {
        stored = orv::shell::storedPassword();
    } catch (const orv::shell::PasswordStoreUnavailable& e) {
        showMessage(e.message());
        return;
    } catch (...) {
        showMessage(failure);
        return;
    }
    // The typed old password goes through the same normalisedPassword() as the value that gets
    // stored, so both sides are compared in the same form.
    if (stored != orv::shell::normalisedPassword(txtPasswordOld.text())) {
        showMessage(QStringLiteral("Attenzione: vecchia password errata."));
        txtPasswordOld.setText(QString());
        txtPasswordOld.setFocus();
        return;
    }
    // Clears only the new and confirmation fields; a correct old password stays as typed.
    auto refuseNew = [this](const QString& message) {
        showMessage(message);
        txtPasswordNew.setText(QString());
        txtConferma.setText(QString());
        txtPasswordNew.setFocus();
    };
    // Comparison of the trimmed texts: two entries that trimmed() makes equal count as confirmed,
    // even if they differ in surrounding spaces.
    if (orv::platform::trimmed(txtPasswordNew.text()) != orv::platform::trimmed(txtConferma.text())) {
        refuseNew(QStringLiteral("Attenzione: la nuova password non \u00e8 stata confermata correttamente. "
                                 "E' necessario reinserire entrambi i valori."));
        return;
    }
    // The store keeps one byte per character: a longer password, or a character beyond
    // Latin-1, could never be typed again at the login.
    const QString fresh = orv::shell::normalisedPassword(txtPasswordNew.text());
    // The length is checked on the normalised value, which is the one that would be stored.
    if (fresh.size() > orv::shell::kMaxPasswordLength) {
        refuseNew(QStringLiteral("Attenzione: la nuova password non pu\u00f2 superare i 255 caratteri."));
        return;
    }
    // Example: "caffè" passes because è is U+00E8, while "10€" is refused because € is U+20AC.
    if (std::any_of(fresh.begin(), fresh.end(), [](QChar c) { return c.unicode() > 0xFF; })) {
        refuseNew(QStringLiteral("Attenzione: la nuova password contiene caratteri non ammessi. "
                                 "Utilizzare soltanto lettere, anche accentate, cifre e simboli dell'alfabeto latino."));
        return;
    }
    // If the write fails, the window stays open with every field still filled in.
    try {
        orv::shell::storePassword(fresh);
    } catch (...) {
        showMessage(failure);
        return;
    }
    // The success message comes first; closing then goes through FormClose and back to the login
    // window.
    showMessage(QStringLiteral("Modifica della password completata con successo."));
    close();
}

void TfrmCambiaPassword::cmdEsciClick() { close(); }

} // namespace orv::shell
