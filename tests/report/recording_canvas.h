/*
 * Test double for the platform Canvas. Each drawing override maps its geometry through the current
 * matrix and appends a record to one of four public vectors. The record also holds the stroke,
 * fill or font settings the base canvas has at that moment. saveState and restoreState keep a
 * stack of matrices only. Tests draw, inspect the vectors, then call clearRecords between passes.
 */
#pragma once
// A canvas that measures like the real one and records what it is asked to draw, in
// device coordinates (its own matrix stack applied), so that tests can check positions.
#include "platform/core/canvas.h"

#include <QTransform>

#include <vector>

namespace orv::report::test {

class RecordingCanvas : public orv::platform::Canvas {
public:
    explicit RecordingCanvas(bool printer = false) : orv::platform::Canvas(nullptr, printer) {}
    struct Line {
        QPointF a, b;
        double thickness;
        quint32 color;
        orv::platform::StrokeDash dash;
    };
    struct Shape {
        enum Kind { FillRect, DrawRect, FillEllipse, DrawEllipse, FillPolygon, DrawPolygon, Bitmap } kind;
        QRectF rect;
        QPolygonF polygon;
        // Only the x radius of a rounded rect is kept; ellipses, polygons and bitmaps store 0.
        double radius;
        quint32 color;
        // Defaulted so the five-value initialisers used by the non-bitmap shapes still compile.
        QImage image{};
    };
    struct Text {
        QPointF topLeft;
        QString text;
        double size; // in device pixels
        bool bold;
        quint32 color;
        QTransform matrix; // what the text's own coordinates were mapped by: its turn too
    };
    std::vector<Line> lines;
    std::vector<Shape> shapes;
    std::vector<Text> texts;
    std::vector<QRectF> clips;

    void drawLine(const QPointF& a, const QPointF& b, double) override
    {
        lines.push_back({m_matrix.map(a), m_matrix.map(b), strokeThickness, strokeColor, strokeDash});
    }
    void fillRect(const QRectF& r, double xRadius, double, double) override
    {
        shapes.push_back({Shape::FillRect, m_matrix.mapRect(r), {}, xRadius, fillColor});
    }
    void drawRect(const QRectF& r, double xRadius, double, double) override
    {
        shapes.push_back({Shape::DrawRect, m_matrix.mapRect(r), {}, xRadius, strokeColor});
    }
    void fillEllipse(const QRectF& r, double) override
    {
        shapes.push_back({Shape::FillEllipse, m_matrix.mapRect(r), {}, 0, fillColor});
    }
    void drawEllipse(const QRectF& r, double) override
    {
        shapes.push_back({Shape::DrawEllipse, m_matrix.mapRect(r), {}, 0, strokeColor});
    }
    void fillPolygon(const QPolygonF& p, double) override
    {
        shapes.push_back({Shape::FillPolygon, {}, m_matrix.map(p), 0, fillColor});
    }
    void drawPolygon(const QPolygonF& p, double) override
    {
        shapes.push_back({Shape::DrawPolygon, {}, m_matrix.map(p), 0, strokeColor});
    }
    void drawBitmap(const QImage& image, const QRectF&, const QRectF& target, double, bool) override
    {
        // Only the target rect is mapped and kept; the source rect is ignored.
        shapes.push_back({Shape::Bitmap, m_matrix.mapRect(target), {}, 0, 0, image});
    }
    void drawTextLine(const QPointF& topLeft, const QString& text, double) override
    {
        // Size is scaled by the matrix's m22. For example, a font of 10 under scale(2,2) records
        // 20. The full matrix is stored so tests can see rotation.
        texts.push_back({m_matrix.map(topLeft), text, font.size * m_matrix.m22(), font.bold, fillColor, m_matrix});
    }
    void saveState() override { m_stack.push_back(m_matrix); }
    void restoreState() override
    {
        // An unbalanced restore leaves the current matrix unchanged instead of failing.
        if (m_stack.empty())
            return;
        m_matrix = m_stack.back();
        m_stack.pop_back();
    }
    // Clips are recorded but never applied, so later drawing outside them is still recorded.
    void intersectClipRect(const QRectF& r) override { clips.push_back(m_matrix.mapRect(r)); }
    QTransform matrix() const override { return m_matrix; }
    void setMatrix(const QTransform& m) override { m_matrix = m; }

    // Neither the current matrix nor the saved stack is reset.
    void clearRecords()
    {
        lines.clear();
        shapes.clear();
        texts.clear();
        clips.clear();
    }

private:
    QTransform m_matrix;
    std::vector<QTransform> m_stack;
};

} // namespace orv::report::test
