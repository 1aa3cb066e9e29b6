#pragma once

#include "ui/urlopener.h"

#include <QList>
#include <QUrl>

// Stands in for the browser: records every address the program would open.
class RecordingOpener : public UrlOpener::Backend
{
public:
    QList<QUrl> opened;
    bool canOpen(const QUrl &url) const override { return url.isValid(); }
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};
