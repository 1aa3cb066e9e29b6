/*
 * Loads the real QML root for a screen test and lets the test reach its items by object name.
 * loadRoot() builds the engine and waits for the window to take its final size; showScreen() adds
 * the move to a given screen. The caller owns the returned engine and must keep it alive while it
 * uses the window. Lookups run through one recursive search, and what they return is null or empty
 * when nothing matches.
 */
#include "quicktesting.h"

#include "app/startup.h"
#include "ui/navigator.h"

#include <QScreen>
#include <QSet>
#include <QSignalSpy>

namespace {

void collect(QObject *object, const QString &name, QList<QObject *> &found, QSet<QObject *> &seen)
{
    // An item is often both a QObject child and a visual child of the same parent. The set keeps
    // it from being listed twice and ends the recursion on a cycle.
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->objectName() == name)
        found.append(object);
    for (QObject *child : object->children())
        collect(child, name, found, seen);
    // The visual parent can differ from the QObject parent, so some items can be reached only
    // through childItems().
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            collect(child, name, found, seen);
    }
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        collect(window->contentItem(), name, found, seen);
}

} // namespace

std::unique_ptr<QQmlApplicationEngine> QuickTesting::loadRoot()
{
    auto engine = Startup::runRoot();
    if (QQuickWindow *window = rootWindow(*engine)) {
        Startup::setUpWindow(window);
        // Let the window settle at its maximised size before anything is clicked at a position.
        const bool settled = QTest::qWaitFor([window] {
            const QScreen *screen = window->screen();
            return window->isExposed() && screen && window->size() == screen->availableGeometry().size();
        });
        // A timeout only warns: the engine is still returned, and the test goes on with the size
        // the window has.
        if (!settled)
            qWarning("The root window did not reach its maximised size");
        // One frame at the final size, so every item has its final position.
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        frames.wait(2000);
    }
    return engine;
}

QQuickWindow *QuickTesting::rootWindow(QQmlApplicationEngine &engine)
{
    // value(0) yields null for an empty list, which is the case when the root QML failed to load.
    return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
}

QList<QObject *> QuickTesting::findAll(QObject *root, const QString &name)
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    collect(root, name, found, seen);
    return found;
}

QObject *QuickTesting::find(QObject *root, const QString &name)
{
    // The search lists an object before its descendants, so with nested objects of the same name
    // the outer one wins.
    return findAll(root, name).value(0);
}

void QuickTesting::click(QQuickItem *item)
{
    // On a null item this returns from click() alone; the failure is recorded, but the calling
    // test carries on with its next line.
    QVERIFY(item);
    // An item of 100 by 40 whose corner is at (10, 20) in the scene is clicked at (60, 40).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

int QuickTesting::enumValue(const QObject *object, const char *enumName, const char *key)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfEnumerator(enumName);
    return index < 0 ? -1 : meta->enumerator(index).keyToValue(key);
}

bool QuickTesting::showScreen(std::unique_ptr<QQmlApplicationEngine> &engine, QQuickWindow *&window,
                              Navigator::Screen screen)
{
    // The new root is loaded before the assignment destroys the engine held so far. A caller that
    // must not have two roots alive at once resets its engine first.
    engine = loadRoot();
    window = rootWindow(*engine);
    if (!window)
        return false;
    Navigator *navigator = Navigator::appNavigatorKey();
    navigator->replaceWith(screen);
    return QTest::qWaitFor([&] {
        // The stack is looked up again on every poll and may be null at first. Its busy flag
        // matters because currentScreen() alone does not tell that the transition is over.
        QObject *stack = find(window, QStringLiteral("navigationStack"));
        return navigator->currentScreen() == screen && stack && !stack->property("busy").toBool();
    });
}
