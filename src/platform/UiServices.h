// What the non-widget code asks of the screen: the widget layer installs an
// implementation at start-up; the default one (dispatcher, tests) has no screen.
#pragma once
#include "qn_export.h"

#include <QObject>
#include <QString>
#include <memory>

namespace plat {

class QN_CORE_EXPORT UiServices {
public:
    virtual ~UiServices() = default;
    // Applies a visual style file; false when it cannot be loaded.
    virtual bool loadStyle(const QString &file)
    {
        (void)file;
        return false;
    }
    // Saves a picture of the window (or of the whole screen when window is null) as JPEG.
    virtual bool saveScreenshot(QObject *window, const QString &file, int quality)
    {
        (void)window, (void)file, (void)quality;
        return false;
    }
    // Asks for a file to open (filter "Name|*.EXT"); empty when cancelled or without a screen.
    virtual QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter)
    {
        (void)caption, (void)folder, (void)filter;
        return QString();
    }
    // Asks where to save a file, proposing xFile (filter "Name|*.EXT"); empty when
    // cancelled or without a screen.
    virtual QString chooseSaveFile(const QString &caption, const QString &file, const QString &filter)
    {
        (void)caption, (void)file, (void)filter;
        return QString();
    }
    // Shows a saved workbook in the modal workbook preview; false without a screen.
    virtual bool previewWorkbook(const QString &file)
    {
        (void)file;
        return false;
    }
};

QN_CORE_EXPORT UiServices &ui();
QN_CORE_EXPORT std::shared_ptr<UiServices> installUiServices(std::shared_ptr<UiServices> services);

} // namespace plat
