#pragma once

#include <QList>
#include <QStringView>

// The words of a name: the runs between white space of any kind, a no-break space included (names
// pasted from documents and spreadsheets carry them). Views into `text`.
inline QList<QStringView> wordsOf(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (!space && start < 0) {
            start = i;
        } else if (space && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return words;
}
