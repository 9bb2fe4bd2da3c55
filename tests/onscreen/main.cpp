#include "dragsource.h"
#include "walks.h"

#include "platform/ui/application.h"

#include <QApplication>

#include <gtest/gtest.h>

// One binary, three roles. Run as a test, on the offscreen platform like the other window
// tests, it starts an X server (and a window manager) and runs itself again on it; run so
// (ORV_ONSCREEN_WALK set), it is the program's side: the walks through the windows, on the
// xcb platform of that server. A walk runs it once more as another program on the server,
// which text is dragged from (ORV_ONSCREEN_DRAGSOURCE set): a plain Qt program, without
// anything of this program's own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(orv::test::onscreen::kDragSourceRole)) {
        QApplication app(argc, argv);
        return orv::test::onscreen::runDragSource();
    }
    const bool walking = qEnvironmentVariableIsSet("ORV_ONSCREEN_WALK");
    if (!walking && qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::useSoftwareDrawing();
    orv::platform::ui::Application app(argc, argv);
    if (walking) orv::test::onscreen::registerWalks();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
