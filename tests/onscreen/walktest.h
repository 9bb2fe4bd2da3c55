#pragma once
// What every walk shares: the fixture that holds the hands and the steps, starts the
// program's windows as at start and the program's own boxes and modal loops, and the
// helpers that wait for a window, click a control or answer a box.
#include "screen.h"
#include "walks.h"

#include "gui/doubles.h"
#include "qstring_printer.h"

#include "kit/windowtable.h"
#include "shell/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace orv::test::onscreen {

using platform::ui::Control;
using platform::ui::Form;

inline QWidget* topModal() { return QApplication::activeModalWidget(); }

// The top modal window when it is the one of that name, else nothing.
template <class F = Form>
F* topModal(const QString& name)
{
    QWidget* w = topModal();
    return w && w->objectName() == name ? dynamic_cast<F*>(w) : nullptr;
}

// A control of the window `window` finds when the step runs.
template <class Find>
std::function<QWidget*()> controlOf(Find window, const QString& name)
{
    return [window, name]() -> QWidget* {
        auto* f = window();
        Control* c = f ? f->findControl(name) : nullptr;
        return c ? c->widget() : nullptr;
    };
}

inline constexpr unsigned kReturn = 0xff0d, kEscape = 0xff1b;

class WalkTest : public GuiTest {
protected:
    Hands hands;
    Steps steps;

    void SetUp() override
    {
        GuiTest::SetUp();
        // The boxes and the modal loops are the program's own.
        platform::ui::setMessages(nullptr);
        platform::ui::setModal(nullptr);
        ASSERT_TRUE(hands.ready()) << "no connection to the X server";
        steps.failed = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        shell::createStartWindows();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
        shell::destroyStartWindows();
        GuiTest::TearDown();
    }

    // Once the window is on the screen, the screen shows what it draws.
    void expectPainted(QWidget& window, const QString& name, const QString& when)
    {
        QPointer<QWidget> w(&window);
        auto last = std::make_shared<Look>();
        const QString what = name + u" "_qs + when;
        steps.wait(what + u": on the screen"_qs, [this, w] { return !w || (w->isVisible() && hands.viewable(*w)); });
        // Read at once, then every tenth tick: a window that stays unpainted costs little
        // to wait for.
        auto ticks = std::make_shared<int>(0);
        steps.wait(
            what + u": painted"_qs,
            [w, last, ticks] {
                if (!w) return true;
                const int tick = (*ticks)++;
                if (tick > 2 && tick % 10 != 0) return false;
                *last = look(*w);
                return last->painted();
            },
            [w, last, what] {
                if (!w) return;
                keepShots(*last, what);
                EXPECT_TRUE(last->painted()) << what.toStdString() << ": " << last->describe().toStdString();
            });
    }

    // Clicks the widget `which` finds when the step runs (with the button: 1 left, 3 right).
    // The click waits until the user can see the widget's window.
    void click(const QString& what, std::function<QWidget*()> which, int button = 1)
    {
        steps.wait(
            what, [this, which] {
                QWidget* w = which();
                return w && w->isVisible() && hands.viewable(*w->window());
            },
            [this, which, button] {
                if (QWidget* w = which()) hands.click(*w, button);
            });
    }
    void click(const QString& what, Control& c, int button = 1)
    {
        click(what, [&c] { return c.widget(); }, button);
    }
    void press(const QString& what, unsigned keysym)
    {
        steps.act(what, [this, keysym] { hands.key(keysym); });
    }

    // The window of that name becomes the top modal one; it paints, and repaints after a
    // move and a resize.
    void expectModal(const QString& name)
    {
        steps.wait(name + u" shown modally"_qs, [name] { return topModal() && topModal()->objectName() == name; },
                   [this, name] {
                       QWidget* w = topModal();
                       if (!w || w->objectName() != name) return;
                       expectPainted(*w, name, u"shown"_qs);
                       expectRepaints(*w, name);
                   });
    }
    // A start window of that name shown as the program shows it, without a loop of its own.
    Form* showStartWindow(const QString& name)
    {
        Form* f = kit::startWindow(name);
        if (!f) return nullptr;
        steps.act(name, [f] { f->show(); });
        expectShown(*f);
        return f;
    }
    // Once no modal window is left, hides the window that opened them.
    void endWith(const QString& what, QWidget* window)
    {
        steps.wait(what, [] { return !topModal(); }, [window] {
            if (window) window->hide();
        });
    }
    // A window the program shows without a loop of its own.
    void expectShown(QWidget& window)
    {
        const QString name = window.objectName();
        steps.wait(name + u" shown"_qs, [&window] { return window.isVisible(); });
        expectPainted(window, name, u"shown"_qs);
    }

    // A message box over the top modal window: it paints, and repaints after a move; the
    // button of that caption answers it.
    void expectBox(const QString& name, const QString& answer)
    {
        steps.wait(name + u" shown"_qs, [] { return qobject_cast<QMessageBox*>(topModal()) != nullptr; }, [this, name, answer] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(topModal());
            if (!box) return;
            expectPainted(*box, name, u"shown"_qs);
            expectRepaints(*box, name);
            click(name + u": "_qs + answer, [box, answer]() -> QWidget* {
                if (box)
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == answer) return b;
                return nullptr;
            });
            steps.wait(name + u" answered"_qs, [box] { return !box || !box->isVisible(); });
        });
    }

    // A pop-up menu: it paints; Escape closes it.
    void expectMenu(const QString& name)
    {
        steps.wait(name + u" shown"_qs, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                   [this, name] {
                       QPointer<QWidget> menu = QApplication::activePopupWidget();
                       if (!menu) return;
                       expectPainted(*menu, name, u"shown"_qs);
                       press(name + u": Escape"_qs, kEscape);
                       steps.wait(name + u" closed"_qs, [menu] { return !menu || !menu->isVisible(); });
                   });
    }

    // The window resized (made its own size again by the window manager when it is
    // maximised, larger otherwise) where it can be, then moved half off the screen and
    // back: each time the screen shows what it draws.
    void expectRepaints(QWidget& window, const QString& name)
    {
        QPointer<QWidget> w(&window);
        auto from = std::make_shared<QRect>();
        if (window.minimumSize() != window.maximumSize()) {
            steps.act(name + u": resized"_qs, [this, w, from] {
                if (!w) return;
                *from = w->geometry();
                if (w->isMaximized()) hands.restore(*w);
                else hands.resize(*w, w->size() + QSize(120, 90));
            });
            steps.wait(name + u": another size"_qs, [w, from] { return !w || w->size() != from->size(); });
            expectPainted(window, name, u"after a resize"_qs);
        }
        steps.act(name + u": moved away"_qs, [this, w, from] {
            if (!w) return;
            *from = w->geometry();
            hands.move(*w, QPoint(-from->width() / 2, -from->height() / 2));
        });
        auto away = std::make_shared<QPoint>();
        steps.wait(name + u": away"_qs, [w, from] { return !w || w->geometry().topLeft() != from->topLeft(); },
                   [this, w, from, away] {
                       if (!w) return;
                       *away = w->geometry().topLeft();
                       hands.move(*w, from->topLeft());
                   });
        steps.wait(name + u": back"_qs, [w, away] { return !w || w->geometry().topLeft() != *away; });
        expectPainted(window, name, u"after a move"_qs);
    }
};

template <class T>
inline void registerWalk(const char* name)
{
    ::testing::RegisterTest(kWalkSuite, name, nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new T; });
}


// The drags from another program onto the program's fields (drags.cpp).
void registerDragWalks();

} // namespace orv::test::onscreen
