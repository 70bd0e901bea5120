// The analogue meter's needle as a small premultiplied picture of its own
// box: a bar two pixels wide from the pivot to the tip with flat ends, its
// edges anti-aliased as the painter strokes the needle's closed outline
// (both strokes add up, so an edge pixel shows twice its share of the bar,
// up to full). Drawing it costs a few operations per pixel of the box, where
// the painter's general outline fill cost over a million a frame.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>

struct SMeterNeedleSprite {
    QImage image;   // premultiplied ARGB, transparent outside the needle
    QPoint origin;  // where its top left goes on the face
};

// The needle from `pivot` to `tip` in `colour`, cut to a face of `face` pixels;
// an empty image when none of it is on the face.
SMeterNeedleSprite smeter_needle_sprite(QPointF pivot, QPointF tip, QSize face, const QColor &colour);
