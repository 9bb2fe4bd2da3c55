#pragma once
// Scripts run with the host bridges registered, under the offscreen platform.
#include "gui/doubles.h"

#include "platform/core/exceptions.h"
#include "script/bridges/forms.h"
#include "script/bridges/register.h"
#include "script/core/objects.h"
#include "script/core/script.h"

#include <functional>
#include <memory>

using orv::script::Value;
using namespace orv::script::bridges;

namespace orv::test {

class ScriptWindows : public orv::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        script::fsRegisterHostBridges();
        script::fsRegisterFileBridges();
    }
    void TearDown() override
    {
        script::fsUnregisterBridges();
        GuiTest::TearDown();
    }

    // `setup` registers what the test adds before the source is compiled.
    static std::unique_ptr<script::TfsScript> compile(const char* source,
                                                      const std::function<void(script::TfsScript&)>& setup = {})
    {
        auto s = std::make_unique<script::TfsScript>();
        s->AddRTTI();
        if (setup)
            setup(*s);
        s->SetLines(script::fsTextToLines(QString::fromUtf8(source)));
        EXPECT_TRUE(s->Compile()) << s->ErrorMsg().toStdString() << " at " << s->ErrorPos().toStdString();
        return s;
    }
    template <class T>
    static T* object(script::TfsScript& s, const char* name)
    {
        return dynamic_cast<T*>(orv::script::valueObject(s.Variables(QString::fromLatin1(name))));
    }
    // Runs the script's Build, shows its window f as the program does and gives its control
    // c the focus; nullptr when Build made no such window and control.
    static ControlObject* builtAndFocused(script::TfsScript& s)
    {
        s.CallFunction(QStringLiteral("Build"), Value());
        auto* form = object<FormObject>(s, "f");
        auto* control = object<ControlObject>(s, "c");
        if (!form || !control)
            return nullptr;
        showAndActivate(form->window());
        control->control().setFocus();
        return control;
    }
    static QString text(script::TfsScript& s, const char* name) { return s.Variables(QString::fromLatin1(name)).toString(); }
};

} // namespace orv::test

using orv::test::ScriptWindows;
