#pragma once
// Points on a circle by angle and back, arcs, and the shapes the disc and the business card
// are painted and masked with. Angles are degrees counter-clockwise with 0 pointing right and
// 90 pointing up (canvas y grows downwards).
#include <QPainterPath>

#include "core/common/globals.h"

// The point at radius and angle from centre, each coordinate rounded half to even. Non-finite
// radius or angle give the centre.
void PolarToPoint(const TPoint& centre, TPoint& p, double radius, double angle);

// The distance of p from centre (rounded half to even) and its angle in whole degrees 0..359.
// Straight above the centre is 90, straight below 270, straight left 180; the centre itself
// gives radius 0 and angle 0.
void PointToPolar(const TPoint& p, const TPoint& centre, int& radius, int& angle);

// The arc of the circle of radius around centre, counter-clockwise from the point of angle1 to
// the point of angle2, in the canvas's pen; the pen then stands at the point of angle2.
void DrawArc(canvas::Canvas& canvas, const TPoint& centre, int radius, int angle1, int angle2);

// A centred square of side px(zoom x diameter / 100) inside rect (the disc's or card's hole):
// (rect's width - side) div 2 from its left edge, likewise from its top.
TRect CentredHoleRect(const TRect& rect, int zoom, double diameterInches);

// The area inside the outline the canvas draws for Ellipse(r): the pixels that a fill of the
// shape up to its one-pixel outline reaches.
QPainterPath EllipseArea(const TRect& r);
// The same for the business card's outline (DrawBusinessCardShape): the cut disc or the
// rounded rectangle with corner size radius.
QPainterPath BusinessCardArea(const TRect& r, bool rounded, int radius);

// Fills area with the canvas's brush (no outline), within the canvas's clip region; the clip
// region is left as it was.
void FillArea(canvas::Canvas& canvas, const QPainterPath& area);
