/*
 * Measures the contrast between text and background colours taken from the running theme. A small
 * QML object copies the theme's colours into properties, colour() turns a table entry into a
 * QColor, and contrast() gives the ratio that each pair must reach.
 */
#include "orvoqml.h"
#include "testenvironment.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(const QColor &colour)
{
    // Takes a channel from 0 to 1 and undoes its gamma: 0.5 becomes about 0.214. The weights below
    // add up to 1, so black gives 0 and white gives 1.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, and black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The texts a venue's staff read from a step away, against what they are drawn on, at WCAG AA
// (4.5:1) or better, as the theme defines their colours.
class ThemeTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after m_engine so that it is destroyed first, while the engine that made it still
    // exists.
    std::unique_ptr<QObject> m_theme;

    // A name starting with "#" is a literal colour, anything else a property of m_theme. An
    // unknown name gives an invalid colour, which the test rejects.
    QColor colour(const QString &name) const
    {
        if (name.startsWith(u'#'))
            return QColor(name);
        const QVariant value = m_theme->property(qPrintable(name));
        return value.value<QColor>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The modules' files sit at qrc:/Orvo/<module>/.
        m_engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&m_engine);
        // A theme colour used in the table must be listed here under the same name, since colour()
        // finds it by that name.
        component.setData("import QtQuick\nimport Orvo.Ui\nQtObject {\n"
                          "  property color primary: Theme.primary\n"
                          "  property color errorRed: Theme.errorRed\n"
                          "  property color darkGrey: Theme.darkGrey\n"
                          "  property color statusDoneText: Theme.statusDoneText\n"
                          "  property color statusPendingText: Theme.statusPendingText\n"
                          "}\n",
                          QUrl());
        m_theme.reset(component.create());
        QVERIFY2(m_theme, qPrintable(component.errorString()));
    }

    void textsReadAtAA_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::newRow("check-in done on a card") << u"statusDoneText"_s << u"#FFFFFF"_s;
        QTest::newRow("check-in pending on a card") << u"statusPendingText"_s << u"#FFFFFF"_s;
        QTest::newRow("error message on the page") << u"errorRed"_s << u"#F5F6FA"_s;
        QTest::newRow("button label on the primary colour") << u"#FFFFFF"_s << u"primary"_s;
        QTest::newRow("titles") << u"darkGrey"_s << u"#FFFFFF"_s;
    }

    void textsReadAtAA()
    {
        QFETCH(QString, text);
        QFETCH(QString, background);
        const QColor fore = colour(text);
        const QColor back = colour(background);
        // An invalid QColor reads as black and would score 21:1 on white, so a misspelt name would
        // pass without this check.
        QVERIFY(fore.isValid() && back.isValid());
        const double ratio = contrast(fore, back);
        // The unrounded ratio is compared, so 4.496 fails although the message prints it as 4.50.
        QVERIFY2(ratio >= 4.5, qPrintable(u"%1 on %2: %3:1"_s.arg(fore.name(), back.name()).arg(ratio, 0, 'f', 2)));
    }
};

QTEST_MAIN(ThemeTest)
#include "themetest.moc"
