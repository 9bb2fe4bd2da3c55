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
        steps.expect(
            what + u": on the screen"_qs, [this, w] { return !w || (w->isVisible() && hands.viewable(*w)); },
            [this, w] { return !w ? QString() : !w->isVisible() ? u"the program has not shown it"_qs : hands.whyNotViewable(*w); });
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
    // The click waits until the user can see the widget's window and the server shows it on
    // top at the click's place; once sent, it must have reached that widget.
    void click(const QString& what, std::function<QWidget*()> which, int button = 1)
    {
        auto why = std::make_shared<QString>();
        auto sent = std::make_shared<Hands::Sent>(0);
        auto meant = std::make_shared<QPointer<QWidget>>();
        steps.expect(
            what,
            [this, which, why] {
                QWidget* w = which();
                if (!w || !w->isVisible()) *why = u"the widget is not shown"_qs;
                else if (!hands.viewable(*w->window())) *why = hands.whyNotViewable(*w->window());
                else *why = hands.clickObstacle(*w);
                return why->isEmpty();
            },
            [why] { return *why; },
            [this, which, button, sent, meant] {
                if (QWidget* w = which()) {
                    *meant = w;
                    *sent = hands.click(*w, button);
                }
            });
        expectArrival(what, sent, meant, false);
    }
    void click(const QString& what, Control& c, int button = 1)
    {
        click(what, [&c] { return c.widget(); }, button);
    }
    // A key, for the pop-up the program shows, else for the widget that has the focus: sent
    // once the server gives the keyboard to that widget's window, and it must reach it.
    void press(const QString& what, unsigned keysym)
    {
        auto why = std::make_shared<QString>();
        auto sent = std::make_shared<Hands::Sent>(0);
        auto meant = std::make_shared<QPointer<QWidget>>();
        const auto target = []() -> QWidget* {
            if (QWidget* popup = QApplication::activePopupWidget()) return popup;
            return QApplication::focusWidget();
        };
        steps.expect(
            what,
            [this, target, why] {
                QWidget* w = target();
                *why = w ? hands.keyObstacle(*w) : u"no widget of the program has the focus"_qs;
                return why->isEmpty();
            },
            [why] { return *why; },
            [this, target, keysym, sent, meant] {
                if (QWidget* w = target()) {
                    *meant = w;
                    *sent = hands.key(keysym, *w);
                }
            });
        expectArrival(what, sent, meant, true);
    }

    // The press of a click or key sent reached the widget meant: the server delivered it to
    // the widget's window, and the program gave it to that widget. Where it went elsewhere
    // the walk ends at once, naming what took it: what it waits for next will never come.
    void expectArrival(const QString& what, std::shared_ptr<Hands::Sent> sent, std::shared_ptr<QPointer<QWidget>> meant,
                       bool key)
    {
        steps.expect(
            what + u": arrived"_qs,
            [this, sent] {
                if (!*sent) return true;
                const std::optional<Hands::Arrival> a = hands.arrival(*sent);
                // Where the server delivered the press to the window meant, the program gets
                // it for certain, though maybe only later: a window manager that takes each
                // click first (to raise the window) hands it on when it is done.
                return a && (!a->window || a->window != a->meantWindow || a->received);
            },
            [this, sent] {
                return hands.arrival(*sent) ? u"the server gave the press to the window meant, but it never reached the program's widgets"_qs
                                            : u"the mark sent after it never came back to the program"_qs;
            },
            [this, what, sent, meant, key] {
                if (!*sent) return;
                const std::optional<Hands::Arrival> a = hands.arrival(*sent);
                if (!a) return;
                QString lost;
                if (!a->window) {
                    // What took it, as far as the server still shows it.
                    lost = u"the server gave the press to no window of the program's; "_qs;
                    if (QWidget* w = meant->data()) {
                        const QString focus = hands.keyObstacle(*w);
                        lost += key ? (focus.isEmpty() ? u"the keyboard's focus is back on its window"_qs : focus)
                                    : u"at the click's place the server shows "_qs + hands.describeAt(hands.placeOf(*w));
                    }
                } else if (a->window != a->meantWindow) {
                    lost = u"the server gave the press to "_qs + hands.describe(a->window);
                } else if (!a->received) {
                    lost = u"the program gave the press to no widget"_qs;
                } else if (!a->reachedMeant) {
                    lost = u"the program gave the press to "_qs + a->receiver;
                }
                if (!lost.isEmpty()) steps.abandon(what + u": "_qs + lost);
            });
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
