#pragma once

#include <QString>

// What draws the windows of this machine, asked before the first window is made. A PC without a
// graphics card still offers OpenGL, drawn on the processor by a software rasteriser (Mesa's llvmpipe
// under Linux): Qt Quick then redraws the whole window for every frame of every animation, a text
// cursor's blink included, which takes most of the program's processor time on such a machine. Qt
// Quick's own software renderer redraws only what changed.
namespace GraphicsProbe {

// The name the OpenGL driver gives its renderer (GL_RENDERER), read from a context made off screen;
// empty when no OpenGL context can be made here.
QString openGlRenderer();

// Whether a renderer of that name draws on the processor.
bool drawsOnProcessor(const QString &renderer);

} // namespace GraphicsProbe
