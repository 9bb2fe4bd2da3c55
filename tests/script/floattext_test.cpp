// FloatToStr of a script writes every double as the program's number writer does, on
// both running paths: values at the edges of the plain and the exponent forms, at the
// rounding of the 15th digit, and a spread of values of every size.
#include "engine.h"

#include "platform/core/formats.h"

#include <cmath>
#include <cstring>
#include <random>

using orv::script::Value;

TEST(FloatToStr, WritesEveryDoubleAsTheNumberWriter)
{
    std::vector<double> values = {1,       -1,       0.1,      0.5,      1e-5,     1e-6,      9.99999999999999e-6,
                                  1e14,    1e15,     1e16,     -1e15,    123456789012345.0,     999999999999999.0,
                                  999999999999999.4,     999999999999999.6,  0.30000000000000004, 1.0 / 3,
                                  2.0 / 3, 1e300,    -1e-300,  5e-324,   1.7976931348623157e308, 0.000123456789,
                                  12.5,    100,      1e-4,     -0.00001, 9.9999999999999995e-6, 123.456e10};
    for (int i = 1; i <= 2000; ++i)
        values.push_back(i / 4.0 + 0.1);
    for (int e = -30; e <= 30; ++e) {
        const double p = std::pow(10.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), -p * 3.3});
    }
    std::mt19937_64 bits(7);
    while (values.size() < 6000) {
        const quint64 b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }

    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        orv::script::TfsScript script;
        script.AddRTTI();
        script.SetLines(orv::script::fsTextToLines(
            QStringLiteral("function F(x: Extended): String; begin Result := FloatToStr(x); end; begin end.")));
        ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
        for (const double v : values) {
            Value args = Value::createArray({{0, 0}});
            args.elementRef({0}) = Value(v);
            ASSERT_EQ(script.CallFunction(QStringLiteral("F"), args).toString(), orv::platform::floatToStr(v))
                << "value " << v << (compiled ? " compiled" : " plain");
        }
    }
    orv::script::vm::setEnabled(true);
}
