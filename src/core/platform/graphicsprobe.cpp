/*
 * Finds out whether OpenGL is drawn by the processor: one function reads the driver's renderer
 * name through a throwaway context, the other looks for known software renderers in it. A failed
 * probe gives an empty name, which counts as not software.
 */
#include "graphicsprobe.h"

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(opengl)
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

using namespace Qt::StringLiterals;

QString GraphicsProbe::openGlRenderer()
{
#if !QT_CONFIG(opengl)
    return {};
#else
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    // The surface takes the format the context really got, so that the two can be made current
    // together.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // The text belongs to the driver, so it is copied while the context is still current.
    QString renderer = name ? QString::fromUtf8(name) : QString();
    context.doneCurrent();
    return renderer;
#endif
}

bool GraphicsProbe::drawsOnProcessor(const QString &renderer)
{
    // Mesa's rasterisers (llvmpipe, softpipe, "Software Rasterizer" of the old swrast), Google's
    // SwiftShader and the OpenGL 1.1 of Windows without a driver ("GDI Generic").
    static const QStringList names = {u"llvmpipe"_s, u"softpipe"_s, u"software rasterizer"_s, u"swiftshader"_s,
                                      u"gdi generic"_s};
    // Lower case on both sides, matched anywhere: "GDI Generic" matches "gdi generic".
    const QString lower = renderer.toLower();
    for (const QString &name : names)
        if (lower.contains(name))
            return true;
    return false;
}
