#pragma once

// What the display offers the page engine for drawing.
namespace DisplayGraphics {

// Whether OpenGL on this display runs on a graphics driver. An X server that
// offers none of DRI3, DRI2 and NVIDIA's GLX (Xvfb, remote desktops, virtual
// machines without 3D) leaves OpenGL to Mesa's software renderer: drawing
// pages through it makes a lesson click take about twice as long as the
// engine's own software drawing does, a test 2.5 times, and the program
// take tens of megabytes more. QT_QUICK_BACKEND, when set, decides instead.
// True where it cannot tell (platforms other than X11).
bool hasDriver();

} // namespace DisplayGraphics
