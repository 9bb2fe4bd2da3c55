#include "shell/sharedfolder.h"

#include "platform/core/filelocks.h"
#include "platform/core/services.h"
#include "platform/ui/services.h"

namespace orv::shell {

const QString kUnsharedLocksWarning = QStringLiteral(
    "Attenzione: la cartella del programma si trova su un'unit\u00e0 condivisa che non trasmette i blocchi dei "
    "file alle altre postazioni.\n\r\n\rPi\u00f9 postazioni non devono usare questa cartella contemporaneamente: "
    "le schede salvate nello stesso momento potrebbero andare perse. Condividere la cartella tramite SMB o "
    "NFS con il blocco dei file attivo.");

bool warnIfLocksNotShared()
{
    // Two workstations saving at once would overwrite each other with nothing to tell
    // them: the user learns it here, before anything is saved.
    if (platform::folderSharesLocks(platform::programFolder()))
        return false;
    platform::ui::warningBox(kUnsharedLocksWarning);
    return true;
}

} // namespace orv::shell
