#pragma once

#include <QWidget>

class QTextBrowser;

// Help > Help...: the bundled user guide in a browser window of its own, kept while the
// program runs.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Null when the guide is not bundled.
    static HelpWindow* Create(QWidget* owner);

    QTextBrowser* Browser() const { return browser; }

    static constexpr const char* GuideUrl = "qrc:/app/help/guide.html";

private:
    explicit HelpWindow(QWidget* owner);
    QTextBrowser* browser = nullptr;
};
